#ifndef NORVANE_TESTSUPPORT_MANUALCLOCK_H
#define NORVANE_TESTSUPPORT_MANUALCLOCK_H

#include <cstdint>
#include <ctime>

#include "tools/ClockSource.h"
#include "tools/IMonotonicClock.h"

namespace norvane {
namespace testsupport {

// A monotonic clock that only moves when the test moves it: in place of the
// process's clock (tools::ClockSource::replace), or as the time of a
// simulation.
class ManualClock : public tools::IMonotonicClock {
public:
    ManualClock() : now__{0, 0} {}
    ManualClock(time_t seconds, long nanoseconds) : now__{seconds, nanoseconds} {}

    struct timespec now() const override { return now__; }

    void advance(time_t seconds, long nanoseconds)
    {
        now__.tv_sec += seconds;
        now__.tv_nsec += nanoseconds;
        while (now__.tv_nsec >= 1000000000L) {
            now__.tv_nsec -= 1000000000L;
            ++now__.tv_sec;
        }
    }

    void advanceMicroseconds(uint64_t microseconds)
    {
        advance(static_cast<time_t>(microseconds / 1000000u), static_cast<long>(microseconds % 1000000u) * 1000L);
    }

private:
    struct timespec now__;
};

// The process clock while this lives: it stands still until the test moves
// it. Declared before what reads the clock when it is made (trains, blocks),
// it is put back after them.
class InstalledClock : public ManualClock {
public:
    InstalledClock(time_t seconds, long nanoseconds) : ManualClock(seconds, nanoseconds)
    {
        tools::ClockSource::getInstance()->replace(this);
    }
    ~InstalledClock() override { tools::ClockSource::getInstance()->replace(nullptr); }
    InstalledClock(const InstalledClock&) = delete;
    InstalledClock& operator=(const InstalledClock&) = delete;
};

} // namespace testsupport
} // namespace norvane

#endif
