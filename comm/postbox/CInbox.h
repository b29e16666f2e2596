#ifndef NORVANE_COMM_POSTBOX_CINBOX_H
#define NORVANE_COMM_POSTBOX_CINBOX_H

#include "comm/message/IMessage.h"
#include "comm/postbox/CPostbox.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"

namespace norvane {
namespace railroadcontrol {

// A manager's own queue, which it creates and reads.
class CInbox : public CPostbox {
public:
    static constexpr int BUFFER_SIZE = 100000;

    explicit CInbox(const char* name);
    virtual ~CInbox();

    // The oldest waiting message, or null when none waits; never blocks. The
    // caller owns the message. A text that is no message gives a message with
    // default addresses and empty content. Empty and oversize queue messages,
    // and messages whose addresses name a manager id beyond 8 bits (logged),
    // are passed over for the next message in the same call.
    IMessage* receive();
    // The same, but waits while the queue is empty; null when a signal ended
    // the wait.
    IMessage* awaitMessage();
    // The system's id of the queue; -1 while there is none.
    int queueId() const;

private:
    IMessage* take__(bool wait);

    char* buf__;
    // The interface as message queue, which tells a passed-over message from none.
    interfaces::CMessageQueue* queue__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
