#ifndef NORVANE_TESTSUPPORT_WEBSOCKETTESTCLIENT_H
#define NORVANE_TESTSUPPORT_WEBSOCKETTESTCLIENT_H

#include <string>
#include <vector>

namespace norvane {
namespace testsupport {

// A small RFC 6455 client that plays the browser: it never waits, so one
// thread can drive it and the polled server in turn.
class WebsocketTestClient {
public:
    WebsocketTestClient();
    ~WebsocketTestClient();

    static const int OPCODE_CONTINUATION = 0;
    static const int OPCODE_TEXT = 1;
    static const int OPCODE_BINARY = 2;
    static const int OPCODE_CLOSE = 8;
    static const int OPCODE_PING = 9;
    static const int OPCODE_PONG = 10;

    // Connects to the local port and sends the upgrade request, with an
    // Origin header as a browser sends it unless `origin` is empty, and the
    // Host header given ("127.0.0.1:<port>" when empty, none when "-");
    // false when the TCP connection cannot be made.
    bool connect(int port, const std::string& protocol, const std::string& origin = std::string(),
                 const std::string& host = std::string());
    // Writes what the socket will take, reads whatever has arrived and takes the frames apart.
    void poll();
    // While off, poll() only writes: the server's output piles up.
    void setReading(bool on) { reading_ = on; }
    // While off, frames wait in the client; turned on, what waits goes out in one write.
    void setWriting(bool on)
    {
        writing_ = on;
        flush();
    }
    // A receive buffer this small, set before connect(), makes it pile up soon.
    void setReceiveBuffer(int bytes) { receiveBuffer_ = bytes; }

    void sendText(const std::string& text);
    // One text message in several frames.
    void sendFragments(const std::vector<std::string>& parts);
    void sendPing(const std::string& payload);
    void sendClose();
    void sendFrame(int opcode, bool final, const std::string& payload, bool masked = true);
    // Ends its sending side without a close frame.
    void halfClose();
    void drop();

    // True when every byte written so far has left this end and was taken
    // by the other end's socket.
    bool delivered() const;
    // Bytes that arrived and poll() has not read yet.
    size_t unread() const;

    bool upgraded() const { return upgraded_; }
    bool ended() const { return ended_; }
    const std::string& response() const { return response_; }
    const std::vector<std::string>& texts() const { return texts_; }
    const std::vector<std::string>& pongs() const { return pongs_; }
    // Status of the server's close frame, 0 while none came.
    int closeStatus() const { return closeStatus_; }

private:
    void flush();
    void parseFrames();

    int socket_;
    bool upgraded_;
    bool ended_;
    bool reading_;
    bool writing_ = true;
    int receiveBuffer_;
    int closeStatus_;
    std::string response_;
    std::string pending_;
    std::string outbox_; // bytes the socket did not take yet
    std::vector<std::string> texts_;
    std::vector<std::string> pongs_;
};

} // namespace testsupport
} // namespace norvane

#endif
