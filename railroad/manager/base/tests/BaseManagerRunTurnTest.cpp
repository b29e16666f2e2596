// The base manager's run turn and its sends, in the test's process, over a
// simulated chain of one base with two bricks and real queues to a recording
// communication manager.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/InternalNotification.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/manager/base/tests/TrackPlug.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/ScriptedManager.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::Brick;
using hardware::Serial;
using protocols::CAsciiServiceMsg;
using testmanagers::ManagerBoard;
using testmanagers::ScriptedManager;
using testsupport::capturedOutput;
using testsupport::contains;
using testplugs::addressRead;
using testplugs::trackPlug;
using trackplan::PlugView;

// The log names a brick by its I2C address, one above its port: port 1 shows up as "brick 2" and
// port 2 as "brick 3".
const char* const TWO_BRICKS = R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"},
                                                         {"port": 2, "serial": "RB01000000000002"}]}]})";
const char* const PLUG = testplugs::TRACK_PLUG_SERIAL;

// Each test gets its own board, detected once, and a manager put straight into the run state.
// Tests steer it from two ends: the simulated devices say what the bricks report, and the access
// object reaches into the manager's tables and send methods.
class BaseManagerRunTurnTest : public ::testing::Test {
protected:
    BaseManagerRunTurnTest() : board("", TWO_BRICKS)
    {
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_EQ(board.brain()->detectBases(), 0);
        EXPECT_EQ(board.brain()->detectBricks(), 0);
        com.reset(new ScriptedManager(MANAGER_TYPE_COMMUNICATOR));
        manager.reset(new BaseManager(board.brain()));
        access.reset(new BaseManagerAccess(*manager));
        access->setState(BaseManager::BASE_MANAGER_STATE_RUN);
        // Detection has already sent lines to the bricks. Their number is kept per brick, so that
        // received() can leave them out.
        for (int port = 1; port <= 2; ++port) {
            commandsBefore.push_back(device(port).commands().size());
        }
    }

    // Counts from 1, as ports do, while brick() below counts from 0: device(1) and brick(0) are
    // the two ends of the same brick.
    simulation::CChainBrick& device(int port) { return *board.chain().base(0).brick(port); }
    Brick* brick(size_t index) { return board.brain()->bricks->elements.at(index); }

    // The lines a brick got since the test began.
    std::vector<std::string> received(int port)
    {
        // Entry port - 1 of commandsBefore is the number of lines to skip. The result is a copy,
        // so it does not grow with lines sent later; call again to see those.
        const std::vector<std::string>& all = device(port).commands();
        return std::vector<std::string>(all.begin() + static_cast<long>(commandsBefore[port - 1]), all.end());
    }

    // Runs the manager's task exactly once and returns what was logged meanwhile. Tests that count
    // turns or pauses rely on that single step.
    std::string turn()
    {
        return capturedOutput([&] { manager->task(); });
    }

    // Members are destroyed in reverse order, so the access object goes before the manager it
    // refers to, and the manager before the board whose brain it was given.
    ManagerBoard board;
    std::unique_ptr<ScriptedManager> com;
    std::unique_ptr<BaseManager> manager;
    std::unique_ptr<BaseManagerAccess> access;
    std::vector<size_t> commandsBefore;
};

// The kept messages belong to the first brick and the polled one to the second, so their places in
// a single turn's log show the order of handling.
TEST_F(BaseManagerRunTurnTest, KeptMessagesAreHandledOldestFirstBeforeTheNextBrickIsPolled)
{
    ASSERT_TRUE(brick(0)->receivedMsgsForLaterUse.empty());
    brick(0)->receivedMsgsForLaterUse.push_back(new CAsciiServiceMsg("kept first"));
    brick(0)->receivedMsgsForLaterUse.push_back(new CAsciiServiceMsg("kept second"));
    CAsciiServiceMsg polled("polled");
    device(2).queueReply(polled);

    std::string log = turn();
    size_t first = log.find("brick 2, message: kept first");
    size_t second = log.find("brick 2, message: kept second");
    size_t next = log.find("brick 3, message: polled");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_LT(first, second) << log;
    EXPECT_LT(second, next) << log;
    EXPECT_TRUE(contains(log, "Bearbeite zuvor gespeicherte Nachricht für BRICK RB01000000000001, I2C: 2")) << log;
    EXPECT_TRUE(brick(0)->receivedMsgsForLaterUse.empty());
}

TEST_F(BaseManagerRunTurnTest, ABusyBrickGivesWayToTheNextAfter16Messages)
{
    // Numbered from 0, so the sixteenth message is "kept 15". The first turn handles 0 to 15 and
    // leaves 20 - 16 = 4, which the second turn finishes.
    for (int i = 0; i < 20; ++i) {
        brick(0)->receivedMsgsForLaterUse.push_back(new CAsciiServiceMsg("kept " + std::to_string(i)));
    }
    CAsciiServiceMsg polled("polled");
    device(2).queueReply(polled);

    std::string log = turn();
    EXPECT_TRUE(contains(log, "brick 2, message: kept 15")) << log;
    EXPECT_FALSE(contains(log, "brick 2, message: kept 16")) << log;
    // The second brick gets its poll in the same turn, although the first still has messages
    // waiting.
    EXPECT_TRUE(contains(log, "brick 3, message: polled")) << log;
    EXPECT_EQ(brick(0)->receivedMsgsForLaterUse.size(), 4u);

    log = turn();
    EXPECT_TRUE(contains(log, "brick 2, message: kept 19")) << log;
    EXPECT_TRUE(brick(0)->receivedMsgsForLaterUse.empty());
}

TEST_F(BaseManagerRunTurnTest, ASilentBrickAndAMessageOfUnknownKindHoldUpNothing)
{
    // The first brick never answers, and the second puts a message of kind 5 ahead of its normal
    // reply. That reply must still come through within two turns.
    device(1).faults().silence.set(simulation::FaultSwitch::ALWAYS);
    device(2).queueTransportMessage({5, 'x', 'y', 'z'});
    CAsciiServiceMsg polled("polled");
    device(2).queueReply(polled);

    std::string log = turn();
    log += turn();
    EXPECT_TRUE(contains(log, "brick 3, message: polled")) << log;
    ASSERT_NE(log.find("P:5 Msg:"), std::string::npos) << log;
    // The first and the last find being at the same place means the unknown message was logged
    // exactly once over both turns.
    EXPECT_EQ(log.find("P:5 Msg:"), log.rfind("P:5 Msg:")) << log;
}

TEST_F(BaseManagerRunTurnTest, AQuietBusIsPolledAgainWhenItsPollIsDueABrickThatSpokeAtOnce)
{
    // The pauses of the manager's own thread; the board's LED blinks in another.
    std::vector<long> pauses;
    // Taken here, outside the callback, since the callback also runs in other threads. The local
    // name hides the fixture's manager, but turn() still uses the member.
    const std::thread::id manager = std::this_thread::get_id();
    testsupport::InstantDelay delay([&pauses, manager](long microseconds) {
        if (std::this_thread::get_id() == manager) {
            pauses.push_back(microseconds);
        }
    });
    // What the bricks say when they are first polled.
    for (int i = 0; i < 3; ++i) {
        turn();
    }
    // Pauses of the warm-up turns do not count; from here each of the three turns adds one.
    pauses.clear();
    turn();
    CAsciiServiceMsg polled("polled");
    device(2).queueReply(polled);
    EXPECT_TRUE(contains(turn(), "brick 3, message: polled"));
    turn();
    // A quiet turn pauses 5000 microseconds, the turn in which a brick spoke only 100, and the
    // next quiet one 5000 again.
    EXPECT_EQ(pauses, (std::vector<long>{5000, 100, 5000}));
}

TEST_F(BaseManagerRunTurnTest, LinesReachTheBrickThatHoldsThePlugAsTheyWereGiven)
{
    // Sending looks the brick up by the plug's serial in this table, so the entry has to exist
    // before any line can reach the brick.
    access->pnps()[Serial(PLUG)] = brick(0);
    brick(0)->setState(hardware::BRICK_SM_DC_PWM_HL);
    // With the flag set the channel is appended counted from 1, so channel 2 gives "ruvo train pwm
    // 40 3". With the flag off the line goes out unchanged.
    access->sendCommand(Serial(PLUG), "ruvo train pwm 40", DECODER_TYPE_ANALOG_DC, true, 2);
    access->sendCommand(Serial(PLUG), "ruvo train pwm 40", DECODER_TYPE_ANALOG_DC, false, 2);
    // Percent signs must arrive literally, which shows that the text is not taken as a format
    // string.
    access->sendText(Serial(PLUG), "charlie pwm %d %s %%");
    // The longest line that still goes out has 98 characters. One of 99 is dropped whole and only
    // logged, not cut to fit.
    access->sendText(Serial(PLUG), std::string(98, 'x'));
    std::string log = capturedOutput([&] {
        access->sendText(Serial(PLUG), std::string(99, 'y'));
        // No brick is entered for this serial, so the line must reach neither of the two.
        access->sendText(Serial("PL09000000000009"), "reg on");
    });
    EXPECT_EQ(received(1), (std::vector<std::string>{"ruvo train pwm 40 3", "ruvo train pwm 40",
                                                     "charlie pwm %d %s %%", std::string(98, 'x')}));
    EXPECT_TRUE(contains(log, "command line of 99 characters not sent: yyyyyyyyyyyyyyyyyyyy...")) << log;
    EXPECT_TRUE(received(2).empty());
}

// Each row gives the brick's present state and the decoder type asked for. A line goes out only in
// the second row, where a digital brick has to turn to DC; the last row's type has no state
// assigned, so it is logged and nothing is sent.
TEST_F(BaseManagerRunTurnTest, ABrickIsSwitchedOnlyWhenTheDecoderTypeNeedsAnotherState)
{
    access->pnps()[Serial(PLUG)] = brick(0);
    struct Case {
        hardware::brick_state_t state;
        int decoderType;
        std::vector<std::string> sent;
        const char* logged;
    };
    const Case cases[] = {
        {hardware::BRICK_SM_DC_PWM_HL, DECODER_TYPE_ANALOG_DC, {}, nullptr},
        {hardware::BRICK_SM_DIGITAL, DECODER_TYPE_ANALOG_DC, {"ruvo submode dc"}, nullptr},
        {hardware::BRICK_SM_DIGITAL, DECODER_TYPE_DCC_TRAIN, {}, nullptr},
        {hardware::BRICK_SM_DIGITAL, DECODER_TYPE_DCC_ACCESSORY, {}, "decoderType 4 ist nicht in decoderTypeStateMap enthalten"},
    };
    for (const Case& c : cases) {
        brick(0)->setState(c.state);
        // Taken after setState(), so that only lines caused by this row's sendDecoderType() are
        // compared.
        size_t before = received(1).size();
        std::string log = capturedOutput([&] { access->sendDecoderType(Serial(PLUG), c.decoderType); });
        std::vector<std::string> lines = received(1);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()), c.sent)
            << c.decoderType;
        // A null text means the row makes no demand on the log, not that the log must be empty.
        if (c.logged != nullptr) {
            EXPECT_TRUE(contains(log, c.logged)) << log;
        }
    }
    std::string log = capturedOutput([&] { access->sendDecoderType(Serial("PL09000000000009"), DECODER_TYPE_ANALOG_DC); });
    EXPECT_TRUE(contains(log, "pnpID PL09000000000009 ist nicht in pnps__ enthalten")) << log;
}

TEST_F(BaseManagerRunTurnTest, SerialsFromTheDevicesReachTheLogEscaped)
{
    // A serial as a faulty device may report it, with a terminal escape.
    const Serial reported(std::string("PL0\x1b[2J000000000"));
    brick(0)->setPnpSerial(reported);
    // The table is keyed by the raw serial, escape byte included. Escaping belongs to the log
    // output alone and must not disturb the lookup.
    access->pnps()[reported] = brick(0);
    std::string log = capturedOutput([&] { access->sendText(reported, "ruvo train pwm 40"); });
    // This serial is missing from the table, which takes the second path that logs a serial: the
    // error message.
    log += capturedOutput([&] { access->sendDecoderType(Serial(std::string("PL9\x1b[2J000000000")), 7); });
    EXPECT_EQ(received(1).back(), "ruvo train pwm 40");
    EXPECT_TRUE(contains(log, "ist nicht in pnps__ enthalten")) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
}

TEST_F(BaseManagerRunTurnTest, AGeneralCallReachesEveryDeviceOnce)
{
    access->sendGeneralCall("pwm sync 12");
    // A general call may be longer than a line to a single brick: 254 characters still go out, 255
    // are refused and logged.
    access->sendGeneralCall(std::string(254, 'g'));
    std::string log = capturedOutput([&] { access->sendGeneralCall(std::string(255, 'h')); });
    const std::vector<std::string> expected = {"pwm sync 12", std::string(254, 'g')};
    EXPECT_EQ(received(1), expected);
    EXPECT_EQ(received(2), expected);
    const std::vector<std::string>& base = board.chain().base(0).commands();
    // The base's list is not trimmed to the start of the test as received() does for bricks, so
    // the line is counted instead of comparing the whole list.
    EXPECT_EQ(std::count(base.begin(), base.end(), "pwm sync 12"), 1);
    EXPECT_TRUE(contains(log, "command line of 255 characters not sent")) << log;
}

TEST_F(BaseManagerRunTurnTest, ABrickInItsBootloaderIsReleasedOrGivenUpAfter30Seconds)
{
    // Time stands at 1000 seconds and moves only through advance(), so the first release below
    // cannot come from the time limit, however many turns it takes.
    testsupport::InstalledClock clock(1000, 0);
    device(1).bootloader().setApplicationRunning(false);
    device(1).announceBootloaderIds();
    for (int turns = 0; turns < 3; ++turns) {
        turn();
    }
    EXPECT_EQ(access->bootloaderControllers(), 1u);
    // The bound of 100 turns makes a release that never finishes fail the checks below instead of
    // hanging the test.
    for (int turns = 0; turns < 100 && access->bootloaderControllers() != 0; ++turns) {
        turn();
    }
    EXPECT_EQ(access->bootloaderControllers(), 0u);
    // A single reset has to be enough to bring the application back.
    EXPECT_EQ(device(1).bootloader().statistics().resets, 1u);
    EXPECT_TRUE(device(1).bootloader().applicationRunning());

    // The application running again does not answer the bootloader's questions.
    device(2).announceBootloaderIds();
    // The clock stands still during these turns, so the controller for the second brick begins its
    // wait at 1000 seconds.
    for (int turns = 0; turns < 3; ++turns) {
        turn();
    }
    EXPECT_EQ(access->bootloaderControllers(), 1u);
    // At 1029 seconds the controller is still kept; one second later the 30 are full and the next
    // turn gives it up.
    clock.advance(29, 0);
    turn();
    EXPECT_EQ(access->bootloaderControllers(), 1u);
    clock.advance(1, 0);
    std::string log = turn();
    EXPECT_EQ(access->bootloaderControllers(), 0u);
    EXPECT_TRUE(contains(log, "release given up")) << log;
}

TEST_F(BaseManagerRunTurnTest, TheDecoderAddressReadOnATrackIsToldToTheUser)
{
    struct Case {
        int address;
        int protocol;
        const char* text;
    };
    // For protocol 1 the two rows lie on either side of the change of addressing: 49153 is told as
    // extended address 1, that is 49153 - 49152, and 49151 as a basic address unchanged. The last
    // row has a protocol without a name, which leaves the name blank but still sends the message.
    const Case cases[] = {
        {49153, 1, "Die erkannte Digitaladresse ist: Erweiterte Adressierung: 1; Digitalprotokoll ist: DCC\n"},
        {49151, 1, "Die erkannte Digitaladresse ist: Basis-Adressierung: 49151; Digitalprotokoll ist: DCC\n"},
        {78, 3, "Die erkannte Digitaladresse ist: 78; Digitalprotokoll ist: fx (Märklin Motorola)\n"},
        {5, 9, "Die erkannte Digitaladresse ist: 5; Digitalprotokoll ist: \n"},
    };
    std::unique_ptr<PlugView> plug = trackPlug(501, 7);
    // The store gets a plain pointer while the test keeps ownership, so the plug is taken out
    // again before it is destroyed.
    access->objects().add(plug.get());
    for (const Case& c : cases) {
        // All four reads are queued before the turn, and one turn has to work them all off.
        plug->putNextAction(addressRead(501, c.address, c.protocol));
    }
    std::string log = turn();
    // Train 7 is not known to the manager. That is logged, yet the user is told the address all
    // the same.
    EXPECT_TRUE(contains(log, "eigentlich Fehler: Zug nicht gefunden")) << log;
    EXPECT_FALSE(plug->hasNotifications());
    access->flush();

    std::vector<std::string> texts;
    // Set only now, after the flush: the messages wait in the queue until runUntil() below reads
    // them. Other messages to the communicator are passed over.
    com->onMessage = [&](const IMessage& message) {
        std::unique_ptr<ICommand> cmd(message.cmd());
        if (cmd->type() == CMD_TYPE_NOTIFICATION &&
            (*cmd->content())["type"].asInt() == NOTIFICATION_ID_INFO_DIGITAL_ADDRESS_ACQUIRE_RESULT) {
            texts.push_back((*cmd->content())["value"].asString());
        }
    };
    EXPECT_EQ(com->runUntil([&] { return texts.size() >= 4; }, std::chrono::seconds(20)), "");
    // Stops here on a wrong count, as the loop below indexes the texts by row.
    ASSERT_EQ(texts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i], cases[i].text);
    }
    access->objects().remove(plug.get());
}

TEST_F(BaseManagerRunTurnTest, AnAddressReadWithoutATrainStaysWithThePlug)
{
    // The 0 stands for no train, unlike the 7 in the test above. The address and protocol read are
    // then found in the plug's own values.
    std::unique_ptr<PlugView> plug = trackPlug(502, 0);
    access->objects().add(plug.get());
    plug->putNextAction(addressRead(502, 3, 2));
    turn();
    EXPECT_EQ(plug->getValueP("acquiredDigitalAddress")->asInt(), 3);
    EXPECT_EQ(plug->getValueP("acquiredDigitalProtocol")->asInt(), 2);
    access->objects().remove(plug.get());
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
