/*
 * Turns a protocol number into a newly allocated transporter: 0 gives the RS232 tunnel, 1
 * CRuvoTrans and 2 the dummy. Any other number, such as 3, yields null, which callers must check
 * for.
 */
#include "comm/protocols/transport/CTransporterFactory.h"

#include "comm/protocols/transport/RuvoTrans/CRuvoTrans.h"
#include "comm/protocols/tunnel/CDummyTransporter.h"
#include "comm/protocols/tunnel/CRS232TunnelTransporter.h"

namespace norvane {
namespace protocols {

ITransporter* CTransporterFactory::getInstance(transport_protocol_t prot)
{
    switch (prot) {
    case TRANS_RS232_TUNNEL:
        return new CRS232TunnelTransporter();
    case TRANS_PROT_RUVO:
        return new CRuvoTrans();
    case TRANS_PROT_DUMMY:
        return new CDummyTransporter();
    default:
        return nullptr;
    }
}

} // namespace protocols
} // namespace norvane
