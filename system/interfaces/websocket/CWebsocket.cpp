#include "system/interfaces/websocket/CWebsocket.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/CLogger.h"
#include "tools/Configuration.h"

using norvane::tools::CLogger;
using norvane::tools::Configuration;
using norvane::tools::LOG_LEVEL_BASIC;

namespace norvane {
namespace interfaces {

const char* const CWebsocket::PROTOCOL_NAME = "ruvo-2013-06-19";

namespace {

const int DEFAULT_PORT = 8181;

// A text in a buffer with the library's padding in front, so the library can
// write it without copying.
struct a_message {
    unsigned char* payload;
    int len;
};

struct init_message {
    a_message message;
    uint16_t request; // browsers that asked for the init message and do not have it yet
    bool valid;       // message may be sent
};

// The library's storage of one browser connection.
struct per_session_data {
    uint64_t txbuffer_tail; // number of the next queued text this browser has to write
    bool initialised;   // the init message was written to this browser
    bool initRequested; // this browser has asked for it
    unsigned char* partial; // the fragments of a frame received so far
    size_t partialLen;
    bool skipping; // the rest of a frame too long to keep is passed over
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
// Frames longer than this are dropped; from the configuration at open().
size_t maxFrameLength = CWebsocket::MAX_FRAME_LENGTH;
// Pages of other hosts that may drive the layout all the same; from the configuration at open().
std::vector<std::string> allowedOrigins;

const std::map<int, const char*> callback_names = {
    {LWS_CALLBACK_ESTABLISHED, "LWS_CALLBACK_ESTABLISHED"},
    {LWS_CALLBACK_CLIENT_CONNECTION_ERROR, "LWS_CALLBACK_CLIENT_CONNECTION_ERROR"},
    {LWS_CALLBACK_CLIENT_FILTER_PRE_ESTABLISH, "LWS_CALLBACK_CLIENT_FILTER_PRE_ESTABLISH"},
    {LWS_CALLBACK_CLIENT_ESTABLISHED, "LWS_CALLBACK_CLIENT_ESTABLISHED"},
    {LWS_CALLBACK_CLOSED, "LWS_CALLBACK_CLOSED"},
    {LWS_CALLBACK_CLOSED_HTTP, "LWS_CALLBACK_CLOSED_HTTP"},
    {LWS_CALLBACK_RECEIVE, "LWS_CALLBACK_RECEIVE"},
    {LWS_CALLBACK_RECEIVE_PONG, "LWS_CALLBACK_RECEIVE_PONG"},
    {LWS_CALLBACK_CLIENT_RECEIVE, "LWS_CALLBACK_CLIENT_RECEIVE"},
    {LWS_CALLBACK_CLIENT_RECEIVE_PONG, "LWS_CALLBACK_CLIENT_RECEIVE_PONG"},
    {LWS_CALLBACK_CLIENT_WRITEABLE, "LWS_CALLBACK_CLIENT_WRITEABLE"},
    {LWS_CALLBACK_SERVER_WRITEABLE, "LWS_CALLBACK_SERVER_WRITEABLE"},
    {LWS_CALLBACK_HTTP, "LWS_CALLBACK_HTTP"},
    {LWS_CALLBACK_HTTP_BODY, "LWS_CALLBACK_HTTP_BODY"},
    {LWS_CALLBACK_HTTP_BODY_COMPLETION, "LWS_CALLBACK_HTTP_BODY_COMPLETION"},
    {LWS_CALLBACK_HTTP_FILE_COMPLETION, "LWS_CALLBACK_HTTP_FILE_COMPLETION"},
    {LWS_CALLBACK_HTTP_WRITEABLE, "LWS_CALLBACK_HTTP_WRITEABLE"},
    {LWS_CALLBACK_FILTER_NETWORK_CONNECTION, "LWS_CALLBACK_FILTER_NETWORK_CONNECTION"},
    {LWS_CALLBACK_FILTER_HTTP_CONNECTION, "LWS_CALLBACK_FILTER_HTTP_CONNECTION"},
    {LWS_CALLBACK_SERVER_NEW_CLIENT_INSTANTIATED, "LWS_CALLBACK_SERVER_NEW_CLIENT_INSTANTIATED"},
    {LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION, "LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION"},
    {LWS_CALLBACK_CLIENT_APPEND_HANDSHAKE_HEADER, "LWS_CALLBACK_CLIENT_APPEND_HANDSHAKE_HEADER"},
    {LWS_CALLBACK_CONFIRM_EXTENSION_OKAY, "LWS_CALLBACK_CONFIRM_EXTENSION_OKAY"},
    {LWS_CALLBACK_CLIENT_CONFIRM_EXTENSION_SUPPORTED, "LWS_CALLBACK_CLIENT_CONFIRM_EXTENSION_SUPPORTED"},
    {LWS_CALLBACK_PROTOCOL_INIT, "LWS_CALLBACK_PROTOCOL_INIT"},
    {LWS_CALLBACK_PROTOCOL_DESTROY, "LWS_CALLBACK_PROTOCOL_DESTROY"},
    {LWS_CALLBACK_WSI_CREATE, "LWS_CALLBACK_WSI_CREATE"},
    {LWS_CALLBACK_WSI_DESTROY, "LWS_CALLBACK_WSI_DESTROY"},
    {LWS_CALLBACK_GET_THREAD_ID, "LWS_CALLBACK_GET_THREAD_ID"},
    {LWS_CALLBACK_ADD_POLL_FD, "LWS_CALLBACK_ADD_POLL_FD"},
    {LWS_CALLBACK_DEL_POLL_FD, "LWS_CALLBACK_DEL_POLL_FD"},
    {LWS_CALLBACK_CHANGE_MODE_POLL_FD, "LWS_CALLBACK_CHANGE_MODE_POLL_FD"},
    {LWS_CALLBACK_LOCK_POLL, "LWS_CALLBACK_LOCK_POLL"},
    {LWS_CALLBACK_UNLOCK_POLL, "LWS_CALLBACK_UNLOCK_POLL"},
    {LWS_CALLBACK_WS_PEER_INITIATED_CLOSE, "LWS_CALLBACK_WS_PEER_INITIATED_CLOSE"},
    {LWS_CALLBACK_HTTP_BIND_PROTOCOL, "LWS_CALLBACK_HTTP_BIND_PROTOCOL"},
    {LWS_CALLBACK_HTTP_DROP_PROTOCOL, "LWS_CALLBACK_HTTP_DROP_PROTOCOL"},
    {LWS_CALLBACK_ADD_HEADERS, "LWS_CALLBACK_ADD_HEADERS"},
    {LWS_CALLBACK_EVENT_WAIT_CANCELLED, "LWS_CALLBACK_EVENT_WAIT_CANCELLED"},
    {LWS_CALLBACK_WS_SERVER_BIND_PROTOCOL, "LWS_CALLBACK_WS_SERVER_BIND_PROTOCOL"},
    {LWS_CALLBACK_WS_SERVER_DROP_PROTOCOL, "LWS_CALLBACK_WS_SERVER_DROP_PROTOCOL"},
    {LWS_CALLBACK_HTTP_CONFIRM_UPGRADE, "LWS_CALLBACK_HTTP_CONFIRM_UPGRADE"},
};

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

// Copies the text behind the library's write padding.
bool fill(a_message* message, const void* data, int length)
{
    release(message);
    message->payload = static_cast<unsigned char*>(calloc(LWS_PRE + length + 1, 1));
    if (message->payload == nullptr) {
        return false;
    }
    if (length > 0) {
        std::memcpy(message->payload + LWS_PRE, data, length);
    }
    message->len = length;
    return true;
}

// One text frame; false when the library took fewer bytes than the text has.
bool writeText(struct lws* connection, const a_message& message)
{
    int written = lws_write(connection, message.payload + LWS_PRE, message.len, LWS_WRITE_TEXT);
    return written >= message.len;
}

void storeFrame(const unsigned char* data, size_t length)
{
    if (nextSlot(rxbuffer_head) == rxbuffer_tail) {
        LOGGER("Nicht empfangsbereit!!!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    a_message& slot = rxbuffer[rxbuffer_head];
    release(&slot);
    // Stored from offset 0 and followed by zero bytes, so it reads as a string.
    slot.payload = static_cast<unsigned char*>(calloc(length + LWS_PRE + 1, 1));
    if (slot.payload == nullptr) {
        return;
    }
    if (length > 0) {
        std::memcpy(slot.payload, data, length);
    }
    slot.len = static_cast<int>(length);
    rxbuffer_head = nextSlot(rxbuffer_head);
}

void dropPartial(per_session_data* session)
{
    free(session->partial);
    session->partial = nullptr;
    session->partialLen = 0;
}

// Puts the fragments of one frame together; the frame goes to the receive
// ring once its last byte has arrived.
void received(struct lws* connection, per_session_data* session, const unsigned char* data, size_t length)
{
    bool complete = lws_is_final_fragment(connection) && lws_remaining_packet_payload(connection) == 0;
    if (session->skipping) {
        session->skipping = !complete;
        return;
    }
    if (session->partialLen + length > maxFrameLength) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: frame longer than %zu bytes dropped", maxFrameLength);
        dropPartial(session);
        session->skipping = !complete;
        return;
    }
    if (complete && session->partial == nullptr) {
        storeFrame(data, length);
        return;
    }
    unsigned char* grown = static_cast<unsigned char*>(realloc(session->partial, session->partialLen + length + 1));
    if (grown == nullptr) {
        dropPartial(session);
        session->skipping = !complete;
        return;
    }
    session->partial = grown;
    if (length > 0) {
        std::memcpy(session->partial + session->partialLen, data, length);
    }
    session->partialLen += length;
    if (complete) {
        storeFrame(session->partial, session->partialLen);
        dropPartial(session);
    }
}

// 0, or -1 when the library took less than a whole text: the library then
// closes this connection and the others go on.
int serverWriteable(struct lws* connection, per_session_data* session)
{
    if (session->initialised) {
        if (session->txbuffer_tail == txbuffer_sent) {
            return 0;
        }
        if (txbuffer_sent - session->txbuffer_tail > static_cast<uint64_t>(CWebsocket::MAX_MESSAGE_QUEUE)) {
            // Its oldest texts are overwritten: rather than show a stale state
            // the browser is let go and starts afresh with a new init message.
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "Websocket: browser fell behind by more than %d messages, connection closed",
                                          CWebsocket::MAX_MESSAGE_QUEUE);
            return -1;
        }
        // The library takes one frame per writable callback; the next one follows.
        if (!lws_send_pipe_choked(connection)) {
            if (!writeText(connection, txbuffer[session->txbuffer_tail % CWebsocket::MAX_MESSAGE_QUEUE])) {
                LOGGER("Websocket: Write error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                return -1;
            }
            ++session->txbuffer_tail;
        }
        if (session->txbuffer_tail != txbuffer_sent) {
            lws_callback_on_writable(connection);
        }
        return 0;
    }
    if (!session->initRequested) {
        session->initRequested = true;
        ++init_msg.request;
        lws_callback_on_writable(connection);
        return 0;
    }
    if (!init_msg.valid || lws_send_pipe_choked(connection)) {
        // The browser waits, polled by the library's service.
        lws_callback_on_writable(connection);
        return 0;
    }
    if (!writeText(connection, init_msg.message)) {
        return -1;
    }
    session->initialised = true;
    if (init_msg.request > 0) {
        --init_msg.request;
        if (init_msg.request == 0) {
            init_msg.valid = false;
        }
    }
    printf("Init sent.. %d\n", init_msg.message.len);
    fflush(stdout);
    if (session->txbuffer_tail != txbuffer_sent) {
        lws_callback_on_writable(connection);
    }
    return 0;
}

int configuredPort()
{
    long port = Configuration::getInstance()->getInteger(Configuration::KEY_WEBSOCKET_PORT);
    if (port < 1 || port > 65535) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: port %ld out of range, using %d", port, DEFAULT_PORT);
        return DEFAULT_PORT;
    }
    return static_cast<int>(port);
}

size_t configuredMaxFrame()
{
    // A stored frame's length is an int, with the library's padding on top.
    const long largest = std::numeric_limits<int>::max() - LWS_PRE - 1;
    long limit = Configuration::getInstance()->getInteger(Configuration::KEY_WEBSOCKET_MAX_FRAME);
    if (limit < 1 || limit > largest) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: frame limit %ld out of range, using %zu", limit,
                                      CWebsocket::MAX_FRAME_LENGTH);
        return CWebsocket::MAX_FRAME_LENGTH;
    }
    return static_cast<size_t>(limit);
}

std::vector<std::string> configuredOrigins()
{
    std::istringstream list(Configuration::getInstance()->get(Configuration::KEY_WEBSOCKET_ALLOWED_ORIGINS));
    std::vector<std::string> origins;
    for (std::string origin; list >> origin;) {
        origins.push_back(origin);
    }
    return origins;
}

std::string lowerCase(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The host name of an origin ("http://host:port") or of a Host header
// ("host:port"), in lower case and without the port. Empty for an origin
// that names no host ("null" of a sandboxed page or a local file).
std::string hostOf(const std::string& text, bool isOrigin)
{
    size_t start = 0;
    if (isOrigin) {
        start = text.find("://");
        if (start == std::string::npos) {
            return std::string();
        }
        start += 3;
    }
    size_t end;
    if (start < text.size() && text[start] == '[') {
        end = text.find(']', start);
        end = end == std::string::npos ? text.size() : end + 1;
    } else {
        end = text.find_first_of(":/", start);
        end = end == std::string::npos ? text.size() : end;
    }
    return lowerCase(text.substr(start, end - start));
}

// False when the connection did not send the header.
bool header(struct lws* connection, enum lws_token_indexes token, std::string& value)
{
    int length = lws_hdr_total_length(connection, token);
    if (length <= 0) {
        return false;
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    if (lws_hdr_copy(connection, buffer.data(), length + 1, token) < 0) {
        return false;
    }
    value.assign(buffer.data());
    return true;
}

// A browser names the page that opens a websocket in its Origin header. Only
// a page of the host the browser reached the server by, or one listed in the
// configuration, may drive the layout: any other web page that a user's
// browser shows could otherwise do so. Clients that are not browsers send no
// origin and are let in.
bool originAccepted(struct lws* connection)
{
    std::string origin;
    if (!header(connection, WSI_TOKEN_ORIGIN, origin)) {
        return true;
    }
    for (const std::string& allowed : allowedOrigins) {
        if (lowerCase(origin) == lowerCase(allowed)) {
            return true;
        }
    }
    std::string host;
    bool hasHost = header(connection, WSI_TOKEN_HOST, host);
    std::string originHost = hostOf(origin, true);
    if (hasHost && !originHost.empty() && originHost == hostOf(host, false)) {
        return true;
    }
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "Websocket: connection from origin %.200s to host %.200s refused", origin.c_str(),
                                  hasHost ? host.c_str() : "(none)");
    return false;
}

} // namespace

CWebsocket::CWebsocket() : CInterface(INTERFACE_TYPE_WEBSOCKET), context(nullptr)
{
    std::memset(protocols, 0, sizeof(protocols));
    protocols[0].name = "http-only";
    protocols[0].callback = &CWebsocket::callback_http;
    protocols[0].per_session_data_size = 0;
    protocols[1].name = PROTOCOL_NAME;
    protocols[1].callback = &CWebsocket::callback_websockets;
    protocols[1].per_session_data_size = sizeof(per_session_data);

    release(&init_msg.message);
    init_msg.request = 0;
    init_msg.valid = false;
    rxbuffer_tail = rxbuffer_head;
    std::memset(&info, 0, sizeof(info));
}

CWebsocket::~CWebsocket()
{
    close();
}

int CWebsocket::open(interface_connection_type_t)
{
    g_connection_counter_ws = 0;
    std::memset(&info, 0, sizeof(info));
    info.port = configuredPort();
    maxFrameLength = configuredMaxFrame();
    allowedOrigins = configuredOrigins();
    info.iface = nullptr;
    info.protocols = protocols;
    info.gid = -1;
    info.uid = -1;
    info.options = 0;
    lws_set_log_level(LLL_ERR | LLL_WARN, nullptr);
    context = lws_create_context(&info);
    if (context == nullptr) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Websocket: cannot start the server on port %d", info.port);
        return -1;
    }
    return 0;
}

int CWebsocket::close()
{
    if (context != nullptr) {
        lws_context_destroy(context);
        context = nullptr;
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
    if (!fill(&txbuffer[txbuffer_head], data, length)) {
        return -1;
    }
    txbuffer_head = nextSlot(txbuffer_head);
    ++txbuffer_sent;
    if (context != nullptr) {
        lws_callback_on_writable_all_protocol(context, &protocols[1]);
        service();
    }
    return 0;
}

int CWebsocket::receive(char* buffer, int size)
{
    if (context == nullptr) {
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
    if (context != nullptr) {
        // A negative time-out: handle what is pending, never wait.
        lws_service(context, -1);
    }
    return 0;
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
    init_msg.valid = fill(&init_msg.message, data, length);
    return 0;
}

void CWebsocket::show()
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Connections: %d", g_connection_counter_ws);
}

void CWebsocket::logCallback(int reason)
{
    switch (reason) {
    case LWS_CALLBACK_RECEIVE:
    case LWS_CALLBACK_SERVER_WRITEABLE:
    case LWS_CALLBACK_GET_THREAD_ID:
    case LWS_CALLBACK_ADD_POLL_FD:
    case LWS_CALLBACK_DEL_POLL_FD:
    case LWS_CALLBACK_CHANGE_MODE_POLL_FD:
    case LWS_CALLBACK_LOCK_POLL:
    case LWS_CALLBACK_UNLOCK_POLL:
        return;
    default:
        break;
    }
    auto name = callback_names.find(reason);
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d   %s", reason,
           name == callback_names.end() ? "LWS_CALLBACK_UNKNOWN" : name->second);
}

int CWebsocket::callback_http(struct lws* connection, enum lws_callback_reasons reason, void*, void*, size_t)
{
    logCallback(reason);
    if (reason == LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION && !originAccepted(connection)) {
        return -1;
    }
    return 0;
}

int CWebsocket::callback_websockets(struct lws* connection, enum lws_callback_reasons reason, void* user, void* in,
                                    size_t length)
{
    logCallback(reason);
    per_session_data* session = static_cast<per_session_data*>(user);
    switch (reason) {
    case LWS_CALLBACK_ESTABLISHED:
        ++g_connection_counter_ws;
        CWebsocket::show();
        session->txbuffer_tail = txbuffer_sent;
        session->initialised = false;
        session->initRequested = false;
        session->partial = nullptr;
        session->partialLen = 0;
        session->skipping = false;
        lws_callback_on_writable(connection);
        break;
    case LWS_CALLBACK_CLOSED:
        if (session->initRequested && !session->initialised && init_msg.request > 0) {
            --init_msg.request;
        }
        dropPartial(session);
        --g_connection_counter_ws;
        CWebsocket::show();
        break;
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
        // The handshake is refused before the connection is established.
        return originAccepted(connection) ? 0 : -1;
    case LWS_CALLBACK_RECEIVE:
        received(connection, session, static_cast<const unsigned char*>(in), length);
        break;
    case LWS_CALLBACK_SERVER_WRITEABLE:
        return serverWriteable(connection, session);
    default:
        break;
    }
    return 0;
}

} // namespace interfaces
} // namespace norvane
