#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "hardware/brain/tests/BrainRig.h"
#include "manager-service/service/ServiceMngr.h"
#include "system/interfaces/uart/CUart.h"

namespace norvane {
namespace {

using hardware::testing::BrainRig;

const char* const CHAIN = R"({"bases": [
    {"bricks": [{"port": 1, "serial": "RB01000000000001"}, {"port": 2, "serial": "RB01000000000002"}]},
    {"bricks": [{"port": 1, "serial": "RB02000000000001"}]}]})";

const int ATTEMPTS = 5000;

std::string frame(const std::string& text)
{
    return "\x02" + text + "\x03";
}

// A device that keeps every command line it gets; the console's threads
// deliver to it while the test reads.
class Recorder : public simulation::CSimulatedBrick {
public:
    Recorder(int address, std::shared_ptr<tools::IMonotonicClock> clock)
        : CSimulatedBrick(address, clock, identity_t())
    {
    }

    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(mutex__);
        return lines__;
    }

    // Waits until `count` lines have come (or gives up after a while).
    std::vector<std::string> await(size_t count)
    {
        for (int attempt = 0; attempt < ATTEMPTS && lines().size() < count; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return lines();
    }

protected:
    // The line as it was on the wire, line feed included.
    void onAsciiCommand(const std::string&) override
    {
        std::lock_guard<std::mutex> lock(mutex__);
        lines__.emplace_back(received().back().bytes.begin(), received().back().bytes.end());
    }

private:
    std::mutex mutex__;
    std::vector<std::string> lines__;
};

// A real pseudo-terminal: the test is the service computer on its master side.
struct Pty {
    Pty()
    {
        char slaveName[256] = {};
        EXPECT_EQ(::openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
        name = slaveName;
        struct termios raw;
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
    int master = -1;
    int slave = -1;
    std::string name;
};

// The console on a board with a detected chain, its serial line on a pty and
// its keyboard on a pipe.
class ServiceConsole : public ::testing::Test {
protected:
    ServiceConsole() : rig(CHAIN, "uart_device = " + pty.name + "\n")
    {
        brain = rig.build();
        EXPECT_EQ(brain->detectBases(), 0);
        EXPECT_EQ(brain->detectBricks(), 0);
        recorder = std::make_shared<Recorder>(40, rig.deviceClock);
        rig.chain.bus().attach(recorder);
        EXPECT_EQ(::pipe(keyboard), 0);
    }

    ~ServiceConsole() override
    {
        console.reset();
        ::close(keyboard[0]);
        ::close(keyboard[1]);
    }

    void start()
    {
        console.reset(new ServiceMngr(brain));
        console->init(keyboard[0]);
        console->setCtrlInterface(&uart);
    }

    void send(const std::string& bytes) { EXPECT_EQ(::write(pty.master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    void typeLine(const std::string& line)
    {
        std::string text = line + "\n";
        EXPECT_EQ(::write(keyboard[1], text.data(), text.size()), ssize_t(text.size()));
    }

    // Runs the console's task and collects the serial line until `expected` shows.
    std::string awaitOutput(const std::string& expected)
    {
        for (int attempt = 0; attempt < ATTEMPTS && output.find(expected) == std::string::npos; ++attempt) {
            console->task();
            char buffer[1024];
            ssize_t n = ::read(pty.master, buffer, sizeof(buffer));
            if (n > 0) {
                output.append(buffer, static_cast<size_t>(n));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return output;
    }

    Pty pty;
    BrainRig rig;
    hardware::testing::TestBrain* brain = nullptr;
    std::shared_ptr<Recorder> recorder;
    int keyboard[2] = {-1, -1};
    // The caller's serial line; the sanitizers catch a console that deletes it too.
    interfaces::CUart uart;
    std::unique_ptr<ServiceMngr> console;
    std::string output;
};

TEST_F(ServiceConsole, FrameForAllBricksReachesEveryDetectedBrick)
{
    ASSERT_EQ(brain->bricks->elements.size(), 3u);
    start();
    send(frame("FF0001ping\n"));

    // Each brick answers a ping with its init information, which comes back as a frame.
    std::string out = awaitOutput("\x02" "13" "0004");
    EXPECT_NE(out.find(frame("FF0000")), std::string::npos);
    for (const std::shared_ptr<simulation::CChainBrick>& brick : rig.chain.bricks()) {
        std::vector<std::string> lines = brick->receivedTexts();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "ping\n");
    }
    EXPECT_NE(out.find("\x02" "02" "0004"), std::string::npos);
    EXPECT_NE(out.find("\x02" "03" "0004"), std::string::npos);
}

TEST_F(ServiceConsole, BinaryTextGoesToTheDeviceAsBytesAndComesBackAsText)
{
    start();
    // Base 1 sits at 0x12; it echoes a binary block with the reply flag set
    // (the second byte has it already). Replies of two bytes or less would stay unseen.
    send(frame("120002" "01AB02"));

    std::string out = awaitOutput(frame("120002" "01AB02"));
    EXPECT_NE(out.find(frame("120002" "01AB02")), std::string::npos) << out;
    const simulation::CSimulatedDevice::received_t& last = rig.chain.base(1).received().back();
    EXPECT_EQ(last.protocol, protocols::APP_PROT_TYPE_BINARY);
    EXPECT_EQ(last.bytes, (std::vector<uint8_t>{0x01, 0xAB, 0x02}));
}

TEST_F(ServiceConsole, FailedTransferIsReportedOnTheSerialLine)
{
    start();
    send(frame("500001ping\n"));
    std::string out = awaitOutput(frame("500001I2C-Uebertragungsfehler!"));
    // Each frame goes out once: the response to the frame, then the report.
    EXPECT_EQ(out, frame("FF0000") + frame("500001I2C-Uebertragungsfehler!"));
}

TEST_F(ServiceConsole, SplitAndJoinedFramesAllReachTheDevice)
{
    start();
    // The first frame arrives in two pieces, the second one right behind it.
    send("\x02" "2800");
    console->task();
    send("01ping\n\x03" + frame("280001reg rst\n"));
    for (int attempt = 0; attempt < ATTEMPTS && recorder->lines().size() < 2; ++attempt) {
        console->task();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    EXPECT_EQ(recorder->lines(), (std::vector<std::string>{"ping\n", "reg rst\n"}));
    std::string out = awaitOutput(frame("FF0000") + frame("FF0000"));
    EXPECT_NE(out.find(frame("FF0000") + frame("FF0000")), std::string::npos) << out;
    EXPECT_EQ(out.find(frame("FF0200")), std::string::npos) << out;
}

TEST_F(ServiceConsole, PollingForwardsOnlyWhatTheServiceComputerReads)
{
    // A device at 0x29 with a two-byte reply, an EEPROM message and a text waiting.
    std::shared_ptr<Recorder> talker = std::make_shared<Recorder>(0x29, rig.deviceClock);
    rig.chain.bus().attach(talker);
    protocols::CAsciiServiceMsg tiny;
    tiny.setString("ok");
    talker->queueReply(tiny);
    protocols::CBinaryEepromMsg eeprom;
    eeprom.pRuvoEepromMsg.cmd = 6;
    talker->queueReply(eeprom);
    protocols::CAsciiServiceMsg text("hey");
    talker->queueReply(text);

    start();
    std::string out = awaitOutput(frame("290001hey\n"));
    EXPECT_NE(out.find(frame("290001hey\n")), std::string::npos) << out;
    EXPECT_EQ(out.find("290001ok"), std::string::npos);
    EXPECT_EQ(out.find("290006"), std::string::npos);
}

TEST_F(ServiceConsole, TypedLinesGoToTheLastAddressGiven)
{
    start();
    typeLine("hello");
    typeLine("  40   ping ");
    typeLine("reg rst");
    typeLine("41");
    typeLine("elsewhere");

    std::vector<std::string> lines = recorder->await(2);
    EXPECT_EQ(lines, (std::vector<std::string>{"  ping\n", "reg rst\n"}));
}

} // namespace
} // namespace norvane
