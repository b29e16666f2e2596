#ifndef NORVANE_SYSTEM_INTERFACES_TCP_TCPCLIENT_H
#define NORVANE_SYSTEM_INTERFACES_TCP_TCPCLIENT_H

#include "system/interfaces/tcp/CTcp.h"

namespace norvane {
namespace interfaces {

// Client stub: prepares a socket towards the local host and sends nothing.
class TcpClient : public CTcp {
public:
    TcpClient();

    using CTcp::connect;
    // Aims the client at the local host.
    int connect();
};

} // namespace interfaces
} // namespace norvane

#endif
