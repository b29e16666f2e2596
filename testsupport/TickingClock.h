#ifndef NORVANE_TESTSUPPORT_TICKINGCLOCK_H
#define NORVANE_TESTSUPPORT_TICKINGCLOCK_H

#include <ctime>

#include "tools/IMonotonicClock.h"

namespace norvane {
namespace testsupport {

// A clock one microsecond further at every reading, as the real clock moves
// while the program computes: code that reads it twice in one turn sees time
// pass. The test moves the clock it follows by whole turns.
class TickingClock : public tools::IMonotonicClock {
public:
    explicit TickingClock(const tools::IMonotonicClock& base) : base__(base), readings__(0) {}

    struct timespec now() const override
    {
        struct timespec t = base__.now();
        ++readings__;
        t.tv_sec += static_cast<time_t>(readings__ / 1000000);
        t.tv_nsec += static_cast<long>(readings__ % 1000000) * 1000L;
        if (t.tv_nsec >= 1000000000L) {
            t.tv_nsec -= 1000000000L;
            ++t.tv_sec;
        }
        return t;
    }

private:
    const tools::IMonotonicClock& base__;
    mutable long long readings__;
};

} // namespace testsupport
} // namespace norvane

#endif
