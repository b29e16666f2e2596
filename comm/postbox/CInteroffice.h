#ifndef NORVANE_COMM_POSTBOX_CINTEROFFICE_H
#define NORVANE_COMM_POSTBOX_CINTEROFFICE_H

#include <cstddef>
#include <cstdint>
#include <deque>

#include "comm/address/Address.h"
#include "comm/commands/ICommand.h"
#include "comm/message/IMessage.h"
#include "comm/postbox/CInbox.h"
#include "comm/postbox/COutbox.h"
#include "comm/postbox/CWaitingMessages.h"

namespace norvane {
namespace railroadcontrol {

// A manager's postbox pair: its own inbox queue and an outbox to the queue
// "com", buffering both ways. Nothing here blocks but `awaitMessage`: a
// message that cannot leave now waits and leaves on a later turn, in the
// order it was sent.
class CInteroffice {
public:
    static const char* const POSTCENTRAL_NAME;

    // `standalone` makes neither inbox nor outbox. The id is not used.
    CInteroffice(uint8_t id, const char* name, bool standalone);
    virtual ~CInteroffice();

    // 0 when the message was sent or waits to be sent; -1 without an outbox,
    // for a message that the queue can never take, or when too many wait
    // already (logged). The command stays the caller's.
    int send(Address sender, Address receiver, ICommand* command);
    // The oldest received message, or null; the caller owns it.
    IMessage* receive();
    // One turn: at most one message in; then a connection attempt while the
    // outbox is not connected, else at most one waiting message out (those
    // refused for good before it are dropped with a log line).
    void task();
    // Waits until a message reaches the inbox and takes it in, or until a
    // signal comes; at once without an inbox.
    void awaitMessage();
    // The system's id of the inbox queue; -1 without one.
    int inboxQueueId() const;
    // Sends waiting messages until the queue takes no more (connecting the
    // outbox first where needed).
    void flush();
    // The process stops: refusals are told once, as a warning.
    void stopping();
    size_t numInMessages() const;
    // Messages that wait to leave.
    size_t numOutMessages() const;
    // Messages given to send() so far, sent or not.
    uint64_t numSent() const;

private:
    CInteroffice(const CInteroffice&) = delete;
    CInteroffice& operator=(const CInteroffice&) = delete;

    // Sends waiting messages, oldest first, until the queue takes no more;
    // messages the queue refuses for good are dropped on the way.
    void flush__();
    // Sends the oldest waiting message that the queue does not refuse for
    // good; true when one left.
    bool sendOne__();

    CInbox* inbox__;
    COutbox* outbox__;
    std::deque<IMessage*> rxQueue__;
    CWaitingMessages txQueue__;
    uint64_t sent__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
