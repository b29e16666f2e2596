#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_CWEBSOCKET_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_CWEBSOCKET_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "system/interfaces/CInterface.h"
#include "system/interfaces/websocket/WebsocketConnection.h"

namespace norvane {
namespace interfaces {

// The websocket server of the browsers. Every text a browser sends lands in
// a receive ring; every text given to send() lands in a transmit ring that
// each browser drains on its own. A new browser first asks for the init
// message (initRequest()); the owner answers with updateInitMsg(), and every
// waiting browser gets that text before any other. Nothing happens unless the
// owner calls send(), receive() or service(), each of which does the work
// that is ready and never waits, whatever the browsers do. One server per
// process: the rings are process-wide.
//
// Browsers are reached only by one of the board's own names (an IP address,
// "localhost" or a configured host name) from a page of that host or a
// configured origin. While the receive ring is full no browser is read, so
// its frames wait in its own socket instead of being lost. A browser that
// takes nothing of what is sent to it for the configured time, or falls a
// whole ring behind, is let go; so is one beyond the configured number of
// connections.
class CWebsocket : public CInterface {
public:
    static const int MAX_MESSAGE_QUEUE = 100;
    // A message that a browser sends in several fragments is put together up
    // to the configured size; this one where the configuration gives none that fits.
    static const size_t MAX_FRAME_LENGTH = 1000000;
    static const int MAX_CONNECTIONS = 32;
    static const int TIMEOUT_SECONDS = 30;
    static const char* const PROTOCOL_NAME;

    CWebsocket();
    virtual ~CWebsocket();

    // Listens on the configured port with the configured limits; 0, or -1
    // when the server cannot start. An open server is closed first.
    int open(interface_connection_type_t role) override;
    // Stops listening and lets every browser go.
    int close() override;
    int connect(IHardwareAddr* address) override;
    int disconnect() override;
    // Queues the text for every connected browser.
    int send(const char* data, int length) override;
    // Copies the oldest received text and returns its length; 0 when none
    // waits (or the text is empty). A text longer than `size` is dropped
    // with a log line, never cut.
    int receive(char* buffer, int size) override;
    int broadcast(const char* data, int length) override;
    // The longest text a browser can send: the configured size once open()
    // read it, MAX_FRAME_LENGTH before.
    size_t maxFrameLength() const;

    int service();
    bool initRequest();
    int updateInitMsg(const char* data, int length);
    static void show();

private:
    CWebsocket(const CWebsocket&) = delete;
    CWebsocket& operator=(const CWebsocket&) = delete;

    void accept__(uint64_t now);
    void established__(WebsocketConnection& browser);
    // Queues the init message and the texts this browser still has to get.
    void feed__(WebsocketConnection& browser, uint64_t now);
    void closed__(const WebsocketConnection& browser);

    int listener__;
    int maxConnections__;
    WebsocketConnection::Limits limits__;
    std::vector<std::unique_ptr<WebsocketConnection>> browsers__;
    size_t passes__;
};

} // namespace interfaces
} // namespace norvane

#endif
