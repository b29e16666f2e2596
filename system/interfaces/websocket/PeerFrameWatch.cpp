/*
 * Follows the websocket frame stream as a state machine, to find where the connection's last frame
 * begins. scan() collects a head, headWhole__() judges it and picks the next state, ordinary
 * payloads are merely counted down, and a close payload is unmasked for closeWhole__(). All
 * progress is kept in members, so a frame may be split anywhere between calls, provided the bytes
 * come in order and once each.
 */
#include "system/interfaces/websocket/PeerFrameWatch.h"

#include <boost/beast/websocket/detail/frame.hpp>
#include <boost/beast/websocket/detail/utf8_checker.hpp>

#include <algorithm>

namespace norvane {
namespace interfaces {

namespace {

const unsigned char OPCODE_CONTINUATION = 0;
const unsigned char OPCODE_TEXT = 1;
const unsigned char OPCODE_BINARY = 2;
const unsigned char OPCODE_CLOSE = 8;
const unsigned char OPCODE_PING = 9;
const unsigned char OPCODE_PONG = 10;
const unsigned char FINAL = 0x80;
const unsigned char RESERVED_BITS = 0x70;
const unsigned char MASKED = 0x80;
// Close statuses above this are not defined: those are answered as a broken frame.
const uint16_t LAST_CLOSE_STATUS = 4999;

} // namespace

size_t PeerFrameWatch::scan(const unsigned char* bytes, size_t length)
{
    // After an earlier call found the ending frame nothing more counts as before it, though a
    // close payload is still collected below.
    size_t before = ending() ? 0 : length;
    // Where the current frame began in these bytes; 0 when it began before them.
    size_t start = 0;
    size_t i = 0;
    while (i < length && state__ != STATE_ENDING && state__ != STATE_DONE) {
        if (state__ == STATE_HEAD) {
            if (headLength__ == 0) {
                start = i;
            }
            head__[headLength__++] = bytes[i++];
            if (headWhole__() && ending()) {
                before = start;
            }
        } else if (state__ == STATE_PAYLOAD) {
            uint64_t skipped = std::min<uint64_t>(remaining__, length - i);
            i += static_cast<size_t>(skipped);
            remaining__ -= skipped;
            if (remaining__ == 0) {
                state__ = STATE_HEAD;
            }
        } else {
            // The masking key is the last four bytes of the head, which is why headWhole__()
            // leaves headLength__ alone for a close frame. The key position follows the bytes
            // collected so far, so payload byte 5 uses key byte 1 even when a new call starts
            // there.
            const unsigned char* key = head__ + headLength__ - 4;
            for (; i < length && remaining__ > 0; ++i, --remaining__) {
                closePayload__.push_back(static_cast<char>(bytes[i] ^ key[closePayload__.size() % 4]));
            }
            if (remaining__ == 0) {
                closeWhole__();
            }
        }
    }
    return before;
}

bool PeerFrameWatch::headWhole__()
{
    if (headLength__ < 2) {
        return false;
    }
    unsigned char opcode = head__[0] & 0x0F;
    bool final = (head__[0] & FINAL) != 0;
    unsigned char length7 = head__[1] & 0x7F;
    bool refused = (head__[0] & RESERVED_BITS) != 0 || (head__[1] & MASKED) == 0;
    switch (opcode) {
    case OPCODE_TEXT:
    case OPCODE_BINARY:
        refused = refused || inMessage__;
        break;
    case OPCODE_CONTINUATION:
        refused = refused || !inMessage__;
        break;
    case OPCODE_CLOSE:
    case OPCODE_PING:
    case OPCODE_PONG:
        refused = refused || !final || length7 > 125;
        break;
    default:
        refused = true;
    }
    // Two bytes are enough to refuse a head, so the watch ends without waiting for the length or
    // the key.
    if (refused) {
        state__ = STATE_ENDING;
        return true;
    }
    size_t extension = length7 == 126 ? 2 : length7 == 127 ? 8 : 0;
    // A length7 of 5 needs 6 bytes, 126 needs 8 and 127 needs 14, which just fills head__.
    size_t needed = 2 + extension + 4;
    if (headLength__ < needed) {
        return false;
    }
    uint64_t length = length7;
    // The length comes with its high byte first: 0x01 0x00 is 256. A length of 100 in the two-byte
    // form is refused, as is 65535 in the eight-byte form.
    if (extension > 0) {
        length = 0;
        for (size_t n = 0; n < extension; ++n) {
            length = (length << 8) | head__[2 + n];
        }
        // The library takes only the shortest form of a length.
        if (length < (extension == 2 ? 126u : 65536u)) {
            state__ = STATE_ENDING;
            return true;
        }
    }
    remaining__ = length;
    if (opcode == OPCODE_CLOSE) {
        state__ = STATE_CLOSE_PAYLOAD;
        // An empty close frame is complete already; waiting in the payload state would need
        // another byte to notice that.
        if (remaining__ == 0) {
            closeWhole__();
        }
        return true;
    }
    // Control frames may come between the fragments of a message and so leave inMessage__ as it
    // is.
    if (opcode == OPCODE_TEXT || opcode == OPCODE_BINARY || opcode == OPCODE_CONTINUATION) {
        inMessage__ = !final;
    }
    headLength__ = 0;
    state__ = remaining__ > 0 ? STATE_PAYLOAD : STATE_HEAD;
    return true;
}

void PeerFrameWatch::closeWhole__()
{
    state__ = STATE_DONE;
    // Up to two bytes hold at most a status and no reason to check.
    if (closePayload__.size() <= 2) {
        return;
    }
    // The status has its high byte first: 0x03 0xE8 is 1000.
    uint16_t status = static_cast<uint16_t>((static_cast<unsigned char>(closePayload__[0]) << 8) |
                                            static_cast<unsigned char>(closePayload__[1]));
    // The library's own checks, in its order: a status it refuses is the fault
    // it answers, not the reason.
    namespace detail = boost::beast::websocket::detail;
    reasonNotUtf8__ = status <= LAST_CLOSE_STATUS && detail::is_valid_close_code(status) &&
                      !detail::check_utf8(closePayload__.data() + 2, closePayload__.size() - 2);
}

} // namespace interfaces
} // namespace norvane
