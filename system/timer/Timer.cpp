/*
 * Turns POSIX timer expiries into timerTask() calls. Each Timer owns a kernel timer whose SIGALRM
 * carries the object's address, and the shared handler looks that address up in a table of atomic
 * slots before calling the object. start() enters the table before arming; stop() disarms before
 * leaving it.
 */
#include "system/timer/Timer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace norvane {
namespace system {

namespace {

// The started timers of the process. The signal handler calls only a timer
// it finds here, so an expiry that was already under way when a timer was
// stopped (or deleted) never reaches it.
const int STARTED_SLOTS = 64;
std::atomic<Timer*> started[STARTED_SLOTS];

// A timer already in the table keeps its slot, so a repeated start() uses no second one. False
// means that no slot was free.
bool enter(Timer* timer)
{
    for (std::atomic<Timer*>& slot : started) {
        if (slot.load() == timer) {
            return true;
        }
    }
    for (std::atomic<Timer*>& slot : started) {
        // Set anew for each slot, because a failed exchange overwrites it with the slot's content.
        Timer* expected = nullptr;
        if (slot.compare_exchange_strong(expected, timer)) {
            return true;
        }
    }
    return false;
}

void leave(Timer* timer)
{
    for (std::atomic<Timer*>& slot : started) {
        Timer* expected = timer;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

bool isStarted(Timer* timer)
{
    for (std::atomic<Timer*>& slot : started) {
        if (slot.load() == timer) {
            return true;
        }
    }
    return false;
}

} // namespace

Timer::Timer(uint32_t period_ns, uint32_t firstExpiry_ms) : timerID__(), period_ns__(period_ns)
{
    std::memset(&timerSpecs__, 0, sizeof(timerSpecs__));
    // A zero it_value would disarm the timer: the first expiry is 1 ms at the least.
    const uint32_t first_ms = firstExpiry_ms == 0 ? 1 : firstExpiry_ms;
    // Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    timerSpecs__.it_value.tv_sec = first_ms / 1000;
    timerSpecs__.it_value.tv_nsec = static_cast<long>(first_ms % 1000) * 1000000L;

    std::memset(&signalEvent__, 0, sizeof(signalEvent__));
    signalEvent__.sigev_notify = SIGEV_SIGNAL;
    signalEvent__.sigev_signo = SIGALRM;
    signalEvent__.sigev_value.sival_ptr = this;
    if (timer_create(CLOCK_REALTIME, &signalEvent__, &timerID__) != 0) {
        perror("Could not create the timer");
        exit(1);
    }

    std::memset(&SignalAction__, 0, sizeof(SignalAction__));
    SignalAction__.sa_sigaction = &Timer::handler;
    SignalAction__.sa_flags = SA_SIGINFO;
    sigemptyset(&SignalAction__.sa_mask);
    if (sigaction(SIGALRM, &SignalAction__, nullptr) != 0) {
        perror("Could not install new signal handler");
    }
}

Timer::~Timer()
{
    leave(this);
    timer_delete(timerID__);
}

int Timer::start()
{
    // Entered before arming, since the handler drops an expiry whose timer is not in the table.
    if (!enter(this)) {
        errno = EAGAIN;
        perror("Could not start timer:");
        return -1;
    }
    // stop() clears the interval, so it is set again here. it_value is left alone, so each start
    // waits the first delay again.
    timerSpecs__.it_interval.tv_sec = 0;
    timerSpecs__.it_interval.tv_nsec = period_ns__;
    if (timer_settime(timerID__, 0, &timerSpecs__, nullptr) != 0) {
        perror("Could not start timer:");
    }
    return 0;
}

int Timer::stop()
{
    itimerspec disarmed;
    // An all-zero it_value is what disarms a POSIX timer.
    std::memset(&disarmed, 0, sizeof(disarmed));
    if (timer_settime(timerID__, 0, &disarmed, nullptr) != 0) {
        perror("Could not stop timer:");
    }
    leave(this);
    timerSpecs__.it_interval.tv_sec = 0;
    timerSpecs__.it_interval.tv_nsec = 0;
    return 0;
}

int Timer::current(itimerspec* spec) const
{
    if (spec == nullptr) {
        return -1;
    }
    return timer_gettime(timerID__, spec) == 0 ? 0 : -1;
}

void Timer::handler(int, siginfo_t* info, void*)
{
    // Only a timer's signal carries the pointer read below; a raise(SIGALRM) ends here.
    if (info == nullptr || info->si_code != SI_TIMER) {
        return;
    }
    Timer* timer = static_cast<Timer*>(info->si_value.sival_ptr);
    // The lookup compares addresses only, so the object is not touched until it is found.
    if (timer != nullptr && isStarted(timer)) {
        timer->timerTask();
    }
}

} // namespace system
} // namespace norvane
