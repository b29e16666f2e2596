/*
 * Checks the stopwatch, which logs the time between a start and its stop. The real time source is
 * replaced by a function returning the fixture's own time, so a test moves time by hand and
 * expects exact values. The stopwatch is a shared object on which starts pile up and a stop takes
 * the latest, so each test has to stop what it started.
 */
#include "tools/CTimeClock.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/CLogger.h"
#include "tools/tests/LogCapture.h"

using norvane::tools::CLogger;
using norvane::tools::CTimeClock;

namespace {

class CTimeClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CLogger::getInstance()->init("Test");
        CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_BASIC);
        // Starting 900 ms into a second makes even short steps cross into the next one.
        now = {1700000000, 900};
        clock = CTimeClock::getInstance();
        clock->setClock([this] { return now; });
    }

    // The stopwatch outlives the fixture, and the function it holds points to the fixture, so it
    // has to be removed here.
    void TearDown() override { clock->setClock(nullptr); }

    void advance(long millis)
    {
        // Milliseconds are kept below 1000 by carrying into the seconds: 900 + 150 = 1050 becomes
        // one second and 50 ms. The stopwatch must then borrow to get 150 again.
        long total = now.millitm + millis;
        now.time += total / 1000;
        now.millitm = static_cast<unsigned short>(total % 1000);
    }

    std::vector<LogEntry> stopAfter(long millis, const char* comment)
    {
        clock->start();
        advance(millis);
        return captureLog([&] { clock->stop(comment); });
    }

    CTimeClock::watchpoint_t now{};
    CTimeClock* clock = nullptr;
};

TEST_F(CTimeClockTest, ElapsedTimeIsLoggedInMillisecondsOrSeconds)
{
    struct Case {
        long millis;
        std::string message;
    };
    // The unit changes at 10000 ms and again at 10000 s, and the value is cut off, not rounded:
    // 12345 ms is 12 s and 9999999 ms is 9999 s.
    const Case cases[] = {
        {800, "step 800 ms"},      {0, "step 0 ms"},         {150, "step 150 ms"},
        {9999, "step 9999 ms"},    {10000, "step 10 s"},     {12345, "step 12 s"},
        {9999999, "step 9999 s"},  {10000000, "step 10 ks"}, {123456789, "step 123 ks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.millis);
        std::vector<LogEntry> log = stopAfter(c.millis, "step");
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].kind, " ");
        EXPECT_EQ(log[0].message, c.message);
    }
}

TEST_F(CTimeClockTest, StopsNestAndMeasureFromTheMostRecentStart)
{
    clock->start();
    advance(100);
    clock->start();
    advance(250);
    std::vector<LogEntry> inner = captureLog([&] { clock->stop("inner"); });
    advance(1000);
    // The outer start lies 100 + 250 + 1000 = 1350 ms back; stopping the inner one did not disturb
    // it.
    std::vector<LogEntry> outer = captureLog([&] { clock->stop("outer"); });
    // No start is left, so this stop logs nothing.
    std::vector<LogEntry> none = captureLog([&] { clock->stop("again"); });

    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].message, "inner 250 ms");
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].message, "outer 1350 ms");
    EXPECT_TRUE(none.empty());
}

TEST_F(CTimeClockTest, StopWithoutCommentAndWhateverTheLevel)
{
    CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    clock->start();
    advance(5);
    std::vector<LogEntry> log = captureLog([&] { clock->stop(); });
    ASSERT_EQ(log.size(), 1u);
    // The blank that separates comment and time stays when there is no comment.
    EXPECT_EQ(log[0].message, " 5 ms");
}

} // namespace
