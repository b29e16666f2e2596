#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_CTRANSPORTMSG_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_CTRANSPORTMSG_H

#include "comm/protocols/transport/ITransportMsg.h"

namespace norvane {
namespace protocols {

// Protocol byte plus application message. setData and address(addr) delete
// what they replace; the destructor deletes neither, so whoever put the
// message and the address in keeps them.
class CTransportMsg : public ITransportMsg {
public:
    CTransportMsg();
    virtual ~CTransportMsg();

    int address(interfaces::IHardwareAddr* addr) override;
    interfaces::IHardwareAddr* address() override;
    IApplicationMsg* getData() override;
    // Throws a text exception for a null message.
    int setData(IApplicationMsg* msg) override;
    int serialize(char* buf, int len) override;
    // `buf` holds the application message without its protocol byte; the
    // protocol comes from applicationProtocol_. -1 when no message can be
    // made for it or the message rejects the bytes.
    int deserialize(char* buf, int len) override;
    int size() override;
    const char* c_str() override;
    bool isValid() override;

    // Hands the application message to the caller and forgets it.
    IApplicationMsg* releaseData();

protected:
    IApplicationMsg* data_;
    interfaces::IHardwareAddr* address_;
    application_protocol_type_t applicationProtocol_;

private:
    CTransportMsg(const CTransportMsg&);
    CTransportMsg& operator=(const CTransportMsg&);
};

} // namespace protocols
} // namespace norvane

#endif
