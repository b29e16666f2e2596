#ifndef NORVANE_SYSTEM_INTERFACES_TCP_KEEPALIVE_H
#define NORVANE_SYSTEM_INTERFACES_TCP_KEEPALIVE_H

namespace norvane {
namespace interfaces {

// Turns on TCP keepalive for an accepted socket: probes start after a minute
// of silence and end a peer that answers none of them, so a peer that went
// away without a word is found within two minutes.
void keepAlive(int socket);

} // namespace interfaces
} // namespace norvane

#endif
