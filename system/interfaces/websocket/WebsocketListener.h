#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETLISTENER_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_WEBSOCKETLISTENER_H

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <string>

namespace norvane {
namespace interfaces {

// The listening socket of the websocket server, on every address of the
// machine (IPv6 and IPv4 where the machine has IPv6). It never waits: a
// connection is taken only when one is there.
class WebsocketListener {
public:
    explicit WebsocketListener(boost::asio::io_context& io);

    // Listens on the port (0: one the system picks); false when it cannot be had.
    bool open(int port);
    // Takes a waiting connection, with TCP keepalive on, and its peer's
    // address as text; false when none waits.
    bool accept(boost::asio::ip::tcp::socket* socket, std::string* peer);
    uint16_t port() const;

private:
    bool listen__(const boost::asio::ip::tcp::endpoint& endpoint);

    boost::asio::io_context& io__;
    boost::asio::ip::tcp::acceptor acceptor__;
};

} // namespace interfaces
} // namespace norvane

#endif
