/*
 * Serializes messages onto another manager's queue and sorts the outcome into sent, retry and
 * refused. send() only reports the outcome, sendOrDrop() adds the deletion of what left or can
 * never leave, and sendOrKeep() adds the waiting list for what may go later. connect() must have
 * succeeded before anything leaves. drop__() picks its log line by the length and the stop flag.
 */
#include "comm/postbox/COutbox.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "comm/message/CJsonText.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

COutbox::COutbox(const char* name)
    : CPostbox(name, OUTBOX), connectionState__(DISCONNECTED), stopping__(false), toldStopRefusal__(false)
{
}

COutbox::~COutbox() {}

int COutbox::connect()
{
    // A failed open leaves the state untouched, so the call can be repeated on each turn; nothing
    // here sets CONNECTED back.
    if (interface_ == nullptr || interface_->open(interfaces::INTERFACE_SUBTYPE_CLIENT) != 0) {
        return -1;
    }
    connectionState__ = CONNECTED;
    return 0;
}

COutbox::postbox_connection_state_t COutbox::connectionState() const
{
    return connectionState__;
}

COutbox::send_result_t COutbox::send(IMessage* message)
{
    std::string text = message->serialize();
    if (text.size() > static_cast<size_t>(MESSAGE_LENGTH_MAX)) {
        // The queue refuses it with its own line, connected or not.
        if (interface_ != nullptr) {
            // Without the clamp, a size beyond INT_MAX would not fit the int parameter.
            interface_->send(text.data(), static_cast<int>(std::min<size_t>(text.size(), INT_MAX)));
        }
        return SEND_RESULT_REFUSED;
    }
    if (connectionState__ != CONNECTED) {
        return SEND_RESULT_RETRY;
    }
    // interface_ needs no null check here: connect() sets CONNECTED only when there is an
    // interface.
    int result = interface_->send(text.data(), static_cast<int>(text.size()));
    if (result == 0) {
        return SEND_RESULT_SENT;
    }
    // A full queue is the one failure worth another try; any other code is final and makes
    // sendOrDrop() delete the message.
    return result == interfaces::CMessageQueue::SEND_QUEUE_FULL ? SEND_RESULT_RETRY : SEND_RESULT_REFUSED;
}

COutbox::send_result_t COutbox::sendOrDrop(IMessage* message, const char* refusal)
{
    send_result_t result = send(message);
    if (result == SEND_RESULT_SENT) {
        delete message;
    } else if (result == SEND_RESULT_REFUSED) {
        drop__(message, refusal);
    }
    return result;
}

int COutbox::sendOrKeep(IMessage* message, bool now, CWaitingMessages& waiting, const char* refusal)
{
    if (now && connectionState__ == CONNECTED) {
        send_result_t result = sendOrDrop(message, refusal);
        if (result == SEND_RESULT_RETRY) {
            // The summary has to be made before push(), which deletes a message it refuses.
            tools::CLogger::getInstance()->warning(
                tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                "queue %s takes no message now, kept for a later turn: %s", name.get(),
                summary(*message, static_cast<size_t>(message->serializedLength())).c_str());
            return waiting.push(message) ? 0 : -1;
        }
        return result == SEND_RESULT_REFUSED ? -1 : 0;
    }
    // Checked before waiting, since a message too long for the queue would be refused on a later
    // turn anyway. sendOrDrop() gets rid of it even without a connection, because send() tests the
    // length before the state.
    if (message->serializedLength() > MESSAGE_LENGTH_MAX) {
        sendOrDrop(message, refusal);
        return -1;
    }
    return waiting.push(message) ? 0 : -1;
}

void COutbox::drop__(IMessage* message, const char* refusal)
{
    size_t length = static_cast<size_t>(message->serializedLength());
    tools::CLogger* logger = tools::CLogger::getInstance();
    // Length comes first because an overlong message is refused with or without a stop, so it
    // stays an error even then.
    if (length > static_cast<size_t>(MESSAGE_LENGTH_MAX)) {
        logger->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                      "message too long for a queue, %s: %s", refusal, summary(*message, length).c_str());
    } else if (stopping__) {
        // Told once per outbox; later refusals during the stop delete their message without a line
        // from here.
        if (!toldStopRefusal__) {
            toldStopRefusal__ = true;
            const auto* queue = dynamic_cast<const interfaces::CMessageQueue*>(interface_);
            logger->warning(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                            "queue %s refuses messages during the stop, %s: %s, cause: %s", name.get(),
                            refusal, summary(*message, length).c_str(),
                            queue == nullptr ? "unknown" : std::strerror(queue->lastSendError()));
        }
    } else {
        const auto* queue = dynamic_cast<const interfaces::CMessageQueue*>(interface_);
        logger->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                      "queue %s refuses the message, %s: %s, cause: %s", name.get(), refusal,
                      summary(*message, length).c_str(),
                      queue == nullptr ? "unknown" : std::strerror(queue->lastSendError()));
    }
    delete message;
}

void COutbox::stopping()
{
    stopping__ = true;
    auto* queue = dynamic_cast<interfaces::CMessageQueue*>(interface_);
    if (queue != nullptr) {
        queue->quietRefusals();
    }
}

std::string COutbox::summary(const IMessage& message, size_t length)
{
    // -1 is what the log shows for a text that does not parse to a JSON object.
    long long type = -1;
    Json::Value command;
    if (CJsonText::parse(message.data(), command) && command.isObject()) {
        CJsonText::integer(command["type"], type);
    }
    return "receiver " + std::to_string(message.receiver().type()) + ", command type " + std::to_string(type) +
           ", " + std::to_string(length) + " bytes";
}

} // namespace railroadcontrol
} // namespace norvane
