#ifndef NORVANE_TESTSUPPORT_FREEPORT_H
#define NORVANE_TESTSUPPORT_FREEPORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace norvane {
namespace testsupport {

// A loopback port nobody listens on right now, for one test or run alone;
// -1 when the system gives none. Another process may take it before it is
// used: a test that opens the server itself configures port 0 and asks the
// server for the port it got.
inline int freePort()
{
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = -1;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(probe);
    return port;
}

} // namespace testsupport
} // namespace norvane

#endif
