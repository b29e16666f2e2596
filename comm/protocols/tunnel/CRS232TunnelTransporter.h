#ifndef NORVANE_COMM_PROTOCOLS_TUNNEL_CRS232TUNNELTRANSPORTER_H
#define NORVANE_COMM_PROTOCOLS_TUNNEL_CRS232TUNNELTRANSPORTER_H

#include "comm/protocols/transport/CTransporter.h"
#include "comm/protocols/tunnel/CRS232TunnelMsg.h"
#include "system/interfaces/i2c/CI2cAddress.h"

namespace norvane {
namespace protocols {

// Carries application messages as text frames over a serial line (STX,
// tunnel message, ETX) and answers every received frame at once with a
// response frame carrying the receiver's verdict.
class CRS232TunnelTransporter : public CTransporter {
public:
    enum rs232_tunnel_ctrl { STX = 2, ETX = 3 };

    static const long RX_BUFFER_SIZE = 8192;

    CRS232TunnelTransporter();
    virtual ~CRS232TunnelTransporter();

    // Queues `msg` for the device `addr` at the front of the send queue;
    // the caller keeps both (the address until the frame has gone out).
    int deliver(IApplicationMsg* msg, interfaces::IInterface* interface, interfaces::IHardwareAddr* addr) override;
    // Reads the interface once and answers the frames completed in this
    // read; returns the oldest message received and not yet handed out, or null.
    IApplicationMsg* collect(interfaces::IInterface* interface, interfaces::IHardwareAddr* addr) override;
    // Priority 1 puts the frame at the front of the send queue, anything else at the back.
    int pack(ITransportMsg* msg, int prio) override;

    // Hands out the frame's message after copying the frame's address into it.
    IApplicationMsg* unpack(CRS232TunnelMsg* msg);
    // Keeps the first error of a frame.
    void setStat(rs232_tunnel_state s);

    bool stx;
    bool etx;
    long bufCnt;
    char* rxBuffer;
    rs232_tunnel_state state;

private:
    int packFrame__(ITransportMsg* msg, interfaces::IHardwareAddr* addr, int prio);
    void resetFrame__();
    void completeFrame__();
    void answer__(rs232_tunnel_state status);

    // Response frames go out after their message is gone: they name this address.
    interfaces::CI2cAddress responseAddress__;
};

} // namespace protocols
} // namespace norvane

#endif
