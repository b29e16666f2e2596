#ifndef NORVANE_SYSTEM_TIMER_TIMER_H
#define NORVANE_SYSTEM_TIMER_TIMER_H

#include <csignal>
#include <cstdint>
#include <ctime>

namespace norvane {
namespace system {

// Periodic call of timerTask() from a POSIX timer that raises SIGALRM. The
// first expiry comes one second after start() unless the derived class asks
// for another delay, then one every period.
// timerTask() runs inside the signal handler: it may only touch data that the
// interrupted code tolerates. Once stop() has returned no expiry reaches the
// object any more, so a derived class whose timerTask() uses its own members
// calls stop() in its destructor; the base destructor comes too late for it.
class Timer {
public:
    virtual ~Timer();
    virtual int timerTask() = 0;

    // 0, or -1 when too many timers of the process are started at once.
    int start();
    int stop();
    // The timer's current arming as the kernel reports it (time to the next
    // expiry and repetition interval); 0, or -1 when it cannot be read.
    int current(itimerspec* spec) const;

    static void handler(int signal, siginfo_t* info, void* context);

protected:
    // period_ns: the repetition interval, below one second; firstExpiry_ms:
    // the delay from start() to the first expiry.
    explicit Timer(uint32_t period_ns, uint32_t firstExpiry_ms = 1000);

private:
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    timer_t timerID__;
    sigevent signalEvent__;
    struct sigaction SignalAction__;
    itimerspec timerSpecs__;
    uint32_t period_ns__;
};

} // namespace system
} // namespace norvane

#endif
