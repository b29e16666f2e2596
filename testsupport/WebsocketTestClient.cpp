/*
 * Speaks the client side of a WebSocket connection over a loopback TCP socket, without blocking
 * once connected. connect() sends the upgrade request, and repeated poll() calls collect the
 * answer and then the frames behind it. Outgoing frames pass through outbox_, which flush()
 * empties as far as the socket allows; incoming bytes gather in pending_ until a whole response
 * header or frame is there.
 */
#include "testsupport/WebsocketTestClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace norvane {
namespace testsupport {

WebsocketTestClient::WebsocketTestClient()
    : socket_(-1), upgraded_(false), ended_(false), reading_(true), receiveBuffer_(0), closeStatus_(0)
{
}

WebsocketTestClient::~WebsocketTestClient()
{
    drop();
}

bool WebsocketTestClient::connect(int port, const std::string& protocol, const std::string& origin,
                                  const std::string& host)
{
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    if (socket_ < 0) {
        return false;
    }
    // Set before connecting, because TCP settles the window scaling in its handshake.
    if (receiveBuffer_ > 0) {
        setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer_, sizeof(receiveBuffer_));
    }
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        return false;
    }
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
    // Each frame leaves at once, as a browser sends it, not held back until
    // the server acknowledges the one before.
    int noDelay = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    std::string request = "GET / HTTP/1.1\r\n"
                          + (host == "-" ? std::string()
                                         : "Host: " + (host.empty() ? "127.0.0.1:" + std::to_string(port) : host) +
                                               "\r\n") +
                          "Upgrade: websocket\r\n"
                          "Connection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n"
                          "Sec-WebSocket-Protocol: " + protocol + "\r\n" +
                          (origin.empty() ? std::string() : "Origin: " + origin + "\r\n") + "\r\n";
    // True says only that the socket took the whole request; whether the server agreed shows in
    // upgraded() after poll(). MSG_NOSIGNAL turns a broken connection into an error instead of a
    // SIGPIPE, which would by default end the test process.
    return ::send(socket_, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
}

void WebsocketTestClient::poll()
{
    if (socket_ < 0) {
        return;
    }
    flush();
    char chunk[65536];
    while (reading_) {
        ssize_t got = recv(socket_, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (got > 0) {
            pending_.append(chunk, got);
            continue;
        }
        // 0 is the server's orderly end, and errors other than "nothing there yet" count as an end
        // too. Bytes read before it are still parsed below.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            ended_ = true;
        }
        break;
    }
    if (!upgraded_) {
        size_t end = pending_.find("\r\n\r\n");
        if (end == std::string::npos) {
            return;
        }
        response_ = pending_.substr(0, end + 4);
        // Frames may arrive together with the response; what follows the blank line stays for
        // parseFrames().
        pending_.erase(0, end + 4);
        upgraded_ = response_.compare(0, 12, "HTTP/1.1 101") == 0;
    }
    parseFrames();
}

// Takes whole frames off the front of pending_ and leaves an incomplete one for the next poll().
// Bytes 0x81 0x7E 0x01 0x00 announce a text of 256 bytes behind a 4-byte header, so nothing is
// removed until 260 bytes are there.
void WebsocketTestClient::parseFrames()
{
    while (pending_.size() >= 2) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(pending_.data());
        int opcode = bytes[0] & 0x0F;
        uint64_t length = bytes[1] & 0x7F;
        size_t header = 2;
        if (length == 126) {
            if (pending_.size() < 4) {
                return;
            }
            length = (uint64_t(bytes[2]) << 8) | bytes[3];
            header = 4;
        } else if (length == 127) {
            if (pending_.size() < 10) {
                return;
            }
            length = 0;
            for (int i = 0; i < 8; ++i) {
                length = (length << 8) | bytes[2 + i];
            }
            header = 10;
        }
        if (pending_.size() < header + length) {
            return;
        }
        std::string payload = pending_.substr(header, length);
        pending_.erase(0, header + length);
        if (opcode == OPCODE_TEXT) {
            texts_.push_back(payload);
        } else if (opcode == OPCODE_PONG) {
            pongs_.push_back(payload);
        } else if (opcode == OPCODE_CLOSE && payload.size() >= 2) {
            // The status comes high byte first: 0x03 0xE8 gives 1000. The casts keep bytes above
            // 0x7F from turning negative.
            closeStatus_ = (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
        }
    }
}

// Sends whatever opcode, final flag and masking it is told, so a test can also break the protocol
// on purpose. A masked final text of 300 bytes starts 0x81 0xFE 0x01 0x2C, followed by the 4 mask
// bytes.
void WebsocketTestClient::sendFrame(int opcode, bool final, const std::string& payload, bool masked)
{
    const unsigned char mask[4] = {0x37, 0xFA, 0x21, 0x3D};
    const char maskBit = masked ? static_cast<char>(0x80) : 0;
    std::string frame;
    frame += static_cast<char>((final ? 0x80 : 0x00) | opcode);
    if (payload.size() < 126) {
        frame += static_cast<char>(maskBit | payload.size());
    } else if (payload.size() < 65536) {
        frame += static_cast<char>(maskBit | 126);
        frame += static_cast<char>(payload.size() >> 8);
        frame += static_cast<char>(payload.size() & 0xFF);
    } else {
        frame += static_cast<char>(maskBit | 127);
        for (int i = 7; i >= 0; --i) {
            frame += static_cast<char>((uint64_t(payload.size()) >> (8 * i)) & 0xFF);
        }
    }
    if (!masked) {
        frame += payload;
    } else {
        frame.append(reinterpret_cast<const char*>(mask), 4);
        for (size_t i = 0; i < payload.size(); ++i) {
            frame += static_cast<char>(payload[i] ^ mask[i % 4]);
        }
    }
    outbox_ += frame;
    flush();
}

// SIOCOUTQ counts bytes the other end's TCP has not acknowledged; 0 does not mean that the server
// program has read them.
bool WebsocketTestClient::delivered() const
{
    int unacknowledged = 0;
    return outbox_.empty() && (socket_ < 0 || (ioctl(socket_, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0));
}

size_t WebsocketTestClient::unread() const
{
    int waiting = 0;
    return socket_ >= 0 && ioctl(socket_, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<size_t>(waiting) : 0;
}

void WebsocketTestClient::flush()
{
    if (!writing_) {
        return;
    }
    while (!outbox_.empty()) {
        ssize_t n = ::send(socket_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            return;
        }
        // A partial write keeps the rest: of 100 bytes with 60 taken, 40 wait for the next send.
        outbox_.erase(0, n);
    }
}

void WebsocketTestClient::sendText(const std::string& text)
{
    sendFrame(OPCODE_TEXT, true, text);
}

void WebsocketTestClient::sendFragments(const std::vector<std::string>& parts)
{
    for (size_t i = 0; i < parts.size(); ++i) {
        // Three parts go out as text, continuation, continuation, with just the third marked
        // final; a single part equals sendText().
        sendFrame(i == 0 ? OPCODE_TEXT : OPCODE_CONTINUATION, i + 1 == parts.size(), parts[i]);
    }
}

void WebsocketTestClient::sendPing(const std::string& payload)
{
    sendFrame(OPCODE_PING, true, payload);
}

void WebsocketTestClient::sendClose()
{
    sendFrame(OPCODE_CLOSE, true, std::string("\x03\xE8", 2));
}

void WebsocketTestClient::halfClose()
{
    // Waiting bytes must go first, as nothing can be written after the shutdown; poll() can still
    // read the server's answer.
    flush();
    shutdown(socket_, SHUT_WR);
}

void WebsocketTestClient::drop()
{
    if (socket_ >= 0) {
        ::close(socket_);
        // Lets a second drop(), such as the destructor's, do nothing.
        socket_ = -1;
    }
}

} // namespace testsupport
} // namespace norvane
