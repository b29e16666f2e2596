/*
 * Follows the Pru object through start and stop with a mock in place of the driver. Start runs
 * init, open, interrupt set-up, memory mapping and program load in that order, and gives up at the
 * first failure; stop clears the event, disables the core and exits the driver. The tests check
 * these calls, the texts on standard error and the data memory pointer, which is set between a
 * successful start and the stop. The last test uses a child process to check the demand for root
 * rights.
 */
#include "board/pru/Pru.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "board/pru/IPruDriver.h"
#include "testsupport/TempFolder.h"

using namespace norvane::hardware;
using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgPointee;
using ::testing::StrEq;
using norvane::testsupport::TempFolder;

namespace {

class MockPruDriver : public IPruDriver {
public:
    // Registers the mock as the active driver for as long as it lives, so constructing it is
    // enough to redirect a Pru object. There is one active slot: a second mock alive at the same
    // time would take the first one's place.
    MockPruDriver() { setActive(this); }
    ~MockPruDriver() override { setActive(nullptr); }

    MOCK_METHOD(int, init, (), (override));
    MOCK_METHOD(int, open, (unsigned int hostInterrupt), (override));
    MOCK_METHOD(int, pruintcInit, (const tpruss_intc_initdata* data), (override));
    MOCK_METHOD(int, mapPrumem, (unsigned int ramId, void** address), (override));
    MOCK_METHOD(int, execProgram, (int prunum, const char* filename), (override));
    MOCK_METHOD(int, pruClearEvent, (unsigned int hostInterrupt, unsigned int sysevent), (override));
    MOCK_METHOD(int, pruDisable, (unsigned int prunum), (override));
    MOCK_METHOD(int, exit, (), (override));
};

class PruTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path + "\n");
    }

    TempFolder folder;
    unsigned int memory[16] = {};
};

TEST_F(PruTest, StartSetsTheDriverUpAndMapsTheCoresDataMemory)
{
    MockPruDriver driver;
    Pru pru(1);
    {
        // The sequence spans start and stop, so the three calls from pruClearEvent on must come
        // after the program was loaded. Core 1 gets its own data memory, but the event cleared is
        // still PRU0_ARM_INTERRUPT.
        InSequence order;
        EXPECT_CALL(driver, init()).WillOnce(Return(0));
        EXPECT_CALL(driver, open(PRU_EVTOUT_0)).WillOnce(Return(0));
        EXPECT_CALL(driver, pruintcInit(&PRUSS_INTC_INITDATA)).WillOnce(Return(0));
        EXPECT_CALL(driver, mapPrumem(PRUSS0_PRU1_DATARAM, _))
            .WillOnce(DoAll(SetArgPointee<1>(static_cast<void*>(memory)), Return(0)));
        EXPECT_CALL(driver, execProgram(1, StrEq("/usr/local/bin/sync.bin"))).WillOnce(Return(0));
        EXPECT_CALL(driver, pruClearEvent(PRU_EVTOUT_0, PRU0_ARM_INTERRUPT)).WillOnce(Return(0));
        EXPECT_CALL(driver, pruDisable(1)).WillOnce(Return(0));
        EXPECT_CALL(driver, exit()).WillOnce(Return(0));
    }
    ASSERT_EQ(pru.start("/usr/local/bin/sync.bin"), 0);
    EXPECT_EQ(pru.pruDataMem_int, memory);
    EXPECT_EQ(pru.stop(), 0);
    EXPECT_EQ(pru.pruDataMem_int, nullptr);
    // A second stop must return 0 without reaching the driver, since each call above is expected
    // once and is already used up.
    EXPECT_EQ(pru.stop(), 0);
}

TEST_F(PruTest, TheStandardInterruptSetUpMapsEvents17To22)
{
    const tpruss_intc_initdata& data = PRUSS_INTC_INITDATA;
    // Six events share four channels: 17 and 22 go to channel 1, 18 and 21 to channel 0. Each list
    // ends with -1, which is checked after its last entry.
    const short channels[] = {1, 0, 2, 3, 0, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(data.sysevts_enabled[i], 17 + i);
        EXPECT_EQ(data.sysevt_to_channel_map[i].sysevt, 17 + i);
        EXPECT_EQ(data.sysevt_to_channel_map[i].channel, channels[i]);
    }
    EXPECT_EQ(data.sysevts_enabled[6], -1);
    EXPECT_EQ(data.sysevt_to_channel_map[6].sysevt, -1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(data.channel_to_host_map[i].channel, i);
        EXPECT_EQ(data.channel_to_host_map[i].host, i);
    }
    EXPECT_EQ(data.channel_to_host_map[4].channel, -1);
    EXPECT_EQ(data.host_enable_bitmask, 0xFu);
}

TEST_F(PruTest, EachFailingStepIsNamedAndLeavesTheCoreStopped)
{
    const char* messages[] = {"prussdrv_init() failed\n", "prussdrv_open() failed\n",
                              "prussdrv_pruintc_init() failed\n", "prussdrv_map_prumem() failed\n",
                              "prussdrv_exec_program() failed\n"};
    // Each round fails one step. With failing = 3, the first three calls return 0 and mapPrumem
    // returns -1, so only its message may appear. Neither pruDisable nor exit may follow, and stop
    // then has nothing to undo and returns 0.
    for (int failing = 0; failing < 5; ++failing) {
        NiceMock<MockPruDriver> driver;
        ON_CALL(driver, init()).WillByDefault(Return(failing == 0 ? -1 : 0));
        ON_CALL(driver, open(_)).WillByDefault(Return(failing == 1 ? -1 : 0));
        ON_CALL(driver, pruintcInit(_)).WillByDefault(Return(failing == 2 ? -1 : 0));
        ON_CALL(driver, mapPrumem(_, _)).WillByDefault(Return(failing == 3 ? -1 : 0));
        ON_CALL(driver, execProgram(_, _)).WillByDefault(Return(failing == 4 ? -1 : 0));
        EXPECT_CALL(driver, pruDisable(_)).Times(0);
        EXPECT_CALL(driver, exit()).Times(0);
        // Declared after the driver and so destroyed before it, while the mock is still
        // registered.
        Pru pru(0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(pru.start("sync.bin"), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), messages[failing]);
        EXPECT_EQ(pru.stop(), 0);
    }

    // A null path is turned away before the driver is touched.
    MockPruDriver driver;
    EXPECT_CALL(driver, init()).Times(0);
    Pru pru(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pru.start(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pru_setup(): path is nullptr\n");
}

TEST_F(PruTest, StopReportsOnlyAFailedDriverExit)
{
    NiceMock<MockPruDriver> driver;
    ON_CALL(driver, mapPrumem(_, _)).WillByDefault(DoAll(SetArgPointee<1>(static_cast<void*>(memory)), Return(0)));
    // Failures to clear the event or disable the core are printed but do not end the shutdown; the
    // result comes from exit alone. The pointer is reset even though all three calls fail.
    ON_CALL(driver, pruClearEvent(_, _)).WillByDefault(Return(-1));
    ON_CALL(driver, pruDisable(_)).WillByDefault(Return(-1));
    ON_CALL(driver, exit()).WillByDefault(Return(-1));
    Pru pru(0);
    ASSERT_EQ(pru.start("sync.bin"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pru.stop(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "prussdrv_pru_clear_event() failed\nprussdrv_pru_disable() failed\nprussdrv_exit() failed\n");
    EXPECT_EQ(pru.pruDataMem_int, nullptr);
}

TEST_F(PruTest, TheRealBoardRefusesAProcessWithoutRootRights)
{
    folder.configure("board_kind = real\n");
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    // The rights are dropped in a child process, so the test program keeps its own for the tests
    // that follow.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Drop the rights where the test runs as root; the driver must not be reached.
        if (geteuid() == 0 && seteuid(65534) != 0) {
            // A status of its own, so that failing to drop the rights differs from a failed check,
            // which gives 1.
            _exit(3);
        }
        MockPruDriver driver;
        EXPECT_CALL(driver, init()).Times(0);
        EXPECT_CALL(driver, mapPrumem(_, _)).Times(0);
        EXPECT_CALL(driver, pruDisable(_)).Times(0);
        EXPECT_CALL(driver, exit()).Times(0);
        dup2(output[1], STDERR_FILENO);
        Pru pru(0);
        int started = pru.start("/usr/local/bin/sync.bin");
        int stopped = pru.stop();
        // Test failures recorded in the child do not reach the parent's results, so the
        // expectations are checked here by hand and passed on through the exit status.
        bool untouched = ::testing::Mock::VerifyAndClearExpectations(&driver);
        _exit(started == -1 && stopped == 0 && pru.pruDataMem_int == nullptr && untouched ? 0 : 1);
    }
    ::close(output[1]);
    std::string text;
    char buffer[256];
    ssize_t got;
    // Reads until end of file, which comes once the child has exited, because the parent has
    // closed its own writing end; with that end open, read would wait forever.
    while ((got = read(output[0], buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Comparing the whole text also shows that the stop after the refused start printed nothing.
    EXPECT_EQ(text, "/usr/local/bin/sync.bin must be run as root to use prussdrv\n");
}

} // namespace
