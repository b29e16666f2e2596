#ifndef NORVANE_SIMULATION_CMANUALCLOCK_H
#define NORVANE_SIMULATION_CMANUALCLOCK_H

#include "simulation/ISimulationClock.h"

namespace norvane {
namespace simulation {

// A clock that moves only when told to.
class CManualClock : public ISimulationClock {
public:
    CManualClock();

    uint64_t nowMicroseconds() override;
    void advance(uint64_t microseconds);
    void set(uint64_t microseconds);

private:
    uint64_t now__;
};

} // namespace simulation
} // namespace norvane

#endif
