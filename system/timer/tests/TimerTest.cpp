#include "system/timer/Timer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

using norvane::system::Timer;

namespace {

class CountingTimer : public Timer {
public:
    explicit CountingTimer(uint32_t period_ns, uint32_t firstExpiry_ms = 1000) : Timer(period_ns, firstExpiry_ms) {}
    int timerTask() override
    {
        ++calls;
        return 0;
    }
    volatile sig_atomic_t calls = 0;
};

// Waits for signals until the timer has been called `count` times; gives up
// after a generous number of wake-ups so a broken timer fails instead of hanging.
bool waitForCalls(const CountingTimer& timer, int count)
{
    for (int wakeups = 0; wakeups < 100000 && timer.calls < count; ++wakeups) {
        usleep(1000);
    }
    return timer.calls >= count;
}

long nanoseconds(const timespec& t)
{
    return t.tv_sec * 1000000000L + t.tv_nsec;
}

TEST(TimerTest, ArmingFollowsStartAndStop)
{
    CountingTimer timer(1000000);
    itimerspec spec;
    ASSERT_EQ(timer.current(&spec), 0);
    EXPECT_EQ(nanoseconds(spec.it_value), 0);

    EXPECT_EQ(timer.start(), 0);
    ASSERT_EQ(timer.current(&spec), 0);
    EXPECT_GT(nanoseconds(spec.it_value), 0);
    EXPECT_LE(nanoseconds(spec.it_value), 1000000000L);
    EXPECT_EQ(nanoseconds(spec.it_interval), 1000000L);

    EXPECT_EQ(timer.stop(), 0);
    ASSERT_EQ(timer.current(&spec), 0);
    EXPECT_EQ(nanoseconds(spec.it_value), 0);
    EXPECT_EQ(nanoseconds(spec.it_interval), 0);
    EXPECT_EQ(timer.calls, 0);
}

TEST(TimerTest, EachExpiryCallsItsOwnTimer)
{
    // First expiries after 1 ms: the test waits for expiries, not for the product's start delay.
    CountingTimer fast(1000000, 1);
    CountingTimer idle(2000000, 1);
    CountingTimer other(3000000, 1);

    fast.start();
    ASSERT_TRUE(waitForCalls(fast, 5));
    fast.stop();
    int fastCalls = fast.calls;

    other.start();
    ASSERT_TRUE(waitForCalls(other, 3));
    other.stop();

    EXPECT_EQ(fast.calls, fastCalls);
    EXPECT_EQ(idle.calls, 0);
}

TEST(TimerTest, SignalFromElsewhereIsIgnored)
{
    CountingTimer timer(1000000);
    ASSERT_EQ(raise(SIGALRM), 0);
    EXPECT_EQ(timer.calls, 0);
}

// An expiry the kernel had already queued when the timer was stopped, or
// when the object went, must not reach it (the sanitizers would see the
// freed one).
TEST(TimerTest, ExpiryArrivingAfterStopOrDestructionIsIgnored)
{
    siginfo_t late;
    std::memset(&late, 0, sizeof(late));
    late.si_code = SI_TIMER;

    CountingTimer timer(1000000);
    late.si_value.sival_ptr = &timer;
    timer.start();
    Timer::handler(SIGALRM, &late, nullptr);
    EXPECT_EQ(timer.calls, 1);
    timer.stop();
    Timer::handler(SIGALRM, &late, nullptr);
    EXPECT_EQ(timer.calls, 1);

    CountingTimer* gone = new CountingTimer(1000000);
    gone->start();
    late.si_value.sival_ptr = gone;
    delete gone;
    Timer::handler(SIGALRM, &late, nullptr);
}

} // namespace
