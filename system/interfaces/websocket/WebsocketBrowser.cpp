#include "system/interfaces/websocket/WebsocketBrowser.h"

#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/error.hpp>

#include <algorithm>

#include "system/interfaces/websocket/WebsocketHandshake.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"

using norvane::tools::ClockSource;
using norvane::tools::CLogger;
using norvane::tools::LOG_LEVEL_BASIC;

namespace norvane {
namespace interfaces {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using boost::system::error_code;

// Input taken from the socket at a time.
const size_t READ_CHUNK = 65536;
// A text goes out in frames of this size, so that progress shows.
const size_t WRITE_PIECE = 65536;
// An upgrade request longer than this is no browser's.
const size_t MAX_HANDSHAKE = 8192;
// After the server's close frame, the time the browser has to answer it.
const uint64_t CLOSE_LINGER_MICROSECONDS = 1000000;
// Close statuses above this are not defined.
const uint16_t LAST_CLOSE_STATUS = 4999;

uint64_t now()
{
    return ClockSource::getInstance()->microseconds();
}

// The log line's words for a frame the library refused; null for an end
// that is no fault of the browser's frames.
const char* frameFault(const error_code& error)
{
    if (error.category() != websocket::make_error_code(websocket::error::closed).category()) {
        return nullptr;
    }
    switch (static_cast<websocket::error>(error.value())) {
    case websocket::error::bad_unmasked_frame:
        return "unmasked frame";
    case websocket::error::bad_reserved_bits:
        return "frame with reserved bits set";
    case websocket::error::bad_opcode:
        return "frame of an unknown kind";
    case websocket::error::bad_continuation:
        return "continuation without a message";
    case websocket::error::bad_data_frame:
        return "new message inside a fragmented one";
    case websocket::error::bad_control_fragment:
    case websocket::error::bad_control_size:
        return "invalid control frame";
    case websocket::error::bad_size:
        return "frame with an invalid length";
    case websocket::error::bad_frame_payload:
        return "text that is not valid UTF-8";
    case websocket::error::bad_close_code:
        return "close frame with an invalid status";
    case websocket::error::bad_close_size:
        return "close frame with a broken status";
    case websocket::error::bad_close_payload:
        return "close frame with a reason that is not UTF-8";
    case websocket::error::bad_masked_frame:
        return "masked frame";
    default:
        return nullptr;
    }
}

// Whether a text whose bytes the library found well-formed so far ends
// inside a character. The library misses that when the message's last frame
// is empty.
bool endsInCutCharacter(const std::string& text)
{
    size_t continuations = 0;
    for (size_t i = text.size(); i > 0 && continuations < 4; --i) {
        unsigned char c = static_cast<unsigned char>(text[i - 1]);
        if ((c & 0xC0) != 0x80) {
            size_t needed = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            return continuations < needed;
        }
        ++continuations;
    }
    return false;
}

} // namespace

WebsocketBrowser::WebsocketBrowser(asio::ip::tcp::socket socket, const std::string& peer, uint64_t now,
                                   const WebsocketLimits& limits, WebsocketOwner& owner)
    : number(0), txTail(0), lastText(0), initRequested(false), initialised(false), stream__(BrowserSocket(std::move(socket))),
      peer__(peer), limits__(limits), owner__(owner), state__(STATE_HANDSHAKE), accepted__(now), since__(now),
      heard__(now), progress__(now), more__(false), reading__(false), skipping__(false), holding__(false),
      textOffset__(0), pinging__(false), pingPending__(false), pinged__(0), closeStatus__(0), endingHeld__(false),
      endingSince__(0), binaryRefused__(false)
{
}

void WebsocketBrowser::start()
{
    request__.reset(new http::request_parser<http::empty_body>());
    request__->header_limit(MAX_HANDSHAKE);
    auto self = shared_from_this();
    http::async_read_header(stream__.next_layer().next_layer(), input__, *request__,
                            [self](const error_code& error, size_t) { self->requestRead__(error); });
}

void WebsocketBrowser::requestRead__(const error_code& error)
{
    if (state__ != STATE_HANDSHAKE) {
        return;
    }
    if (error == http::error::header_limit) {
        drop("sent a handshake longer than 8192 bytes");
        return;
    }
    // Errors of the HTTP reader are a request it cannot read; the others, and
    // a request cut short, a peer that went before it asked anything.
    bool unreadable = error.category() == http::make_error_code(http::error::end_of_stream).category();
    if (error && (!unreadable || error == http::error::end_of_stream || error == http::error::partial_message)) {
        drop(nullptr);
        return;
    }
    if (error) {
        refuse__(400, "handshake refused: not an HTTP request");
        return;
    }
    const Request& request = request__->get();
    int status = 0;
    std::string refusal;
    if (!WebsocketHandshake::check(request, limits__, &status, &refusal)) {
        refuse__(status, refusal);
        return;
    }
    std::string protocol = limits__.protocol;
    stream__.set_option(websocket::stream_base::decorator([protocol](websocket::response_type& response) {
        response.set(http::field::sec_websocket_protocol, protocol);
        response.set(http::field::server, "RuvoBrain");
    }));
    auto self = shared_from_this();
    stream__.async_accept(request, [self](const error_code& failed) { self->upgraded__(failed); });
}

void WebsocketBrowser::refuse__(int status, const std::string& refusal)
{
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Websocket: %s: %s",
                                  peer__.c_str(), refusal.c_str());
    state__ = STATE_CLOSING;
    since__ = now();
    refusal__ = std::make_shared<http::response<http::empty_body>>(static_cast<http::status>(status), 11);
    refusal__->set(http::field::connection, "close");
    refusal__->content_length(0);
    auto self = shared_from_this();
    http::async_write(stream__.next_layer().next_layer(), *refusal__,
                      [self](const error_code&, size_t) { self->drop(nullptr); });
}

void WebsocketBrowser::upgraded__(const error_code& error)
{
    if (state__ != STATE_HANDSHAKE) {
        return;
    }
    if (error) {
        // The library has answered the request already (426 for another version).
        std::string reason = "handshake refused: " + error.message();
        drop(reason.c_str());
        return;
    }
    request__.reset();
    // Bytes a client sent after its request without waiting for the answer are no frames of it.
    input__.consume(input__.size());
    state__ = STATE_OPEN;
    heard__ = now();
    // Longer messages are dropped here, whole, without ending the connection.
    stream__.read_message_max(0);
    stream__.auto_fragment(false);
    stream__.text(true);
    stream__.control_callback([this](websocket::frame_type kind, beast::string_view) {
        heard__ = now();
        pinging__ = false;
        if (kind == websocket::frame_type::close && stream__.reason().code > LAST_CLOSE_STATUS) {
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "Websocket: %s: close frame with an invalid status, connection closed",
                                          peer__.c_str());
            stream__.next_layer().answerCloseWith(websocket::close_code::protocol_error);
        }
    });
    owner__.established(*this);
    read__();
}

void WebsocketBrowser::read__()
{
    if (state__ != STATE_OPEN || reading__ || holding__) {
        return;
    }
    reading__ = true;
    auto self = shared_from_this();
    stream__.async_read_some(input__, READ_CHUNK,
                             [self](const error_code& error, size_t) { self->readDone__(error); });
}

void WebsocketBrowser::readDone__(const error_code& error)
{
    reading__ = false;
    if (state__ == STATE_FINISHED) {
        return;
    }
    if (error) {
        ended__(error);
        return;
    }
    heard__ = now();
    pinging__ = false;
    if (state__ != STATE_OPEN) {
        return;
    }
    if (stream__.got_binary()) {
        // Refused once the owner has answered the texts before it; nothing more is read.
        input__.consume(input__.size());
        binaryRefused__ = true;
        return;
    }
    size_t length = input__.size();
    if (!skipping__ && message__.size() + length > limits__.maxMessage) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: frame longer than %zu bytes dropped", limits__.maxMessage);
        skipping__ = true;
        message__.clear();
        message__.shrink_to_fit();
    }
    if (!skipping__) {
        message__.append(static_cast<const char*>(input__.data().data()), length);
    }
    input__.consume(length);
    if (stream__.is_message_done()) {
        bool skipped = skipping__;
        skipping__ = false;
        if (!skipped && endsInCutCharacter(message__)) {
            close(websocket::close_code::bad_payload, "text that is not valid UTF-8", heard__);
            return;
        }
        if (!skipped) {
            held__.swap(message__);
            message__.clear();
            holding__ = true;
            if (!handOver__()) {
                return;
            }
        }
    }
    read__();
}

bool WebsocketBrowser::handOver__()
{
    if (!owner__.deliver(*this, held__)) {
        return false;
    }
    holding__ = false;
    held__.clear();
    held__.shrink_to_fit();
    return true;
}

void WebsocketBrowser::resume()
{
    if (state__ == STATE_OPEN && holding__ && handOver__()) {
        read__();
    }
}

void WebsocketBrowser::ended__(const error_code& error)
{
    const char* fault = frameFault(error);
    if (fault != nullptr) {
        // The library has sent its close frame and shut the sending side:
        // the browser has a moment to read it before the socket goes.
        std::string reason = std::string(fault) + ", connection closed";
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Websocket: %s: %s",
                                      peer__.c_str(), reason.c_str());
        state__ = STATE_CLOSING;
        since__ = now();
    } else if (error == websocket::error::closed || error == asio::error::operation_aborted ||
               state__ != STATE_OPEN) {
        finish__();
    } else {
        // A browser closed or reloaded without a word: an ordinary departure.
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "Websocket: %s: ended without a close frame, connection closed", peer__.c_str());
        finish__();
    }
}

void WebsocketBrowser::write(const std::shared_ptr<const std::string>& text, bool more, uint64_t now)
{
    more__ = more;
    if (state__ != STATE_OPEN || writing()) {
        return;
    }
    text__ = text;
    textOffset__ = 0;
    progress__ = now;
    writePiece__();
}

void WebsocketBrowser::writePiece__()
{
    size_t left = text__->size() - textOffset__;
    size_t piece = std::min(left, WRITE_PIECE);
    stream__.next_layer().moreFollows(more__ || piece < left);
    auto self = shared_from_this();
    stream__.async_write_some(piece == left, asio::buffer(text__->data() + textOffset__, piece),
                              [self](const error_code& error, size_t bytes) { self->written__(error, bytes); });
}

void WebsocketBrowser::written__(const error_code& error, size_t bytes)
{
    // Frames the library writes by itself (pongs, the close) go out at once.
    stream__.next_layer().moreFollows(false);
    if (state__ == STATE_FINISHED) {
        return;
    }
    if (error) {
        text__.reset();
        // A connection the kernel gave up (the peer acknowledged nothing
        // within the time-out) ends here: the library's read would end
        // without a word.
        if (state__ == STATE_OPEN && error != asio::error::operation_aborted) {
            drop(("its connection failed: " + error.message()).c_str());
        }
        return;
    }
    progress__ = now();
    // A browser that keeps taking what is sent is there: its answer to a
    // ping may wait behind all that it still has to read.
    heard__ = progress__;
    pinging__ = false;
    textOffset__ += bytes;
    if (textOffset__ < text__->size()) {
        writePiece__();
        return;
    }
    text__.reset();
    if (state__ == STATE_OPEN) {
        owner__.writable(*this);
    }
}

void WebsocketBrowser::check(uint64_t now)
{
    uint64_t timeout = limits__.timeoutMicroseconds;
    if (state__ == STATE_HANDSHAKE) {
        if (now - since__ >= timeout) {
            drop("did not finish its handshake in time");
        }
    } else if (state__ == STATE_CLOSING) {
        if (now - since__ >= std::min(timeout, CLOSE_LINGER_MICROSECONDS)) {
            drop(nullptr);
        }
    } else if (state__ == STATE_OPEN) {
        releaseEnding__(now);
        if (holding__) {
            // Not read while the receive ring is full: an answer to a ping could not be seen.
            heard__ = now;
            pinging__ = false;
        }
        if (writing() && now - progress__ >= timeout) {
            drop("took nothing of what was sent to it in time");
        } else if (pinging__ && now - pinged__ >= timeout / 2) {
            drop("answered no ping in time");
        } else if (!pinging__ && now - heard__ >= timeout / 2) {
            ping__(now);
        }
    }
}

void WebsocketBrowser::releaseEnding__(uint64_t now)
{
    BrowserSocket& socket = stream__.next_layer();
    if (socket.endingWaits() && endingMayGo__(now)) {
        socket.releaseEnding();
    } else if (binaryRefused__ && endingMayGo__(now)) {
        close(websocket::close_code::unknown_data, "binary frame refused", now);
    }
}

bool WebsocketBrowser::endingMayGo__(uint64_t now)
{
    if (!endingHeld__) {
        endingHeld__ = true;
        endingSince__ = now;
    }
    // Held for a moment at most, so that a browser cannot keep its place by it.
    return owner__.answered(*this) ||
           now - endingSince__ >= std::min(limits__.timeoutMicroseconds, CLOSE_LINGER_MICROSECONDS);
}

void WebsocketBrowser::ping__(uint64_t now)
{
    if (pingPending__) {
        return;
    }
    pinging__ = true;
    pingPending__ = true;
    pinged__ = now;
    stream__.next_layer().moreFollows(false);
    auto self = shared_from_this();
    stream__.async_ping({}, [self](const error_code&) {
        self->pingPending__ = false;
        if (self->closeStatus__ != 0 && self->state__ == STATE_CLOSING) {
            self->startClose__();
        }
    });
}

void WebsocketBrowser::close(uint16_t status, const std::string& reason, uint64_t now)
{
    if (state__ != STATE_OPEN) {
        return;
    }
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "Websocket: %s: %s, connection closed", peer__.c_str(), reason.c_str());
    state__ = STATE_CLOSING;
    since__ = now;
    closeStatus__ = status;
    // No answer follows: the browser's close, when it sent one, is read.
    stream__.next_layer().releaseEnding();
    // Nothing follows the close frame: it must not wait for more.
    stream__.next_layer().moreFollows(false);
    // The library takes one ping or close at a time.
    if (!pingPending__) {
        startClose__();
    }
}

void WebsocketBrowser::startClose__()
{
    websocket::close_reason reason(closeStatus__);
    closeStatus__ = 0;
    auto self = shared_from_this();
    stream__.async_close(reason, [self](const error_code&) { self->finish__(); });
}

void WebsocketBrowser::drop(const char* reason)
{
    if (state__ == STATE_FINISHED) {
        return;
    }
    if (reason != nullptr) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: %s: %s, connection closed", peer__.c_str(), reason);
    }
    finish__();
}

void WebsocketBrowser::finish__()
{
    state__ = STATE_FINISHED;
    stream__.next_layer().close();
    text__.reset();
    held__.clear();
    held__.shrink_to_fit();
    message__.clear();
    message__.shrink_to_fit();
}

} // namespace interfaces
} // namespace norvane
