#ifndef NORVANE_COMM_POSTBOX_CPOSTOFFICE_H
#define NORVANE_COMM_POSTBOX_CPOSTOFFICE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "comm/address/Address.h"
#include "comm/message/IMessage.h"
#include "comm/postbox/COutbox.h"
#include "comm/postbox/CWaitingMessages.h"

namespace norvane {
namespace railroadcontrol {

// The communication manager's outboxes, one per other manager, routing each
// message by its receiver's manager id. Messages that cannot leave yet wait,
// each receiver's apart and bounded, and leave on later turns; each receiver
// gets its messages in order, and one that does not read delays no other.
class CPostoffice {
public:
    // `names`: the queue name of each manager id. The id is not used.
    CPostoffice(uint8_t id, const std::map<uint8_t, std::string>& names);
    virtual ~CPostoffice();

    // Adds an outbox to the queue of manager `id`, which must have a name.
    void createOutbox(uint8_t id);
    void deleteOutbox(uint8_t id);
    // The first outbox to the receiver's queue, or null.
    COutbox* getOutbox(Address receiver);

    // Takes the message over. 0 when it was sent or waits to be sent; -1 when
    // it cannot be delivered (no outbox for its receiver, refused for good by
    // the queue, too many waiting for the receiver), after log lines; the
    // message is then deleted.
    int send(IMessage* message);
    // One turn: a connection attempt for every outbox not connected, then
    // waiting messages out, oldest first, while their queues take them and at
    // most `most` of them (those refused for good on the way are dropped with
    // a log line). The number of messages sent.
    size_t task(size_t most = 1);
    // Messages that wait to leave.
    size_t numOutMessages() const;
    // Messages that wait to leave for the queue of `receiver`.
    size_t numOutMessages(Address receiver) const;
    // The process stops: a queue that refuses is told once, as a warning.
    void stopping();

private:
    CPostoffice(const CPostoffice&) = delete;
    CPostoffice& operator=(const CPostoffice&) = delete;

    // The index of the receiver's outbox, or the number of outboxes.
    size_t indexOf__(const Address& receiver) const;

    std::vector<COutbox*> outboxes__;
    std::map<uint8_t, std::string> names__;
    // The messages waiting for each outbox, by the outbox's index.
    std::vector<CWaitingMessages*> txQueue__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
