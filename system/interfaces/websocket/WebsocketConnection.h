#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETCONNECTION_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETCONNECTION_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "system/interfaces/websocket/WebsocketHandshake.h"

namespace norvane {
namespace interfaces {

// One browser on a non-blocking socket: its opening handshake, the frames it
// sends (RFC 6455) and the output not yet taken by its socket. No call waits:
// each reads at most one chunk and writes what the socket takes. What it
// keeps is bounded: one chunk of input, the message being put together (up
// to the frame limit), one message that could not be handed over yet, and the
// output its owner queues.
class WebsocketConnection {
public:
    enum close_status_t {
        CLOSE_NORMAL = 1000,
        CLOSE_PROTOCOL_ERROR = 1002,
        CLOSE_UNACCEPTABLE_DATA = 1003,
        CLOSE_INVALID_PAYLOAD = 1007,
        CLOSE_POLICY_VIOLATION = 1008
    };

    struct Limits {
        WebsocketHandshake::Rules rules;
        size_t maxMessage;           // longer texts are dropped whole
        uint64_t timeoutMicroseconds; // for the handshake, for taking output and for the closing handshake
    };

    // Takes over the accepted non-blocking socket and closes it when destroyed.
    WebsocketConnection(int socket, const std::string& peer, uint64_t now);
    ~WebsocketConnection();

    // Reads what arrived, answers the handshake and takes frames apart; every
    // complete text goes to `deliver`. A text that `deliver` cannot take yet
    // (false) is held, and nothing more is read until it is taken: the peer's
    // own socket then fills and holds it back.
    void receive(uint64_t now, const Limits& limits, const std::function<bool(const std::string&)>& deliver);
    // Writes what the socket takes and ends a connection whose peer has gone,
    // takes nothing for the time-out, or has finished closing.
    void transmit(uint64_t now, const Limits& limits);

    void queueText(const unsigned char* data, size_t length, uint64_t now);
    // Starts the closing handshake after what is queued, with a log line.
    void fail(close_status_t status, const std::string& reason, uint64_t now);

    bool established() const { return state__ == STATE_OPEN; }
    bool finished() const { return state__ == STATE_FINISHED; }
    size_t unsent() const { return output__.size() - sent__; }
    const std::string& peer() const { return peer__; }

    // Kept for the server: the next queued text this browser has to write,
    // and where it stands with the init message.
    uint64_t txTail;
    bool initRequested;
    bool initialised;

private:
    enum state_t { STATE_HANDSHAKE, STATE_OPEN, STATE_CLOSING, STATE_FINISHED };
    enum opcode_t {
        OPCODE_CONTINUATION = 0,
        OPCODE_TEXT = 1,
        OPCODE_BINARY = 2,
        OPCODE_CLOSE = 8,
        OPCODE_PING = 9,
        OPCODE_PONG = 10
    };

    WebsocketConnection(const WebsocketConnection&) = delete;
    WebsocketConnection& operator=(const WebsocketConnection&) = delete;

    void read__();
    void handshake__(const Limits& limits, uint64_t now);
    // Works through the frames in the input; false when it has to wait for more bytes.
    bool frame__(const Limits& limits, const std::function<bool(const std::string&)>& deliver, uint64_t now);
    void control__(int opcode, const std::string& payload, uint64_t now);
    void messageEnd__(const std::function<bool(const std::string&)>& deliver, uint64_t now);
    void queueFrame__(int opcode, const unsigned char* data, size_t length, uint64_t now);
    void finish__(const char* reason);
    size_t available__() const { return input__.size() - consumed__; }

    int socket__;
    std::string peer__;
    state_t state__;
    uint64_t since__; // start of the handshake, of waiting for output to be taken, or of closing

    std::string input__;
    size_t consumed__;
    bool peerEnded__;

    // The frame whose payload is arriving.
    bool inFrame__;
    int frameOpcode__;
    bool frameFinal__;
    uint64_t frameRemaining__;
    unsigned char mask__[4];
    uint64_t maskOffset__;

    // The text message being put together from its frames.
    bool inMessage__;
    bool skipping__; // the rest of a message too long to keep is passed over
    std::string message__;
    bool holding__;
    std::string held__;

    std::string output__;
    size_t sent__;
    bool writeShut__;
};

} // namespace interfaces
} // namespace norvane

#endif
