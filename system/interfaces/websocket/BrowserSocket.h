#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_BROWSERSOCKET_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_BROWSERSOCKET_H

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <utility>

namespace norvane {
namespace interfaces {

// The TCP socket under a browser's websocket stream. It differs from a plain
// socket in how the library ends a connection: after the close frame the
// sending side is shut at once and the library is told so, without waiting
// for the browser to close its end, which a peer could put off for ever; the
// server lets the socket go after a short linger. And the library's answer
// to a close frame can be given another status: it echoes statuses above
// 4999, which no endpoint may send.
class BrowserSocket {
public:
    using executor_type = boost::asio::ip::tcp::socket::executor_type;

    explicit BrowserSocket(boost::asio::ip::tcp::socket socket) : socket__(std::move(socket)) {}

    executor_type get_executor() noexcept { return socket__.get_executor(); }
    boost::asio::ip::tcp::socket& next_layer() { return socket__; }
    const boost::asio::ip::tcp::socket& next_layer() const { return socket__; }

    template <class Buffers, class Handler>
    auto async_read_some(const Buffers& buffers, Handler&& handler)
    {
        return socket__.async_read_some(buffers, std::forward<Handler>(handler));
    }

    template <class Buffers, class Handler>
    auto async_write_some(const Buffers& buffers, Handler&& handler)
    {
        // The echo of a close frame is its header and the two status bytes alone.
        if (closeAnswer__ != 0 && boost::asio::buffer_size(buffers) == closeFrame__.size()) {
            boost::asio::buffer_copy(boost::asio::buffer(closeFrame__), buffers);
            if (closeFrame__[0] == 0x88 && closeFrame__[1] == 0x02) {
                closeFrame__[2] = static_cast<unsigned char>(closeAnswer__ >> 8);
                closeFrame__[3] = static_cast<unsigned char>(closeAnswer__ & 0xFF);
                closeAnswer__ = 0;
                return socket__.async_send(boost::asio::buffer(closeFrame__), 0, std::forward<Handler>(handler));
            }
        }
        return socket__.async_send(buffers, moreFollows__ ? MSG_MORE : 0, std::forward<Handler>(handler));
    }

    // Whether more is written right after what is written now: the kernel
    // then fills whole segments instead of sending each frame on its own.
    void moreFollows(bool more) { moreFollows__ = more; }

    // The library's next close frame carries this status.
    void answerCloseWith(uint16_t status) { closeAnswer__ = status; }

    void shutdownSending()
    {
        boost::system::error_code ignored;
        socket__.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    }

private:
    boost::asio::ip::tcp::socket socket__;
    bool moreFollows__ = false;
    uint16_t closeAnswer__ = 0;
    std::array<unsigned char, 4> closeFrame__ = {};
};

inline void teardown(boost::beast::role_type, BrowserSocket& socket, boost::system::error_code& error)
{
    socket.shutdownSending();
    error = {};
}

template <class Handler>
void async_teardown(boost::beast::role_type, BrowserSocket& socket, Handler&& handler)
{
    socket.shutdownSending();
    boost::asio::post(socket.get_executor(),
                      [done = std::forward<Handler>(handler)]() mutable { done(boost::system::error_code()); });
}

} // namespace interfaces
} // namespace norvane

#endif
