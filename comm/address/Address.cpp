/*
 * Turns a manager address into its one-line JSON text and back. Both deserialize methods go
 * through read__, which tries readFast__ on the exact form serialize writes and hands other text
 * to the JSON library. Values are gathered in locals and stored only at the end, so text that
 * cannot be read or is refused changes nothing. The two entry points differ only in how they treat
 * a manager id outside 0..255.
 */
#include "comm/address/Address.h"

#include <cstdint>
#include <cstring>

#include "comm/message/CJsonText.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

const char* const ZERO_SERIAL = "0000000000000000";

} // namespace

Address::Address() : responsible_(0), serial_(ZERO_SERIAL) {}

Address::Address(hardware::Serial serial, uint8_t responsible) : responsible_(responsible), serial_(serial) {}

Address::Address(const Address& other) : IAddress(), responsible_(other.responsible_), serial_(other.serial_) {}

Address::~Address() {}

Address& Address::operator=(const Address& other)
{
    responsible_ = other.responsible_;
    serial_ = other.serial_;
    return *this;
}

// The same value as getResponsible; CAddresstable looks addresses up by it.
uint8_t Address::type() const
{
    return responsible_;
}

uint8_t Address::getResponsible() const
{
    return responsible_;
}

hardware::Serial Address::serial() const
{
    return serial_;
}

bool Address::operator==(const Address& other) const
{
    return responsible_ == other.responsible_ && serial_ == other.serial_;
}

std::string Address::serialize() const
{
    // As the compact writer writes {"responsible":n,"serial":"..."}; every
    // message carries two addresses.
    std::string text = "{\"responsible\":" + std::to_string(responsible_) + ",\"serial\":";
    CJsonText::appendQuoted(text, serial_.getAsStr());
    text += "}\n";
    return text;
}

int Address::serializedLength() const
{
    // Builds the whole text to measure it; the closing newline counts, a terminating zero does
    // not.
    return static_cast<int>(serialize().size());
}

void Address::deserialize(const char* text)
{
    read__(text, false);
}

bool Address::deserializeInRange(const char* text)
{
    return read__(text, true);
}

bool Address::read__(const char* text, bool refuseOutOfRange)
{
    long long responsible = 0;
    bool beyondSigned = false;
    std::string serial;
    if (!readFast__(text, responsible, serial)) {
        Json::Value root;
        if (!CJsonText::parse(text, root) || !root.isObject()) {
            LOGGER("Error parsing JSON string", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            // True means only that no id was refused, not that an address was read.
            return true;
        }
        // A missing member is no error: the id then stays 0 and the serial text is empty.
        const Json::Value& id = root["responsible"];
        if (!id.isNull() && !CJsonText::integer(id, responsible)) {
            LOGGER("Error parsing JSON string: \"responsible\" is no integer", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                   __FUNCTION__);
            return true;
        }
        // An id above INT64_MAX does not fit in `responsible`, so this flag carries the fact to
        // the range check.
        beyondSigned = id.isUInt64() && !id.isInt64();
        const Json::Value& member = root["serial"];
        if (!member.isNull() && !member.isString()) {
            LOGGER("Error parsing JSON string: \"serial\" is no text", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                   __FUNCTION__);
            return true;
        }
        serial = member.isString() ? member.asString() : std::string();
    }
    if (refuseOutOfRange && (beyondSigned || responsible < 0 || responsible > UINT8_MAX)) {
        tools::CLogger::getInstance()->error(
            LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "address refused: manager id %s%lld is out of range",
            beyondSigned ? "beyond " : "", beyondSigned ? static_cast<long long>(INT64_MAX) : responsible);
        return false;
    }
    // Without the range check a larger id wraps: 256 becomes 0 and 300 becomes 44.
    responsible_ = static_cast<uint8_t>(responsible);
    serial_ = hardware::Serial(serial);
    return true;
}

bool Address::readFast__(const char* text, long long& responsible, std::string& serial)
{
    // Only the form this system writes, with a number of at most three digits;
    // anything else is read by the JSON library.
    const char* cursor = text;
    if (text == nullptr || !CJsonText::skip(cursor, "{\"responsible\":")) {
        return false;
    }
    const char* digits = cursor;
    responsible = 0;
    // Stopping after three digits rules out overflow; in 1234 the 4 is left over, the next skip
    // fails and the JSON library takes the text.
    while (*cursor >= '0' && *cursor <= '9' && cursor - digits < 3) {
        responsible = responsible * 10 + (*cursor - '0');
        ++cursor;
    }
    // At least one digit and no leading zero: 0 and 10 pass, 07 does not.
    bool plainNumber = cursor != digits && (*digits != '0' || cursor - digits == 1);
    // The brace must follow the serial directly, so further members go to the library; what comes
    // after it, such as serialize's newline, is not looked at.
    return plainNumber && CJsonText::skip(cursor, ",\"serial\":") &&
           CJsonText::readQuoted(cursor, text + std::strlen(text), serial) && *cursor == '}';
}

} // namespace railroadcontrol
} // namespace norvane
