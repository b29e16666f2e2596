/*
 * Tests the simulated PRU driver, whose running core shows a time base as a counter in its data
 * memory. The counter starts at 49940 and drops by one every 100 microseconds, and time stamps are
 * derived from it. Most tests hand the driver a manual clock, move it and compare counter and
 * stamps with worked values; the fork test runs without one. The driver is a single shared
 * instance, so a test has to end its session and give back its clock.
 */
#include "board/pru/CSimulatedPruDriver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board/pru/Pru.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"

using namespace norvane::hardware;
using norvane::testsupport::ManualClock;
using norvane::testsupport::TempFolder;

namespace {

// The simulated board with the time-base image in a test folder.
class CSimulatedPruDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path + "\n");
        firmware = folder.write("sync.bin", std::string("\x01\x02\x03\x04", 4));
    }

    // The driver outlives the fixture, while the clock is a member of it; without this reset the
    // driver would keep a pointer to a destroyed clock.
    void TearDown() override { driver->setClock(nullptr); }

    TempFolder folder;
    std::string firmware;
    CSimulatedPruDriver* driver = CSimulatedPruDriver::getInstance();
    // A clock for the driver that moves only when the test moves it.
    ManualClock clock;
};

TEST_F(CSimulatedPruDriverTest, TheCounterRunsDownOncePerCycleWithTheClock)
{
    // One pulse lasts 100000 ns and a cycle has 49941 pulses, for the values 49940 down to 0,
    // which makes 4994100000 ns. The last case is 1000 full cycles and 2 pulses, hence 49940 - 2 =
    // 49938.
    struct Case {
        uint64_t elapsedNs;
        uint32_t counter;
    } cases[] = {
        {0, 49940},
        {99999, 49940},
        {100000, 49939},
        // One board time stamp: 50 pulses in 5 ms.
        {5000000, 49890},
        {4994000000ull, 0},
        {4994100000ull, 49940},
        {4994100000ull * 1000 + 200000, 49938},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSimulatedPruDriver::counterAt(c.elapsedNs), c.counter) << c.elapsedNs;
    }
}

TEST_F(CSimulatedPruDriverTest, AStartedCoreShowsTheTimeBaseInItsDataMemory)
{
    // Starting from a clock that is not at zero shows that the counter runs from the start of the
    // core.
    clock.advance(5, 0);
    driver->setClock(&clock);
    Pru pru(0);
    ASSERT_EQ(pru.start(firmware.c_str()), 0);
    ASSERT_NE(pru.pruDataMem_int, nullptr);
    EXPECT_TRUE(driver->isRunning(0));
    EXPECT_EQ(pru.pruDataMem_int[0], 49940u);

    clock.advanceMicroseconds(5000);
    driver->update();
    EXPECT_EQ(pru.pruDataMem_int[0], 49890u);
    // Together with the 5000 microseconds above this makes 4994000, or 49940 pulses, which is
    // exactly where the counter reaches 0.
    clock.advanceMicroseconds(4989000);
    driver->update();
    EXPECT_EQ(pru.pruDataMem_int[0], 0u);

    EXPECT_EQ(pru.stop(), 0);
    EXPECT_FALSE(driver->isRunning(0));
    EXPECT_EQ(pru.pruDataMem_int, nullptr);
}

TEST_F(CSimulatedPruDriverTest, TheStampsOfTheDevicesFollowTheStartedCoreOnly)
{
    clock.advance(7, 300000);
    driver->setClock(&clock);
    EXPECT_EQ(driver->timeStamp(), -1);
    EXPECT_EQ(driver->nsUntil(10), 0u);
    Pru pru(0);
    ASSERT_EQ(pru.start(firmware.c_str()), 0);
    EXPECT_EQ(driver->timeStamp(), 0);
    // Before the start there was no time base.
    EXPECT_EQ(driver->timeStamp(1), -1);

    // A stamp is the number of pulses in the cycle divided by 50, so it changes every 5 ms. At
    // 4990000000 ns there are 49900 pulses, giving stamp 998; the cycle has 4100000 ns left and
    // stamp 10 begins 50000000 ns into the next, which adds up to 54100000. While stamp 10 lasts,
    // the wait is 0.
    struct Case {
        uint64_t sinceStartNs;
        int stamp;
        uint64_t untilStamp10Ns;
    } cases[] = {
        {0, 0, 50000000},
        {4999999, 0, 45000001},
        {5000000, 1, 45000000},
        {50000000, 10, 0},
        {54999999, 10, 0},
        {55000000, 11, 4994100000ull - 5000000},
        // Stamp 998 holds only 41 pulses; the cycle is 49941 pulses.
        {4990000000ull, 998, 54100000},
        {4994000000ull, 998, 50100000},
        {4994100000ull, 0, 50000000},
        {4994100000ull * 3 + 50000000, 10, 0},
    };
    uint64_t at = 0;
    for (const Case& c : cases) {
        // The clock moves by differences, so the cases must stay in ascending order.
        clock.advance(0, static_cast<long>(c.sinceStartNs - at));
        at = c.sinceStartNs;
        driver->update();
        EXPECT_EQ(driver->timeStamp(), c.stamp) << c.sinceStartNs;
        EXPECT_EQ(driver->timeStamp(), static_cast<int>((49940 - pru.pruDataMem_int[0]) / 50)) << c.sinceStartNs;
        EXPECT_EQ(driver->nsUntil(10), c.untilStamp10Ns) << c.sinceStartNs;
    }
    // The clock stands 50 ms into a cycle. An age of 50 ms lands on its first instant, and 1 ns
    // more falls into the last stamp of the cycle before.
    EXPECT_EQ(driver->timeStamp(50000000), 0);
    EXPECT_EQ(driver->timeStamp(50000001), 998);
    EXPECT_EQ(pru.stop(), 0);
    EXPECT_EQ(driver->timeStamp(), -1);
}

TEST_F(CSimulatedPruDriverTest, CallsOutOfOrderOrWithBadArgumentsFail)
{
    void* memory = nullptr;
    EXPECT_EQ(driver->mapPrumem(PRUSS0_PRU0_DATARAM, &memory), -1);
    EXPECT_EQ(driver->open(PRU_EVTOUT_0), -1);
    EXPECT_EQ(driver->execProgram(0, firmware.c_str()), -1);
    ASSERT_EQ(driver->init(), 0);
    // The order is init, open, then the rest: this call fails because open has not been made yet.
    EXPECT_EQ(driver->pruintcInit(&PRUSS_INTC_INITDATA), -1);
    EXPECT_EQ(driver->open(8), -1);
    EXPECT_EQ(driver->open(PRU_EVTOUT_0), 0);
    EXPECT_EQ(driver->pruintcInit(nullptr), -1);
    EXPECT_EQ(driver->mapPrumem(PRUSS0_SHARED_DATARAM, &memory), -1);
    EXPECT_EQ(driver->mapPrumem(PRUSS0_PRU1_DATARAM, nullptr), -1);
    driver->setClock(&clock);
    EXPECT_EQ(driver->execProgram(0, (folder.path + "/missing.bin").c_str()), -1);
    EXPECT_EQ(driver->execProgram(0, folder.write("empty.bin", "").c_str()), -1);
    EXPECT_EQ(driver->execProgram(2, firmware.c_str()), -1);
    EXPECT_EQ(driver->pruDisable(2), -1);
    EXPECT_FALSE(driver->isRunning(0));
    EXPECT_EQ(driver->exit(), 0);
}

TEST_F(CSimulatedPruDriverTest, TheRunningTimeBaseReachesProcessesForkedLaterWithoutAProcessOfItsOwn)
{
    Pru pru(0);
    ASSERT_EQ(pru.start(firmware.c_str()), 0);
    // A process forked after the start reads the counter that the starting
    // process reads at the same moment (it runs down, and once a cycle
    // starts over), and sees it move on.
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    const unsigned int before = pru.firstDataWord();
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        unsigned int first = pru.firstDataWord();
        (void)!write(toParent[1], &first, sizeof(first));
        // Waits for the next pulse. A counter that stood still for the child would keep it here,
        // and the parent in waitpid.
        while (pru.firstDataWord() == first) {
            usleep(50);
        }
        // Leaves without running the exit handlers or the remaining tests in the copied process.
        _exit(0);
    }
    unsigned int inReader = 0;
    ASSERT_EQ(read(toParent[0], &inReader, sizeof(inReader)), static_cast<ssize_t>(sizeof(inReader)));
    const unsigned int after = pru.firstDataWord();
    close(toParent[0]);
    close(toParent[1]);
    int status = -1;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LE(inReader, 49940u);
    // The counter falls, so the child's value must lie between the parent's two readings. When
    // before is smaller than after, the counter started over in between and the bounds do not
    // apply.
    if (before >= after) {
        EXPECT_LE(inReader, before);
        EXPECT_GE(inReader, after);
    }

    EXPECT_EQ(pru.stop(), 0);
    EXPECT_FALSE(driver->isRunning(0));
}

} // namespace
