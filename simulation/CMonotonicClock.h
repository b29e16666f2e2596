#ifndef NORVANE_SIMULATION_CMONOTONICCLOCK_H
#define NORVANE_SIMULATION_CMONOTONICCLOCK_H

#include "simulation/ISimulationClock.h"

namespace norvane {
namespace simulation {

// The monotonic clock of the machine: the simulation's time in a local run.
class CMonotonicClock : public ISimulationClock {
public:
    uint64_t nowMicroseconds() override;
};

} // namespace simulation
} // namespace norvane

#endif
