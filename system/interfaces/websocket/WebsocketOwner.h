#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETOWNER_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETOWNER_H

#include <string>

namespace norvane {
namespace interfaces {

class WebsocketBrowser;

// What a browser's connection tells the server it belongs to.
class WebsocketOwner {
public:
    virtual ~WebsocketOwner() = default;
    // The opening handshake is done.
    virtual void established(WebsocketBrowser& browser) = 0;
    // A complete text from the browser; false when it cannot be taken yet
    // (the browser then holds it and reads no further).
    virtual bool deliver(WebsocketBrowser& browser, std::string& text) = 0;
    // Whether the owner has had its turn for every text the browser
    // delivered, and the browser has written all that was sent to it since.
    virtual bool answered(const WebsocketBrowser& browser) const = 0;
    // The browser has written everything it was given.
    virtual void writable(WebsocketBrowser& browser) = 0;
};

} // namespace interfaces
} // namespace norvane

#endif
