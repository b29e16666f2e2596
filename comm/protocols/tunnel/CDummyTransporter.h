#ifndef NORVANE_COMM_PROTOCOLS_TUNNEL_CDUMMYTRANSPORTER_H
#define NORVANE_COMM_PROTOCOLS_TUNNEL_CDUMMYTRANSPORTER_H

#include "comm/protocols/transport/CTransporter.h"

namespace norvane {
namespace protocols {

// Writes transport messages to the interface as they are, without framing
// or acknowledgement, and reads whatever comes back as an ASCII service message.
class CDummyTransporter : public CTransporter {
public:
    static const int RECEIVE_SIZE = 256;

    CDummyTransporter();
    virtual ~CDummyTransporter();

    int deliver(IApplicationMsg* msg, interfaces::IInterface* interface, interfaces::IHardwareAddr* addr) override;
    // Never null: an interface that gives nothing yields an empty text.
    IApplicationMsg* collect(interfaces::IInterface* interface, interfaces::IHardwareAddr* addr) override;
    int pack(ITransportMsg* msg, int prio) override;
};

} // namespace protocols
} // namespace norvane

#endif
