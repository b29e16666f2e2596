#ifndef NORVANE_TOOLS_IMONOTONICCLOCK_H
#define NORVANE_TOOLS_IMONOTONICCLOCK_H

#include <cstdint>
#include <ctime>

namespace norvane {
namespace tools {

// A clock that never goes back: the operating system's monotonic clock in
// the running system, a clock the test moves by hand in tests.
class IMonotonicClock {
public:
    virtual ~IMonotonicClock() {}
    virtual struct timespec now() const = 0;

    // The same time in nanoseconds and in microseconds.
    uint64_t nanoseconds() const
    {
        struct timespec t = now();
        return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
    }
    uint64_t microseconds() const { return nanoseconds() / 1000ull; }
};

} // namespace tools
} // namespace norvane

#endif
