#ifndef NORVANE_COMM_POSTBOX_COUTBOX_H
#define NORVANE_COMM_POSTBOX_COUTBOX_H

#include <string>

#include "comm/message/IMessage.h"
#include "comm/postbox/CPostbox.h"
#include "comm/postbox/CWaitingMessages.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"

namespace norvane {
namespace railroadcontrol {

// Writes to another manager's queue, which that manager creates.
class COutbox : public CPostbox {
public:
    enum postbox_connection_state_t { DISCONNECTED = 0, CONNECTED = 1 };

    enum send_result_t {
        SEND_RESULT_SENT = 0,
        SEND_RESULT_RETRY = -1,  // not connected or the queue is full now: send again later
        SEND_RESULT_REFUSED = -2 // too long for a queue, or the queue refuses it for good
    };

    // The most text one queue message carries.
    static constexpr int MESSAGE_LENGTH_MAX = interfaces::my_message::MAX_LENGTH;

    explicit COutbox(const char* name);
    virtual ~COutbox();

    // Attaches to the queue; 0 and CONNECTED once it exists, else -1.
    int connect();
    postbox_connection_state_t connectionState() const;

    // Sends the message's text; the message stays the caller's.
    send_result_t send(IMessage* message);

    // Sends the message and deletes it when it left. A message the queue
    // refuses for good is deleted too, after one error line that ends with
    // `refusal`, so that it holds up no message behind it. A message that
    // must wait stays the caller's.
    send_result_t sendOrDrop(IMessage* message, const char* refusal);

    // Takes the message over. With `now` and a connection it goes as with
    // sendOrDrop; a queue that takes nothing now keeps it at the end of
    // `waiting` (logged as a warning). Without `now` or a connection it goes
    // to the end of `waiting` as well. 0 then; -1 for a message that can
    // never be sent, which is deleted after an error line: a message too long
    // for a queue is logged as "message too long for a queue, " followed by
    // `refusal`, one the queue refuses as "queue <name> refuses the message, "
    // followed by `refusal` and the cause. -1 as well when `waiting` is full
    // and refuses the message.
    int sendOrKeep(IMessage* message, bool now, CWaitingMessages& waiting, const char* refusal);

    // From now on the process stops: a refusing queue is the stop's doing
    // (its reader has ended), told once as a warning instead of an error per
    // message.
    void stopping();

    // What a log line may tell of a message: receiver, command type and size,
    // never the text, which can carry passwords.
    static std::string summary(const IMessage& message, size_t length);

private:
    void drop__(IMessage* message, const char* refusal);

    postbox_connection_state_t connectionState__;
    bool stopping__;
    bool toldStopRefusal__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
