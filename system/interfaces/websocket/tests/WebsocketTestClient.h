#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_TESTS_WEBSOCKETTESTCLIENT_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_TESTS_WEBSOCKETTESTCLIENT_H

#include <string>
#include <vector>

// A small RFC 6455 client that plays the browser: it never waits, so one
// thread can drive it and the polled server in turn.
class WebsocketTestClient {
public:
    WebsocketTestClient();
    ~WebsocketTestClient();

    // Connects to the local port and sends the upgrade request, with an
    // Origin header as a browser sends it unless `origin` is empty; false
    // when the TCP connection cannot be made.
    bool connect(int port, const std::string& protocol, const std::string& origin = std::string());
    // Writes what the socket will take, reads whatever has arrived and takes the frames apart.
    void poll();

    void sendText(const std::string& text);
    // One text message in several frames.
    void sendFragments(const std::vector<std::string>& parts);
    void sendPing(const std::string& payload);
    void sendClose();
    void drop();

    bool upgraded() const { return upgraded_; }
    bool ended() const { return ended_; }
    const std::string& response() const { return response_; }
    const std::vector<std::string>& texts() const { return texts_; }
    const std::vector<std::string>& pongs() const { return pongs_; }

private:
    void sendFrame(int opcode, bool final, const std::string& payload);
    void flush();
    void parseFrames();

    int socket_;
    bool upgraded_;
    bool ended_;
    std::string response_;
    std::string pending_;
    std::string outbox_; // bytes the socket did not take yet
    std::vector<std::string> texts_;
    std::vector<std::string> pongs_;
};

#endif
