#ifndef NORVANE_SYSTEM_INTERFACES_IINTERFACE_H
#define NORVANE_SYSTEM_INTERFACES_IINTERFACE_H

namespace norvane {
namespace interfaces {

// The kind of a byte channel.
enum interface_type_t {
    INTERFACE_TYPE_I2C = 0,
    INTERFACE_TYPE_TCP = 1,
    INTERFACE_TYPE_WEBSOCKET = 2,
    INTERFACE_TYPE_MSGQUEUE = 3,
    INTERFACE_TYPE_UART = 4
};

// The role in which a channel is opened; only the message queue tells them apart.
enum interface_connection_type_t {
    INTERACE_SUBTYPE_UNKNOWN = 0,
    INTERFACE_SUBTYPE_CLIENT = 1,
    INTERFACE_SUBTYPE_SERVER = 2,
    INTERFACE_SUBTYPE_MASTER = 3,
    INTERFACE_SUBTYPE_SLAVE = 4
};

class IHardwareAddr;

// One byte channel: message queue, websocket, I2C bus, UART or TCP server.
// Calling order: construct, open, any number of connect/send/receive, close or delete.
class IInterface {
public:
    virtual ~IInterface() {}
    virtual int open(interface_connection_type_t role) = 0;
    virtual int close() = 0;
    // Selects the device that later transfers address.
    virtual int connect(IHardwareAddr* address) = 0;
    virtual int disconnect() = 0;
    virtual int send(const char* data, int length) = 0;
    virtual int receive(char* buffer, int size) = 0;
    virtual int broadcast(const char* data, int length) = 0;
    virtual interface_type_t type() = 0;

protected:
    IInterface() {}
};

} // namespace interfaces
} // namespace norvane

#endif
