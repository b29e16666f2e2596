#ifndef NORVANE_SIMULATION_CMONOTONICCLOCK_H
#define NORVANE_SIMULATION_CMONOTONICCLOCK_H

#include "tools/IMonotonicClock.h"

namespace norvane {
namespace simulation {

// The monotonic clock of the process (tools::ClockSource) as the time of a
// simulation: the simulation's time in a local run.
class CMonotonicClock : public tools::IMonotonicClock {
public:
    struct timespec now() const override;
};

} // namespace simulation
} // namespace norvane

#endif
