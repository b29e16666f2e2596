/*
 * Converts between a tunnel frame's text and its fields: a six-digit header kept in i2c_, status_
 * and the application protocol, and the application message behind it. After deserialize() the
 * transport address points into the object itself, which the address setter has to respect.
 */
#include "comm/protocols/tunnel/CRS232TunnelMsg.h"

#include "comm/protocols/application/IApplicationMsg.h"
#include "tools/CAsciiHandler.h"

namespace norvane {
namespace protocols {

using tools::CAsciiHandler;

CRS232TunnelMsg::CRS232TunnelMsg() : i2c_(), status_(OK) {}

CRS232TunnelMsg::~CRS232TunnelMsg() {}

// The own address is a member and does not come from new, so it is just replaced here; the base
// setter never meets it as the old address.
int CRS232TunnelMsg::address(interfaces::IHardwareAddr* addr)
{
    if (address_ == &i2c_) {
        address_ = addr;
        return 0;
    }
    return CTransportMsg::address(addr);
}

int CRS232TunnelMsg::size()
{
    return data_ != nullptr ? HEADER_LENGTH + static_cast<int>(data_->size()) : HEADER_LENGTH;
}

int CRS232TunnelMsg::serialize(char* buf, int len)
{
    if (buf == nullptr || len != size()) {
        return -1;
    }
    CAsciiHandler::getAsciiHexOfValue(i2c_.i2c(), buf, 2);
    CAsciiHandler::getAsciiHexOfValue(status_, buf + 2, 2);
    CAsciiHandler::getAsciiHexOfValue(data_ != nullptr ? data_->getAppProtType() : 0, buf + 4, 2);
    if (data_ != nullptr && len > HEADER_LENGTH) {
        data_->serialize(buf + HEADER_LENGTH, len - HEADER_LENGTH);
    }
    return 0;
}

// For "0A000141" the address is 10, the status 0 and the protocol 1, and "41" goes to the base
// class as the message. An earlier message is deleted first, and a text of exactly six digits
// leaves data_ null.
int CRS232TunnelMsg::deserialize(char* buf, int len)
{
    if (buf == nullptr || len < HEADER_LENGTH) {
        return -1;
    }
    i2c_.set(CAsciiHandler::getValueOfAsciiHex(buf, 2));
    status_ = static_cast<rs232_tunnel_state>(CAsciiHandler::getValueOfAsciiHex(buf + 2, 2));
    long protocol = CAsciiHandler::getValueOfAsciiHex(buf + 4, 2);
    applicationProtocol_ = protocol < 0 ? APP_PROT_TYPE_UNKNOWN : static_cast<application_protocol_type_t>(protocol);
    delete data_;
    data_ = nullptr;
    if (len > HEADER_LENGTH) {
        CTransportMsg::deserialize(buf + HEADER_LENGTH, len - HEADER_LENGTH);
    }
    address(&i2c_);
    return 0;
}

// Judges the address alone; status and protocol do not count.
bool CRS232TunnelMsg::isValid()
{
    return i2c_.isValid();
}

int CRS232TunnelMsg::i2c(interfaces::CI2cAddress* addr)
{
    if (addr != nullptr) {
        i2c_.set(addr->i2c());
    }
    return 0;
}

interfaces::CI2cAddress* CRS232TunnelMsg::i2c()
{
    return &i2c_;
}

rs232_tunnel_state CRS232TunnelMsg::status() const
{
    return status_;
}

} // namespace protocols
} // namespace norvane
