#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETLISTENER_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETLISTENER_H

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace norvane {
namespace interfaces {

// The listening socket of the websocket server, on one address or on every
// address of the machine (IPv6 and IPv4 where the machine has IPv6). Its
// descriptor and those of the connections are closed on exec, so no program
// the system runs keeps the port or a browser. Connections are taken
// on the server's I/O context as they come, each handed on with TCP
// keepalive on and its peer's address as text.
class WebsocketListener {
public:
    explicit WebsocketListener(boost::asio::io_context& io);

    using Handler = std::function<void(boost::asio::ip::tcp::socket, const std::string&)>;

    // Listens on the port (0: one the system picks) of `address` (empty:
    // every address) and hands every connection to `accepted`; false when
    // the address is no IP address or the port cannot be had.
    bool open(int port, const std::string& address, Handler accepted);
    uint16_t port() const;
    // Milliseconds the kernel may hold unacknowledged data for a peer
    // (TCP_USER_TIMEOUT) before it ends the connection: a peer that vanished
    // goes within the server's time-out, even while it is written to.
    void setPeerTimeout(uint64_t milliseconds);
    // Why the last `open` failed, as the system tells it.
    const std::string& error() const;

private:
    bool listen__(const boost::asio::ip::tcp::endpoint& endpoint);
    void acceptNext__();

    boost::asio::io_context& io__;
    boost::asio::ip::tcp::acceptor acceptor__;
    Handler accepted__;
    std::string error__;
    unsigned int peerTimeoutMs__;
};

} // namespace interfaces
} // namespace norvane

#endif
