#ifndef NORVANE_SYSTEM_INTERFACES_TCP_CTCP_H
#define NORVANE_SYSTEM_INTERFACES_TCP_CTCP_H

#include <netinet/in.h>

#include <cstdint>

#include "system/interfaces/CInterface.h"
#include "system/interfaces/tcp/memberTypes.h"

namespace norvane {
namespace interfaces {

// Common base of the TCP server and client.
class CTcp : public CInterface {
public:
    explicit CTcp(memberTypes type);
    virtual ~CTcp();

    // Creates the socket; 0, or -1 when it cannot be made or set up.
    int open(interface_connection_type_t role) override;
    int close() override;
    int connect(IHardwareAddr* address) override;
    int disconnect() override;
    int send(const char* data, int length) override;
    int receive(char* buffer, int size) override;
    int broadcast(const char* data, int length) override;

    // The installation's TCP server port.
    static uint16_t configuredPort();

    memberTypes memberType;
    int socketTcp; // -1 while no socket is open
    sockaddr_in address;

private:
    CTcp(const CTcp&) = delete;
    CTcp& operator=(const CTcp&) = delete;
};

} // namespace interfaces
} // namespace norvane

#endif
