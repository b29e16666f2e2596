#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_ITRANSPORTMSG_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_ITRANSPORTMSG_H

#include "comm/protocols/application/IApplicationMsg.h"
#include "system/interfaces/IHardwareAddr.h"

namespace norvane {
namespace protocols {

// The unit a transporter packs: one application-protocol byte followed by
// one application message.
class ITransportMsg {
public:
    virtual ~ITransportMsg() {}
    virtual int address(interfaces::IHardwareAddr* addr) = 0;
    virtual interfaces::IHardwareAddr* address() = 0;
    virtual IApplicationMsg* getData() = 0;
    virtual int setData(IApplicationMsg* msg) = 0;
    virtual int serialize(char* buf, int len) = 0;
    virtual int deserialize(char* buf, int len) = 0;
    virtual int size() = 0;
    virtual const char* c_str() = 0;
    virtual bool isValid() = 0;

protected:
    ITransportMsg() {}
};

} // namespace protocols
} // namespace norvane

#endif
