#include "comm/postbox/COutbox.h"

#include "comm/message/CJsonText.h"

namespace norvane {
namespace railroadcontrol {

COutbox::COutbox(const char* name) : CPostbox(name, OUTBOX), connectionState__(DISCONNECTED) {}

COutbox::~COutbox() {}

int COutbox::connect()
{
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
        return SEND_RESULT_REFUSED;
    }
    if (connectionState__ != CONNECTED || interface_->send(text.data(), static_cast<int>(text.size())) != 0) {
        return SEND_RESULT_RETRY;
    }
    return SEND_RESULT_SENT;
}

std::string COutbox::summary(const IMessage& message, size_t length)
{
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
