#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_CWEBSOCKET_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_CWEBSOCKET_H

#include <boost/asio/ip/tcp.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "system/interfaces/CInterface.h"
#include "system/interfaces/tcp/RefusalLog.h"
#include "system/interfaces/websocket/SentTexts.h"
#include "system/interfaces/websocket/WebsocketLimits.h"
#include "system/interfaces/websocket/WebsocketOwner.h"


namespace norvane {
namespace interfaces {

class WebsocketListener;

// The websocket server of the browsers. Every text a browser sends lands in
// a receive ring; every text given to send() is held for the browsers, each
// of which writes it on its own, until the last of them has taken it. A new
// browser first asks for the init message (initRequest()); the owner answers
// with updateInitMsg(), and every waiting browser gets that text before any
// other. Nothing happens unless the owner calls send(), receive() or
// service(), each of which does the work that is ready and returns, whatever
// the browsers do.
//
// Browsers are reached only by one of the board's own names (an IP address,
// "localhost" or a configured host name) from a page of that host or a
// configured origin. While the receive ring is full no browser is read, so
// its frames wait in its own socket instead of being lost. A browser that
// takes nothing of what is sent to it for the configured time, answers no
// ping in that time, or falls too far behind is let go; so is one beyond the
// configured number of connections, unless a connection that has not
// finished its handshake yet gives it its place.
class CWebsocket : public CInterface, private WebsocketOwner {
public:
    static const int MAX_MESSAGE_QUEUE = 100;
    // A message that a browser sends in several fragments is put together up
    // to the configured size; this one where the configuration gives none that fits.
    static const size_t MAX_FRAME_LENGTH = 1000000;
    static const int MAX_CONNECTIONS = 32;
    static const int TIMEOUT_SECONDS = 30;
    // Most bytes of sent texts held for browsers that have not taken them.
    static constexpr size_t MAX_HELD_BYTES = 32u << 20;
    static const char* const PROTOCOL_NAME;

    CWebsocket();
    virtual ~CWebsocket();

    // Listens on the configured port (0: one the system picks, see port())
    // with the configured limits; 0, or -1 when the server cannot start. An
    // open server is closed first.
    int open(interface_connection_type_t role) override;
    // Stops listening and lets every browser go.
    int close() override;
    int connect(IHardwareAddr* address) override;
    int disconnect() override;
    // Queues the text for every connected browser.
    int send(const char* data, int length) override;
    // Copies the oldest received text and returns its length; 0 when none
    // waits, or when the text is empty (receivedText() tells the two apart).
    // A text longer than `size` is dropped with a log line, never cut.
    int receive(char* buffer, int size) override;
    int broadcast(const char* data, int length) override;
    // The longest text a browser can send: the configured size once open()
    // read it, MAX_FRAME_LENGTH before.
    size_t maxFrameLength() const;

    int service();
    bool initRequest();
    int updateInitMsg(const char* data, int length);
    static void show();

    // Whether the last receive() took a text, also an empty one.
    bool receivedText() const { return receivedText__; }
    // The browser whose text the last receive() took; 0 when it took none.
    uint64_t lastSender() const { return lastSender__; }
    // The texts of that browser wait from now on, so that the others' are
    // taken first, until passOverEnds().
    void passOver(uint64_t sender);
    void passOverEnds();
    // The port listened on; 0 while not open.
    uint16_t port() const;
    // Bytes of sent texts held for browsers that have not taken them yet.
    size_t heldBytes() const { return sent__.bytes(); }

private:
    CWebsocket(const CWebsocket&) = delete;
    CWebsocket& operator=(const CWebsocket&) = delete;

    void established(WebsocketBrowser& browser) override;
    bool deliver(WebsocketBrowser& browser, std::string& text) override;
    bool answered(const WebsocketBrowser& browser) const override;
    void writable(WebsocketBrowser& browser) override;

    // Takes a new connection, or refuses it when every place is taken.
    void admit__(boost::asio::ip::tcp::socket socket, const std::string& peer);
    // Gives the next text to a browser that is not writing.
    void feed__(WebsocketBrowser& browser, uint64_t now);
    // Lets go of the texts every browser has taken, and of browsers that
    // hold more than the bound.
    void release__(uint64_t now);
    void forgetFinished__();
    void closed__(const WebsocketBrowser& browser);
    // A browser that waited for the init message got it or went.
    void initTaken__();

    // Made first, gone last: the browsers' pending work refers to it.
    std::unique_ptr<boost::asio::io_context> io__;
    std::unique_ptr<WebsocketListener> listener__;
    int maxConnections__;
    WebsocketLimits limits__;
    std::vector<std::shared_ptr<WebsocketBrowser>> browsers__;
    size_t passes__;
    SentTexts sent__;
    struct Received {
        std::string text;
        uint64_t number; // among the texts delivered
        uint64_t sender; // the browser's number
    };
    std::deque<Received> received__;
    bool receivedText__;
    uint64_t lastSender__;
    std::set<uint64_t> passedOver__;
    uint64_t admitted__;
    // Texts delivered by browsers, and those all taken in an earlier turn of
    // the owner's, which ends with a receive() that found nothing.
    uint64_t delivered__;
    uint64_t answered__;
    bool foundNothing__;
    std::shared_ptr<const std::string> initText__;
    uint16_t initRequests__; // browsers that asked for the init message and do not have it yet
    bool initValid__;        // the init message may be sent
    RefusalLog refusals__;
};

} // namespace interfaces
} // namespace norvane

#endif
