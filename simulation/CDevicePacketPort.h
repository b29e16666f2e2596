#ifndef NORVANE_SIMULATION_CDEVICEPACKETPORT_H
#define NORVANE_SIMULATION_CDEVICEPACKETPORT_H

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "simulation/DeviceFaults.h"
#include "tools/crc/CCrc16Calculator.h"
#include "tools/crc/CCrc8Calculator.h"

namespace norvane {
namespace simulation {

// The device side of the packet protocol, as a device's firmware speaks it
// on the bus: it checks and acknowledges what the controller writes,
// reassembles segmented messages, answers header polls with an
// acknowledgement or the header of its next packet (with the number of
// packets it has waiting), and hands out the whole packet on the next read.
// It knows nothing of application messages: it passes on and takes
// transport messages (protocol byte plus message) as bytes.
class CDevicePacketPort {
public:
    using message_handler_t = std::function<void(const std::vector<uint8_t>& transportMessage)>;

    // Segments a received message may announce before it is refused.
    static constexpr uint32_t MAX_SEGMENTS = 1024;

    struct statistics_t {
        int packetsAccepted = 0;
        int packetsRejected = 0;
        int duplicates = 0;
        int acknowledgementsSent = 0;
        int acknowledgementsReceived = 0;
        int messagesDelivered = 0;
        int messagesDiscarded = 0;
    };

    explicit CDevicePacketPort(DeviceFaults& faults);

    void setMessageHandler(message_handler_t handler);

    // One bus write from the controller; the number of bytes taken.
    int write(const uint8_t* data, int len, bool generalCall);
    // One bus read by the controller at time `now`; the number of bytes given.
    int read(uint8_t* buf, int len, uint64_t now);

    // Cuts a transport message into packets that become ready at `readyAt`.
    void queueMessage(const std::vector<uint8_t>& transportMessage, uint64_t readyAt);
    // Queues one packet as it is, for hostile devices.
    void queueRawPacket(const std::vector<uint8_t>& packet, uint64_t readyAt);
    // Packets waiting, ready or not.
    int waiting() const;
    void discardOutgoing();

    const statistics_t& statistics() const;

private:
    struct outgoing_t {
        uint8_t control;
        uint8_t taskId;
        std::vector<uint8_t> data;
        uint64_t readyAt;
        // A packet queued as raw bytes goes out exactly so, once: its
        // header on a poll, then the whole on the next read.
        std::vector<uint8_t> raw;
        bool polled;
    };

    struct acknowledge_t {
        bool pending = false;
        uint8_t typeControl = 0;
        uint8_t taskId = 0;
        bool segment = false;
        uint32_t segmentId = 0;
    };

    struct reassembly_t {
        bool active = false;
        uint8_t taskId = 0;
        uint32_t segments = 0;
        std::vector<uint8_t> buffer;
        std::vector<bool> arrived;
        long length = -1;
    };

    void takePacket__(uint8_t control, uint8_t taskId, const uint8_t* data, int n, bool generalCall);
    void takeSegment__(uint8_t typeControl, uint8_t taskId, const uint8_t* data, int n);
    void deliver__(uint8_t taskId, const std::vector<uint8_t>& message);
    void armAcknowledge__(uint8_t typeControl, uint8_t taskId, bool segment, uint32_t segmentId);
    int readyCount__(uint64_t now) const;
    std::vector<uint8_t> header__(uint8_t control, uint8_t queueLength, uint8_t dataLength, uint8_t taskId);
    std::vector<uint8_t> packetBytes__(const outgoing_t& packet, uint8_t queueLength);
    uint8_t nextTaskId__();

    DeviceFaults& faults__;
    message_handler_t handler__;
    common::crc::CCrc8Calculator crc8__;
    common::crc::CCrc16Calculator crc16__;
    std::deque<outgoing_t> outgoing__;
    acknowledge_t acknowledge__;
    reassembly_t reassembly__;
    int lastDeliveredTaskId__;
    std::vector<uint8_t> lastDelivered__;
    uint8_t taskId__;
    statistics_t statistics__;
};

} // namespace simulation
} // namespace norvane

#endif
