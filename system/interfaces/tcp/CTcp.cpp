/*
 * Holds the socket and address that the TCP server and client have in common. The constructor
 * fills in the configured port, open() makes a stream socket and the destructor closes it.
 * close(), connect(), disconnect(), send() and receive() do nothing here and return 0, so a
 * subclass has to override those it needs.
 */
#include "system/interfaces/tcp/CTcp.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tools/CLogger.h"
#include "tools/Configuration.h"

using norvane::tools::Configuration;
using norvane::tools::LOG_LEVEL_BASIC;

namespace norvane {
namespace interfaces {

namespace {

const uint16_t DEFAULT_PORT = 15000;

} // namespace

CTcp::CTcp(memberTypes type) : CInterface(INTERFACE_TYPE_TCP), memberType(type), socketTcp(-1)
{
    // Zeroing leaves the IP address at INADDR_ANY until a subclass sets another.
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(configuredPort());
}

CTcp::~CTcp()
{
    if (socketTcp >= 0) {
        ::close(socketTcp);
    }
}

uint16_t CTcp::configuredPort()
{
    return static_cast<uint16_t>(
        Configuration::getInstance()->getInteger(Configuration::KEY_TCP_SERVER_PORT, 1, 65535, DEFAULT_PORT, "TCP: port"));
}

int CTcp::open(interface_connection_type_t)
{
    // The new socket is made before the old one is closed, so a failure here leaves the previous
    // one in place.
    int created = socket(AF_INET, SOCK_STREAM, 0);
    if (created < 0) {
        return -1;
    }
    if (socketTcp >= 0) {
        ::close(socketTcp);
    }
    socketTcp = created;
    LOGGER("Socket created!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    int on = 1;
    if (setsockopt(socketTcp, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
        LOGGER("Sockopt failed!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    LOGGER("Sockopt set!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return 0;
}

int CTcp::close()
{
    return 0;
}

int CTcp::connect(IHardwareAddr*)
{
    return 0;
}

int CTcp::disconnect()
{
    return 0;
}

int CTcp::send(const char*, int)
{
    return 0;
}

int CTcp::receive(char*, int)
{
    return 0;
}

int CTcp::broadcast(const char*, int)
{
    LOGGER("Error! Broadcast not implemented yet!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    exit(-1);
}

} // namespace interfaces
} // namespace norvane
