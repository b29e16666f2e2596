#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_ITRANSPORTER_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_ITRANSPORTER_H

#include "comm/protocols/application/IApplicationMsg.h"
#include "comm/protocols/transport/ITransportMsg.h"
#include "system/interfaces/IHardwareAddr.h"
#include "system/interfaces/IInterface.h"

namespace norvane {
namespace protocols {

// Cuts application messages into packets, queues and sends them, and
// reassembles what a device sends back.
class ITransporter {
public:
    virtual ~ITransporter() {}
    // Number of packets waiting to be sent.
    virtual int buffersize() = 0;
    virtual int deliver(IApplicationMsg* msg, interfaces::IInterface* interface, interfaces::IHardwareAddr* addr) = 0;
    // One complete message from the device, owned by the caller, or null.
    virtual IApplicationMsg* collect(interfaces::IInterface* interface, interfaces::IHardwareAddr* addr) = 0;
    virtual int sendNext(interfaces::IInterface* interface) = 0;
    virtual int dropNext() = 0;
    virtual int pack(ITransportMsg* msg, int prio) = 0;
    // Removes the head packet and every further packet of the same message,
    // so that a message given up leaves no orphan packets behind.
    virtual int dropNextMessage() = 0;

protected:
    ITransporter() {}
};

} // namespace protocols
} // namespace norvane

#endif
