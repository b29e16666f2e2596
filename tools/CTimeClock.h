#ifndef NORVANE_TOOLS_CTIMECLOCK_H
#define NORVANE_TOOLS_CTIMECLOCK_H

#include <ctime>
#include <functional>
#include <list>
#include <string>

#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace tools {

// Nested stopwatches: each stop() logs the time since the most recent
// start() not yet stopped.
class CTimeClock : public TSingleton<CTimeClock> {
public:
    // Wall-clock time in seconds since the epoch plus milliseconds.
    struct watchpoint_t {
        time_t time;
        unsigned short millitm;
    };
    using clock_function_t = std::function<watchpoint_t()>;

    virtual ~CTimeClock();

    void start();
    void stop(const char* comment);
    void stop();

    // Replaces the clock that start() and stop() read; an empty function
    // restores the system clock.
    void setClock(clock_function_t clock);

private:
    friend class TSingleton<CTimeClock>;
    CTimeClock();
    CTimeClock(const CTimeClock&);

    watchpoint_t now__() const;

    std::list<watchpoint_t> watchpoints__;
    clock_function_t clock__;
};

} // namespace tools
} // namespace norvane

#endif
