/*
 * Opens a socket on construction and sets the loopback address as its target, without making a
 * connection.
 */
#include "system/interfaces/tcp/TcpClient.h"

#include <arpa/inet.h>

namespace norvane {
namespace interfaces {

TcpClient::TcpClient() : CTcp(MEMBER_TYPE_CLIENT)
{
    static const char TEST_MESSAGE[] = "Testnachricht!\n";
    CTcp::open(INTERACE_SUBTYPE_UNKNOWN);
    connect();
    // The base send() returns 0 and transmits nothing.
    CTcp::send(TEST_MESSAGE, sizeof(TEST_MESSAGE) - 1);
}

int TcpClient::connect()
{
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return 0;
}

} // namespace interfaces
} // namespace norvane
