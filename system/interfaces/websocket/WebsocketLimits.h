#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETLIMITS_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETLIMITS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace norvane {
namespace interfaces {

// What the server lets a browser do, from the configuration.
struct WebsocketLimits {
    std::string protocol;             // the one subprotocol served
    std::vector<std::string> hosts;   // names besides IP literals and "localhost" the Host header may give
    std::vector<std::string> origins; // pages of other hosts that may connect all the same
    size_t maxMessage;                // longer texts are dropped whole
    uint64_t timeoutMicroseconds;     // for the handshake, for taking output and for answering a ping
};

} // namespace interfaces
} // namespace norvane

#endif
