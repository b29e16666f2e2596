#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETLISTENER_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETLISTENER_H

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace norvane {
namespace interfaces {

// The listening socket of the websocket server, on every address of the
// machine (IPv6 and IPv4 where the machine has IPv6). Connections are taken
// on the server's I/O context as they come, each handed on with TCP
// keepalive on and its peer's address as text.
class WebsocketListener {
public:
    explicit WebsocketListener(boost::asio::io_context& io);

    using Handler = std::function<void(boost::asio::ip::tcp::socket, const std::string&)>;

    // Listens on the port (0: one the system picks) and hands every
    // connection to `accepted`; false when the port cannot be had.
    bool open(int port, Handler accepted);
    uint16_t port() const;
    // Why the last `open` failed, as the system tells it.
    const std::string& error() const;

private:
    bool listen__(const boost::asio::ip::tcp::endpoint& endpoint);
    void acceptNext__();

    boost::asio::io_context& io__;
    boost::asio::ip::tcp::acceptor acceptor__;
    Handler accepted__;
    std::string error__;
};

} // namespace interfaces
} // namespace norvane

#endif
