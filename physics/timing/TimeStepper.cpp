#include "physics/timing/TimeStepper.h"

#include "tools/ClockSource.h"

namespace norvane {
namespace physics {

namespace {

const double NANOSECONDS_PER_SECOND = 1e9;

} // namespace

TimeStepper::TimeStepper() : initialized__(false), timeBase__{0, 0} {}

TimeStepper::~TimeStepper() {}

Time TimeStepper::step(bool newBase)
{
    struct timespec now = tools::ClockSource::getInstance()->now();
    if (!initialized__) {
        timeBase__ = now;
        initialized__ = true;
        return Time();
    }
    // Whole seconds and nanoseconds apart, so that a long uptime costs no precision.
    double elapsed = static_cast<double>(now.tv_sec - timeBase__.tv_sec) +
                     static_cast<double>(now.tv_nsec - timeBase__.tv_nsec) / NANOSECONDS_PER_SECOND;
    if (newBase) {
        timeBase__ = now;
    }
    return Time(elapsed, TIME_UNIT_SECONDS);
}

} // namespace physics
} // namespace norvane
