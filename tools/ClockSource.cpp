/*
 * Answers each reading from the replacement clock while one is set, and from clock_gettime
 * otherwise.
 */
#include "tools/ClockSource.h"

namespace norvane {
namespace tools {

ClockSource::ClockSource() : replacement__(nullptr) {}

struct timespec ClockSource::now() const
{
    if (replacement__ != nullptr) {
        return replacement__->now();
    }
    // Stays zero if the call below fails.
    struct timespec t = {0, 0};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

void ClockSource::replace(const IMonotonicClock* clock)
{
    replacement__ = clock;
}

} // namespace tools
} // namespace norvane
