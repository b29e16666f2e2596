#ifndef NORVANE_COMM_PROTOCOLS_TUNNEL_CRS232TUNNELMSG_H
#define NORVANE_COMM_PROTOCOLS_TUNNEL_CRS232TUNNELMSG_H

#include "comm/protocols/transport/CTransportMsg.h"
#include "comm/protocols/tunnel/rs232TunnelStates.h"
#include "system/interfaces/i2c/CI2cAddress.h"

namespace norvane {
namespace protocols {

// The text of one tunnel frame between STX and ETX: address, status and
// application protocol as two hexadecimal digits each, then the message.
class CRS232TunnelMsg : public CTransportMsg {
public:
    CRS232TunnelMsg();
    // Releases neither the message nor an address set from outside.
    virtual ~CRS232TunnelMsg();

    // Never deletes the message's own address.
    int address(interfaces::IHardwareAddr* addr) override;
    using CTransportMsg::address;

    // -1 when `len` is not size().
    int serialize(char* buf, int len) override;
    // The message's transport address becomes its own I2C address afterwards.
    int deserialize(char* buf, int len) override;
    // 6, plus the message's size when there is one.
    int size() override;
    // The frame names a device (0 to 127) or all bricks (255).
    bool isValid() override;

    int i2c(interfaces::CI2cAddress* addr);
    interfaces::CI2cAddress* i2c();
    rs232_tunnel_state status() const;

protected:
    interfaces::CI2cAddress i2c_;
    rs232_tunnel_state status_;

private:
    static const int HEADER_LENGTH = 6;
};

} // namespace protocols
} // namespace norvane

#endif
