#include "comm/message/CMessage.h"

#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <utility>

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

// What a log line shows of a content that is no command: its length only,
// since any part of it may be a secret (a password line is short).
std::string described(const std::string& content)
{
    return std::to_string(content.size()) + " bytes of content that are no JSON";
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
    if (typeid(*command) == typeid(CCommand)) {
        // Written straight from the command: its content can be kilobytes.
        data__.set(static_cast<CCommand*>(command)->compactText().c_str());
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
        LOGGER("Error parsing message: " + described(data__.get()), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return command;
    }
    if (root.isObject()) {
        long long subject = 0;
        const Json::Value& member = root["subject"];
        bool beyondSigned = member.isUInt64() && !member.isInt64();
        if (CJsonText::integer(member, subject) && (beyondSigned || subject < 0 || subject > UINT8_MAX)) {
            // Kept in 8 bits it would name another object type.
            tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                 "message refused: command subject %s is out of range",
                                                 member.asString().c_str());
            return command;
        }
    }
    // The content moves into the command instead of being copied.
    Json::Value content;
    bool hasContent = root.isObject() && root.isMember("content");
    if (hasContent) {
        root["content"].swap(content);
        root.removeMember("content");
    }
    command->deruvoize(root);
    if (hasContent) {
        command->content()->swap(content);
    }
    return command;
}

std::string CMessage::serialize() const
{
    // As the compact writer writes the object of three strings, without
    // building it: the content is the command's text of up to 10 kB.
    std::string text;
    text.reserve(data__.length() + data__.length() / 8 + 160);
    text += "{\"content\":";
    CJsonText::appendQuoted(text, data__.get());
    text += ",\"receiver\":";
    CJsonText::appendQuoted(text, receiver__.serialize());
    text += ",\"sender\":";
    CJsonText::appendQuoted(text, sender__.serialize());
    text += "}\n";
    return text;
}

int CMessage::serializedLength() const
{
    return static_cast<int>(serialize().size());
}

void CMessage::deserialize(const char* text)
{
    read__(text, false);
}

bool CMessage::deserializeInRange(const char* text)
{
    return read__(text, true);
}

bool CMessage::read__(const char* text, bool refuseOutOfRange)
{
    std::string content;
    std::string receiver;
    std::string sender;
    // The form this system writes is read without a JSON value; any other
    // text goes through the JSON library.
    const char* cursor = text;
    const char* end = text == nullptr ? nullptr : text + std::strlen(text);
    bool fast = text != nullptr && CJsonText::skip(cursor, "{\"content\":") &&
                CJsonText::readQuoted(cursor, end, content) && CJsonText::skip(cursor, ",\"receiver\":") &&
                CJsonText::readQuoted(cursor, end, receiver) && CJsonText::skip(cursor, ",\"sender\":") &&
                CJsonText::readQuoted(cursor, end, sender) && *cursor == '}';
    if (!fast) {
        Json::Value root;
        if (!CJsonText::parse(text, root) || !root.isObject()) {
            LOGGER("Error parsing JSON String", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return true;
        }
        receiver = textMember(root, "receiver");
        sender = textMember(root, "sender");
        // The content ends at a zero byte it may have held as an escape.
        content = textMember(root, "content").c_str();
    }
    if (!refuseOutOfRange) {
        receiver__.deserialize(receiver.c_str());
        sender__.deserialize(sender.c_str());
    } else {
        Address readReceiver(receiver__);
        Address readSender(sender__);
        if (!readReceiver.deserializeInRange(receiver.c_str()) || !readSender.deserializeInRange(sender.c_str())) {
            return false;
        }
        receiver__ = readReceiver;
        sender__ = readSender;
    }
    data__.set(std::move(content));
    return true;
}

} // namespace railroadcontrol
} // namespace norvane
