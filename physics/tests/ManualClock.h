/*
 * Holds a time that now() returns unchanged until advance() adds to it, so elapsed times in a test
 * are exact.
 */
#ifndef NORVANE_PHYSICS_TESTS_MANUALCLOCK_H
#define NORVANE_PHYSICS_TESTS_MANUALCLOCK_H

#include <ctime>

#include "physics/timing/IMonotonicClock.h"

// A monotonic clock that only moves when the test moves it.
class ManualClock : public norvane::physics::IMonotonicClock {
public:
    ManualClock(time_t seconds, long nanoseconds) : now__{seconds, nanoseconds} {}

    struct timespec now() const override { return now__; }

    void advance(time_t seconds, long nanoseconds)
    {
        now__.tv_sec += seconds;
        now__.tv_nsec += nanoseconds;
        // Carries full seconds: 900000000 plus 500000000 nanoseconds ends as one more second and
        // 400000000.
        while (now__.tv_nsec >= 1000000000L) {
            now__.tv_nsec -= 1000000000L;
            ++now__.tv_sec;
        }
    }

private:
    struct timespec now__;
};

#endif
