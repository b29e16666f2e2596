// Feeds arbitrary bytes as one browser's stream, over a loopback connection,
// to the websocket server: through the upgrade request, the frame reading
// and the texts handed to the owner, who answers each of them. Whatever the
// bytes are, the server goes on, and every pass returns.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "system/interfaces/websocket/CWebsocket.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"

using norvane::interfaces::CWebsocket;

namespace {

// Passes given to one browser's bytes; far more than any needs, since the
// connection's sending side ends after them and every pass moves the
// server's clock on, past its time-outs.
const int MAX_PASSES = 1000;
const uint64_t PASS_MICROSECONDS = 100000;
const int CONNECT_ATTEMPTS = 100;

const char* const UPGRADE = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                            "Sec-WebSocket-Protocol: ruvo-2013-06-19\r\n\r\n";

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "WebsocketStreamFuzzer: %s\n", what);
    std::abort();
}

norvane::testsupport::ManualClock serverClock(1000, 0);

CWebsocket& server()
{
    static norvane::testsupport::TempFolder folder;
    static std::unique_ptr<CWebsocket> running;
    if (!running) {
        norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
        norvane::tools::ClockSource::getInstance()->replace(&serverClock);
        folder.configure("websocket_port = 0\nwebsocket_max_frame = 4096\nwebsocket_timeout = 2\n");
        running.reset(new CWebsocket());
        if (running->open(norvane::interfaces::INTERFACE_SUBTYPE_SERVER) != 0) {
            fail("the server does not start");
        }
    }
    return *running;
}

// A loopback connect may fail for a moment (a full backlog, no ephemeral
// port free yet): it is tried again a few times, the last error named.
int connectTo(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int error = 0;
    for (int attempt = 0; attempt < CONNECT_ATTEMPTS; ++attempt) {
        int connection = socket(AF_INET, SOCK_STREAM, 0);
        if (connection >= 0 && connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            return connection;
        }
        error = errno;
        if (connection >= 0) {
            close(connection);
        }
        usleep(1000);
    }
    std::fprintf(stderr, "WebsocketStreamFuzzer: connect: %s\n", std::strerror(error));
    fail("no connection to the server");
}

// One pass of the owner's loop: every text is answered, the init message given when asked.
void ownerTurn(CWebsocket& websocket)
{
    char buffer[4096];
    for (int n = 0; n < 100; ++n) {
        int length = websocket.receive(buffer, sizeof(buffer));
        if (length <= 0 && !websocket.receivedText()) {
            break;
        }
        websocket.send(buffer, length);
    }
    if (websocket.initRequest()) {
        websocket.updateInitMsg("{}", 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    CWebsocket& websocket = server();
    // The first byte chooses whether a valid upgrade request comes first, so
    // that the frame reading is reached too.
    std::string stream = (data[0] & 1) != 0 ? UPGRADE : "";
    stream.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    int browser = connectTo(websocket.port());
    size_t sent = 0;
    bool ended = false;
    for (int pass = 0; pass < MAX_PASSES && !ended; ++pass) {
        if (sent < stream.size()) {
            ssize_t n = ::send(browser, stream.data() + sent, stream.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            sent += n > 0 ? static_cast<size_t>(n) : 0;
            if (sent == stream.size()) {
                shutdown(browser, SHUT_WR);
            }
        }
        if (sent == stream.size()) {
            serverClock.advanceMicroseconds(PASS_MICROSECONDS);
        }
        websocket.service();
        ownerTurn(websocket);
        char answer[4096];
        ssize_t got;
        while ((got = recv(browser, answer, sizeof(answer), MSG_DONTWAIT)) > 0) {
        }
        ended = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    close(browser);
    // The server lets go of the connection before the next input comes.
    for (int pass = 0; pass < 10; ++pass) {
        serverClock.advanceMicroseconds(PASS_MICROSECONDS);
        websocket.service();
        ownerTurn(websocket);
    }
    return 0;
}
