/*
 * Runs the server's end of a WebSocket connection on a plain socket without ever waiting on it.
 * The caller has to keep calling receive and transmit: the first reads input, answers the
 * handshake and takes frames apart, the second sends what was queued and applies the time-outs.
 * Handshake answers, texts, pongs and close frames all go through output__, so they leave in the
 * order they were queued. The state moves from handshake to open to closing to finished, and
 * since__ is the start of whichever time-out applies in the current state. A text the receiver
 * cannot take yet is held, and reading stops until it is taken.
 */
#include "system/interfaces/websocket/WebsocketConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tools/CLogger.h"

using norvane::tools::CLogger;
using norvane::tools::LOG_LEVEL_BASIC;

namespace norvane {
namespace interfaces {

namespace {

// Input taken from the socket at a time, and the most kept unread.
const size_t READ_CHUNK = 65536;
// An opening handshake longer than this is no browser's.
const size_t MAX_HANDSHAKE = 8192;
// Up to 125 bytes fit the 7-bit length of a frame's second byte; 126 and 127 there announce a
// longer length field.
const size_t MAX_CONTROL_PAYLOAD = 125;
// Pings are answered only while less than this is owed to the peer: one that
// pings without reading cannot grow its output.
const size_t MAX_OWED_FOR_PONG = 65536;

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(const std::string& text)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    size_t i = 0;
    // Each round takes one character. For the euro sign, E2 82 AC, extra is 2, 82 lies within low
    // and high, AC is a continuation byte, and i moves on by 3.
    while (i < n) {
        unsigned char c = s[i];
        size_t extra;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            // The range of the second byte is narrowed for some lead bytes: after E0 it starts at
            // A0 to keep out overlong forms, and after ED it ends at 9F, so ED A0 80, a surrogate,
            // is refused.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Stray continuation bytes, C0, C1 and everything from F5 up cannot start a character.
            return false;
        }
        // The length test comes first: a character cut off at the end of the text is refused
        // before a byte past it is read.
        if (n - i <= extra || s[i + 1] < low || s[i + 1] > high) {
            return false;
        }
        for (size_t k = 2; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

} // namespace

// Takes over the socket, which the destructor closes. The time allowed for the handshake runs from
// `now`.
WebsocketConnection::WebsocketConnection(int socket, const std::string& peer, uint64_t now)
    : txTail(0), initRequested(false), initialised(false), socket__(socket), peer__(peer),
      state__(STATE_HANDSHAKE), since__(now), consumed__(0), peerEnded__(false), inFrame__(false),
      frameOpcode__(0), frameFinal__(false), frameRemaining__(0), mask__{0, 0, 0, 0}, maskOffset__(0),
      inMessage__(false), skipping__(false), holding__(false), sent__(0), writeShut__(false)
{
}

// The descriptor is closed only here; finish__ merely changes the state, so a finished connection
// keeps its socket until it is destroyed.
WebsocketConnection::~WebsocketConnection()
{
    ::close(socket__);
}

// `deliver` returns false when it cannot take a text now; the text is then offered again at the
// next call, so receive must be called even when no new input has come.
void WebsocketConnection::receive(uint64_t now, const Limits& limits,
                                  const std::function<bool(const std::string&)>& deliver)
{
    if (state__ == STATE_FINISHED) {
        return;
    }
    // The held text goes first, before anything is read or parsed, which keeps the texts in order.
    if (holding__) {
        if (!deliver(held__)) {
            return;
        }
        holding__ = false;
        held__.clear();
        held__.shrink_to_fit();
    }
    read__();
    // Done before the frame loop, because a handshake accepted here opens the connection and
    // frames that came with the request are handled in the same call.
    if (state__ == STATE_HANDSHAKE) {
        handshake__(limits, now);
    }
    while (state__ == STATE_OPEN && !holding__ && frame__(limits, deliver, now)) {
    }
    if (state__ == STATE_CLOSING) {
        // After the close frame nothing the peer sends counts.
        consumed__ = input__.size();
    }
    // The end of the stream counts only after the buffered frames are handled and no text is held,
    // so texts sent just before the peer left are still delivered. Only an open connection gets a
    // log line for it.
    if (peerEnded__ && !holding__) {
        finish__(state__ == STATE_OPEN ? "ended without a close frame" : nullptr);
    }
}

void WebsocketConnection::read__()
{
    // While a text is held the socket is left unread, so the kernel's buffer fills and TCP slows
    // the peer down.
    if (peerEnded__ || holding__) {
        return;
    }
    // Parsing only advances consumed__; the used bytes are removed here in one go, which keeps the
    // erasing to once per read.
    if (consumed__ > 0) {
        input__.erase(0, consumed__);
        consumed__ = 0;
    }
    if (input__.size() >= READ_CHUNK) {
        return;
    }
    size_t room = READ_CHUNK - input__.size();
    size_t old = input__.size();
    // The string is grown to give recv room and then cut back to what really arrived.
    input__.resize(old + room);
    ssize_t got = recv(socket__, &input__[old], room, MSG_DONTWAIT);
    input__.resize(old + (got > 0 ? static_cast<size_t>(got) : 0));
    // An orderly end and a failed socket are treated alike. Having no data yet, or being
    // interrupted, is neither: the next call tries again.
    if (got == 0) {
        peerEnded__ = true;
    } else if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        peerEnded__ = true;
    }
}

void WebsocketConnection::handshake__(const Limits& limits, uint64_t now)
{
    // The blank line ends the request. Until it has come nothing is consumed, and the search is
    // repeated at the next call.
    size_t end = input__.find("\r\n\r\n", consumed__);
    if (end == std::string::npos) {
        if (available__() > MAX_HANDSHAKE) {
            finish__("sent a handshake longer than 8192 bytes");
        }
        return;
    }
    std::string response;
    std::string refusal;
    bool accepted = WebsocketHandshake::answer(input__.substr(consumed__, end + 4 - consumed__), limits.rules,
                                               &response, &refusal);
    // Only the request is consumed; bytes behind it stay in input__ as the first frames.
    consumed__ = end + 4;
    output__ += response;
    if (accepted) {
        state__ = STATE_OPEN;
        since__ = now;
        return;
    }
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Websocket: %s: %s",
                                  peer__.c_str(), refusal.c_str());
    // The refusal is already in output__: transmit sends it, shuts the sending side and lets the
    // connection linger like any other closing one.
    state__ = STATE_CLOSING;
    since__ = now;
}

// Handles one frame, or as much of a data frame as has arrived. True means the caller may go on
// with the next frame; false means more input is needed or the connection failed.
bool WebsocketConnection::frame__(const Limits& limits, const std::function<bool(const std::string&)>& deliver,
                                  uint64_t now)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(input__.data()) + consumed__;
    size_t available = available__();
    if (!inFrame__) {
        if (available < 2) {
            return false;
        }
        bool final = (bytes[0] & 0x80) != 0;
        int opcode = bytes[0] & 0x0F;
        bool masked = (bytes[1] & 0x80) != 0;
        uint64_t length = bytes[1] & 0x7F;
        size_t header = 2;
        if (length == 126) {
            header = 4;
        } else if (length == 127) {
            header = 10;
        }
        // Nothing is consumed until the header is complete, so a partial one is parsed afresh next
        // time. The bytes 81 FE 01 00 give a final, masked text with header 4 and length 256, and
        // 8 bytes are needed with the mask.
        if (available < header + (masked ? 4 : 0)) {
            return false;
        }
        if (header > 2) {
            length = 0;
            for (size_t i = 2; i < header; ++i) {
                length = (length << 8) | bytes[i];
            }
        }
        if ((bytes[0] & 0x70) != 0) {
            fail(CLOSE_PROTOCOL_ERROR, "frame with reserved bits set", now);
            return false;
        }
        if (!masked) {
            fail(CLOSE_PROTOCOL_ERROR, "unmasked frame", now);
            return false;
        }
        // With lengths below 2^63, adding the message's size further down cannot overflow.
        if (length >> 63) {
            fail(CLOSE_PROTOCOL_ERROR, "frame with an invalid length", now);
            return false;
        }
        // Control frames may come between the fragments of a message, so this branch leaves
        // inMessage__, message__ and the frame fields alone.
        bool control = opcode >= OPCODE_CLOSE;
        if (control) {
            if (opcode > OPCODE_PONG || !final || length > MAX_CONTROL_PAYLOAD) {
                fail(CLOSE_PROTOCOL_ERROR, "invalid control frame", now);
                return false;
            }
            // Control frames are short: taken whole.
            if (available < header + 4 + length) {
                return false;
            }
            std::string payload(reinterpret_cast<const char*>(bytes) + header + 4, length);
            for (size_t i = 0; i < payload.size(); ++i) {
                payload[i] = static_cast<char>(payload[i] ^ bytes[header + i % 4]);
            }
            consumed__ += header + 4 + length;
            control__(opcode, payload, now);
            return true;
        }
        if (opcode == OPCODE_BINARY) {
            fail(CLOSE_UNACCEPTABLE_DATA, "binary frame refused", now);
            return false;
        }
        if (opcode > OPCODE_BINARY) {
            fail(CLOSE_PROTOCOL_ERROR, "frame of an unknown kind", now);
            return false;
        }
        // Only text and continuation are left here. Both sides are true for a text inside an
        // unfinished message, and both false for a continuation with none begun.
        if ((opcode == OPCODE_TEXT) == inMessage__) {
            fail(CLOSE_PROTOCOL_ERROR, inMessage__ ? "new message inside a fragmented one" : "continuation without a message",
                 now);
            return false;
        }
        // The mask is kept because the payload may arrive over several calls, after the header has
        // been dropped from the input.
        std::copy(bytes + header, bytes + header + 4, mask__);
        consumed__ += header + 4;
        inFrame__ = true;
        frameOpcode__ = opcode;
        frameFinal__ = final;
        frameRemaining__ = length;
        maskOffset__ = 0;
        if (opcode == OPCODE_TEXT) {
            inMessage__ = true;
            skipping__ = false;
            message__.clear();
        }
        // The header was just consumed, so both values must be taken again to point at the
        // payload.
        bytes = reinterpret_cast<const unsigned char*>(input__.data()) + consumed__;
        available = available__();
    }

    size_t chunk = static_cast<size_t>(std::min<uint64_t>(frameRemaining__, available));
    // Judged by the announced length, before the payload is stored: with a limit of 1000, 600
    // bytes kept and a new frame of 500 drop the message at once. Its remaining bytes are still
    // consumed, to find the next frame.
    if (!skipping__ && message__.size() + frameRemaining__ > limits.maxMessage) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: frame longer than %zu bytes dropped", limits.maxMessage);
        skipping__ = true;
        message__.clear();
        message__.shrink_to_fit();
    }
    if (!skipping__) {
        size_t start = message__.size();
        message__.append(reinterpret_cast<const char*>(bytes), chunk);
        // maskOffset__ carries the position in the mask across chunks: after a first chunk of 5
        // bytes the next one starts with mask byte 1.
        for (size_t i = 0; i < chunk; ++i) {
            message__[start + i] = static_cast<char>(message__[start + i] ^ mask__[(maskOffset__ + i) % 4]);
        }
    }
    consumed__ += chunk;
    maskOffset__ += chunk;
    frameRemaining__ -= chunk;
    if (frameRemaining__ > 0) {
        return false;
    }
    inFrame__ = false;
    // A frame that is not final leaves message__ and inMessage__ as they are for the continuation
    // to add to.
    if (frameFinal__) {
        messageEnd__(deliver, now);
    }
    return true;
}

void WebsocketConnection::messageEnd__(const std::function<bool(const std::string&)>& deliver, uint64_t now)
{
    inMessage__ = false;
    if (skipping__) {
        skipping__ = false;
        return;
    }
    // Checked on the whole message, since a character may be split between two fragments.
    if (!isUtf8(message__)) {
        fail(CLOSE_INVALID_PAYLOAD, "text that is not valid UTF-8", now);
    } else if (!deliver(message__)) {
        // Stops the frame loop and further reading until receive has delivered held__.
        holding__ = true;
        held__.swap(message__);
    }
    message__.clear();
    message__.shrink_to_fit();
}

void WebsocketConnection::control__(int opcode, const std::string& payload, uint64_t now)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(payload.data());
    if (opcode == OPCODE_PING) {
        if (unsent() < MAX_OWED_FOR_PONG) {
            queueFrame__(OPCODE_PONG, data, payload.size(), now);
        }
    } else if (opcode == OPCODE_CLOSE) {
        // A status takes two bytes; an empty payload is allowed and is answered with an empty
        // close frame.
        if (payload.size() == 1) {
            fail(CLOSE_PROTOCOL_ERROR, "close frame with a broken status", now);
            return;
        }
        // Answered with the peer's own status.
        queueFrame__(OPCODE_CLOSE, data, std::min<size_t>(payload.size(), 2), now);
        state__ = STATE_CLOSING;
        since__ = now;
    }
}

void WebsocketConnection::fail(close_status_t status, const std::string& reason, uint64_t now)
{
    // Only the first failure is logged and queues a close frame; later calls change nothing.
    if (state__ == STATE_CLOSING || state__ == STATE_FINISHED) {
        return;
    }
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "Websocket: %s: %s, connection closed", peer__.c_str(), reason.c_str());
    // The status goes out high byte first: 1002 becomes 03 EA.
    const unsigned char code[2] = {static_cast<unsigned char>(status >> 8), static_cast<unsigned char>(status & 0xFF)};
    queueFrame__(OPCODE_CLOSE, code, sizeof(code), now);
    state__ = STATE_CLOSING;
    since__ = now;
}

void WebsocketConnection::queueText(const unsigned char* data, size_t length, uint64_t now)
{
    queueFrame__(OPCODE_TEXT, data, length, now);
}

void WebsocketConnection::queueFrame__(int opcode, const unsigned char* data, size_t length, uint64_t now)
{
    if (unsent() == 0) {
        // The time-out for taking output starts with the first byte owed.
        since__ = state__ == STATE_OPEN ? now : since__;
        output__.clear();
        sent__ = 0;
    }
    // The top bit marks the frame as final: every message goes out in one frame, and unmasked, as
    // a server's frames must be.
    output__ += static_cast<char>(0x80 | opcode);
    if (length < 126) {
        output__ += static_cast<char>(length);
    } else if (length < 65536) {
        // A length of 300 is written as 126, 01, 2C.
        output__ += static_cast<char>(126);
        output__ += static_cast<char>(length >> 8);
        output__ += static_cast<char>(length & 0xFF);
    } else {
        output__ += static_cast<char>(127);
        // Eight bytes, highest first: 70000 ends in 01 11 70 after five zero bytes.
        for (int i = 7; i >= 0; --i) {
            output__ += static_cast<char>((static_cast<uint64_t>(length) >> (8 * i)) & 0xFF);
        }
    }
    output__.append(reinterpret_cast<const char*>(data), length);
}

// Sends what the socket takes now. The time-outs are checked only here, so it must be called
// regularly even with nothing to send; `now` must not lie before since__.
void WebsocketConnection::transmit(uint64_t now, const Limits& limits)
{
    if (state__ == STATE_FINISHED) {
        return;
    }
    while (unsent() > 0) {
        ssize_t written = ::send(socket__, output__.data() + sent__, unsent(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written > 0) {
            sent__ += static_cast<size_t>(written);
            // Progress extends the time only while open. A closing connection keeps its fixed
            // start, so a peer reading slowly cannot prolong it.
            if (state__ == STATE_OPEN) {
                since__ = now;
            }
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            finish__(nullptr);
            return;
        }
        break;
    }
    if (unsent() == 0 && sent__ > 0) {
        output__.clear();
        output__.shrink_to_fit();
        sent__ = 0;
    } else if (sent__ > output__.size() / 2) {
        output__.erase(0, sent__);
        sent__ = 0;
    }
    // Only the sending side is shut; receive goes on reading until the peer ends its side or the
    // time-out passes.
    if (state__ == STATE_CLOSING && unsent() == 0 && !writeShut__) {
        // Everything, the close frame last, is out: the peer closes its end.
        shutdown(socket__, SHUT_WR);
        writeShut__ = true;
    }
    // An open connection that owes nothing passes this point however long it was quiet, and stays
    // open.
    if (now - since__ <= limits.timeoutMicroseconds) {
        return;
    }
    if (state__ == STATE_HANDSHAKE) {
        finish__("did not finish its handshake in time");
    } else if (state__ == STATE_CLOSING) {
        finish__(nullptr);
    } else if (unsent() > 0) {
        finish__("took nothing of what was sent to it in time");
    }
}

// Gives up whatever is unsent; receive and transmit return at once from then on. A null reason
// ends the connection without a log line.
void WebsocketConnection::finish__(const char* reason)
{
    if (reason != nullptr) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: %s: %s, connection closed", peer__.c_str(), reason);
    }
    state__ = STATE_FINISHED;
    output__.clear();
    output__.shrink_to_fit();
    sent__ = 0;
}

} // namespace interfaces
} // namespace norvane
