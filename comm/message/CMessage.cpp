#include "comm/message/CMessage.h"

#include "comm/commands/CCommand.h"
#include "comm/message/CJsonText.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

// The text of a string member; empty when it is missing or no string.
std::string textMember(const Json::Value& root, const char* name)
{
    const Json::Value& value = root[name];
    if (value.isString()) {
        return value.asString();
    }
    if (!value.isNull()) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "message member \"%s\" is no text", name);
    }
    return std::string();
}

} // namespace

CMessage::CMessage() : sender__(), receiver__(), level__(COMMUNICATION_LEVEL_MANAGER), data__() {}

CMessage::CMessage(const Address& sender, const Address& receiver, communication_level_t level, ICommand* command)
    : sender__(sender), receiver__(receiver), level__(level), data__()
{
    if (command == nullptr) {
        tools::CLogger::getInstance()->error("message without command", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                             __FUNCTION__);
        return;
    }
    Json::Value root;
    command->ruvoize(root, RUVOIZE_FULL);
    data__.set(CJsonText::compact(root).c_str());
}

CMessage::~CMessage() {}

const char* CMessage::data() const
{
    return data__.get();
}

Address CMessage::sender() const
{
    return sender__;
}

Address CMessage::receiver() const
{
    return receiver__;
}

communication_level_t CMessage::level() const
{
    return level__;
}

ICommand* CMessage::cmd() const
{
    CCommand* command = new CCommand();
    Json::Value root;
    if (!CJsonText::parse(data__.get(), root)) {
        LOGGER(std::string("Error parsing message:") + data__.get(), LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        return command;
    }
    command->deruvoize(root);
    return command;
}

std::string CMessage::serialize() const
{
    Json::Value root(Json::objectValue);
    root["content"] = data__.get();
    root["receiver"] = receiver__.serialize();
    root["sender"] = sender__.serialize();
    return CJsonText::compact(root);
}

int CMessage::serializedLength() const
{
    return static_cast<int>(serialize().size());
}

void CMessage::deserialize(const char* text)
{
    Json::Value root;
    if (!CJsonText::parse(text, root) || !root.isObject()) {
        LOGGER("Error parsing JSON String", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    receiver__.deserialize(textMember(root, "receiver").c_str());
    sender__.deserialize(textMember(root, "sender").c_str());
    data__.set(textMember(root, "content").c_str());
}

} // namespace railroadcontrol
} // namespace norvane
