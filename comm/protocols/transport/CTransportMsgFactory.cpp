/*
 * Maps MSG_RS232_TUNNEL to a newly allocated tunnel message; for any other kind callers must
 * expect null.
 */
#include "comm/protocols/transport/CTransportMsgFactory.h"

#include "comm/protocols/tunnel/CRS232TunnelMsg.h"

namespace norvane {
namespace protocols {

ITransportMsg* CTransportMsgFactory::getInstance(msg_type_t type)
{
    switch (type) {
    case MSG_RS232_TUNNEL:
        return new CRS232TunnelMsg();
    default:
        return nullptr;
    }
}

} // namespace protocols
} // namespace norvane
