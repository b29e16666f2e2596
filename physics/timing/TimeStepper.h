#ifndef NORVANE_PHYSICS_TIMING_TIMESTEPPER_H
#define NORVANE_PHYSICS_TIMING_TIMESTEPPER_H

#include <ctime>

#include "physics/si/Time.h"

namespace norvane {
namespace physics {

// Stopwatch on the monotonic clock of the process (tools::ClockSource). The
// first step only takes the time base; every later step gives the time since
// the base.
class TimeStepper {
public:
    TimeStepper();
    virtual ~TimeStepper();

    // The first call returns an invalid Time. Later calls return the seconds
    // since the base and, with newBase, move the base to now.
    Time step(bool newBase);

private:
    bool initialized__;
    struct timespec timeBase__;
};

} // namespace physics
} // namespace norvane

#endif
