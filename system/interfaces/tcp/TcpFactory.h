#ifndef NORVANE_SYSTEM_INTERFACES_TCP_TCPFACTORY_H
#define NORVANE_SYSTEM_INTERFACES_TCP_TCPFACTORY_H

#include "system/interfaces/tcp/ITcp.h"
#include "system/interfaces/tcp/memberTypes.h"

namespace norvane {
namespace interfaces {

// Factory of TCP clients; no kind of client is made yet.
class TcpFactory {
public:
    static ITcp* getInstance(memberTypes type);
};

} // namespace interfaces
} // namespace norvane

#endif
