#ifndef NORVANE_PHYSICS_TIMING_IMONOTONICCLOCK_H
#define NORVANE_PHYSICS_TIMING_IMONOTONICCLOCK_H

#include <ctime>

namespace norvane {
namespace physics {

// A clock that never goes back: the operating system's monotonic clock in
// the running system, a clock the test moves by hand in tests.
class IMonotonicClock {
public:
    virtual ~IMonotonicClock() {}
    virtual struct timespec now() const = 0;
};

} // namespace physics
} // namespace norvane

#endif
