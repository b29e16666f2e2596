/*
 * Turns a channel kind, and for some kinds a name, into a channel object that still has to be
 * opened.
 */
#include "system/interfaces/CInterfaceFactory.h"

#include <cstring>

#include "system/interfaces/i2c/CI2c.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "system/interfaces/tcp/TcpFactory.h"
#include "system/interfaces/tcp/TcpServer.h"
#include "system/interfaces/uart/CUart.h"
#include "system/interfaces/websocket/CWebsocket.h"

namespace norvane {
namespace interfaces {

IInterface* CInterfaceFactory::getInstance(interface_type_t type, const char* name)
{
    switch (type) {
    case INTERFACE_TYPE_I2C:
        return new CI2c(name == nullptr ? "" : name);
    case INTERFACE_TYPE_TCP:
        // The null test must come first, as strcmp needs a valid text; the comparison is
        // case-sensitive, so `server` does not match.
        if (name != nullptr && std::strcmp(name, "Server") == 0) {
            return new TcpServer(CTcp::configuredPort());
        }
        return TcpFactory::getInstance(MEMBER_TYPE_CLIENT);
    case INTERFACE_TYPE_WEBSOCKET:
        return new CWebsocket();
    case INTERFACE_TYPE_MSGQUEUE:
        return new CMessageQueue(name);
    case INTERFACE_TYPE_UART:
        return new CUart();
    }
    // Reached only by a value outside the enumeration, since each listed kind returns above.
    return nullptr;
}

} // namespace interfaces
} // namespace norvane
