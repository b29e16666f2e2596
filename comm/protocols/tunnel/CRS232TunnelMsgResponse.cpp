/*
 * Presets the inherited fields for an answer frame.
 */
#include "comm/protocols/tunnel/CRS232TunnelMsgResponse.h"

namespace norvane {
namespace protocols {

namespace {
const long ALL_DEVICES = 255;
}

CRS232TunnelMsgResponse::CRS232TunnelMsgResponse() : CRS232TunnelMsgResponse(OK) {}

CRS232TunnelMsgResponse::CRS232TunnelMsgResponse(rs232_tunnel_state status)
{
    status_ = status;
    i2c_.set(ALL_DEVICES);
    // This address lives inside the response and ends with it, so a queued frame must not keep
    // pointing at it.
    address(&i2c_);
}

CRS232TunnelMsgResponse::~CRS232TunnelMsgResponse() {}

} // namespace protocols
} // namespace norvane
