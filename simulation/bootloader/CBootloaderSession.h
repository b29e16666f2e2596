#ifndef NORVANE_SIMULATION_BOOTLOADER_CBOOTLOADERSESSION_H
#define NORVANE_SIMULATION_BOOTLOADER_CBOOTLOADERSESSION_H

#include <cstdint>
#include <functional>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/bootloader/RuvoBL.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "tools/IMonotonicClock.h"

namespace norvane {
namespace simulation {

// Drives one bootloader client over a bus endpoint the way the board's
// update loop does: each turn hands the client the elapsed time, the
// device's reply, one step, and sends what it queued in binary service
// messages. Time comes from a simulation clock; between turns the session
// calls `pause`, which lets a test move its clock on.
class CBootloaderSession {
public:
    using pause_t = std::function<void()>;

    struct statistics_t {
        long turns = 0;
        long requestsSent = 0;
        long repliesTaken = 0;
        long sendFailures = 0;
        long otherMessages = 0;
    };

    CBootloaderSession(protocols::CCom& com, int address, tools::IMonotonicClock& clock, pause_t pause);

    // Starts `client` and turns until its progress reaches 100 or `maxTurns`
    // have passed; the client's ended state (1 done, 2 error), 0 when cut off.
    uint32_t run(CRuvoBL& client, long maxTurns);
    void turn(CRuvoBL& client);

    const statistics_t& statistics() const;

private:
    protocols::CCom& com__;
    interfaces::CI2cAddress address__;
    tools::IMonotonicClock& clock__;
    pause_t pause__;
    uint64_t lastTick__;
    statistics_t statistics__;
};

} // namespace simulation
} // namespace norvane

#endif
