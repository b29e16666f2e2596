/*
 * Checks the base mode's exchange with a brick on the simulated chain, in both directions: which
 * command lines are sent, retried or refused, and how replies are read back and sorted by
 * protocol. A second fixture starts the same brick in its bootloader and follows the dummy mode as
 * it releases it: task() sends the requests, processBootloaderMessage() reacts to the replies, and
 * the simulated bootloader's counters show which step was reached.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "hardware/common/tests/ChainRig.h"
#include "railroad/hardware/brick/BrickWM.h"
#include "simulation/DeviceFaults.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"

namespace norvane {
namespace hardware {
namespace {

using protocols::RuvoAppMsg;
using simulation::FaultSwitch;
using testing::ChainRig;
using testsupport::capturedOutput;
using testsupport::contains;

const char* const ONE_BRICK = R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"}]}]})";
const char* const BOOTLOADER_BRICK =
    R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "bootloader": true}]}]})";

// The reads of a mode, open to the test.
class OpenMode : public BrickWM {
public:
    explicit OpenMode(Brick* brick) : BrickWM(brick, BRICK_WORKING_MODE_DUMMY) {}
    using BrickWM::readRuvoMsgFromBrick_;
};

// The search resumes one character after each hit, so overlapping occurrences count separately.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A brick on the simulated chain, powered and waiting at its first address.
class BrickWMTest : public ::testing::Test {
protected:
    // The replies the brick produces when it is switched on are dropped, so a test that reads
    // finds just what it caused itself. The chain description is a parameter so that a derived
    // fixture can start the brick differently.
    explicit BrickWMTest(const char* chain = ONE_BRICK)
        : rig(chain), device(rig.chain.base(0).brick(1)), brick(rig.com), mode(&brick)
    {
        device->powerOn();
        device->port().discardOutgoing();
    }

    ChainRig rig;
    std::shared_ptr<simulation::CChainBrick> device;
    Brick brick;
    OpenMode mode;
};

TEST_F(BrickWMTest, LinesGoOutAsDataAndALineTooLongToSendWholeIsNotSent)
{
    const std::string longest(BrickWM::MAX_LINE_LENGTH, 'x');
    // The text passed for %s contains format characters itself and must arrive unchanged; it may
    // not be formatted a second time.
    EXPECT_EQ(mode.processAsciiMessageToBrick("%s", "reg mv %d %s %% 5"), 100);
    EXPECT_EQ(mode.processAsciiMessageToBrick("reg mv %d", 14300), 100);
    EXPECT_EQ(mode.processAsciiMessageToBrick("%s", longest.c_str()), 100);
    EXPECT_EQ(device->commands(), (std::vector<std::string>{"reg mv %d %s %% 5", "reg mv 14300", longest}));
    EXPECT_EQ(device->linesOutOfMode(), 0);

    // This line has 21 characters before the 99 digits, 120 in all. The other refused line is one
    // longer than the limit and is logged as 99 characters, so 98 is the longest that goes out.
    // The log quotes the first 20 characters.
    const std::string tooLong = "ruvo train chgDirPwm " + std::string(99, '7');
    std::string log = capturedOutput([&] {
        EXPECT_EQ(mode.processAsciiMessageToBrick("%s", (longest + "y").c_str()), -1);
        EXPECT_EQ(mode.processAsciiMessageToBrick("%s", tooLong.c_str()), -1);
    });
    EXPECT_EQ(device->commands().size(), 3u);
    EXPECT_TRUE(contains(log, "command line of 99 characters not sent: xxxxxxxxxxxxxxxxxxxx...")) << log;
    EXPECT_TRUE(contains(log, "command line of 120 characters not sent: ruvo train chgDirPwm...")) << log;
}

TEST_F(BrickWMTest, ALineIsTriedUpTo102TimesAndTheResultCountsTheFailures)
{
    // Every try of the bus endpoint makes three attempts.
    struct Case {
        int refusedPackets;
        int result;
        size_t errorLines;
    };
    // The result is 100 less the failed tries: six refused packets at three attempts per try are
    // two failures, giving 98 and two error lines. When nothing is acknowledged the result is -1.
    const Case cases[] = {{0, 100, 0}, {6, 98, 2}, {FaultSwitch::ALWAYS, -1, 101}};
    for (const Case& c : cases) {
        device->faults().noAcknowledge.set(c.refusedPackets);
        int result = 0;
        std::string log = capturedOutput([&] { result = mode.processAsciiMessageToBrick("%s", "reg on"); });
        EXPECT_EQ(result, c.result) << c.refusedPackets;
        EXPECT_EQ(countOf(log, "Communication error"), c.errorLines) << c.refusedPackets;
        device->faults().noAcknowledge.off();
    }
}

TEST_F(BrickWMTest, AReadKeepsMessagesOfOtherProtocolsForLater)
{
    EXPECT_EQ(mode.readRuvoMsgFromBrick_(), nullptr);

    // The message of the other protocol is queued ahead of the state report, so the read has to
    // pass over it to find its own kind. It must end up in the brick's list for later use and not
    // be lost.
    const char bootloaderReply[32] = {0, 2};
    protocols::CBinaryServiceMsg binary;
    binary.deserialize(const_cast<char*>(bootloaderReply), sizeof(bootloaderReply));
    device->queueReply(binary);
    device->reportStatus(RuvoAppMsg::IT_STATE, RuvoAppMsg::BRICK, {4});

    std::unique_ptr<RuvoAppMsg> read(mode.readRuvoMsgFromBrick_());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->informationType(), RuvoAppMsg::IT_STATE);
    ASSERT_EQ(brick.receivedMsgsForLaterUse.size(), 1u);
    EXPECT_EQ(brick.receivedMsgsForLaterUse.front()->getAppProtType(), protocols::APP_PROT_TYPE_BINARY);
}

TEST_F(BrickWMTest, TheChainBrickReportsTheSystemModeEachLineSets)
{
    struct Case {
        const char* line;
        RuvoAppMsg::information_type_t report;
        int state;
    };
    // The order of the rows matters. A question is answered with IT_STATE and the current mode, a
    // change with IT_STATE_CHANGED, so the first question gives 0 and the second gives the 8 set
    // by the row before it.
    const Case cases[] = {
        {"sysmode ?", RuvoAppMsg::IT_STATE, 0},           {"sysmode charlie", RuvoAppMsg::IT_STATE_CHANGED, 1},
        {"sysmode charliePulse", RuvoAppMsg::IT_STATE_CHANGED, 2}, {"sysmode swRail", RuvoAppMsg::IT_STATE_CHANGED, 3},
        {"sysmode dcpwmHL", RuvoAppMsg::IT_STATE_CHANGED, 4},     {"sysmode digi", RuvoAppMsg::IT_STATE_CHANGED, 8},
        {"sysmode ?", RuvoAppMsg::IT_STATE, 8},           {"sysmode static", RuvoAppMsg::IT_STATE_CHANGED, 0},
    };
    for (const Case& c : cases) {
        mode.processAsciiMessageToBrick("%s", c.line);
        std::unique_ptr<RuvoAppMsg> report(mode.readRuvoMsgFromBrick_());
        ASSERT_NE(report, nullptr) << c.line;
        EXPECT_EQ(report->informationType(), c.report) << c.line;
        ASSERT_EQ(report->getDataSize(), 1) << c.line;
        EXPECT_EQ(report->data()[0], c.state) << c.line;
    }
    // One report per line, no more: the queue is empty at the end.
    EXPECT_EQ(mode.readRuvoMsgFromBrick_(), nullptr);
}

// The dummy mode on a brick that came up in its bootloader.
class DummyModeTest : public BrickWMTest {
protected:
    DummyModeTest() : BrickWMTest(BOOTLOADER_BRICK) {}

    // Hands every waiting reply of the brick to the mode: 1 when one of
    // them ended the release.
    int deliverReplies()
    {
        int result = 0;
        while (protocols::IApplicationMsg* reply = brick.poll()) {
            // The results are joined with |= so that a 1 from an earlier reply survives a later 0.
            // poll() returning null ends the loop, and each reply is deleted here.
            result |= mode.processBootloaderMessage(reply);
            delete reply;
        }
        return result;
    }

    const simulation::CBootloaderModel::statistics_t& sent() { return device->bootloader().statistics(); }
};

TEST_F(DummyModeTest, ReleasesTheBrickStepByStepOnIdleReplies)
{
    // Nothing happens before the third identification.
    mode.task();
    EXPECT_EQ(sent().statusRequests, 0u);
    device->announceBootloaderIds();
    EXPECT_EQ(deliverReplies(), 0);

    // Each turn asks for the status, and the idle reply brings the next step: first the
    // application check, then the mode request, finally the reset. A reply that moves the release
    // on also lets the next turn ask at once.
    mode.task();
    EXPECT_EQ(sent().statusRequests, 1u);
    EXPECT_EQ(deliverReplies(), 0);
    EXPECT_EQ(sent().appChecks, 1u);

    mode.task();
    EXPECT_EQ(sent().statusRequests, 2u);
    EXPECT_EQ(deliverReplies(), 0);
    EXPECT_EQ(sent().modeRequests, 1u);

    // An idle reply with an error changes nothing; the status requests go on
    // every eleventh turn.
    device->statusErrors().set(1);
    mode.task();
    std::string log = capturedOutput([&] { EXPECT_EQ(deliverReplies(), 0); });
    EXPECT_TRUE(contains(log, "error")) << log;
    EXPECT_EQ(sent().modeRequests, 1u);
    // The turn before sent request 3 and its reply was an error, so these ten turns send nothing
    // and the eleventh sends request 4.
    for (int turn = 0; turn < 10; ++turn) {
        mode.task();
    }
    EXPECT_EQ(sent().statusRequests, 3u);
    mode.task();
    EXPECT_EQ(sent().statusRequests, 4u);

    EXPECT_EQ(deliverReplies(), 0);
    EXPECT_EQ(sent().modeRequests, 2u);
    EXPECT_EQ(sent().resets, 0u);
    mode.task();
    EXPECT_EQ(deliverReplies(), 1);
    EXPECT_EQ(sent().resets, 1u);
    EXPECT_TRUE(device->bootloader().applicationRunning());
}

TEST_F(DummyModeTest, GivesUpWhenTheBootloaderStaysSilentFor30Seconds)
{
    testsupport::InstalledClock clock(100, 0);
    // A mode of its own is created after the clock was installed, so its waiting time is measured
    // on that clock; the fixture's mode was built earlier.
    OpenMode waiting(&brick);
    device->announceBootloaderIds();
    while (protocols::IApplicationMsg* reply = brick.poll()) {
        waiting.processBootloaderMessage(reply);
        delete reply;
    }
    // The silence starts after the identifications were delivered. At 29.999999999 s the mode
    // still waits; one nanosecond later task() returns 1, although the brick was not released.
    device->bootloader().faults().silence.set(FaultSwitch::ALWAYS);
    clock.advance(29, 999999999);
    EXPECT_EQ(waiting.task(), 0);
    clock.advance(0, 1);
    std::string log;
    int result = 0;
    log = capturedOutput([&] { result = waiting.task(); });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(contains(log, "release given up")) << log;
}

} // namespace
} // namespace hardware
} // namespace norvane
