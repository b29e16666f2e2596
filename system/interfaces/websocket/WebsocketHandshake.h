#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETHANDSHAKE_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETHANDSHAKE_H

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>

#include <string>

#include "system/interfaces/websocket/WebsocketLimits.h"

namespace norvane {
namespace interfaces {

// The board's own rules for a browser's upgrade request, checked before the
// websocket library answers it: an upgrade at all, a name of this board in
// the Host header, a page of that host (or a listed one) in the Origin
// header, and the subprotocol offered.
class WebsocketHandshake {
public:
    using Request = boost::beast::http::request<boost::beast::http::empty_body>;

    // True when the request may be answered by the library; otherwise
    // `status` is the HTTP status of the refusal and `refusal` the log line's reason.
    static bool check(const Request& request, const WebsocketLimits& limits, int* status, std::string* refusal);

private:
    // A page may drive the layout only when the browser reached the board by
    // one of its own names (so a foreign name pointed at the board, as in DNS
    // rebinding, is refused) and the page comes from that host or is listed.
    static bool hostAccepted__(const std::string& host, const WebsocketLimits& limits);
    static bool originAccepted__(const std::string& origin, const std::string& host, const WebsocketLimits& limits);
};

} // namespace interfaces
} // namespace norvane

#endif
