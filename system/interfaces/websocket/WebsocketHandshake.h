#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETHANDSHAKE_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETHANDSHAKE_H

#include <string>
#include <vector>

namespace norvane {
namespace interfaces {

// The opening handshake of a browser (RFC 6455, section 4.2): checks the
// HTTP upgrade request and writes the server's answer.
class WebsocketHandshake {
public:
    struct Rules {
        std::string protocol;             // the one subprotocol served
        std::vector<std::string> hosts;   // names besides IP literals and "localhost" the Host header may give
        std::vector<std::string> origins; // pages of other hosts that may connect all the same
    };

    // True when `request` (up to and with its empty line) is a valid upgrade
    // within the rules; `response` then holds the "101" answer. Otherwise
    // `response` holds an error answer and `refusal` the log line's reason.
    static bool answer(const std::string& request, const Rules& rules, std::string* response, std::string* refusal);

    // The Sec-WebSocket-Accept value for a client's key.
    static std::string acceptKey(const std::string& key);

private:
    // A page may drive the layout only when the browser reached the board by
    // one of its own names (so a foreign name pointed at the board, as in DNS
    // rebinding, is refused) and the page comes from that host or is listed.
    static bool hostAccepted__(const std::string& host, const Rules& rules);
    static bool originAccepted__(const std::string& origin, const std::string& host, const Rules& rules);
};

} // namespace interfaces
} // namespace norvane

#endif
