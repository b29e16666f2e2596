#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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

// The waits of the blink thread, let through one at a time by the test: a
// wait moves the process clock by its length once the test has granted it,
// so the LED patterns run on the test's time.
class StepGate {
public:
    explicit StepGate(testsupport::ManualClock& clock)
        : clock__(clock), delay__([this](long us) { wait__(us); })
    {
    }

    ~StepGate() { open(); }

    // Lets `steps` waits end, each time until the thread waits again.
    void pass(int steps)
    {
        std::unique_lock<std::mutex> lock(mutex__);
        for (int step = 0; step < steps; ++step) {
            permits__ = 1;
            changed__.notify_all();
            changed__.wait(lock, [this] { return permits__ == 0 && waiting__ == 1; });
        }
    }

    void awaitWaiting()
    {
        std::unique_lock<std::mutex> lock(mutex__);
        changed__.wait(lock, [this] { return waiting__ == 1; });
    }

    // Every wait ends at once from now on.
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex__);
        opened__ = true;
        changed__.notify_all();
    }

    long long nowMs()
    {
        std::lock_guard<std::mutex> lock(mutex__);
        struct timespec now = clock__.now();
        return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    // The length of the wait the thread is in.
    long waitingUs()
    {
        std::lock_guard<std::mutex> lock(mutex__);
        return waitingUs__;
    }

private:
    void wait__(long us)
    {
        std::unique_lock<std::mutex> lock(mutex__);
        ++waiting__;
        waitingUs__ = us;
        changed__.notify_all();
        changed__.wait(lock, [this] { return permits__ > 0 || opened__; });
        if (permits__ > 0) {
            --permits__;
        }
        --waiting__;
        clock__.advance(0, us * 1000L);
        changed__.notify_all();
    }

    testsupport::ManualClock& clock__;
    std::mutex mutex__;
    std::condition_variable changed__;
    int permits__ = 0;
    int waiting__ = 0;
    long waitingUs__ = 0;
    bool opened__ = false;
    testsupport::InstantDelay delay__;
};

// The LED level after each of `steps` granted waits, as the changes it made:
// (milliseconds since `startMs`, new level).
std::vector<std::pair<long long, int>> ledChanges(BrainRig& rig, StepGate& gate, int steps, long long startMs)
{
    std::vector<std::pair<long long, int>> changes;
    int level = rig.pin(Beagle_GPIO::P8_15);
    for (int step = 0; step < steps; ++step) {
        gate.pass(1);
        int now = rig.pin(Beagle_GPIO::P8_15);
        if (now != level) {
            changes.emplace_back(gate.nowMs() - startMs, now);
            level = now;
        }
    }
    return changes;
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
    // The error pattern goes on toggling, so the low LED is taken as seen,
    // not read once more afterwards.
    bool sawLow = false;
    for (int wait = 0; wait < 5000 && !sawLow; ++wait) {
        sawLow = rig.pin(Beagle_GPIO::P8_15) == 0;
        if (!sawLow) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_TRUE(sawLow);

    brain->stopBlink();
    EXPECT_FALSE(brain->isBlinking());
    EXPECT_EQ(threadCountSettlingAt(before), before);

    // The board goes while its thread blinks: the thread goes first.
    brain->startErrorBlink();
    delete brain;
    rig.brain = nullptr;
    EXPECT_EQ(threadCountSettlingAt(before), before);
}

TEST(BrainTest, LedPatternsFollowTheProcessClock)
{
    BrainRig rig;
    TestBrain* brain = rig.build();
    ASSERT_EQ(rig.pin(Beagle_GPIO::P8_15), 1);
    StepGate gate(rig.clock);

    // OK: the LED keeps its level for 11.6 s, then every 2 s is high for 0.4 s.
    long long start = gate.nowMs();
    brain->startOKBlink();
    gate.awaitWaiting();
    EXPECT_EQ(ledChanges(rig, gate, 160, start),
              (std::vector<std::pair<long long, int>>{{12000, 0}, {13600, 1}, {14000, 0}, {15600, 1}, {16000, 0}}));

    // The error pattern takes over within one OK step.
    std::thread switcher([brain] { brain->startErrorBlink(); });
    for (int wait = 0; wait < 10000 && brain->isBlinking(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    long long asked = gate.nowMs();
    gate.pass(1);
    switcher.join();
    EXPECT_EQ(gate.waitingUs(), 1000);
    EXPECT_LE(gate.nowMs() - asked, 100);

    // Error: 100 ms unchanged, then high for 20 ms and low for 100 ms.
    start = gate.nowMs();
    EXPECT_EQ(ledChanges(rig, gate, 240, start),
              (std::vector<std::pair<long long, int>>{{100, 1}, {120, 0}, {220, 1}, {240, 0}}));

    gate.open();
    brain->stopBlink();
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
