#ifndef NORVANE_TOOLS_CLOCKSOURCE_H
#define NORVANE_TOOLS_CLOCKSOURCE_H

#include <ctime>

#include "tools/IMonotonicClock.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace tools {

// The monotonic clock of the process. It reads the operating system's
// monotonic clock unless a test has put its own clock in place, so that
// everything that measures elapsed time can be tested without sleeping.
class ClockSource : public TSingleton<ClockSource>, public IMonotonicClock {
public:
    struct timespec now() const override;

    // Reads the given clock from now on; nullptr returns to the system's
    // clock. The clock is not owned and must outlive its use here.
    void replace(const IMonotonicClock* clock);

private:
    friend class TSingleton<ClockSource>;
    ClockSource();

    const IMonotonicClock* replacement__;
};

} // namespace tools
} // namespace norvane

#endif
