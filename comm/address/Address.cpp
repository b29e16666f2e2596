#include "comm/address/Address.h"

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
    Json::Value root(Json::objectValue);
    root["responsible"] = static_cast<Json::UInt>(responsible_);
    root["serial"] = serial_.getAsStr();
    return CJsonText::compact(root);
}

int Address::serializedLength() const
{
    return static_cast<int>(serialize().size());
}

void Address::deserialize(const char* text)
{
    Json::Value root;
    if (!CJsonText::parse(text, root) || !root.isObject()) {
        LOGGER("Error parsing JSON string", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    long long responsible = 0;
    const Json::Value& id = root["responsible"];
    if (!id.isNull() && !CJsonText::integer(id, responsible)) {
        LOGGER("Error parsing JSON string: \"responsible\" is no integer", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        return;
    }
    const Json::Value& serial = root["serial"];
    if (!serial.isNull() && !serial.isString()) {
        LOGGER("Error parsing JSON string: \"serial\" is no text", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        return;
    }
    responsible_ = static_cast<uint8_t>(responsible);
    serial_ = hardware::Serial(serial.isString() ? serial.asString() : std::string());
}

} // namespace railroadcontrol
} // namespace norvane
