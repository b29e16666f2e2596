#ifndef NORVANE_SIMULATION_CSIMULATEDDEVICE_H
#define NORVANE_SIMULATION_CSIMULATEDDEVICE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/IApplicationMsg.h"
#include "simulation/CDevicePacketPort.h"
#include "simulation/DeviceFaults.h"
#include "simulation/RecentHistory.h"
#include "tools/IMonotonicClock.h"

namespace norvane {
namespace simulation {

// A device on the simulated bus. The packet side (CDevicePacketPort) speaks
// the bus protocol; this class is the application side: it turns received
// transport messages into application messages for onApplicationMessage(),
// which subclasses override to model a firmware, and queues replies.
class CSimulatedDevice {
public:
    // A received message as it arrived: protocol byte and message bytes.
    struct received_t {
        protocols::application_protocol_type_t protocol;
        std::vector<uint8_t> bytes;
    };

    // How many of the latest received messages and lines a device keeps at
    // least; a rig looks back over its last steps, the simulated world only
    // at lines it has not taken yet.
    static constexpr size_t RECORDS_KEPT = 256;

    CSimulatedDevice(int address, std::shared_ptr<tools::IMonotonicClock> clock);
    virtual ~CSimulatedDevice();

    // The I2C address the device answers on; subclasses may change it.
    int address() const;
    void setAddress(int address);
    // A device without power or behind an open relay is not on the bus.
    bool isPresent() const;
    void setPresent(bool present);

    // Bus transfers addressed to this device.
    int busWrite(const uint8_t* data, int len, bool generalCall);
    int busRead(uint8_t* buf, int len);

    // Queues a reply; it becomes ready after the reply delay fault.
    void queueReply(protocols::IApplicationMsg& msg);
    // Queues a transport message as bytes (protocol byte first), unchecked.
    void queueTransportMessage(const std::vector<uint8_t>& bytes);
    // Queues one packet exactly as given, sent once.
    void queueRawPacket(const std::vector<uint8_t>& packet);

    DeviceFaults& faults();
    CDevicePacketPort& port();
    // The latest messages received, in order (at least RECORDS_KEPT of them).
    const std::vector<received_t>& received() const;
    // The ASCII service command lines of received(), as they were on the wire.
    std::vector<std::string> receivedTexts() const;
    void clearReceived();
    tools::IMonotonicClock& clock();

protected:
    // A message from the controller, parsed by protocol. The default ignores it.
    virtual void onApplicationMessage(protocols::IApplicationMsg& msg);
    // A transport message whose protocol or bytes could not be parsed.
    virtual void onUnreadableMessage(const std::vector<uint8_t>& bytes);

private:
    CSimulatedDevice(const CSimulatedDevice&);
    CSimulatedDevice& operator=(const CSimulatedDevice&);

    void takeMessage__(const std::vector<uint8_t>& bytes);

    int address__;
    bool present__;
    std::shared_ptr<tools::IMonotonicClock> clock__;
    DeviceFaults faults__;
    CDevicePacketPort port__;
    RecentHistory<received_t> received__;
};

} // namespace simulation
} // namespace norvane

#endif
