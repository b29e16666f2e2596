/*
 * Sets the socket options that make the kernel probe a silent TCP peer.
 */
#include "system/interfaces/tcp/KeepAlive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace norvane {
namespace interfaces {

namespace {

// A dead peer is given up after 60 + 6 * 10 = 120 seconds.
const int KEEPALIVE_IDLE_SECONDS = 60;
const int KEEPALIVE_INTERVAL_SECONDS = 10;
const int KEEPALIVE_PROBES = 6;

} // namespace

void keepAlive(int socket)
{
    int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
    // These three override the system-wide defaults for this socket only.
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &KEEPALIVE_IDLE_SECONDS, sizeof(KEEPALIVE_IDLE_SECONDS));
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &KEEPALIVE_INTERVAL_SECONDS, sizeof(KEEPALIVE_INTERVAL_SECONDS));
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &KEEPALIVE_PROBES, sizeof(KEEPALIVE_PROBES));
}

} // namespace interfaces
} // namespace norvane
