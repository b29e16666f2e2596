/*
 * Opens one listening TCP socket and keeps a chain of asynchronous accepts going on the I/O
 * context: a finished accept prepares its socket, passes it to the handler with the peer's address
 * and starts the next. The peer time-out is applied when a connection is accepted, so it has to be
 * set before the connections it is meant for. Failures to open come back as false, with the reason
 * kept as text.
 */
#include "system/interfaces/websocket/WebsocketListener.h"

#include <boost/asio/ip/v6_only.hpp>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>

#include "system/interfaces/tcp/KeepAlive.h"

namespace norvane {
namespace interfaces {

namespace {

const int LISTEN_BACKLOG = 16;

// Programs the system runs (installation scripts, daemons they leave behind)
// must not inherit the port or a browser's connection.
void closeOnExec(int descriptor)
{
    int flags = fcntl(descriptor, F_GETFD);
    if (flags >= 0) {
        fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
    }
}

} // namespace

using boost::asio::ip::tcp;
using boost::system::error_code;

WebsocketListener::WebsocketListener(boost::asio::io_context& io) : io__(io), acceptor__(io), peerTimeoutMs__(0) {}

void WebsocketListener::setPeerTimeout(uint64_t milliseconds)
{
    // Values beyond an unsigned int are capped, since a plain conversion would wrap a very long
    // time-out to a short one. Zero leaves the option unset.
    peerTimeoutMs__ = static_cast<unsigned int>(std::min<uint64_t>(milliseconds, UINT_MAX));
}

bool WebsocketListener::listen__(const tcp::endpoint& endpoint)
{
    error_code ec;
    acceptor__.open(endpoint.protocol(), ec);
    if (ec) {
        error__ = ec.message();
        return false;
    }
    closeOnExec(acceptor__.native_handle());
    acceptor__.set_option(tcp::acceptor::reuse_address(true), ec);
    if (endpoint.address().is_v6()) {
        // One IPv6 socket then takes IPv4 peers too; acceptNext__ sees them as mapped addresses.
        acceptor__.set_option(boost::asio::ip::v6_only(false), ec);
    }
    acceptor__.bind(endpoint, ec);
    if (!ec) {
        acceptor__.listen(LISTEN_BACKLOG, ec);
    }
    if (ec) {
        // The message is taken before closing, because `close` overwrites `ec`.
        error__ = ec.message();
        acceptor__.close(ec);
        return false;
    }
    return true;
}

const std::string& WebsocketListener::error() const
{
    return error__;
}

bool WebsocketListener::open(int port, const std::string& address, Handler accepted)
{
    accepted__ = std::move(accepted);
    uint16_t number = static_cast<uint16_t>(port);
    error_code ec;
    // A listener may be opened again: closing first cancels the accept still pending, and listen__
    // needs an acceptor that is not open.
    acceptor__.close(ec);
    bool listening;
    if (!address.empty()) {
        boost::asio::ip::address one = boost::asio::ip::make_address(address, ec);
        if (ec) {
            error__ = "'" + address + "' is no IP address";
            return false;
        }
        listening = listen__(tcp::endpoint(one, number));
    } else {
        // Without IPv6 no socket of that kind can be made: IPv4 alone then.
        tcp::acceptor probe(io__);
        probe.open(tcp::v6(), ec);
        if (!ec) {
            probe.close(ec);
            listening = listen__(tcp::endpoint(tcp::v6(), number));
        } else {
            listening = listen__(tcp::endpoint(tcp::v4(), number));
        }
    }
    if (listening) {
        acceptNext__();
    }
    return listening;
}

void WebsocketListener::acceptNext__()
{
    acceptor__.async_accept([this](const error_code& error, tcp::socket socket) {
        // After a reopen the acceptor is open again, so it is the aborted code that ends the old
        // chain of accepts.
        if (error == boost::asio::error::operation_aborted || !acceptor__.is_open()) {
            return;
        }
        if (!error) {
            closeOnExec(socket.native_handle());
            keepAlive(socket.native_handle());
            if (peerTimeoutMs__ > 0) {
                // A write the kernel takes is no sign of life of the peer.
                setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_USER_TIMEOUT, &peerTimeoutMs__,
                           sizeof(peerTimeoutMs__));
            }
            error_code ec;
            // Each text goes out as it is written, not held back until the
            // browser acknowledges the one before it.
            socket.set_option(tcp::no_delay(true), ec);
            boost::asio::ip::address address = socket.remote_endpoint(ec).address();
            if (address.is_v6() && address.to_v6().is_v4_mapped()) {
                address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
            }
            accepted__(std::move(socket), address.to_string(ec));
        }
        // One call accepts one connection, so the chain ends unless the next is started here.
        acceptNext__();
    });
}

uint16_t WebsocketListener::port() const
{
    error_code ec;
    tcp::endpoint bound = acceptor__.local_endpoint(ec);
    return ec ? 0 : bound.port();
}

} // namespace interfaces
} // namespace norvane
