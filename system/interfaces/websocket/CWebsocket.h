#ifndef NORVANE_SYSTEM_INTERFACES_WEBSOCKET_CWEBSOCKET_H
#define NORVANE_SYSTEM_INTERFACES_WEBSOCKET_CWEBSOCKET_H

#include <libwebsockets.h>

#include <cstddef>

#include "system/interfaces/CInterface.h"

namespace norvane {
namespace interfaces {

// The websocket server of the browsers. Every frame a browser sends lands in
// a receive ring; every text given to send() lands in a transmit ring that
// each browser drains on its own. A new browser first asks for the init
// message (initRequest()); the owner answers with updateInitMsg(), and every
// waiting browser gets that text before any other. Nothing happens unless the
// owner calls send() or receive(), which service the library once without
// waiting. One server per process: the rings are process-wide. A browser
// whose page comes from another host than the server's is refused, unless
// the configuration lists that page's origin.
class CWebsocket : public CInterface {
public:
    static const int MAX_MESSAGE_QUEUE = 100;
    // A frame that a browser sends in several fragments is put together up to
    // the configured size; this one where the configuration gives none that fits.
    static const size_t MAX_FRAME_LENGTH = 1000000;
    static const char* const PROTOCOL_NAME;

    CWebsocket();
    virtual ~CWebsocket();

    // Listens on the configured port, with the configured frame limit and
    // allowed origins; 0, or -1 when the server cannot start.
    int open(interface_connection_type_t role) override;
    int close() override;
    int connect(IHardwareAddr* address) override;
    int disconnect() override;
    // Queues the text for every connected browser.
    int send(const char* data, int length) override;
    // Copies the oldest received frame and returns its length; 0 when none
    // waits. A frame longer than `size` is dropped with a log line, never cut.
    int receive(char* buffer, int size) override;
    int broadcast(const char* data, int length) override;

    int service();
    bool initRequest();
    int updateInitMsg(const char* data, int length);
    static void show();

    static void logCallback(int reason);
    static int callback_http(struct lws* connection, enum lws_callback_reasons reason, void* user, void* in,
                             size_t length);
    static int callback_websockets(struct lws* connection, enum lws_callback_reasons reason, void* user, void* in,
                                   size_t length);

    struct lws_context* context;
    struct lws_context_creation_info info;
    struct lws_protocols protocols[3];

private:
    CWebsocket(const CWebsocket&) = delete;
    CWebsocket& operator=(const CWebsocket&) = delete;
};

} // namespace interfaces
} // namespace norvane

#endif
