#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_RUVO_RUVOAPPMSGPNPID_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_RUVO_RUVOAPPMSGPNPID_H

#include "comm/Serial.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"

namespace norvane {
namespace protocols {

// The plug-and-play identification of a plug; its first 16 data bytes also
// read as a serial number (so does a bootloader's serial message).
class RuvoAppMsgPnpId : public RuvoAppMsg {
public:
    static constexpr int SERIAL_SIZE = 16;

    RuvoAppMsgPnpId();
    virtual ~RuvoAppMsgPnpId();

    int pnpId() const;
    hardware::Serial serialNumber() const;

    // The same readings on any received status message.
    static int pnpId(const RuvoAppMsg& msg);
    static hardware::Serial serialNumber(const RuvoAppMsg& msg);
};

} // namespace protocols
} // namespace norvane

#endif
