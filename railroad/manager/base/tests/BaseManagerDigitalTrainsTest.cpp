// The base manager's digital trains: stamps, slots, the digital task, adds
// and removes confirmed by two simulated train bricks, train updates and the
// emergency stop, with real queues to a recording communication manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/pru/CSimulatedPruDriver.h"
#include "hardware/brain/tests/BrainRig.h"
#include "comm/InternalNotification.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::Serial;
using protocols::RuvoAppMsg;
using testplugs::BaseManagerRig;
using testsupport::capturedOutput;
using testsupport::contains;
using Lines = std::vector<std::string>;

// Ports 1 and 2 carry train bricks, which hold decoder slots. Port 3 is a plain brick: the
// emergency-stop tests count it among the receivers, and the multiplexer tests hang their
// multiplexer on it.
const char* const TWO_TRAIN_BRICKS = R"({"bases": [{"bricks": [
    {"port": 1, "serial": "RB01000000000001", "train": true},
    {"port": 2, "serial": "RB01000000000002", "train": true},
    {"port": 3, "serial": "RB01000000000003"}]}]})";
// Start of the test clock in milliseconds. The clock takes seconds, so the constructor passes
// 5000000 / 1000 = 5000. Tests subtract this value from resend times to get a waiting time.
const int64_t START_MS = 5000000;

// Fixture that plays the manager's digital task by hand. Tests put trains or plugs straight into
// the manager's queues through `access`, run passes with taskAndTurns, and compare the lines the
// simulated bricks received. Wall time (`clock`) and the board's time base are advanced
// separately: resend delays follow the first, stamps the second.
class BaseManagerDigitalTrainsTest : public BaseManagerRig {
protected:
    BaseManagerDigitalTrainsTest() : BaseManagerRig(TWO_TRAIN_BRICKS), clock(START_MS / 1000, 0)
    {
        // As if the manager had been made now, on the test's clock.
        access->digiStamps().startTimeInMsSinceEpochForStart = START_MS;
        // Settings is a singleton, so a value set by one test is still there for the next. The
        // last test switches to purely digital, which is why each fixture starts by switching it
        // off.
        Settings::getInstance()->setPureDigital(false);
        // The expected log lines and notification texts below are partly German, so the language
        // has to be fixed before a test compares them.
        Settings::getInstance()->setLanguage("de");
    }

    // Runs before the rig's own destructor, while the bricks still exist, and takes back the
    // language and the answer behaviour that tests may have changed on the two train bricks.
    ~BaseManagerDigitalTrainsTest() override
    {
        Settings::getInstance()->setLanguage("");
        for (int port = 1; port <= 2; ++port) {
            trainBrick(port).silenceDecoderAnswers(false);
            trainBrick(port).refuseDecoderAdds(0);
            trainBrick(port).stayAnalogue(false);
        }
    }

    // Valid for ports 1 and 2. The reference cast throws std::bad_cast for a device that is not a
    // train brick instead of handing back a wrong object.
    simulation::CChainTrainBrick& trainBrick(int port)
    {
        return dynamic_cast<simulation::CChainTrainBrick&>(device(port));
    }

    // A power-supply plug reported by the brick at `port` and set up.
    trackplan::PlugView* track(int port)
    {
        // Port 1 gives plug id 51 and serial PL01000000000001. The expected texts rely on both,
        // for example "Plug IDs: 52" for the plug at port 2. The port must be a single digit to
        // keep the serial at 16 characters.
        const std::string serial = "PL0100000000000" + std::to_string(port);
        trackplan::PlugView* plug = storedPlug(50 + port, serial, trackplan::PLUG_TYPE_POWERSUPPLY);
        device(port).reportPnpId(RuvoAppMsg::BRICK, serial);
        turns();
        // Moving the mark after the set-up turns hides the set-up lines from the next digiLines
        // call. A test that wants to see lines sent during set-up must remember the command count
        // itself or ask the brick for its decoder state.
        commandsBefore[static_cast<size_t>(port - 1)] = device(port).commands().size();
        return plug;
    }

    // Builds a train whose values are already committed, so that a later request is the one open
    // change. No slot is set; digitalSlot reads -1 until an add is confirmed. The fixture owns the
    // train, and the returned pointer stays valid until the fixture goes.
    TrainView* digitalTrain(int id, int decoderType = DECODER_TYPE_DCC_TRAIN, int address = 3)
    {
        std::unique_ptr<TrainView> train(new TrainView());
        train->setPar("id", id);
        train->setPar("name", "Lok " + std::to_string(id));
        train->setPar("decoderType", decoderType);
        train->setPar("address", address);
        train->setPar("speedSteps", 28);
        train->setPar("active", 1);
        train->acceptChange();
        train->deployChange();
        trains.push_back(std::move(train));
        return trains.back().get();
    }

    // The "digi" lines a brick got since the last call.
    Lines digiLines(int port)
    {
        Lines lines;
        for (const std::string& line : received(port)) {
            // A match at position 0 means "starts with". Searching from 0 backwards keeps rfind
            // from scanning the rest of the line.
            if (line.rfind("digi ", 0) == 0) {
                lines.push_back(line);
            }
        }
        // The mark moves past the other lines as well, so what this call filtered out is gone for
        // later calls that read from the mark.
        commandsBefore[static_cast<size_t>(port - 1)] = device(port).commands().size();
        return lines;
    }

    // Stop stamp, space, start stamp: the same order and spacing as in the brick lines, so the
    // result can be appended to an expected line as it is.
    std::string stamps()
    {
        return std::to_string(access->digiStamps().stop) + " " + std::to_string(access->digiStamps().start);
    }

    // The stamps of the last pass of taskAndTurns: the turns after it pass
    // through the task again and move them on.
    std::string passStamps;

    void moveTimeBaseTo(int stamp)
    {
        // Steps of 1 ms are finer than the 5 ms of a stamp, so no stamp is skipped. A full round
        // of 999 stamps takes 4995 steps, so 10000 steps pass the wanted stamp at least once and
        // still end if the time base stands still.
        for (int step = 0; step < 10000 && board.brain()->getTimestamp() != stamp; ++step) {
            board.timeBase().advance(0, 1000000L);
            // The simulated PRU has to be updated after the time moves, before the stamp is read
            // again in the loop condition.
            hardware::CSimulatedPruDriver::getInstance()->update();
        }
        // A failed ASSERT returns from this helper alone; the calling test goes on. The macro also
        // requires the helper to return void.
        ASSERT_EQ(board.brain()->getTimestamp(), stamp);
    }

    // Digital task passes, with turns of the manager between them so that
    // the bricks' answers are handled; their log.
    std::string taskAndTurns(int passes = 1)
    {
        return capturedOutput([&] {
            for (int i = 0; i < passes; ++i) {
                access->digiTask();
                // Taken directly after the pass, before the turns below can take new stamps.
                // Expected lines must be built from this copy, not from stamps().
                passStamps = stamps();
                // These turns let the manager handle the bricks' answers, so an add that the
                // bricks confirm at once is already finished when the call returns.
                for (int turn = 0; turn < 5; ++turn) {
                    manager->task();
                }
            }
        });
    }

    std::vector<Json::Value> notifications() { return sentTo(MANAGER_TYPE_WEB, CMD_TYPE_NOTIFICATION); }

    // The emergency-stop lines a brick got since the test began.
    Lines emergencyLines(int port)
    {
        // Unlike digiLines this leaves the mark alone, so repeated calls return the growing full
        // list. Expecting exactly one "emergency on" therefore also proves that it was not sent a
        // second time.
        Lines found;
        for (const std::string& line : received(port)) {
            if (line.rfind("emergency", 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    // Same unit and origin as timeToResend, so the difference of the two is the time still to
    // wait.
    int64_t monotonicNowMs() const { return static_cast<int64_t>(clock.microseconds() / 1000); }

    // The trains the plan manager was told to stop, as no brick drives them.
    std::vector<int> stopped()
    {
        std::vector<int> ids;
        for (const Json::Value& action : sentTo(MANAGER_TYPE_PLAN, CMD_TYPE_ACTION)) {
            if (action["actionID"].asInt() == INTERNAL_NOTIFICATION_ACTION_SPEED_CHANGE_NOT_POSSIBLE) {
                ids.push_back(action["ids"][0].asInt());
            }
        }
        return ids;
    }

    // Declared after the rig's board and manager, so they never read it
    // after it is gone.
    testsupport::InstalledClock clock;
    // The manager's queues and slot map hold raw pointers to these trains. Holding them by
    // unique_ptr keeps their addresses fixed when the vector grows.
    std::vector<std::unique_ptr<TrainView>> trains;
};

// Checks the stamp arithmetic: a pair lies 3 * (commands + 1) + 13 steps ahead of the board, runs
// from 0 to 998 and wraps, and follows the previous pair when that one is still ahead.
TEST_F(BaseManagerDigitalTrainsTest, StampsLieAheadOfTheBoardAndChainWhenClose)
{
    moveTimeBaseTo(100);
    // With no commands the lead is 3 * 1 + 13 = 16 steps, so board stamp 100 gives stop 116 and
    // start 117. The start is 17 steps of 5 ms away, which is the 85 ms expected below.
    access->nextDigiStamps(0);
    EXPECT_EQ(stamps(), "116 117");
    EXPECT_EQ(access->digiStamps().startTimeInMsSinceEpochForStart, START_MS + 85);

    clock.advanceMicroseconds(1000);
    // The board still stands at 100, so a fresh calculation would give 116 117 again. As that pair
    // has not passed yet, the new one is placed behind it and two batches cannot share stamps.
    access->nextDigiStamps(0);
    EXPECT_EQ(stamps(), "118 119");
    EXPECT_EQ(access->digiStamps().startTimeInMsSinceEpochForStart, START_MS + 91);

    // After a pause a fresh pair; 3 * (2 + 1) + 13 = 22 steps ahead.
    struct Case {
        int boardStamp;
        int commands;
        const char* expected;
    };
    // The wrap at 999: 982 + 16 = 998 with the start wrapping to 0; 983 + 16 = 999, which is 0;
    // 990 + 22 = 1012, which is 13.
    const Case cases[] = {{982, 0, "998 0"}, {983, 0, "0 1"}, {990, 2, "13 14"}};
    for (const Case& c : cases) {
        clock.advance(1, 0);
        moveTimeBaseTo(c.boardStamp);
        access->nextDigiStamps(c.commands);
        EXPECT_EQ(stamps(), c.expected) << c.boardStamp;
    }

    // The delay counts forward from the first stamp to the second, 5 ms a step. From 990 to 5 it
    // is 14 steps across the wrap, or 70 ms; from 5 to 990 it is 985 steps, or 4925 ms. Equal
    // stamps give 0, not a full round.
    EXPECT_EQ(BaseManagerAccess::resendDelay(990, 5), 70);
    EXPECT_EQ(BaseManagerAccess::resendDelay(5, 990), 4925);
    EXPECT_EQ(BaseManagerAccess::resendDelay(300, 300), 0);
}

// A waiting add must not use up stamps. If each idle pass took a pair, chained pairs would run
// further and further ahead of the board, and the resend would carry a start far in the future.
TEST_F(BaseManagerDigitalTrainsTest, StampsAreTakenWhenLinesGoOutAndStayNearTheBoardWhileAnAddWaits)
{
    track(1);
    track(2);
    moveTimeBaseTo(100);
    access->digiTrainsToAdd()[7] = digitalTrain(7);
    // Brick 1 confirms and brick 2 stays quiet, which keeps the add open for the rest of the test.
    trainBrick(2).silenceDecoderAnswers(true);
    taskAndTurns();
    // Both calls are made for their side effect: they move the marks past the first add, so that
    // later only the resend is seen.
    digiLines(1);
    digiLines(2);
    const std::string sent = passStamps;
    const int64_t resendAt = access->addInProcess().timeToResend;
    // Passes close together while the add waits send nothing and take no stamps.
    for (int pass = 0; pass < 1000; ++pass) {
        // 1000 passes of 100 µs make 100 ms in all, well before the resend is due.
        clock.advanceMicroseconds(100);
        access->digiTask();
    }
    EXPECT_EQ(stamps(), sent);
    EXPECT_EQ(access->addInProcess().timeToResend, resendAt);

    // The resend to the one silent brick: a fresh pair, 3 * (1 + 1) + 13
    // steps ahead, plus at most two steps for its one line.
    clock.advanceMicroseconds(static_cast<uint64_t>(resendAt - monotonicNowMs()) * 1000 + 1000);
    taskAndTurns();
    const Lines resent = digiLines(2);
    ASSERT_EQ(resent.size(), 1u);
    // The prefix is address 3, 28 speed steps and slot 0. The stop stamp follows it, and stoi ends
    // at the space before the start stamp.
    const int stop = std::stoi(resent[0].substr(std::string("digi add dcc 3 28 0 ").size()));
    // Adding 999 before the modulo keeps the lead positive when the stop stamp has wrapped: stop 5
    // with the board at 990 gives 14.
    const int lead = (stop - board.brain()->getTimestamp() + 999) % 999;
    EXPECT_GE(lead, 19) << resent[0];
    EXPECT_LE(lead, 21) << resent[0];
}

TEST_F(BaseManagerDigitalTrainsTest, WithoutATimeBaseDigitalLinesWaitForIt)
{
    track(1);
    track(2);
    access->digiTrainsToAdd()[7] = digitalTrain(7);
    hardware::testing::TestBrain* testBrain = static_cast<hardware::testing::TestBrain*>(board.brain());
    unsigned int* memory = testBrain->bbb_.pru0.pruDataMem_int;
    // Without the PRU memory the brain cannot read a time base. The pointer is kept so that the
    // same memory can be put back.
    testBrain->bbb_.pru0.pruDataMem_int = nullptr;
    std::string log = taskAndTurns();
    clock.advance(2, 0);
    log += taskAndTurns();
    // Put back before the first ASSERT that could leave the test, so that the board is not left
    // without its memory.
    testBrain->bbb_.pru0.pruDataMem_int = memory;
    EXPECT_TRUE(contains(log, "board time base unavailable: digital commands wait")) << log;
    EXPECT_TRUE(digiLines(1).empty());
    // The train must still be queued: waiting for the time base neither loses the add nor counts
    // as a failed one.
    EXPECT_EQ(access->digiTrainsToAdd().count(7), 1u);
    // Back, the add goes out with stamps of the time base.
    taskAndTurns();
    const Lines add = digiLines(1);
    ASSERT_EQ(add.size(), 1u);
    EXPECT_EQ(add[0], "digi add dcc 3 28 0 " + passStamps);
    EXPECT_GE(access->digiStamps().stop, 0);
}

// A track connection set up while the time base is away learns the
// occupied slots once it is back, never with stamps of -1.
TEST_F(BaseManagerDigitalTrainsTest, ATrackSetUpWithoutATimeBaseLearnsTheSlotsOnceItIsBack)
{
    // Train 7 is added and confirmed on brick 1 first, so slot 0 is occupied when the second track
    // arrives.
    track(1);
    TrainView* train = digitalTrain(7);
    access->digiTrainsToAdd()[7] = train;
    taskAndTurns();
    ASSERT_EQ(train->getValueP("digitalSlot")->asInt(), 0);
    hardware::testing::TestBrain* testBrain = static_cast<hardware::testing::TestBrain*>(board.brain());
    unsigned int* memory = testBrain->bbb_.pru0.pruDataMem_int;
    testBrain->bbb_.pru0.pruDataMem_int = nullptr;
    // track() moves the mark of port 2 past its set-up lines, so digiLines would miss an add sent
    // during the set-up. The count taken here lets the check below look at those lines too.
    const size_t before = device(2).commands().size();
    track(2);
    taskAndTurns(2);
    const std::vector<std::string>& seen = device(2).commands();
    EXPECT_TRUE(std::none_of(seen.begin() + static_cast<long>(before), seen.end(),
                             [](const std::string& line) { return line.rfind("digi add", 0) == 0; }));
    testBrain->bbb_.pru0.pruDataMem_int = memory;
    taskAndTurns();
    EXPECT_EQ(digiLines(2), (Lines{"digi add dcc 3 28 0 " + passStamps}));
    EXPECT_EQ(trainBrick(2).decoderAddress(0), 3);
    // One more pass proves that the slots are told once and not on each pass.
    taskAndTurns();
    EXPECT_TRUE(digiLines(2).empty());
}

TEST_F(BaseManagerDigitalTrainsTest, TheNextFreeSlotIsTheLowestWithoutTrain)
{
    EXPECT_EQ(access->nextFreeDigiSlot(), 0);
    TrainView* train = digitalTrain(1);
    // With slots 0 to 31 taken the answer is 32: the search itself sets no upper limit. Whether a
    // slot number can be managed is decided by the brick's answer, as the refusal test shows.
    for (int slot = 0; slot < 32; ++slot) {
        access->digiSlots()[slot] = train;
    }
    EXPECT_EQ(access->nextFreeDigiSlot(), 32);
    // An entry with a null train counts as free. This matters because a confirmed remove leaves
    // the slot's key in the map with a null pointer.
    access->digiSlots()[7] = nullptr;
    EXPECT_EQ(access->nextFreeDigiSlot(), 7);
}

// Follows one train through add, partial confirmation, resend and remove. The train gets its slot,
// and enters the slot map and the set of digital trains, once no brick is left to answer; until
// then it stays queued.
TEST_F(BaseManagerDigitalTrainsTest, AnAddEndsWhenBothBricksHaveConfirmed)
{
    track(1);
    track(2);
    TrainView* train = digitalTrain(7, DECODER_TYPE_DCC_TRAIN, 3);
    access->digiTrainsToAdd()[7] = train;
    trainBrick(2).silenceDecoderAnswers(true);
    taskAndTurns();
    const Lines add = {"digi add dcc 3 28 0 " + passStamps};
    EXPECT_EQ(digiLines(1), add);
    EXPECT_EQ(digiLines(2), add);
    // The silent brick did take the address and merely did not answer. The resend therefore
    // reaches a brick that already has the slot, and its answer must still count.
    EXPECT_EQ(trainBrick(2).decoderAddress(0), 3);
    // Brick 1 has answered; the add waits for brick 2.
    EXPECT_EQ(access->addInProcess().bricks.size(), 1u);
    EXPECT_EQ(train->getValueP("digitalSlot")->asInt(), -1);

    // After 11 s plus four times the way to the start stamp only brick 2
    // hears it again; its answer ends the add.
    trainBrick(2).silenceDecoderAnswers(false);
    // The clock still stands at START_MS here, so the difference is the whole waiting time. The
    // extra millisecond puts the clock safely past the limit.
    clock.advanceMicroseconds(static_cast<uint64_t>(access->addInProcess().timeToResend - START_MS) * 1000 + 1000);
    std::string log = taskAndTurns();
    EXPECT_TRUE(digiLines(1).empty());
    EXPECT_EQ(digiLines(2), (Lines{"digi add dcc 3 28 0 " + passStamps}));
    EXPECT_TRUE(contains(log, "ADD Zug 7 erneut gesendet, noch 2 weitere Versuche")) << log;
    EXPECT_TRUE(contains(log, "Added Train 7 to slot 0")) << log;
    EXPECT_EQ(train->getValueP("digitalSlot")->asInt(), 0);
    EXPECT_EQ(access->digiSlots().at(0), train);
    EXPECT_EQ(access->digiTrains().count(train), 1u);
    EXPECT_TRUE(access->digiTrainsToAdd().empty());
    EXPECT_EQ(access->addInProcess().trainInProcess, nullptr);

    // Removed again on both.
    access->digiTrainsToRemove()[7] = train;
    taskAndTurns();
    EXPECT_EQ(digiLines(1), (Lines{"digi remove 0 " + passStamps}));
    EXPECT_EQ(trainBrick(2).decoderAddress(0), -1);
    EXPECT_EQ(train->getValueP("digitalSlot")->asInt(), -1);
    EXPECT_EQ(access->digiSlots().at(0), nullptr);
    EXPECT_TRUE(access->digiTrains().empty());
}

// The line carries the ramp and the start stamp, and each brick starts the ramp by itself when the
// time base reaches that stamp. This keeps two bricks in step although their lines arrive one
// after the other.
TEST_F(BaseManagerDigitalTrainsTest, ABatchDrivesTheDecodersOfBothBricksAtItsStartStamp)
{
    track(1);
    track(2);
    TrainView* train = digitalTrain(7);
    access->digiTrainsToAdd()[7] = train;
    taskAndTurns();
    ASSERT_EQ(train->getValueP("digitalSlot")->asInt(), 0);
    digiLines(1);
    digiLines(2);

    // 0 to 100 of 200 km/h in 2 s: PWM 100 to 550 in 40 steps, speed steps
    // 3 to 15 of 28.
    train->setPar("speedIntMin", 100);
    train->setPar("speedIntMax", 1000);
    train->setPar("speedMax", 200.0);
    train->setPar("endSpeed", 100.0);
    train->setPar("driveDuration", 2000);
    access->digiSpeedUpdates()[7] = train;
    taskAndTurns();
    const int start = std::stoi(passStamps.substr(passStamps.find(' ') + 1));
    const Lines line = {"digi dirSpd 0 " + passStamps + " 0 3 15 40"};
    EXPECT_EQ(digiLines(1), line);
    EXPECT_EQ(digiLines(2), line);
    auto steps = [&] {
        return std::vector<int>{trainBrick(1).decoderSpeedStep(0), trainBrick(2).decoderSpeedStep(0)};
    };
    // One millisecond before the start stamp, at 5 ms a stamp: both decoders must still stand. The
    // next millisecond reaches the stamp, and both begin at step 3 together.
    board.timeBase().advance(0, start * 5000000L - 1000000L);
    EXPECT_EQ(steps(), (std::vector<int>{0, 0}));
    board.timeBase().advance(0, 1000000L);
    EXPECT_EQ(steps(), (std::vector<int>{3, 3}));
    board.timeBase().advance(2, 0);
    EXPECT_EQ(steps(), (std::vector<int>{15, 15}));
}

// One send and three resends are made, and the fourth wait without an answer ends the add. The
// failure then concerns the whole queue: train 8, whose add was still waiting, is dropped and
// reported together with train 7.
TEST_F(BaseManagerDigitalTrainsTest, ASilentBrickGetsThreeResendsThenTheUserIsTold)
{
    track(1);
    track(2);
    access->digiTrainsToAdd()[7] = digitalTrain(7);
    access->digiTrainsToAdd()[8] = digitalTrain(8);
    trainBrick(2).silenceDecoderAnswers(true);
    std::string log = taskAndTurns();
    size_t sends = digiLines(2).size();
    for (int wait = 0; wait < 4; ++wait) {
        // 13 s lies beyond the resend delay of a little over 11 s, so each round triggers exactly
        // one resend or, in the last round, the giving up.
        clock.advance(13, 0);
        log += taskAndTurns();
        sends += digiLines(2).size();
    }
    EXPECT_EQ(sends, 4u);
    const std::vector<Json::Value> notes = notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["type"].asInt(), NOTIFICATION_ID_ERROR_DIGI_LOC_ADD_REM_NO_BRICK_ANSWER);
    // The silent brick's plug and every waiting train, in the template's text.
    const std::string text = notes[0]["value"].asString();
    EXPECT_EQ(text.rfind("Kommunikations-Problem mit BRICK. Support Info: ADD: Plug IDs: 52 - Names: ", 0), 0u)
        << text;
    EXPECT_TRUE(contains(text, "-- Train IDs: ")) << text;
    EXPECT_TRUE(contains(text, "\"Lok 7\"")) << text;
    EXPECT_TRUE(contains(text, "\"Lok 8\"")) << text;
    EXPECT_TRUE(contains(log, "Kommunikations-Problem mit BRICK: ADD: Plug IDs: 52 ")) << log;
    // The waiting trains are dropped with it and stand; nothing more goes out.
    EXPECT_TRUE(access->digiTrainsToAdd().empty());
    std::vector<int> ids = stopped();
    // Sorted because the order in which the trains are stopped is not part of what is checked.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{7, 8}));
    clock.advance(13, 0);
    taskAndTurns();
    EXPECT_TRUE(digiLines(2).empty());
}

// Feeds answers by hand while an add for slot 0 is open. Refusals naming slot 5 are logged but do
// not touch the add, since they belong to another slot. A remove answer for slot 0 does not fit an
// open add either. Only the answer that a slot cannot be managed cancels the add, although it too
// names slot 5.
TEST_F(BaseManagerDigitalTrainsTest, RefusalsAndUnexpectedAnswers)
{
    track(1);
    TrainView* train = digitalTrain(7);
    struct Case {
        int reason;
        int slot;
        bool cancels;
        const char* logged;
    };
    const Case cases[] = {
        {8, 5, false, "ADD Err: Digital-Protokoll in Slot 5 wird nicht unterstützt!"},
        {9, 5, false, "ADD Err: Keine Fahrstufen in Slot 5 angegeben!"},
        {10, 5, false, "ADD Err: Digitaladresse in Slot 5 passt nicht zum Protokoll!!"},
        {5, 5, false, "ADD-Msg für Digi-Slot 5 von Bridge PL01000000000001 wird nicht erwartet"},
        {6, 0, false, "REMOVE-Msg für Digi-Slot 0 von Bridge PL01000000000001 wird nicht erwartet"},
        {7, 5, true, "ADD Err: Übergebener Slot 5 kann nicht verwaltet werden!"},
    };
    std::string log;
    for (const Case& c : cases) {
        access->digiTrainsToAdd()[7] = train;
        // The brick's own confirmation would finish the add before the answer under test arrives.
        trainBrick(1).silenceDecoderAnswers(true);
        taskAndTurns();
        ASSERT_EQ(access->addInProcess().trainInProcess, train) << c.reason;
        device(1).reportStatus(RuvoAppMsg::IT_DECODER_SLOT, RuvoAppMsg::BRICK,
                               {static_cast<uint8_t>(c.reason), static_cast<uint8_t>(c.slot)});
        const std::string answered = turns();
        log += answered;
        EXPECT_TRUE(contains(answered, c.logged)) << c.reason << answered;
        EXPECT_EQ(access->addInProcess().trainInProcess == nullptr, c.cancels) << c.reason;
        EXPECT_EQ(access->digiTrainsToAdd().empty(), c.cancels) << c.reason;
        EXPECT_EQ(train->getValueP("digitalSlot")->asInt(), -1) << c.reason;
        if (!c.cancels) {
            // The add still completes.
            device(1).reportStatus(RuvoAppMsg::IT_DECODER_SLOT, RuvoAppMsg::BRICK, {5, 0});
            turns();
            EXPECT_EQ(train->getValueP("digitalSlot")->asInt(), 0) << c.reason;
            // Takes back the completed add so that the next case again starts with a train without
            // a slot and with slot 0 free.
            train->setPar("digitalSlot", -1);
            access->digiSlots().clear();
            access->digiTrains().clear();
        }
    }
    const std::vector<Json::Value> notes = notifications();
    // One notification after six cases: the five answers that do not cancel the add leave the user
    // undisturbed.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["type"].asInt(), NOTIFICATION_ID_ERROR_DIGI_LOC_ADD_INTERNAL_ERROR);
    EXPECT_EQ(notes[0]["value"].asString(),
              "Interner Fehler. Support Info: slot out of range, Train ID: 7 - Name: \"Lok 7\"");
    EXPECT_TRUE(contains(log, "Fehler: 7, Meldung an Oberfläche: slot out of range, Train ID: 7")) << log;
}

// Here the refusal comes from the brick itself and names the slot of the open add. Unlike the
// stray answer with slot 5 above, it ends the add, warns the user, has the plan manager stop the
// train and sets its target speed to 0.
TEST_F(BaseManagerDigitalTrainsTest, TheBrickRefusesADccTrainWithoutSpeedSteps)
{
    track(1);
    TrainView* train = digitalTrain(8);
    // Committed again below, so that the 0 is the train's current value and not an open change
    // when the add is built.
    train->setPar("speedSteps", 0);
    train->setPar("speedTarget", 40.0);
    train->acceptChange();
    train->deployChange();
    access->digiTrainsToAdd()[8] = train;
    const std::string log = taskAndTurns();
    EXPECT_TRUE(contains(log, "ADD Err: Keine Fahrstufen in Slot 0 angegeben!")) << log;
    EXPECT_EQ(trainBrick(1).decoderAddress(0), -1);
    const std::vector<Json::Value> notes = notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["type"].asInt(), NOTIFICATION_ID_WARNING_DIGI_LOC_ADD_NO_SPEED_STEPS);
    EXPECT_EQ(stopped(), (std::vector<int>{8}));
    EXPECT_DOUBLE_EQ(train->getValueP("speedTarget")->asDouble(), 0.0);
}

TEST_F(BaseManagerDigitalTrainsTest, WhatTheTaskDoesNotSend)
{
    trackplan::PlugView* plug = track(1);
    TrainView* holding = digitalTrain(4);
    // A train that already has a slot must not get a second one, so the queued add is logged and
    // dropped without sending anything.
    holding->setPar("digitalSlot", 2);
    access->digiTrainsToAdd()[4] = holding;
    std::string log = taskAndTurns();
    EXPECT_TRUE(contains(log, "!Fehler! : Der hinzugefügte Zug 4 hat bereits den Slot: 2")) << log;
    EXPECT_TRUE(access->digiTrainsToAdd().empty());

    // An inactive track connection: the train stays queued.
    plug->inactivate();
    access->digiTrainsToAdd()[5] = digitalTrain(5);
    // Without an active track connection no add is begun. The train stays queued and no resend is
    // counted against it.
    taskAndTurns(3);
    EXPECT_TRUE(digiLines(1).empty());
    EXPECT_EQ(access->digiTrainsToAdd().size(), 1u);
    EXPECT_EQ(access->addInProcess().trainInProcess, nullptr);
}

TEST_F(BaseManagerDigitalTrainsTest, OneBatchOfUpdatesSharesItsStamps)
{
    track(1);
    std::vector<TrainView*> committed;
    for (int id = 1; id <= 3; ++id) {
        TrainView* train = digitalTrain(id, DECODER_TYPE_DCC_TRAIN, 10 + id);
        train->setPar("functions", 5);
        access->digiSpeedUpdates()[id] = train;
        committed.push_back(train);
    }
    // Train 2 has both a speed and a function update, so its slot appears in two lines of the same
    // batch.
    access->digiFunctionUpdates()[2] = committed[1];
    // No train holds a slot yet: the updates wait.
    taskAndTurns();
    EXPECT_TRUE(digiLines(1).empty());
    EXPECT_EQ(access->digiSpeedUpdates().size(), 3u);

    for (int id = 1; id <= 3; ++id) {
        // A train counts as digital when its own slot value, the slot map and the set of digital
        // trains agree. A test that skips the add has to fill in all three.
        committed[static_cast<size_t>(id - 1)]->setPar("digitalSlot", id + 10);
        access->digiSlots()[id + 10] = committed[static_cast<size_t>(id - 1)];
        access->digiTrains().insert(committed[static_cast<size_t>(id - 1)]);
    }
    taskAndTurns();
    Lines lines = digiLines(1);
    // The order within the batch is not fixed; sorting makes the comparison independent of it. The
    // shared stamps make the changes take effect together.
    std::sort(lines.begin(), lines.end());
    const std::string s = passStamps;
    EXPECT_EQ(lines, (Lines{"digi dirSpd 11 " + s + " 0 0 0 0", "digi dirSpd 12 " + s + " 0 0 0 0",
                            "digi dirSpd 13 " + s + " 0 0 0 0", "digi fnc 12 " + s + " 5"}));
    EXPECT_TRUE(access->digiSpeedUpdates().empty());
    EXPECT_TRUE(access->digiFunctionUpdates().empty());
}

// An add or a plug switch can wait for many seconds. Trains that already have a slot must stay
// controllable meanwhile, so their updates go out past whatever is waiting.
TEST_F(BaseManagerDigitalTrainsTest, CommittedTrainsKeepTheirUpdatesWhileAnAddOrASwitchWaits)
{
    track(1);
    trackplan::PlugView* second = track(2);
    TrainView* committed = digitalTrain(1, DECODER_TYPE_DCC_TRAIN, 11);
    committed->setPar("digitalSlot", 4);
    access->digiSlots()[4] = committed;
    access->digiTrains().insert(committed);
    auto speedLines = [&](int port) {
        Lines found;
        for (const std::string& line : digiLines(port)) {
            // Brick 1 also gets the line of the waiting add. Matching slot 4 with the space behind
            // it keeps that line, and slots such as 40, out of the count.
            if (line.rfind("digi dirSpd 4 ", 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    };

    // An add that brick 2 never confirms.
    access->digiTrainsToAdd()[7] = digitalTrain(7);
    trainBrick(2).silenceDecoderAnswers(true);
    taskAndTurns();
    ASSERT_NE(access->addInProcess().trainInProcess, nullptr);
    for (int change = 0; change < 3; ++change) {
        access->digiSpeedUpdates()[1] = committed;
        // Two passes but one line: the update leaves the queue when it is sent and is not repeated
        // by the second pass.
        taskAndTurns(2);
        EXPECT_EQ(speedLines(1).size(), 1u) << change;
        EXPECT_TRUE(access->digiSpeedUpdates().empty()) << change;
    }
    trainBrick(2).silenceDecoderAnswers(false);
    // Ends the open add by hand, so that in the second half nothing but the plug switch is
    // waiting.
    access->addInProcess() = {};
    access->digiTrainsToAdd().clear();

    // A plug whose brick never turns digital.
    trainBrick(2).stayAnalogue(true);
    access->addDigiPlug(second);
    taskAndTurns();
    ASSERT_FALSE(access->digiPlugsSentAdd().empty());
    access->digiSpeedUpdates()[1] = committed;
    taskAndTurns(2);
    EXPECT_EQ(speedLines(1).size(), 1u);
    EXPECT_FALSE(access->digiPlugsSentAdd().empty());
}

TEST_F(BaseManagerDigitalTrainsTest, APlugIsSwitchedToDigitalOnce)
{
    trackplan::PlugView* plug = track(1);
    // The switching lines the brick got since the last call.
    auto switchLines = [&] {
        Lines lines;
        for (const std::string& line : received(1)) {
            if (line.rfind("ruvo submode digi", 0) == 0 || line.rfind("sysmode", 0) == 0) {
                lines.push_back(line);
            }
        }
        commandsBefore[0] = device(1).commands().size();
        return lines;
    };
    trainBrick(1).stayAnalogue(true);
    // Added twice on purpose: the single switching line below shows that the second call does not
    // queue the plug again.
    access->addDigiPlug(plug);
    access->addDigiPlug(plug);
    taskAndTurns();
    const std::string start = passStamps.substr(passStamps.find(' ') + 1);
    EXPECT_EQ(switchLines(), (Lines{"ruvo submode digi 0 " + start + " 1"}));
    EXPECT_EQ(access->digiPlugsSentAdd().count(plug), 1u);

    // A brick that stays analog is asked again every 10 s.
    clock.advance(9, 0);
    // 9 s after the request nothing is repeated. Two more seconds make 11, past the 10 s limit,
    // and the request goes out with a new start stamp, followed by a question for the brick's
    // mode.
    taskAndTurns();
    EXPECT_TRUE(switchLines().empty());
    clock.advance(2, 0);
    taskAndTurns();
    const std::string again = passStamps.substr(passStamps.find(' ') + 1);
    EXPECT_EQ(switchLines(), (Lines{"ruvo submode digi 0 " + again + " 1", "sysmode ?"}));

    // Sets the state the manager keeps for the brick. The next pass sees it and moves the plug
    // from the waiting set to the digital ones; a further add is then logged and sends nothing.
    brick(1)->setState(hardware::BRICK_SM_DIGITAL);
    taskAndTurns();
    EXPECT_EQ(access->digiPlugs().count(plug), 1u);
    const size_t before = device(1).commands().size();
    access->addDigiPlug(plug);
    std::string log = taskAndTurns();
    EXPECT_TRUE(contains(log, "pV 51 bereits in digiPlugs__ enthalten")) << log;
    EXPECT_EQ(device(1).commands().size(), before);
}

TEST_F(BaseManagerDigitalTrainsTest, ANewTrackConnectionLearnsEveryOccupiedSlot)
{
    track(1);
    // The trains are entered after the first track is set up, so brick 1 has no reason to be told.
    // The addresses 40, 43 and 49 show which train ended up in which slot.
    for (int slot : {0, 3, 9}) {
        TrainView* train = digitalTrain(20 + slot, DECODER_TYPE_DCC_TRAIN, 40 + slot);
        train->setPar("digitalSlot", slot);
        access->digiSlots()[slot] = train;
    }
    // No digital task pass is needed: with the time base present, the occupied slots go out during
    // the set-up. track() hides those lines, so the checks ask the brick's decoders instead.
    track(2);
    EXPECT_EQ(trainBrick(2).decoderAddress(0), 40);
    EXPECT_EQ(trainBrick(2).decoderAddress(3), 43);
    EXPECT_EQ(trainBrick(2).decoderAddress(9), 49);
    EXPECT_TRUE(digiLines(1).empty());
}

TEST_F(BaseManagerDigitalTrainsTest, ActivationAndDeactivation)
{
    TrainView* train = digitalTrain(7);
    // updateTrain takes over the request at once and only queues the remove; the bricks would hear
    // of it in a later task pass.
    train->getValueP("active")->request(0);
    access->updateTrain(train);
    EXPECT_EQ(access->digiTrainsToRemove().count(7), 1u);
    EXPECT_FALSE(train->requested());
    EXPECT_EQ(train->getValueP("active")->asInt(), 0);

    train->getValueP("active")->request(1);
    access->updateTrain(train);
    EXPECT_EQ(access->digiTrainsToAdd().count(7), 1u);

    // Slot 5 is another's; the train itself is held under 9.
    TrainView* other = digitalTrain(8);
    TrainView* held = digitalTrain(9);
    // The train's own value says 5 while the map holds it under 9. The map decides: the value is
    // corrected to 9, and no add is queued, since the train already occupies a slot.
    held->setPar("active", 0);
    held->setPar("digitalSlot", 5);
    access->digiSlots()[5] = other;
    access->digiSlots()[9] = held;
    held->getValueP("active")->request(1);
    access->updateTrain(held);
    EXPECT_EQ(held->getValueP("digitalSlot")->asInt(), 9);
    EXPECT_EQ(access->digiTrainsToAdd().count(9), 0u);
    EXPECT_TRUE(digiLines(1).empty());
}

TEST_F(BaseManagerDigitalTrainsTest, DecoderDirectionAndFunctionChanges)
{
    // MM1 from unknown to forward: no direction change of its own.
    TrainView* mm1 = digitalTrain(2, DECODER_TYPE_MM1_TRAIN);
    // The direction was never set, so this first value is not a reversal, and no separate MM1
    // direction command is queued.
    mm1->getValueP("direction")->request(1);
    access->updateTrain(mm1);
    EXPECT_TRUE(access->digiMm1Directions().empty());

    // DCC to MM2 under slot 4: only the protocol changes.
    TrainView* dcc = digitalTrain(3);
    dcc->setPar("digitalSlot", 4);
    // A train with a slot keeps it through a change of protocol. The new type goes out directly
    // from updateTrain, here as the value 3 for MM2, without a remove and a new add.
    dcc->getValueP("decoderType")->request(DECODER_TYPE_MM2_TRAIN);
    dcc->getValueP("functions")->request(3);
    access->updateTrain(dcc);
    EXPECT_EQ(digiLines(1), (Lines{"digi protocolType 4 3"}));
    EXPECT_TRUE(access->digiTrainsToAdd().empty());
    EXPECT_TRUE(access->digiTrainsToRemove().empty());
    EXPECT_EQ(access->digiFunctionUpdates().count(3), 1u);

    // Address and speed steps of a train with a slot go by general call.
    dcc->getValueP("address")->request(77);
    dcc->getValueP("speedSteps")->request(128);
    access->updateTrain(dcc);
    // Brick 2 was not read before, so its list shows the protocol line too. 128 speed steps are
    // sent as the code 3, not as the number.
    EXPECT_EQ(digiLines(2), (Lines{"digi protocolType 4 3", "digi address 4 77", "digi speedSteps 4 3"}));
    EXPECT_EQ(dcc->getValueP("address")->asInt(), 77);
}

// Delivery is tracked for each brick. A brick that missed the stop is named to the user and tried
// again in the manager's turns, while bricks that have it are not sent it again.
TEST_F(BaseManagerDigitalTrainsTest, AnEmergencyStopThatMissedABrickIsToldAndRetriedThereOnly)
{
    device(2).faults().silence.set(simulation::FaultSwitch::ALWAYS);
    std::string log = capturedOutput([&] { access->updateEmergency(true); });
    EXPECT_TRUE(contains(log, "\"emergency on\" not delivered to brick RB01000000000002")) << log;
    const std::vector<Json::Value> notes = notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["type"].asInt(), NOTIFICATION_ID_ERROR_EMERGENCY_STOP_NOT_DELIVERED);
    EXPECT_TRUE(contains(notes[0]["value"].asString(), "brick RB01000000000002")) << notes[0]["value"];
    EXPECT_FALSE(contains(notes[0]["value"].asString(), "RB01000000000001")) << notes[0]["value"];

    // Asked again, only the brick that missed it gets the line.
    access->updateEmergency(true);
    EXPECT_EQ(emergencyLines(1), (Lines{"emergency on"}));
    EXPECT_EQ(emergencyLines(3), (Lines{"emergency on"}));
    EXPECT_EQ(emergencyLines(2), Lines());

    // The brick comes back: the run turn reaches it within a second.
    device(2).faults().silence.off();
    // The retry depends on the clock: turns without time passing do not repeat the line, even
    // though the brick can answer again.
    turns();
    EXPECT_EQ(emergencyLines(2), Lines());
    clock.advance(1, 0);
    log = turns();
    EXPECT_EQ(emergencyLines(2), (Lines{"emergency on"}));
    EXPECT_TRUE(contains(log, "\"emergency on\" reached brick RB01000000000002")) << log;
    // Further turns and another request after the delivery must add no line on any brick, and the
    // base must have seen "reg off" once in spite of the retry.
    clock.advance(5, 0);
    turns();
    access->updateEmergency(true);
    for (int port = 1; port <= 3; ++port) {
        EXPECT_EQ(emergencyLines(port), (Lines{"emergency on"})) << port;
    }
    const std::vector<std::string>& base = board.chain().base(0).commands();
    EXPECT_EQ(std::count(base.begin(), base.end(), "reg off"), 1);
}

TEST_F(BaseManagerDigitalTrainsTest, TheEmergencyStopIsSentOncePerChange)
{
    access->updateEmergency(true);
    // The repeated request changes nothing, so bricks and base get their lines once. Switching off
    // is a change again and is sent.
    access->updateEmergency(true);
    for (int port = 1; port <= 3; ++port) {
        EXPECT_EQ(emergencyLines(port), (Lines{"emergency on"})) << port;
    }
    access->updateEmergency(false);
    EXPECT_EQ(emergencyLines(3), (Lines{"emergency on", "emergency off"}));
    const std::vector<std::string>& base = board.chain().base(0).commands();
    EXPECT_EQ(std::count(base.begin(), base.end(), "reg off"), 1);
    EXPECT_EQ(std::count(base.begin(), base.end(), "reg on"), 1);

    std::string log = capturedOutput([&] { access->removePureDigiMuxPlug(0, nullptr); });
    EXPECT_TRUE(contains(log, "trainID == 0 oder nullptr")) << log;
}

// No add or remove is open here, so confirmations for slot 4 are stray and must not move its
// train. The last answer names a slot that has no entry, and the log shows placeholders for the
// train.
TEST_F(BaseManagerDigitalTrainsTest, AnswersForSlotsWithoutATrainChangeNothing)
{
    TrainView* train = digitalTrain(7);
    train->setPar("digitalSlot", 4);
    access->digiSlots()[4] = train;
    access->digiTrains().insert(train);
    for (uint8_t reason : {5, 6}) {
        device(1).reportStatus(RuvoAppMsg::IT_DECODER_SLOT, RuvoAppMsg::BRICK, {reason, 4});
    }
    device(1).reportStatus(RuvoAppMsg::IT_DECODER_SLOT, RuvoAppMsg::BRICK, {11, 12});
    std::string log = turns();
    EXPECT_TRUE(contains(log, "Slot 12 ist nicht in digiSlotsOccupiedMap__ enthalten.")) << log;
    EXPECT_TRUE(contains(log, "Problem, Zug \"???\" (ID:notFound, sl:12): Kein Platz in Accel Table frei")) << log;
    EXPECT_EQ(train->getValueP("digitalSlot")->asInt(), 4);
    // Still one entry: looking up the unknown slot 12 must not create it in the map.
    EXPECT_EQ(access->digiSlots().size(), 1u);
    EXPECT_EQ(access->digiTrains().size(), 1u);
    EXPECT_TRUE(sentTo(MANAGER_TYPE_PLAN, CMD_TYPE_ACTION).empty());
}

// A multiplexer on brick 3 with a track plug on its channel 3.
class DigitalMultiplexerTest : public BaseManagerDigitalTrainsTest {
protected:
    // Sets up by hand what the manager would build from reported plugs: the controller on brick 3,
    // the inner plug reachable through the same brick, and the link from the inner plug to the
    // multiplexer's serial.
    DigitalMultiplexerTest()
    {
        storedPlug(90, MUX, trackplan::PLUG_TYPE_POWERSUPPLY);
        controller.connect(brick(3));
        controller.setWorkingMode(hardware::BRICK_WORKING_MODE_MUX, brick(3), 12);
        // The cast holds because the multiplexer mode was set on the line before. The controller
        // must be connected to its brick by then.
        mux = static_cast<hardware::BrickWMMux*>(controller.getWorkingMode());
        access->brickControllers()[Serial(MUX)] = &controller;
        inMux = storedPlug(91, IN_MUX, trackplan::PLUG_TYPE_POWERSUPPLY);
        access->pnps()[Serial(IN_MUX)] = brick(3);
        access->boxes().emplace(Serial(IN_MUX), Serial(MUX));
        mux->addObject(inMux, 3);
    }

    // The manager's map holds a pointer to the controller, a member of this class that goes before
    // the rig's manager. The entry has to leave the map first.
    ~DigitalMultiplexerTest() override { access->brickControllers().erase(Serial(MUX)); }

    static constexpr const char* MUX = "PL01000000000090";
    static constexpr const char* IN_MUX = "PL01000000000091";
    hardware::RailroadBrickController controller;
    hardware::BrickWMMux* mux = nullptr;
    trackplan::PlugView* inMux = nullptr;
};

// A standing train needs no channel, so the multiplexer goes back to detection and the plug is not
// queued for digital operation. The add, speed and function updates are queued so that the new
// decoder gets the train's current state.
TEST_F(DigitalMultiplexerTest, AStandingDcTrainTurnedDccFreesItsChannelAndIsQueued)
{
    TrainView* train = digitalTrain(7, DECODER_TYPE_ANALOG_DC);
    access->trainPlugLists()[7].insert(std::make_pair(inMux, 0));
    mux->activate(3, false);
    train->getValueP("decoderType")->request(DECODER_TYPE_DCC_TRAIN);
    capturedOutput([&] { access->updateTrain(train); });
    EXPECT_TRUE(mux->isMuxDetectionModeEnabled());
    EXPECT_EQ(access->digiTrainsToAdd().count(7), 1u);
    EXPECT_EQ(access->digiSpeedUpdates().count(7), 1u);
    EXPECT_EQ(access->digiFunctionUpdates().count(7), 1u);
    EXPECT_TRUE(access->digiPlugsToAdd().empty());
}

TEST_F(DigitalMultiplexerTest, ABusyMultiplexerRefusesTheStart)
{
    TrainView* train = digitalTrain(7);
    access->trainPlugLists()[7].insert(std::make_pair(inMux, 0));
    // Another channel is in use, so channel 3 cannot be switched on for this train.
    mux->activate(5, false);
    auto start = [&] {
        train->getValueP("speed")->request(10.0);
        train->getValueP("endSpeed")->request(40.0);
        train->getValueP("driveDuration")->request(1000);
        capturedOutput([&] { access->updateTrain(train); });
    };
    start();
    // The refused request is withdrawn, not kept for later. That is why start() has to be called
    // again once the channel is free.
    EXPECT_FALSE(train->getValueP("speed")->requested());
    EXPECT_DOUBLE_EQ(train->getValueP("speed")->asDouble(), 0.0);
    EXPECT_TRUE(access->digiSpeedUpdates().empty());

    // Free again: the channel goes digital and the plug with it.
    mux->deactivate(5);
    start();
    EXPECT_FALSE(mux->isMuxDetectionModeEnabled());
    EXPECT_EQ(access->digiPlugsToAdd().count(inMux), 1u);
    EXPECT_EQ(access->digiSpeedUpdates().count(7), 1u);

    // Stopped: the plug leaves digital operation and the channel is freed.
    train->acceptChange();
    // No task pass ran, so the plug is entered by hand as if its switch to digital had been
    // completed.
    access->digiPlugs().insert(inMux);
    const size_t before = device(3).commands().size();
    train->getValueP("speed")->request(0.0);
    capturedOutput([&] { access->updateTrain(train); });
    EXPECT_EQ(access->digiPlugs().count(inMux), 0u);
    EXPECT_TRUE(mux->isMuxDetectionModeEnabled());
    // Checks the first line after the stop. If nothing was sent, at() throws instead of reading
    // past the end.
    EXPECT_EQ(device(3).commands().at(before), "digi polarityInv 0");
}

// Purely digital, a moving train that the plan set on a multiplexer's track
// before the multiplexer was set up drives that channel once the track is
// reported in it: the set-up does not lose the train.
TEST_F(BaseManagerDigitalTrainsTest, ATrainOnAMultiplexerTrackBeforeItsSetUpDrivesTheChannelOnceTheTrackIsIn)
{
    Settings::getInstance()->setPureDigital(true);
    TrainView* train = digitalTrain(7);
    train->setPar("speed", 20.0);
    train->acceptChange();
    train->deployChange();
    // The plug names its train by id 7, so the train must be among the manager's objects before
    // the multiplexer is set up.
    access->objects().add(train);
    storedPlug(94, "PL01000000000094", trackplan::PLUG_TYPE_MUX, 0, trackplan::ITEM_TYPE_MUX);
    trackplan::PlugView* track = storedPlug(95, "PL01000000000095", trackplan::PLUG_TYPE_POWERSUPPLY, 3);
    track->initPlugType();
    track->setParValue("trainID", 7);
    track->acceptChange();
    track->deployChange();
    device(3).reportPnpId(RuvoAppMsg::BRICK, "PL01000000000094");
    // CA03 reports the track as lying in the multiplexer's channel 3. It comes after the
    // multiplexer's own report, as the channel belongs to a multiplexer known by then.
    device(3).reportPnpId(RuvoAppMsg::CA03, "PL01000000000095");
    turns();
    EXPECT_EQ(access->pureDigiMuxPlugs()[7].count(std::make_pair(track, 0)), 1u);
    // How far the switch to digital gets within these turns is left open; the plug must be in
    // exactly one of the three stages.
    EXPECT_EQ(access->digiPlugsToAdd().count(track) + access->digiPlugsSentAdd().count(track) +
                  access->digiPlugs().count(track),
              1u);
    const Lines lines = received(3);
    const auto digital = std::find(lines.begin(), lines.end(), "ruvo submode digi");
    ASSERT_NE(digital, lines.end()) << testing::PrintToString(lines);
    // A distance of 1 means that the channel is switched on directly after the brick went digital.
    // The reverse order would put the track on a brick still in its old mode.
    EXPECT_EQ(std::find(digital, lines.end(), "box emc 3") - digital, 1) << testing::PrintToString(lines);

    // Reported again, the track is not entered twice.
    device(3).reportPnpId(RuvoAppMsg::CA03, "PL01000000000095");
    turns();
    const Lines again = received(3);
    EXPECT_EQ(std::count(again.begin(), again.end(), "box emc 3"), 1);
    // The fixture owns the train, so it is taken out of the manager's objects before the fixture
    // destroys it.
    access->objects().remove(train);
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
