#ifndef NORVANE_COMM_PROTOCOLS_TUNNEL_CRS232TUNNELMSGRESPONSE_H
#define NORVANE_COMM_PROTOCOLS_TUNNEL_CRS232TUNNELMSGRESPONSE_H

#include "comm/protocols/tunnel/CRS232TunnelMsg.h"

namespace norvane {
namespace protocols {

// The short frame that answers every received frame: address FF, the
// receiver's verdict, protocol 00 and no message.
class CRS232TunnelMsgResponse : public CRS232TunnelMsg {
public:
    CRS232TunnelMsgResponse();
    explicit CRS232TunnelMsgResponse(rs232_tunnel_state status);
    virtual ~CRS232TunnelMsgResponse();
};

} // namespace protocols
} // namespace norvane

#endif
