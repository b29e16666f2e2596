/*
 * Checks the shared clock source against the real monotonic clock and against a manual one set in
 * its place. The source is one instance for the whole process, so each test puts nullptr back
 * before its local ManualClock goes out of scope.
 */
#include "tools/ClockSource.h"

#include <gtest/gtest.h>

#include "testsupport/ManualClock.h"

using norvane::testsupport::ManualClock;
using norvane::tools::ClockSource;

namespace {

TEST(ClockSourceTest, ReadsTheSystemClockWhenNotReplaced)
{
    struct timespec before = {0, 0};
    clock_gettime(CLOCK_MONOTONIC, &before);
    struct timespec read = ClockSource::getInstance()->now();
    struct timespec after = {0, 0};
    clock_gettime(CLOCK_MONOTONIC, &after);
    double b = before.tv_sec + before.tv_nsec / 1e9;
    double r = read.tv_sec + read.tv_nsec / 1e9;
    double a = after.tv_sec + after.tv_nsec / 1e9;
    EXPECT_LE(b, r);
    EXPECT_LE(r, a);

    ManualClock manual(5, 0);
    ClockSource::getInstance()->replace(&manual);
    EXPECT_EQ(5, ClockSource::getInstance()->now().tv_sec);
    ClockSource::getInstance()->replace(nullptr);
    EXPECT_GE(ClockSource::getInstance()->now().tv_sec, after.tv_sec);
}

TEST(ClockSourceTest, NanosecondsAndMicrosecondsAreTheSameTime)
{
    ManualClock manual(3, 250999);
    ClockSource::getInstance()->replace(&manual);
    EXPECT_EQ(3000250999ull, ClockSource::getInstance()->nanoseconds());
    // 250999 ns hold 250 whole microseconds: the rest is cut off, not rounded up to 251.
    EXPECT_EQ(3000250ull, ClockSource::getInstance()->microseconds());
    ClockSource::getInstance()->replace(nullptr);
}

} // namespace
