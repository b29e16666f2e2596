#include "system/interfaces/websocket/CWebsocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/Configuration.h"

using norvane::tools::ClockSource;
using norvane::tools::CLogger;
using norvane::tools::Configuration;
using norvane::tools::LOG_LEVEL_BASIC;

namespace norvane {
namespace interfaces {

const char* const CWebsocket::PROTOCOL_NAME = "ruvo-2013-06-19";

namespace {

const int DEFAULT_PORT = 8181;
const int LISTEN_BACKLOG = 16;
// Connections taken from the listening socket in one pass.
const int ACCEPTS_PER_PASS = 16;
// Texts are handed to a browser's output only while less than this waits in
// it, so what a slow browser holds is this plus one text; how far behind it
// may fall is counted in the transmit ring.
const size_t OUTPUT_LOW_WATER = 65536;

// A text in a buffer of its own.
struct a_message {
    unsigned char* payload;
    int len;
};

struct init_message {
    a_message message;
    uint16_t request; // browsers that asked for the init message and do not have it yet
    bool valid;       // message may be sent
};

a_message txbuffer[CWebsocket::MAX_MESSAGE_QUEUE];
int txbuffer_head = 0;
// Texts queued since the process started; text n sits in slot n % MAX_MESSAGE_QUEUE.
uint64_t txbuffer_sent = 0;
a_message rxbuffer[CWebsocket::MAX_MESSAGE_QUEUE];
int rxbuffer_head = 0;
int rxbuffer_tail = 0;
init_message init_msg = {{nullptr, 0}, 0, false};
int g_connection_counter_ws = 0;

int nextSlot(int slot)
{
    return slot + 1 >= CWebsocket::MAX_MESSAGE_QUEUE ? 0 : slot + 1;
}

void release(a_message* message)
{
    free(message->payload);
    message->payload = nullptr;
    message->len = 0;
}

// Copies the text, followed by a zero byte so that it also reads as a string.
bool fill(a_message* message, const void* data, size_t length)
{
    release(message);
    message->payload = static_cast<unsigned char*>(calloc(length + 1, 1));
    if (message->payload == nullptr) {
        return false;
    }
    if (length > 0) {
        std::memcpy(message->payload, data, length);
    }
    message->len = static_cast<int>(length);
    return true;
}

// False while the receive ring is full (at most 99 texts wait): the browser is then not read on.
bool storeFrame(const std::string& text)
{
    if (nextSlot(rxbuffer_head) == rxbuffer_tail) {
        return false;
    }
    if (!fill(&rxbuffer[rxbuffer_head], text.data(), text.size())) {
        return false;
    }
    rxbuffer_head = nextSlot(rxbuffer_head);
    return true;
}

// A value of the configuration within its range, else the built-in one with a log line.
long configured(const char* key, const char* what, long lowest, long highest, long builtIn)
{
    return Configuration::getInstance()->getInteger(key, lowest, highest, builtIn, std::string("Websocket: ") + what);
}

std::vector<std::string> configuredList(const char* key)
{
    std::istringstream list(Configuration::getInstance()->get(key));
    std::vector<std::string> words;
    for (std::string word; list >> word;) {
        words.push_back(word);
    }
    return words;
}

std::string addressText(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof(text));
    } else if (address.ss_family == AF_INET6) {
        const in6_addr& ip = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&ip)) {
            inet_ntop(AF_INET, &ip.s6_addr[12], text, sizeof(text));
        } else {
            inet_ntop(AF_INET6, &ip, text, sizeof(text));
        }
    }
    return text;
}

// Closes a socket that failed, keeping the error that made it fail.
void closeKeepingError(int socket)
{
    int error = errno;
    ::close(socket);
    errno = error;
}

// A listening socket on every address of the machine, IPv6 and IPv4 where
// the machine has IPv6; -1 when the port cannot be had.
int listenOn(int port)
{
    int listener = socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1;
    int off = 0;
    if (listener >= 0) {
        sockaddr_in6 address = {};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(static_cast<uint16_t>(port));
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            closeKeepingError(listener);
            return -1;
        }
    } else {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (listener < 0) {
            return -1;
        }
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            closeKeepingError(listener);
            return -1;
        }
    }
    if (listen(listener, LISTEN_BACKLOG) != 0) {
        closeKeepingError(listener);
        return -1;
    }
    return listener;
}

} // namespace

CWebsocket::CWebsocket()
    : CInterface(INTERFACE_TYPE_WEBSOCKET), listener__(-1), maxConnections__(MAX_CONNECTIONS), passes__(0)
{
    release(&init_msg.message);
    init_msg.request = 0;
    init_msg.valid = false;
    rxbuffer_tail = rxbuffer_head;
    limits__.maxMessage = MAX_FRAME_LENGTH;
    limits__.timeoutMicroseconds = TIMEOUT_SECONDS * 1000000ull;
}

CWebsocket::~CWebsocket()
{
    close();
}

int CWebsocket::open(interface_connection_type_t)
{
    close();
    g_connection_counter_ws = 0;
    int port = static_cast<int>(configured(Configuration::KEY_WEBSOCKET_PORT, "port", 1, 65535, DEFAULT_PORT));
    // A stored text's length is an int.
    limits__.maxMessage = static_cast<size_t>(configured(Configuration::KEY_WEBSOCKET_MAX_FRAME, "frame limit", 1,
                                                         std::numeric_limits<int>::max() - 1, MAX_FRAME_LENGTH));
    maxConnections__ = static_cast<int>(
        configured(Configuration::KEY_WEBSOCKET_MAX_CONNECTIONS, "connection limit", 1, 10000, MAX_CONNECTIONS));
    limits__.timeoutMicroseconds =
        static_cast<uint64_t>(configured(Configuration::KEY_WEBSOCKET_TIMEOUT, "time-out", 1, 86400, TIMEOUT_SECONDS)) *
        1000000ull;
    limits__.rules.protocol = PROTOCOL_NAME;
    limits__.rules.hosts = configuredList(Configuration::KEY_WEBSOCKET_HOSTS);
    limits__.rules.origins = configuredList(Configuration::KEY_WEBSOCKET_ALLOWED_ORIGINS);
    listener__ = listenOn(port);
    if (listener__ < 0) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: cannot start the server on port %d: %s", port, std::strerror(errno));
        return -1;
    }
    return 0;
}

size_t CWebsocket::maxFrameLength() const
{
    return limits__.maxMessage;
}

int CWebsocket::close()
{
    for (auto& browser : browsers__) {
        closed__(*browser);
    }
    browsers__.clear();
    if (listener__ >= 0) {
        ::close(listener__);
        listener__ = -1;
    }
    return 0;
}

int CWebsocket::connect(IHardwareAddr*)
{
    return 0;
}

int CWebsocket::disconnect()
{
    return 0;
}

int CWebsocket::send(const char* data, int length)
{
    if (length < 0 || (data == nullptr && length > 0)) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: invalid text of length %d", length);
        return -1;
    }
    if (!fill(&txbuffer[txbuffer_head], data, static_cast<size_t>(length))) {
        return -1;
    }
    txbuffer_head = nextSlot(txbuffer_head);
    ++txbuffer_sent;
    service();
    return 0;
}

int CWebsocket::receive(char* buffer, int size)
{
    if (listener__ < 0) {
        return 0;
    }
    if (buffer == nullptr || size < 0) {
        return -1;
    }
    service();
    while (rxbuffer_tail != rxbuffer_head) {
        a_message& oldest = rxbuffer[rxbuffer_tail];
        int length = oldest.len;
        bool fits = length <= size;
        if (fits && length > 0) {
            std::memcpy(buffer, oldest.payload, length);
        }
        release(&oldest);
        rxbuffer_tail = nextSlot(rxbuffer_tail);
        if (fits) {
            return length;
        }
        // A cut text would reach the reader as broken JSON.
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: frame of %d bytes longer than the reader's buffer of %d bytes dropped",
                                      length, size);
    }
    return 0;
}

int CWebsocket::broadcast(const char*, int)
{
    LOGGER("Error! CWebsocket: broadcast not implemented yet!", LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __FUNCTION__);
    exit(-1);
}

int CWebsocket::service()
{
    if (listener__ < 0) {
        return 0;
    }
    uint64_t now = ClockSource::getInstance()->microseconds();
    // Each pass starts with another browser, so that one that sends without
    // pause cannot keep the receive ring full for itself.
    size_t count = browsers__.size();
    for (size_t n = 0; n < count; ++n) {
        WebsocketConnection& browser = *browsers__[(passes__ + n) % count];
        bool wasEstablished = browser.established();
        browser.receive(now, limits__, storeFrame);
        if (!wasEstablished && browser.established()) {
            established__(browser);
        }
        if (browser.established()) {
            feed__(browser, now);
        }
        browser.transmit(now, limits__);
    }
    ++passes__;
    for (size_t i = 0; i < browsers__.size();) {
        if (browsers__[i]->finished()) {
            closed__(*browsers__[i]);
            browsers__.erase(browsers__.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // After the others, so that a place that came free in this pass is taken.
    accept__(now);
    return 0;
}

void CWebsocket::accept__(uint64_t now)
{
    for (int n = 0; n < ACCEPTS_PER_PASS; ++n) {
        sockaddr_storage address = {};
        socklen_t length = sizeof(address);
        int socket = accept4(listener__, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            return;
        }
        std::string peer = addressText(address);
        if (static_cast<int>(browsers__.size()) >= maxConnections__) {
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "Websocket: connection from %s refused: all %d connections are taken",
                                          peer.c_str(), maxConnections__);
            ::close(socket);
            continue;
        }
        browsers__.emplace_back(new WebsocketConnection(socket, peer, now));
    }
}

void CWebsocket::established__(WebsocketConnection& browser)
{
    ++g_connection_counter_ws;
    show();
    // It gets only what is sent from now on, after the init message it asks for.
    browser.txTail = txbuffer_sent;
    browser.initRequested = true;
    ++init_msg.request;
}

void CWebsocket::feed__(WebsocketConnection& browser, uint64_t now)
{
    if (!browser.initialised) {
        if (!init_msg.valid) {
            return;
        }
        browser.queueText(init_msg.message.payload, static_cast<size_t>(init_msg.message.len), now);
        browser.initialised = true;
        if (init_msg.request > 0) {
            --init_msg.request;
            if (init_msg.request == 0) {
                init_msg.valid = false;
            }
        }
        printf("Init sent.. %d\n", init_msg.message.len);
        fflush(stdout);
    }
    while (browser.txTail != txbuffer_sent) {
        if (txbuffer_sent - browser.txTail > static_cast<uint64_t>(MAX_MESSAGE_QUEUE)) {
            // Its oldest texts are overwritten: rather than show a stale state
            // the browser is let go and starts afresh with a new init message.
            browser.fail(WebsocketConnection::CLOSE_POLICY_VIOLATION,
                         "browser fell behind by more than " + std::to_string(MAX_MESSAGE_QUEUE) + " messages", now);
            return;
        }
        if (browser.unsent() >= OUTPUT_LOW_WATER) {
            return;
        }
        const a_message& text = txbuffer[browser.txTail % MAX_MESSAGE_QUEUE];
        browser.queueText(text.payload, static_cast<size_t>(text.len), now);
        ++browser.txTail;
    }
}

void CWebsocket::closed__(const WebsocketConnection& browser)
{
    if (!browser.initRequested) {
        return; // never established
    }
    if (!browser.initialised && init_msg.request > 0) {
        --init_msg.request;
    }
    --g_connection_counter_ws;
    show();
}

bool CWebsocket::initRequest()
{
    return init_msg.request > 0;
}

int CWebsocket::updateInitMsg(const char* data, int length)
{
    if (length < 0 || (data == nullptr && length > 0)) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: invalid init message of length %d", length);
        return -1;
    }
    init_msg.valid = fill(&init_msg.message, data, static_cast<size_t>(length));
    return 0;
}

void CWebsocket::show()
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Connections: %d", g_connection_counter_ws);
}

} // namespace interfaces
} // namespace norvane
