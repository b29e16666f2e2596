#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_BROWSERSOCKET_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_BROWSERSOCKET_H

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_prefix.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/buffers_suffix.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "system/interfaces/websocket/PeerFrameWatch.h"

namespace norvane {
namespace interfaces {

// The TCP socket under a browser's websocket stream. It differs from a plain
// socket in how the library ends a connection: after the close frame the
// sending side is shut at once and the library is told so, without waiting
// for the browser to close its end, which a peer could put off for ever; the
// server lets the socket go after a short linger. And the library's answer
// to a close frame can be given another status: it echoes statuses above
// 4999, which no endpoint may send, and a close frame whose reason is not
// UTF-8 is answered as such, where the library answers it as a broken frame.
//
// It also holds back the browser's frame that ends the connection (a close
// frame, or a frame the library refuses by its head) until it is let through,
// so that the owner can answer the texts the browser sent before it: the
// library would answer that frame at once and end the connection. What it
// holds is the rest of one read.
class BrowserSocket {
public:
    using executor_type = boost::asio::ip::tcp::socket::executor_type;

    explicit BrowserSocket(boost::asio::ip::tcp::socket socket) : socket__(std::move(socket)) {}

    executor_type get_executor() noexcept { return socket__.get_executor(); }
    boost::asio::ip::tcp::socket& next_layer() { return socket__; }
    const boost::asio::ip::tcp::socket& next_layer() const { return socket__; }

    template <class Buffers, class Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler)
    {
        using Read = WaitingReadOf<Buffers, typename std::decay<Handler>::type>;
        std::unique_ptr<Read> read(new Read(buffers, std::forward<Handler>(handler)));
        if (!held__.empty()) {
            waiting__ = std::move(read);
            if (endingReleased__) {
                giveHeld__();
            }
            return;
        }
        socket__.async_read_some(buffers, [this, read = std::move(read)](const boost::system::error_code& error,
                                                                         size_t bytes) mutable {
            if (!error && !endingReleased__) {
                bytes = holdEnding__(read->buffers, bytes);
                if (bytes == 0) {
                    waiting__ = std::move(read);
                    return;
                }
            }
            read->complete(error, bytes);
        });
    }

    template <class Buffers, class Handler>
    auto async_write_some(const Buffers& buffers, Handler&& handler)
    {
        // The echo of a close frame, and the library's close frame for a
        // broken one, is its header and the two status bytes alone.
        if ((closeAnswer__ != 0 || watch__.closeReasonNotUtf8()) &&
            boost::asio::buffer_size(buffers) == closeFrame__.size()) {
            boost::asio::buffer_copy(boost::asio::buffer(closeFrame__), buffers);
            if (closeFrame__[0] == 0x88 && closeFrame__[1] == 0x02) {
                uint16_t status = static_cast<uint16_t>((closeFrame__[2] << 8) | closeFrame__[3]);
                if (closeAnswer__ != 0) {
                    status = closeAnswer__;
                } else if (status == boost::beast::websocket::close_code::protocol_error) {
                    status = boost::beast::websocket::close_code::bad_payload;
                }
                closeFrame__[2] = static_cast<unsigned char>(status >> 8);
                closeFrame__[3] = static_cast<unsigned char>(status & 0xFF);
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

    // The library waits for the frame that ends the connection, which is held back.
    bool endingWaits() const { return waiting__ != nullptr; }
    // Lets the frame that ends the connection through, now and later.
    void releaseEnding()
    {
        endingReleased__ = true;
        if (waiting__ != nullptr) {
            giveHeld__();
        }
    }

    void shutdownSending()
    {
        boost::system::error_code ignored;
        socket__.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    }

    // Ends the connection; a read held back ends too.
    void close()
    {
        boost::system::error_code ignored;
        socket__.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        socket__.close(ignored);
        held__.clear();
        if (waiting__ != nullptr) {
            finishWaiting__(boost::asio::error::operation_aborted, 0);
        }
    }

private:
    // A read of the library's, with the place for its bytes.
    class WaitingRead {
    public:
        virtual ~WaitingRead() = default;
        // Copies bytes into the read's place; how many it took.
        virtual size_t fill(const std::string& bytes) = 0;
        virtual void complete(const boost::system::error_code& error, size_t bytes) = 0;
    };

    template <class Buffers, class Handler>
    class WaitingReadOf : public WaitingRead {
    public:
        template <class H>
        WaitingReadOf(const Buffers& place, H&& handler) : buffers(place), handler__(std::forward<H>(handler))
        {
        }
        size_t fill(const std::string& bytes) override
        {
            return boost::asio::buffer_copy(buffers, boost::asio::buffer(bytes));
        }
        void complete(const boost::system::error_code& error, size_t bytes) override { handler__(error, bytes); }

        Buffers buffers;

    private:
        Handler handler__;
    };

    // Of what was read, keeps from the frame that ends the connection on and
    // returns how many bytes come before it.
    template <class Buffers>
    size_t holdEnding__(const Buffers& buffers, size_t bytes)
    {
        auto read = boost::beast::buffers_prefix(bytes, buffers);
        size_t before = 0;
        for (auto piece : boost::beast::buffers_range_ref(read)) {
            before += watch__.scan(static_cast<const unsigned char*>(piece.data()), piece.size());
        }
        if (before < bytes) {
            boost::beast::buffers_suffix<decltype(read)> rest(read);
            rest.consume(before);
            held__.resize(bytes - before);
            boost::asio::buffer_copy(boost::asio::buffer(&held__[0], held__.size()), rest);
        }
        return before;
    }

    void giveHeld__()
    {
        size_t given = waiting__->fill(held__);
        held__.erase(0, given);
        finishWaiting__(boost::system::error_code(), given);
    }

    void finishWaiting__(const boost::system::error_code& error, size_t bytes)
    {
        std::shared_ptr<WaitingRead> read(std::move(waiting__));
        boost::asio::post(socket__.get_executor(), [read, error, bytes]() { read->complete(error, bytes); });
    }

    boost::asio::ip::tcp::socket socket__;
    bool moreFollows__ = false;
    uint16_t closeAnswer__ = 0;
    std::array<unsigned char, 4> closeFrame__ = {};
    PeerFrameWatch watch__;
    std::string held__;
    std::unique_ptr<WaitingRead> waiting__;
    bool endingReleased__ = false;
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
