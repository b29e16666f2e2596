/*
 * Forwards each time query to the process-wide clock source and keeps no state.
 */
#include "simulation/CMonotonicClock.h"

#include "tools/ClockSource.h"

namespace norvane {
namespace simulation {

struct timespec CMonotonicClock::now() const
{
    return tools::ClockSource::getInstance()->now();
}

} // namespace simulation
} // namespace norvane
