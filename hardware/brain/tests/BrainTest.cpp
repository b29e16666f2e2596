#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "hardware/brain/tests/BrainRig.h"

namespace norvane {
namespace hardware {
namespace {

using testing::BrainRig;
using testing::TestBrain;

int threadCount()
{
    int count = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// A joined thread leaves /proc/self/task a moment after join returns, so the
// count is read again until it is the expected one or a few seconds passed.
int threadCountSettlingAt(int expected)
{
    int count = threadCount();
    for (int wait = 0; wait < 5000 && count != expected; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = threadCount();
    }
    return count;
}

TEST(BrainTest, ComesUpWithItsSignalsTimeBaseAndBus)
{
    BrainRig rig;
    TestBrain* brain = rig.build();

    EXPECT_EQ(rig.pin(Beagle_GPIO::P8_15), 1); // LED
    EXPECT_EQ(rig.pin(Beagle_GPIO::P8_45), 1); // I2C enable
    EXPECT_EQ(rig.pin(Beagle_GPIO::P8_7), 1);  // sync relay
    EXPECT_EQ(rig.pin(Beagle_GPIO::P8_11), 1); // base power
    EXPECT_EQ(rig.pin(Beagle_GPIO::P8_14), 0); // sync enable
    EXPECT_EQ(rig.read(BoardKind::devicePath(tools::Configuration::KEY_GPIO_EXPORT_PATH)), "47\n70\n66\n26\n23\n45\n");
    EXPECT_TRUE(CSimulatedPruDriver::getInstance()->isRunning(0));
    ASSERT_NE(brain->baseI2c(), nullptr);
    EXPECT_EQ(brain->extI2c(), nullptr);
    EXPECT_EQ(brain->bases->communicator, brain->baseI2c());
    EXPECT_TRUE(brain->bricks->elements.empty());
    EXPECT_EQ(brain->serial().getAsStr(), SERIAL_NULL);

    delete brain;
    rig.brain = nullptr;
    for (Beagle_GPIO::GPIO_Pins pin :
         {Beagle_GPIO::P8_15, Beagle_GPIO::P8_45, Beagle_GPIO::P8_7, Beagle_GPIO::P8_11, Beagle_GPIO::P8_14}) {
        EXPECT_EQ(rig.pin(pin), 0) << pin;
    }
    EXPECT_FALSE(CSimulatedPruDriver::getInstance()->isRunning(0));
}

TEST(BrainTest, EndsTheProgramWhenTheBusCannotBeOpened)
{
    BrainRig rig;
    // No simulated bus: the board's own bus "2", which this machine lacks.
    BoardBus::getInstance()->replace(nullptr);
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        TestBrain brain;
        ::_exit(0);
    }
    ::close(output[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n = ::read(output[0], buffer, sizeof(buffer)); n > 0; n = ::read(output[0], buffer, sizeof(buffer))) {
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(output[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_NE(text.find("DEVICE IS NOT HERE"), std::string::npos) << text;
}

TEST(BrainTest, ReadsTheControllerSerialFromItsFile)
{
    struct Case {
        const char* content;
        int result;
        const char* serial;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRST\nsecond line\n", 0, "ABCDEFGHIJKLMNOP"},
        {"0123456789ABCDEF\n", 0, "0123456789ABCDEF"},
        {nullptr, -1, SERIAL_NULL},
    };
    for (const Case& c : cases) {
        BrainRig rig;
        if (c.content != nullptr) {
            rig.folder.write("serial.ser", c.content);
        }
        TestBrain* brain = rig.build();
        EXPECT_EQ(brain->readSerial(), c.result);
        EXPECT_EQ(brain->serial().getAsStr(), c.serial);
    }
}

TEST(BrainTest, TimestampCountsWholeStepsOfTheSyncCycle)
{
    BrainRig rig;
    TestBrain* brain = rig.build();
    unsigned int* counter = brain->bbb_.pru0.pruDataMem_int;
    ASSERT_NE(counter, nullptr);
    const std::pair<unsigned int, int> cases[] = {{0, 998}, {50, 997}, {49940, 0}, {49990, -1}};
    for (const std::pair<unsigned int, int>& c : cases) {
        counter[0] = c.first;
        EXPECT_EQ(brain->getTimestamp(), c.second) << c.first;
    }
    brain->stopSync();
    EXPECT_EQ(brain->getTimestamp(), -1);
}

TEST(BrainTest, OneBlinkThreadAtATimeAndNoneAfterTheBoard)
{
    BrainRig rig;
    TestBrain* brain = rig.build();
    int before = threadCount();

    brain->startOKBlink();
    brain->startOKBlink();
    EXPECT_EQ(threadCountSettlingAt(before + 1), before + 1);
    EXPECT_TRUE(brain->isBlinking());

    // The error pattern drops the LED after 120 steps of 1 ms; the OK
    // pattern would keep it high for 11.6 s.
    brain->startErrorBlink();
    EXPECT_EQ(threadCountSettlingAt(before + 1), before + 1);
    for (int wait = 0; wait < 5000 && rig.pin(Beagle_GPIO::P8_15) != 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(rig.pin(Beagle_GPIO::P8_15), 0);

    brain->stopBlink();
    EXPECT_FALSE(brain->isBlinking());
    EXPECT_EQ(threadCountSettlingAt(before), before);

    // The board goes while its thread blinks: the thread goes first.
    brain->startErrorBlink();
    delete brain;
    rig.brain = nullptr;
    EXPECT_EQ(threadCountSettlingAt(before), before);
}

TEST(BrainTest, ToggleLedStepsTheErrorPattern)
{
    BrainRig rig;
    TestBrain* brain = rig.build();
    brain->toggleLED();
    EXPECT_EQ(rig.pin(Beagle_GPIO::P8_15), 0);
    for (int step = 0; step < 99; ++step) {
        brain->toggleLED();
    }
    EXPECT_EQ(rig.pin(Beagle_GPIO::P8_15), 0);
    brain->toggleLED();
    EXPECT_EQ(rig.pin(Beagle_GPIO::P8_15), 1);
}

TEST(BrainTest, PwmWritesPeriodAndTruncatedDuty)
{
    struct Case {
        long period;
        double duty;
        const char* periodText;
        const char* dutyText;
    };
    const Case cases[] = {{1000000, 0.25, "1000000\n", "250000\n"}, {10, 0.3333, "10\n", "3\n"}};
    BrainRig rig;
    TestBrain* brain = rig.build();
    for (const Case& c : cases) {
        brain->setPWM(c.period, c.duty);
        EXPECT_EQ(rig.read(BoardKind::devicePath(tools::Configuration::KEY_PWM_PERIOD_FILE)), c.periodText);
        EXPECT_EQ(rig.read(BoardKind::devicePath(tools::Configuration::KEY_PWM_DUTY_FILE)), c.dutyText);
    }
}

TEST(BrainTest, OpensEachTcpPortOnce)
{
    BrainRig rig;
    TestBrain* brain = rig.build();
    EXPECT_NE(brain->openTcpServer(40123), nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(brain->openTcpServer(40123), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Port already open!"), std::string::npos);
}

} // namespace
} // namespace hardware
} // namespace norvane
