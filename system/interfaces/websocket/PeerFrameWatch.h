#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_PEERFRAMEWATCH_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_PEERFRAMEWATCH_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace norvane {
namespace interfaces {

// Follows the frame heads of what a browser sends, as the bytes come from
// the socket and before the websocket library reads them, to find the first
// frame that ends the connection: a close frame, or a frame whose head the
// library refuses. Payloads are passed over unread, except a close frame's,
// whose reason is checked.
class PeerFrameWatch {
public:
    // Takes the next bytes of the stream; returns how many of them come
    // before the frame that ends the connection: all of them while none
    // began, none of those after it.
    size_t scan(const unsigned char* bytes, size_t length);
    // The frame that ends the connection has begun.
    bool ending() const { return state__ == STATE_ENDING || state__ == STATE_CLOSE_PAYLOAD || state__ == STATE_DONE; }
    // That frame is a whole close frame of a valid status whose reason is
    // not UTF-8.
    bool closeReasonNotUtf8() const { return reasonNotUtf8__; }

private:
    enum state_t { STATE_HEAD, STATE_PAYLOAD, STATE_CLOSE_PAYLOAD, STATE_ENDING, STATE_DONE };

    // Whether the head collected so far is whole; on a head the library
    // refuses, the watch ends.
    bool headWhole__();
    void closeWhole__();

    state_t state__ = STATE_HEAD;
    unsigned char head__[14] = {};
    size_t headLength__ = 0;
    uint64_t remaining__ = 0; // payload bytes of the current frame still to come
    bool inMessage__ = false; // a fragmented message waits for its continuation
    std::string closePayload__;
    bool reasonNotUtf8__ = false;
};

} // namespace interfaces
} // namespace norvane

#endif
