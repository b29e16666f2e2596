#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETBROWSER_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETBROWSER_H

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "system/interfaces/websocket/BrowserSocket.h"
#include "system/interfaces/websocket/WebsocketLimits.h"
#include "system/interfaces/websocket/WebsocketOwner.h"

namespace norvane {
namespace interfaces {

// One browser's connection: its opening handshake, the texts it sends and
// the texts written to it, done by the websocket library on the server's
// I/O context, so that nothing waits. What it keeps is bounded: one read
// chunk, the message being put together (up to the frame limit), one message
// that could not be handed over yet, and the text it is writing, which it
// shares with the other browsers. The time-outs are measured on the process
// clock by check().
class WebsocketBrowser : public std::enable_shared_from_this<WebsocketBrowser> {
public:
    WebsocketBrowser(boost::asio::ip::tcp::socket socket, const std::string& peer, uint64_t now,
                     const WebsocketLimits& limits, WebsocketOwner& owner);

    // Begins reading the upgrade request.
    void start();
    // Hands over a text it holds and reads on.
    void resume();
    // Writes the text as one message; only when it is not writing. `more`:
    // another text follows right after it.
    void write(const std::shared_ptr<const std::string>& text, bool more, uint64_t now);
    // Pings a browser that was quiet for half the time-out and lets go of one
    // that is past a time-out.
    void check(uint64_t now);
    // Starts the closing handshake, with a log line.
    void close(uint16_t status, const std::string& reason, uint64_t now);
    // Ends the connection at once, with a log line when a reason is given.
    void drop(const char* reason);

    bool handshaking() const { return state__ == STATE_HANDSHAKE; }
    // Its close went out (or its fault was told): it only lingers for the
    // browser to read that.
    bool closing() const { return state__ == STATE_CLOSING; }
    bool established() const { return state__ == STATE_OPEN; }
    bool finished() const { return state__ == STATE_FINISHED; }
    bool writing() const { return text__ != nullptr; }
    // When the connection was accepted.
    uint64_t accepted() const { return accepted__; }
    const std::string& peer() const { return peer__; }

    // Kept for the server: the browser's number among those it admitted, the
    // next sent text this browser has to write, the number of its last
    // delivered text, and where it stands with the init message.
    uint64_t number;
    uint64_t txTail;
    uint64_t lastText;
    bool initRequested;
    bool initialised;

private:
    enum state_t { STATE_HANDSHAKE, STATE_OPEN, STATE_CLOSING, STATE_FINISHED };
    using Request = boost::beast::http::request<boost::beast::http::empty_body>;

    WebsocketBrowser(const WebsocketBrowser&) = delete;
    WebsocketBrowser& operator=(const WebsocketBrowser&) = delete;

    void requestRead__(const boost::system::error_code& error);
    void refuse__(int status, const std::string& refusal);
    void upgraded__(const boost::system::error_code& error);
    void read__();
    void readDone__(const boost::system::error_code& error);
    bool handOver__();
    void ended__(const boost::system::error_code& error);
    void writePiece__();
    void written__(const boost::system::error_code& error, size_t bytes);
    // Lets the browser's frame that ends the connection through, or ends
    // it for a binary message, once the owner answered what came before it,
    // or after a moment.
    void releaseEnding__(uint64_t now);
    bool endingMayGo__(uint64_t now);
    void ping__(uint64_t now);
    void startClose__();
    void finish__();

    boost::beast::websocket::stream<BrowserSocket> stream__;
    std::string peer__;
    const WebsocketLimits& limits__;
    WebsocketOwner& owner__;
    state_t state__;
    uint64_t accepted__;
    uint64_t since__; // of the handshake or of closing
    uint64_t heard__; // last time anything came from the browser
    uint64_t progress__; // last time a piece of the text being written went out
    bool more__;         // another text follows the one being written

    std::unique_ptr<boost::beast::http::request_parser<boost::beast::http::empty_body>> request__;
    std::shared_ptr<boost::beast::http::response<boost::beast::http::empty_body>> refusal__;

    boost::beast::flat_buffer input__;
    bool reading__;
    bool skipping__; // the rest of a message too long to keep is passed over
    std::string message__;
    bool holding__;
    std::string held__;

    std::shared_ptr<const std::string> text__;
    size_t textOffset__;

    bool pinging__;     // a ping went out and nothing came since
    bool pingPending__; // the library is still writing a ping
    uint64_t pinged__;
    uint16_t closeStatus__; // a close waiting for a ping to be out; 0 when none
    bool endingHeld__;      // the browser's frame that ends the connection waits for the owner's answers
    uint64_t endingSince__;
    bool binaryRefused__; // a binary message came: the connection ends once the texts before it are answered
};

} // namespace interfaces
} // namespace norvane

#endif
