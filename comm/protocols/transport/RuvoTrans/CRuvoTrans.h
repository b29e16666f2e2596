#ifndef NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CRUVOTRANS_H
#define NORVANE_COMM_PROTOCOLS_TRANSPORT_RUVOTRANS_CRUVOTRANS_H

#include <cstdint>

#include "comm/protocols/transport/CTransporter.h"
#include "comm/protocols/transport/RuvoTrans/CPackage.h"
#include "comm/protocols/transport/RuvoTrans/CRuvoTransMsg.h"

namespace norvane {
namespace protocols {

// The packet transport to bases and bricks: messages go out as one standard
// packet or as start segment, data segments and stop segment; each packet
// waits for its acknowledgement. The controller is bus master and fetches
// what a device has to say by polling it for the header of its next packet.
class CRuvoTrans : public CTransporter {
public:
    // Polls for an acknowledgement after each written packet.
    static constexpr int ACK_POLLS = 10;
    // Data segments a received message may announce (about 250 kB); a start
    // segment announcing more is rejected before anything is allocated.
    static constexpr uint32_t MAX_RECEIVED_SEGMENTS = 1024;
    // Acknowledgements and reserved packets a fetch skips before it gives up,
    // so a device that keeps announcing packets cannot hold the bus forever.
    static constexpr int MAX_SKIPPED_PACKETS = 8;

    CRuvoTrans();
    virtual ~CRuvoTrans();

    int deliver(IApplicationMsg* msg, interfaces::IInterface* interface, interfaces::IHardwareAddr* address) override;
    // -1 when the write failed or the device did not acknowledge within
    // ACK_POLLS polls; the packet then stays queued.
    int sendNext(interfaces::IInterface* interface) override;
    IApplicationMsg* collect(interfaces::IInterface* interface, interfaces::IHardwareAddr* addr) override;
    int dropNextMessage() override;
    virtual int task(interfaces::IInterface* interface);

private:
    uint8_t newTaskId__();
    int pack__(CRuvoTransMsg* msg, int prio);
    CPackage* poll__(interfaces::IHardwareAddr* address, interfaces::IInterface* interface);
    CPackage* receive__(int datalength, interfaces::IHardwareAddr* address, interfaces::IInterface* interface);
    int receive__(interfaces::IHardwareAddr* address, interfaces::IInterface* interface);
    int unpack__();
    int unpackStandard__();
    int unpackSegmented__();
    void queueUnpacked__(uint8_t taskId, const uint8_t* bytes, int len);
    void acknowledge__(CPackage* packet, interfaces::IHardwareAddr* address, interfaces::IInterface* interface);

    int taskId__;
};

} // namespace protocols
} // namespace norvane

#endif
