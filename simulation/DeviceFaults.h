#ifndef NORVANE_SIMULATION_DEVICEFAULTS_H
#define NORVANE_SIMULATION_DEVICEFAULTS_H

#include <cstdint>

namespace norvane {
namespace simulation {

// One fault of a simulated device: off (0), on for the next n occasions
// (n > 0), or on for good (ALWAYS).
class FaultSwitch {
public:
    static constexpr int ALWAYS = -1;

    FaultSwitch() : remaining__(0), spared__(0) {}

    void set(int occasions) { setAfter(0, occasions); }
    // Lets the first `spared` occasions pass before the fault strikes.
    void setAfter(int spared, int occasions)
    {
        spared__ = spared;
        remaining__ = occasions;
    }
    void off() { remaining__ = 0; }
    bool isOn() const { return remaining__ != 0; }

    // Whether the fault strikes this occasion; uses one up.
    bool fire()
    {
        if (remaining__ == 0) {
            return false;
        }
        if (spared__ > 0) {
            --spared__;
            return false;
        }
        if (remaining__ > 0) {
            --remaining__;
        }
        return true;
    }

private:
    int remaining__;
    int spared__;
};

// The fault switches of one simulated device.
struct DeviceFaults {
    // Takes packets but never acknowledges them.
    FaultSwitch noAcknowledge;
    // Noise on the line: the device receives a written packet with one byte
    // changed, so its checksum fails and it does not acknowledge.
    FaultSwitch corruptIncoming;
    // Header CRC of a packet or header it sends is wrong.
    FaultSwitch badHeaderCrc;
    // Data CRC of a packet it sends is wrong.
    FaultSwitch badDataCrc;
    // Answers a read with one byte less than asked.
    FaultSwitch shortRead;
    // Answers a read with bytes that are no packet at all.
    FaultSwitch garbled;
    // Announces one data byte more in a header than its packet holds.
    FaultSwitch wrongLength;
    // Does not answer on the bus at all: every transfer fails.
    FaultSwitch silence;
    // Keeps announcing packets it never delivers: acknowledgements with a
    // queue length above zero.
    FaultSwitch babbling;
    // Sends the data CRC 0xDC7C in place of 0x1A67, as one brick firmware does.
    bool faultyBrickCrc = false;
    // Replies queued by the application side become ready this late.
    uint64_t replyDelayMicroseconds = 0;
};

} // namespace simulation
} // namespace norvane

#endif
