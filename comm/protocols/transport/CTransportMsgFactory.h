#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_CTRANSPORTMSGFACTORY_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_CTRANSPORTMSGFACTORY_H

#include "comm/protocols/transport/ITransportMsg.h"

namespace norvane {
namespace protocols {

enum msg_type_t : int { MSG_RS232_TUNNEL = 0 };

// Makes a transport message by kind.
class CTransportMsgFactory {
public:
    // A new message owned by the caller; null for a kind without one.
    static ITransportMsg* getInstance(msg_type_t type);
};

} // namespace protocols
} // namespace norvane

#endif
