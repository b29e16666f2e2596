/*
 * Holds one command and converts it to and from JSON. Constructors or deruvoize fill the four
 * fields; ruvoize writes them into a JSON value, while compactText builds the same form directly
 * as text for CMessage. Both writers must agree on member names and on when content is dropped.
 */
#include "comm/commands/CCommand.h"

#include "comm/message/CJsonText.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

// Upper bounds that deruvoize accepts; an enum value added beyond one of them is refused until its
// bound moves too.
const long long LAST_COMMAND_TYPE = CMD_TYPE_ACTION_CMD_CONTENT;
const long long LAST_SELECTOR = parameter::CONTAINER_TYPE_CATALOGUE;

// Each integer type is read as itself: an unsigned number beyond the signed
// range would throw when read as signed.
bool isIntegerZero(const Json::Value& value)
{
    // The type is tested first, so null, false and 0.0 do not count as zero and are still written
    // as content.
    return (value.type() == Json::intValue && value.asLargestInt() == 0) ||
           (value.type() == Json::uintValue && value.asLargestUInt() == 0);
}

// The integer member `name` of `root`: 0 when absent, false for another type.
bool member(const Json::Value& root, const char* name, long long& result)
{
    result = 0;
    const Json::Value& value = root[name];
    if (value.isNull()) {
        return true;
    }
    if (CJsonText::integer(value, result)) {
        return true;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "command member \"%s\" is no integer", name);
    return false;
}

} // namespace

CCommand::CCommand() : type_(CMD_TYPE_NDEF), subject_(0), selector_(parameter::CONTAINER_TYPE_NDEF), content_() {}

CCommand::CCommand(command_type_t type, command_subject_t subject, container_type_t selector)
    : type_(type), subject_(subject), selector_(selector), content_()
{
}

CCommand::CCommand(command_type_t type, command_subject_t subject, container_type_t selector, IRuvoizable* object,
                   ruvoize_type_t extent)
    : type_(type), subject_(subject), selector_(selector), content_()
{
    // Without an object the command still exists with its type, subject and selector, and its
    // content stays null.
    if (object == nullptr) {
        tools::CLogger::getInstance()->error("command without object", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                             __FUNCTION__);
        return;
    }
    object->ruvoize(content_, extent);
}

CCommand::~CCommand() {}

int CCommand::ruvoize(Json::Value& root, ruvoize_type_t)
{
    root["type"] = static_cast<int>(type_);
    root["subject"] = static_cast<int>(subject_);
    root["selector"] = static_cast<int>(selector_);
    // A content never set is null, not the integer 0, so it goes out as "content":null.
    if (!isIntegerZero(content_)) {
        root["content"] = content_;
    }
    return 0;
}

std::string CCommand::compactText() const
{
    // Members in the order the compact writer puts them, as ruvoize makes them.
    std::string text = "{";
    if (!isIntegerZero(content_)) {
        std::string content = CJsonText::compact(content_);
        text += "\"content\":";
        // The compact writer ends its text with a line feed, which is cut here because more
        // members follow.
        text.append(content, 0, content.size() - 1);
        text += ",";
    }
    text += "\"selector\":" + std::to_string(static_cast<int>(selector_)) +
            ",\"subject\":" + std::to_string(static_cast<int>(subject_)) +
            ",\"type\":" + std::to_string(static_cast<int>(type_)) + "}\n";
    return text;
}

int CCommand::deruvoize(Json::Value& root)
{
    // Reset before any check, so a reused command keeps nothing of an earlier read even when this
    // one fails.
    type_ = CMD_TYPE_NDEF;
    subject_ = 0;
    selector_ = parameter::CONTAINER_TYPE_NDEF;
    content_ = Json::Value(0);
    if (!root.isObject()) {
        LOGGER("command is no JSON object", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    // A bad member does not stop the reading: type 10 gives -1 and leaves CMD_TYPE_NDEF, yet
    // subject and selector are still read.
    int result = 0;
    long long value = 0;
    // CJsonText::integer casts large unsigned values to signed, so 18446744073709551615 arrives as
    // -1 and the lower bound refuses it.
    if (!member(root, "type", value)) {
        result = -1;
    } else if (value < 0 || value > LAST_COMMAND_TYPE) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "unknown command type %lld", value);
        result = -1;
    } else {
        type_ = static_cast<command_type_t>(value);
    }
    if (member(root, "subject", value)) {
        subject_ = static_cast<uint8_t>(value);
    } else {
        result = -1;
    }
    if (!member(root, "selector", value)) {
        result = -1;
    } else if (value < 0 || value > LAST_SELECTOR) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "unknown command selector %lld", value);
        result = -1;
    } else {
        selector_ = static_cast<container_type_t>(value);
    }
    if (root.isMember("content")) {
        content_ = root["content"];
    }
    return result;
}

Json::Value* CCommand::content()
{
    // CMessage::cmd swaps the parsed content in through this pointer, which is valid only while
    // the command lives.
    return &content_;
}

command_type_t CCommand::type() const
{
    return type_;
}

container_type_t CCommand::selector() const
{
    return selector_;
}

command_subject_t CCommand::subject() const
{
    return subject_;
}

} // namespace railroadcontrol
} // namespace norvane
