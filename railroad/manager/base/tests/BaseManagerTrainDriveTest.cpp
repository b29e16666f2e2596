// The base manager's train drive: ramps for the bricks, the analog drive
// with one time stamp for all bricks under a train, multiplexer channels and
// the AC direction change, over a simulated chain of four bricks and real
// queues to a recording communication manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/pru/CSimulatedPruDriver.h"
#include "comm/InternalNotification.h"
#include "hardware/brain/Brain.h"
#include "hardware/brain/tests/BrainRig.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/ScriptedManager.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "simulation/chain/CSimulatedChain.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/SettingsKept.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::Brick;
using hardware::Serial;
using testmanagers::ManagerBoard;
using testmanagers::ScriptedManager;
using testsupport::capturedOutput;
using testsupport::contains;
using trackplan::PlugView;
using Lines = std::vector<std::string>;
using Cause = BaseManager::generate_train_parameters_cause_t;

// Three track bricks and one more.
const char* const FOUR_BRICKS = R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "subtype": 1,
                                                           "train": true},
                                                          {"port": 2, "serial": "RB01000000000002", "subtype": 1,
                                                           "train": true},
                                                          {"port": 3, "serial": "RB01000000000003", "train": true},
                                                          {"port": 4, "serial": "RB01000000000004"}]}]})";
// train() gives its views this id and feed() files plugs under it. Tests that need another train
// overwrite the id with 6 or 7.
const int TRAIN = 5;

// The ramp runs from startSpeed to endSpeed in driveDuration milliseconds, while speed is what the
// train does at this moment. A speed becomes speedIntMin + (speedIntMax - speedIntMin) * speed /
// speedMax, so 60 of 100 between 200 and 900 gives 620. A stop ends at speedIntStart, below
// speedIntMin. The tests fill this struct by position, so the order of the fields must stay.
struct drive_t {
    int decoderType;
    int speedIntMin;
    int speedIntMax;
    int speedIntStart;
    double speedMax;
    double speed;
    double startSpeed;
    double endSpeed;
    int driveDuration;
    bool useKickStart;
};

// The caller owns the view. Tests that add it to the manager's objects take it out again before it
// goes out of scope.
std::unique_ptr<TrainView> train(const drive_t& d)
{
    std::unique_ptr<TrainView> view(new TrainView());
    view->setPar("id", TRAIN);
    view->setPar("decoderType", d.decoderType);
    // Fixed here because only the speed step table depends on it, and that test overwrites it row
    // by row.
    view->setPar("speedSteps", 28);
    view->setPar("speedIntMin", d.speedIntMin);
    view->setPar("speedIntMax", d.speedIntMax);
    view->setPar("speedIntStart", d.speedIntStart);
    view->setPar("speedMax", d.speedMax);
    view->setPar("speed", d.speed);
    view->setPar("startSpeed", d.startSpeed);
    view->setPar("endSpeed", d.endSpeed);
    view->setPar("driveDuration", d.driveDuration);
    view->setPar("useKickStart", d.useKickStart);
    return view;
}

// A DC train starting for 60 km/h: PWM 200 to 620 in 20 steps.
const drive_t STARTING_DC = {DECODER_TYPE_ANALOG_DC, 200, 900, 50, 100.0, 0.0, 0.0, 60.0, 1000, false};

// The subtype has to be set before initPlugType(), and accepting and deploying come last so that
// they cover the values set before. The caller owns the plug, and the manager's maps get only the
// raw pointer.
std::unique_ptr<PlugView> feedPlug(int id, const std::string& serial, int itemSubtype = 0)
{
    std::unique_ptr<PlugView> plug(new PlugView());
    plug->setParValue("id", id);
    plug->setParValue("subtype", trackplan::PLUG_TYPE_POWERSUPPLY);
    plug->setParValue("serialNumber", serial.c_str());
    plug->setParValue("itemSubtype", itemSubtype);
    plug->initPlugType();
    plug->acceptChange();
    plug->deployChange();
    return plug;
}

// Puts a base manager straight into its run state over four simulated bricks, so a test calls
// single steps through `access` instead of going through start-up. What the manager sends is read
// at two ends: lines for bricks at the simulated devices, messages at the scripted communication
// manager.
class BaseManagerTrainDriveTest : public ::testing::Test {
protected:
    // Bases are detected before the bricks on them, and both before the manager is built on the
    // brain.
    BaseManagerTrainDriveTest() : board("", FOUR_BRICKS)
    {
        EXPECT_EQ(board.brain()->detectBases(), 0);
        EXPECT_EQ(board.brain()->detectBricks(), 0);
        com.reset(new ScriptedManager(MANAGER_TYPE_COMMUNICATOR));
        // This is called on the class, not on an object: the announced sizes outlive a manager,
        // and an earlier test in the same process would otherwise use up the announcements the
        // last test counts.
        BaseManagerAccess::forgetAnnouncedBrickSizes();
        manager.reset(new BaseManager(board.brain()));
        access.reset(new BaseManagerAccess(*manager));
        access->setState(BaseManager::BASE_MANAGER_STATE_RUN);
        // Settings is one instance for the whole process, so the two modes that change how a train
        // is driven get a known value here. Tests for the other modes switch them on themselves.
        Settings::getInstance()->setMiddleRail(false);
        Settings::getInstance()->setPureDigital(false);
        for (int port = 1; port <= 4; ++port) {
            // Detection has already sent lines to the bricks. Starting the count behind them keeps
            // them out of the first driveLines().
            seen.push_back(device(port).commands().size());
        }
    }

    // The same port seen from two sides: device() is the simulated brick that records what it was
    // sent, brick() the object the manager works with. Ports count from 1, the list of bricks from
    // 0.
    simulation::CChainBrick& device(int port) { return *board.chain().base(0).brick(port); }
    Brick* brick(int port) { return board.brain()->bricks->elements.at(static_cast<size_t>(port - 1)); }

    // A plug on the brick at `port`, carrying the train on `channel`.
    PlugView* feed(int port, int channel = 0, int itemSubtype = 0)
    {
        // One digit is appended, so the serial keeps its 16 characters for the first nine plugs of
        // a test. Plugs are numbered over the whole test, even after the train's plug list was
        // cleared.
        const std::string serial = "PL0100000000000" + std::to_string(plugs.size() + 1);
        plugs.push_back(feedPlug(100 + static_cast<int>(plugs.size()), serial, itemSubtype));
        // Two entries make the plug drivable: its serial leads to the brick, and the train's list
        // leads to the plug with its channel.
        access->pnps()[Serial(serial)] = brick(port);
        access->trainPlugLists()[TRAIN].insert(std::make_pair(plugs.back().get(), channel));
        return plugs.back().get();
    }

    // The drive lines a brick got since the last call.
    Lines driveLines(int port)
    {
        const std::vector<std::string>& all = device(port).commands();
        Lines lines;
        for (size_t i = seen[static_cast<size_t>(port - 1)]; i < all.size(); ++i) {
            // Lines such as "ruvo submode acSync" do not pass this filter. Tests that care about
            // them look into commands() directly.
            if (all[i].rfind("ruvo train", 0) == 0 || all[i].rfind("box", 0) == 0) {
                lines.push_back(all[i]);
            }
        }
        // The mark moves past skipped lines too, so a call whose result is ignored serves to throw
        // away what came before the step under test.
        seen[static_cast<size_t>(port - 1)] = all.size();
        return lines;
    }

    // Goes forward in steps of 1 ms and gives up after 10 s. A stamp lasts 5 ms, so that covers
    // 2000 stamps, more than one round of the counter. The ASSERT needs a function returning void
    // and leaves only this helper, not the test that called it.
    void moveTimeBaseTo(int stamp)
    {
        for (int step = 0; step < 10000 && board.brain()->getTimestamp() != stamp; ++step) {
            board.timeBase().advance(0, 1000000L);
            // The driver is updated after each advance, so that the stamp compared next belongs to
            // the new time.
            hardware::CSimulatedPruDriver::getInstance()->update();
        }
        ASSERT_EQ(board.brain()->getTimestamp(), stamp);
    }

    // The ids of the notifications that reached the communication manager.
    std::vector<int> notifications(size_t count)
    {
        // The manager's outgoing messages must be pushed out first, or the communication manager
        // would wait for something still held back.
        access->flush();
        std::vector<int> ids;
        // The handler refers to the local list, so both helpers that run `com` install their own
        // handler first. Messages that are no notifications are taken from the queue and dropped.
        com->onMessage = [&](const IMessage& message) {
            std::unique_ptr<ICommand> cmd(message.cmd());
            if (cmd->type() == CMD_TYPE_NOTIFICATION) {
                ids.push_back((*cmd->content())["type"].asInt());
            }
        };
        com->runUntil([&] { return ids.size() >= count; });
        return ids;
    }

    // Declared before the board and the managers, so it is built before them and destroyed after
    // them.
    testsupport::SettingsKept kept;
    // The train ids of the speed-change-not-possible actions that reached
    // the plan manager since the last call.
    std::vector<int> stopActions()
    {
        access->flush();
        std::vector<int> ids;
        com->onMessage = [&](const IMessage& message) {
            std::unique_ptr<ICommand> cmd(message.cmd());
            const Json::Value& content = *cmd->content();
            // The communication manager gets messages meant for other managers too, so the
            // receiver has to be checked as well as the action.
            if (message.receiver().type() == MANAGER_TYPE_PLAN && cmd->type() == CMD_TYPE_ACTION &&
                content["actionID"].asInt() == INTERNAL_NOTIFICATION_ACTION_SPEED_CHANGE_NOT_POSSIBLE) {
                ids.push_back(content["ids"][0].asInt());
            }
        };
        // An empty result is a valid answer here, so there is no count to wait for and the loop
        // ends after 100 looks. It drops other messages on its way, which is why tests that want
        // both call notifications() first.
        int turns = 0;
        com->runUntil([&] { return ++turns > 100; });
        return ids;
    }

    // The managers work on this board's brain, so it stands before them and is destroyed after
    // them.
    ManagerBoard board;
    std::unique_ptr<ScriptedManager> com;
    std::unique_ptr<BaseManager> manager;
    std::unique_ptr<BaseManagerAccess> access;
    // The number of lines already read per brick, at index port - 1.
    std::vector<size_t> seen;
    // Owns the plugs that the manager's maps and the multiplexer refer to by raw pointer.
    std::vector<std::unique_ptr<PlugView>> plugs;
};

// Each row gives a drive and the ramp worked out from it. One duration count is 50 ms, so 2000 ms
// become 40 and 1000 ms become 20.
TEST_F(BaseManagerTrainDriveTest, RampsForTheBricks)
{
    struct Case {
        drive_t drive;
        Cause cause;
        BaseManager::train_parameters_for_brick_t expected;
    };
    // In the first row 100 of 200 km/h lies halfway between 100 and 1000, which gives 550. In the
    // second, 25 km/h is 200 + 700 / 4 = 375, and 1500 ms plus about 1286 ms make 55.7 counts,
    // which come out as 56. The third train stands and stays standing, so it gets its start PWM of
    // 50 twice, no channel, and no kick although useKickStart is set.
    const Case cases[] = {
        // Digital: 0 to 100 of 200 km/h in 2 s.
        {{DECODER_TYPE_DCC_TRAIN, 100, 1000, 0, 200.0, 0.0, 0.0, 100.0, 2000, false},
         BaseManager::GEN_TRAIN_PARAMS_CAUSE_DIGITAL_UPDATE,
         {TRAIN, DECODER_TYPE_DCC_TRAIN, true, 100, 550, 40, 0}},
        // Braking from 50 to 0 in 3 s, caught at 25 km/h: the rest of the
        // ramp, 1500 ms, and the slope continued below the lowest PWM,
        // 150 * 1500 / 175 ms more.
        {{DECODER_TYPE_ANALOG_DC, 200, 900, 50, 100.0, 25.0, 50.0, 0.0, 3000, false},
         BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_NEW_BLOCK,
         {TRAIN, DECODER_TYPE_ANALOG_DC, true, 375, 50, 56, 0}},
        {{DECODER_TYPE_ANALOG_DC, 200, 900, 50, 100.0, 0.0, 0.0, 0.0, 3000, true},
         BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE,
         {TRAIN, DECODER_TYPE_ANALOG_DC, false, 50, 50, 0, 0}},
        // Starting from standstill with a kick of (200 + 900) / 2.
        {{DECODER_TYPE_ANALOG_DC, 200, 900, 50, 100.0, 0.0, 0.0, 50.0, 1000, true},
         BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE,
         {TRAIN, DECODER_TYPE_ANALOG_DC, true, 200, 550, 20, 550}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TrainView> view = train(c.drive);
        BaseManager::train_parameters_for_brick_t p = access->trainParams(view.get(), c.cause);
        const BaseManager::train_parameters_for_brick_t& e = c.expected;
        EXPECT_EQ(p.trainId, e.trainId);
        EXPECT_EQ(p.decoderType, e.decoderType);
        // The start PWM differs in all four rows, so it tells in a failure message which row is
        // meant.
        EXPECT_EQ(p.activateMux, e.activateMux) << e.startPwm;
        EXPECT_EQ(p.startPwm, e.startPwm);
        EXPECT_EQ(p.endPwm, e.endPwm);
        EXPECT_EQ(p.durationCnt, e.durationCnt) << e.startPwm;
        EXPECT_EQ(p.kickStartPwm, e.kickStartPwm) << e.startPwm;
    }

    // A fresh view is needed because trainParams() also writes to the view: for a new block it
    // replaces the ramp by its remaining part. At 25 on the way from 50 to 0, half of the 3000 ms
    // is left.
    std::unique_ptr<TrainView> caught = train(cases[1].drive);
    access->trainParams(caught.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_NEW_BLOCK);
    EXPECT_EQ(caught->getValueP("driveDuration")->asInt(), 1500);
    EXPECT_DOUBLE_EQ(caught->getValueP("startSpeed")->asDouble(), 25.0);
    // The two values were written back by the manager itself and must not look like a change that
    // still has to be sent.
    EXPECT_FALSE(caught->getPar("driveDuration")->undeployed());
    EXPECT_FALSE(caught->getPar("startSpeed")->undeployed());
}

// Steps are spread evenly over PWM 1 to 1000 and rounded down, so the top step comes only at 1000.
// With 28 steps, 37 gives 1 + 36 * 27 / 999, still 1, while 38 gives exactly 2.
TEST_F(BaseManagerTrainDriveTest, SpeedStepsOfADigitalTrain)
{
    struct Case {
        int decoderType;
        int speedSteps;
        int pwm;
        int step;
    };
    // With 128 steps, and with decoder types 2 and 3, the lowest step is 2 and the highest 127 or
    // 15. Types 2 and 3 do not look at speedSteps. The result is 0 for a PWM outside 1 to 1000,
    // for type 1 with 0 or 27 steps, and for type 7.
    const Case cases[] = {
        {1, 28, 1, 1},   {1, 28, 37, 1},  {1, 28, 38, 2},  {1, 28, 999, 27}, {1, 28, 1000, 28}, {1, 28, 100, 3},
        {1, 28, 550, 15}, {1, 14, 77, 1},  {1, 14, 78, 2},  {1, 14, 998, 13}, {1, 14, 1000, 14}, {1, 128, 1, 2},
        {1, 128, 998, 126}, {1, 128, 1000, 127}, {2, 0, 1, 2}, {3, 0, 999, 14}, {2, 0, 1000, 15}, {1, 28, 0, 0},
        {1, 28, 1001, 0}, {3, 0, 0, 0},  {3, 0, 1001, 0}, {1, 0, 500, 0},  {1, 27, 500, 0}, {7, 28, 500, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TrainView> view = train(STARTING_DC);
        view->setPar("decoderType", c.decoderType);
        view->setPar("speedSteps", c.speedSteps);
        // No row expects -1, so a step that was never set cannot pass.
        int step = -1;
        capturedOutput([&] { step = access->speedStep(view.get(), c.pwm); });
        EXPECT_EQ(step, c.step) << c.decoderType << " " << c.speedSteps << " " << c.pwm;
    }
}

// The first number of the line is the stamp at which the brick starts. A single brick has nobody
// to wait for and gets -1, at once. Several bricks get a common stamp ahead of the board's, 10
// stamps per brick in these tests. 200, 620 and 20 are start PWM, end PWM and duration count.
TEST_F(BaseManagerTrainDriveTest, AllBricksUnderATrainGetOneFutureStamp)
{
    std::unique_ptr<TrainView> view = train(STARTING_DC);
    feed(1);
    access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    EXPECT_EQ(driveLines(1), (Lines{"ruvo train chgDirPwm -1 0 200 620 20 0"}));

    feed(2);
    feed(3);
    access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    for (int port = 1; port <= 3; ++port) {
        EXPECT_EQ(driveLines(port), (Lines{"ruvo train chgDirPwm 30 0 200 620 20 0"})) << port;
    }

    // Only the train's list is emptied. The three old plugs live on in the fixture, and the train
    // now stands on two new ones.
    access->trainPlugLists().clear();
    feed(1);
    feed(2);
    // Two bricks get a lead of 20, and 990 + 20 = 1010 runs past the end of the counter. It goes
    // on with 1 after 999, so the stamp is 1010 - 999 = 11.
    moveTimeBaseTo(990);
    access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    EXPECT_EQ(driveLines(1), (Lines{"ruvo train chgDirPwm 11 0 200 620 20 0"}));
    EXPECT_EQ(driveLines(2), (Lines{"ruvo train chgDirPwm 11 0 200 620 20 0"}));
}

// Follows the common stamp into the devices: the bricks must hold their old PWM until it comes and
// then change in the same millisecond.
TEST_F(BaseManagerTrainDriveTest, TheBricksUnderATrainSwitchTogether)
{
    std::unique_ptr<TrainView> view = train(STARTING_DC);
    for (int port = 1; port <= 3; ++port) {
        feed(port);
    }
    access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    auto pwms = [&] {
        std::vector<int> values;
        for (int port = 1; port <= 3; ++port) {
            // The loop stops at port 3 because only the first three bricks are set up as track
            // bricks, which have a PWM to ask for.
            values.push_back(std::dynamic_pointer_cast<simulation::CChainTrainBrick>(board.chain().base(0).brick(port))
                                 ->pwm(1));
        }
        return values;
    };
    // Stamp 30 is 150 ms ahead of the devices' time base.
    board.timeBase().advance(0, 149000000L);
    // 149 ms have passed, one short of the 150 ms of stamp 30.
    EXPECT_EQ(pwms(), (std::vector<int>{0, 0, 0}));
    board.timeBase().advance(0, 1000000L);
    EXPECT_EQ(pwms(), (std::vector<int>{200, 200, 200}));
    // The ramp takes 20 counts of 50 ms, so one second after the start it has reached its end.
    board.timeBase().advance(1, 0);
    EXPECT_EQ(pwms(), (std::vector<int>{620, 620, 620}));
}

// Two bricks would normally share a stamp. When the board has none, the lead must not be added to
// its -1, which would give 19 as a seemingly valid stamp; both bricks get the plain -1 instead.
TEST_F(BaseManagerTrainDriveTest, WithoutATimeBaseTheBricksSwitchAtOnce)
{
    std::unique_ptr<TrainView> view = train(STARTING_DC);
    feed(1);
    feed(2);
    moveTimeBaseTo(995);
    // The PRU memory unmapped: the board gives -1.
    hardware::testing::TestBrain* testBrain = static_cast<hardware::testing::TestBrain*>(board.brain());
    // The pointer is kept and put back right after the drive, so that the checks and the teardown
    // find the board with its memory again.
    unsigned int* memory = testBrain->bbb_.pru0.pruDataMem_int;
    testBrain->bbb_.pru0.pruDataMem_int = nullptr;
    ASSERT_EQ(board.brain()->getTimestamp(), -1);
    access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    testBrain->bbb_.pru0.pruDataMem_int = memory;
    EXPECT_EQ(driveLines(1), (Lines{"ruvo train chgDirPwm -1 0 200 620 20 0"}));
    EXPECT_EQ(driveLines(2), (Lines{"ruvo train chgDirPwm -1 0 200 620 20 0"}));
}

// A brick still changing to AC must not hold up the others: its line is kept back until it
// answers, while a brick already in AC gets its own at once.
TEST_F(BaseManagerTrainDriveTest, AnAcDriveLineWaitsForItsOwnBrickOnly)
{
    // The process clock stands still: a wait for a brick would never end.
    testsupport::InstalledClock clock(100, 0);
    std::unique_ptr<TrainView> view = train(STARTING_DC);
    view->setPar("decoderType", DECODER_TYPE_ANALOG_AC);
    for (int port = 1; port <= 2; ++port) {
        PlugView* plug = feed(port);
        // The manager needs to know the plug as an object and to hear from the brick which plug
        // sits in it. The turns below let it take in that report.
        plug->setParValue("itemShortDescription", "track");
        access->objects().add(plug);
        device(port).reportPnpId(protocols::RuvoAppMsg::BRICK, plug->serialNumber().getAsStr());
    }
    capturedOutput([&] {
        for (int turn = 0; turn < 5; ++turn) {
            manager->task();
        }
    });
    // Drops what the bricks were sent while the plugs were taken in, so that the counts below
    // start at zero.
    driveLines(1);
    driveLines(2);
    // Brick 1 runs AC already; brick 2 is told to and has not answered yet.
    brick(1)->setState(hardware::BRICK_SM_AC_PWM_SYNC);
    brick(2)->setState(hardware::BRICK_SM_DC_PWM_HL);
    std::string log =
        capturedOutput([&] { access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE); });
    // A line sent to a brick in the wrong mode would show up as this message in the log.
    EXPECT_FALSE(contains(log, "BrickWorkingMode is not Train")) << log;
    EXPECT_EQ(driveLines(1).size(), 1u);
    EXPECT_TRUE(driveLines(2).empty());
    // A reference to the device's growing list, so the second count further down also sees the
    // lines that came in between. It must still be 1: the brick is told its mode once, not again
    // in each turn.
    const std::vector<std::string>& lines = device(2).commands();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ruvo submode acSync"), 1);

    // Its answer lets its line go.
    capturedOutput([&] {
        for (int turn = 0; turn < 5; ++turn) {
            manager->task();
        }
    });
    const Lines second = driveLines(2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].rfind("ruvo train chgDirPwm ", 0), 0u) << second[0];
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ruvo submode acSync"), 1);
    // The fixture owns these plugs, so the manager's object list must let go of them before they
    // are destroyed.
    for (const std::unique_ptr<PlugView>& plug : plugs) {
        access->objects().remove(plug.get());
    }
}

// A bridge's line ends with the channel counted from 1, so channel 1 is written as 2.
TEST_F(BaseManagerTrainDriveTest, ABridgeChannelIsNamedAndRefusesAnAcTrain)
{
    std::unique_ptr<TrainView> view = train(STARTING_DC);
    feed(1, 1, 14);
    access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    EXPECT_EQ(driveLines(1), (Lines{"ruvo train chgDirPwm -1 0 200 620 20 0 2"}));

    view->setPar("decoderType", DECODER_TYPE_ANALOG_AC);
    // A target other than 0 makes the stop visible, since the train's speed is 0 from the start.
    view->setPar("speedTarget", 60.0);
    access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    EXPECT_TRUE(driveLines(1).empty());
    EXPECT_EQ(notifications(1), (std::vector<int>{NOTIFICATION_ID_ERROR_AC_TRAINS_ON_BRIDGEPEV}));
    // No brick drives it: it stands, here and through the plan manager.
    EXPECT_EQ(stopActions(), (std::vector<int>{TRAIN}));
    EXPECT_DOUBLE_EQ(view->getValueP("speed")->asDouble(), 0.0);
    EXPECT_DOUBLE_EQ(view->getValueP("speedTarget")->asDouble(), 0.0);
    // The plan manager's answer drives it again: told once more, stopped once.
    access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    // The first refusal already set the target to 0, so there is nothing left to stop. The user is
    // told again, but no second action goes out, which keeps the two managers from answering each
    // other without end.
    EXPECT_EQ(notifications(1), (std::vector<int>{NOTIFICATION_ID_ERROR_AC_TRAINS_ON_BRIDGEPEV}));
    EXPECT_TRUE(stopActions().empty());

    // A plug beside the bridge drives it: it goes on.
    view->setPar("speedTarget", 60.0);
    // One plug that can drive the AC train is enough: the refusal by the bridge then no longer
    // stops it.
    feed(2);
    access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    EXPECT_TRUE(stopActions().empty());
    EXPECT_DOUBLE_EQ(view->getValueP("speedTarget")->asDouble(), 60.0);
}

// A multiplexer on brick 4 with the train's plug on its channel 3.
class MultiplexerDriveTest : public BaseManagerTrainDriveTest {
protected:
    // The multiplexer has a plug of its own, id 90, apart from the plugs in its channels. The
    // controller has to be connected and set to multiplexer mode before its working mode can be
    // cast to BrickWMMux.
    MultiplexerDriveTest() : own(feedPlug(90, "PL01000000000090"))
    {
        controller.connect(brick(4));
        controller.setWorkingMode(hardware::BRICK_WORKING_MODE_MUX, brick(4), 12);
        mux = static_cast<hardware::BrickWMMux*>(controller.getWorkingMode());
        access->brickControllers()[Serial("PL01000000000090")] = &controller;
        access->plugsMap()[std::make_pair(Serial("PL01000000000090"), 0)] = own.get();
        // feed() ties the plug to brick 4 as if it sat there directly. The channel entry and the
        // `boxes` entry, which leads from its serial to that of the multiplexer, are what place it
        // inside.
        inMux = feed(4);
        mux->addObject(inMux, 3);
        access->boxes().emplace(inMux->serialNumber(), Serial("PL01000000000090"));
    }

    // The map points to this class's own controller, which is destroyed before the manager in the
    // base class. The entry must be gone by then.
    ~MultiplexerDriveTest() override { access->brickControllers().clear(); }

    std::unique_ptr<PlugView> own;
    hardware::RailroadBrickController controller;
    // Belongs to the controller.
    hardware::BrickWMMux* mux = nullptr;
    PlugView* inMux = nullptr;
};

// Bridge and multiplexer are two bricks, so both get stamp 20. The channel has to be switched on
// before the drive line, or the ramp would not reach the track. The bridge's channel 0 appears as
// the trailing 1, and the multiplexer's line has no such number.
TEST_F(MultiplexerDriveTest, ADrivenTrainActivatesItsChannelAndABridgeBesideItStaysApart)
{
    std::unique_ptr<TrainView> view = train(STARTING_DC);
    feed(1, 0, 14);
    access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    EXPECT_EQ(driveLines(1), (Lines{"ruvo train chgDirPwm 20 0 200 620 20 0 1"}));
    EXPECT_EQ(driveLines(4), (Lines{"box emc 3", "ruvo train chgDirPwm 20 0 200 620 20 0"}));
    EXPECT_FALSE(mux->isMuxDetectionModeEnabled());

    // Another plug of the multiplexer stays quiet while channel 3 is driven.
    std::unique_ptr<PlugView> quiet = feedPlug(92, "PL01000000000092");
    mux->addObject(quiet.get(), 5);
    access->boxes().emplace(Serial("PL01000000000092"), Serial("PL01000000000090"));
    access->pnps()[Serial("PL01000000000092")] = brick(4);
    std::string log = capturedOutput([&] { access->sendText(Serial("PL01000000000092"), "ruvo train pwm 40"); });
    EXPECT_TRUE(driveLines(4).empty());
    EXPECT_TRUE(contains(log, "PL01000000000092: message will not be sent because the plug is deactivated")) << log;

    // Letting the channel go brings back detection, which is off while a channel drives.
    access->muxDeactivate(mux, inMux->serialNumber());
    EXPECT_TRUE(mux->isMuxDetectionModeEnabled());

    // A standing train activates no channel; its line still goes out.
    std::unique_ptr<TrainView> standing = train({DECODER_TYPE_ANALOG_DC, 200, 900, 50, 100.0, 0, 0, 0, 0, false});
    access->drive(standing.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    EXPECT_EQ(driveLines(4), (Lines{"ruvo train chgDirPwm 20 0 50 50 0 0"}));
    EXPECT_TRUE(mux->isMuxDetectionModeEnabled());
}

// Switching the channel takes 100 ms. A stamp taken before that wait would be 20, exactly the time
// at which the lines go out, and the bricks would have no lead left.
TEST_F(MultiplexerDriveTest, TheSharedStampIsTakenAfterTheMultiplexerSwitched)
{
    std::unique_ptr<TrainView> view = train(STARTING_DC);
    feed(1, 0, 14);
    std::vector<int> leads;
    // The LED thread sleeps through the same waits: it goes first.
    board.brain()->stopBlink();
    {
        // The multiplexer's 100 ms switch wait passes on the board's time base.
        testsupport::InstantDelay boardTime([&](long us) {
            board.timeBase().advance(0, us * 1000L);
            hardware::CSimulatedPruDriver::getInstance()->update();
        });
        access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    }
    // The local name hides the fixture's board, hence the `this->`. 100 ms at 5 ms per stamp give
    // 20.
    const int board = this->board.brain()->getTimestamp();
    ASSERT_EQ(board, 20);
    for (int port : {1, 4}) {
        for (const std::string& line : driveLines(port)) {
            if (line.rfind("ruvo train chgDirPwm ", 0) == 0) {
                // The text before the stamp is 21 characters long, and stoi() stops at the blank
                // behind the number.
                leads.push_back(std::stoi(line.substr(21)) - board);
            }
        }
    }
    // Both bricks got the line 20 steps (100 ms) ahead of the board.
    EXPECT_EQ(leads, (std::vector<int>{20, 20}));
}

// With the middle rail set, the ramp goes to the bridge connected to the multiplexer's own plug,
// not to the multiplexer. Without such a bridge the channel is still switched, but no ramp is sent
// and the user is warned.
TEST_F(MultiplexerDriveTest, WithAcPowerTheConnectedBridgeDrivesTheChannel)
{
    Settings::getInstance()->setMiddleRail(true);
    Settings::getInstance()->setMinPwm(40);
    std::unique_ptr<TrainView> view = train(STARTING_DC);
    std::string log = capturedOutput(
        [&] { access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE); });
    EXPECT_EQ(driveLines(4), (Lines{"box emc 3", "box msrec 1 3"}));
    EXPECT_TRUE(contains(log, "Kein muxPlugV oder BRIDGE-GOX nicht verbunden")) << log;
    EXPECT_EQ(notifications(1), (std::vector<int>{NOTIFICATION_ID_WARNING_MUX_NOT_CONNECTED_WITH_BRIDGE_GOX}));

    std::unique_ptr<PlugView> bridge = feedPlug(91, "PL01000000000091");
    access->pnps()[Serial("PL01000000000091")] = brick(3);
    own->setConnectedPlug(bridge.get(), false);
    access->drive(view.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    // The first drive already switched the channel, so the multiplexer gets nothing more. The
    // bridge is the only brick driven and therefore starts at once.
    EXPECT_TRUE(driveLines(4).empty());
    EXPECT_EQ(driveLines(3), (Lines{"ruvo train chgDirPwm -1 0 200 620 20 0"}));

    access->muxDeactivate(mux, inMux->serialNumber());
    EXPECT_EQ(driveLines(4), (Lines{"box smr 0"}));
    // When the channel is let go, the bridge falls back to the minimum PWM set above.
    EXPECT_EQ(driveLines(3), (Lines{"ruvo train pwm 40"}));
    // `own` lives longer than the local bridge, so the connection has to be cut here.
    own->setConnectedPlug(nullptr, false);
}

// Goes through the conditions of a reversal one after the other, each call getting one step
// further than the last: detection mode, the multiplexer's own plug among the objects, a bridge
// connected to it, and a controller for that bridge.
TEST_F(MultiplexerDriveTest, AnAcTrainOnAMultiplexerChannelIsReversedThroughItsBridge)
{
    Settings::getInstance()->setMiddleRail(true);
    std::unique_ptr<TrainView> view = train(STARTING_DC);
    view->setPar("decoderType", DECODER_TYPE_ANALOG_AC);
    view->setPar("direction", 1);
    auto reverse = [&] {
        view->getValueP("direction")->request(view->getValueP("direction")->asInt() == 1 ? -1 : 1);
        return capturedOutput([&] { access->changeDirectionAC(view.get()); });
    };

    // While the multiplexer drives, no change starts.
    mux->activate(3, false);
    std::string log = reverse();
    EXPECT_TRUE(contains(log, "ChangeDir Train:5: MUX not in detection mode")) << log;
    mux->deactivate(3);
    driveLines(4);

    // Without the multiplexer's own plug view the walk stops.
    log = reverse();
    EXPECT_TRUE(contains(log, "PlugView der MUX:PL01000000000090 ist nullptr")) << log;
    access->objects().add(own.get());
    log = reverse();
    EXPECT_TRUE(contains(log, "MUX:90: Verbundenes PlugView ist nullptr")) << log;
    // This is the first notification to arrive, so the two refusals before it only wrote to the
    // log.
    EXPECT_EQ(notifications(1), (std::vector<int>{NOTIFICATION_ID_WARNING_MUX_NOT_CONNECTED_WITH_BRIDGE_GOX}));

    std::unique_ptr<PlugView> bridge = feedPlug(91, "PL01000000000091");
    own->setConnectedPlug(bridge.get(), false);
    hardware::RailroadBrickController bridgeController;
    bridgeController.connect(brick(3));
    bridgeController.setWorkingMode(hardware::BRICK_WORKING_MODE_TRAIN, brick(3), 1);
    access->brickControllers()[Serial("PL01000000000091")] = &bridgeController;
    reverse();
    EXPECT_EQ(driveLines(4), (Lines{"box emc 3"}));
    EXPECT_FALSE(mux->isMuxDetectionModeEnabled());
    EXPECT_FALSE(mux->isMuxAcDirChangeStartedAndActChSet());
    // The value starts at 1 and each call asks for the opposite of the current one, so it is 1
    // again only if an even number of the four requests was taken.
    EXPECT_EQ(view->getValueP("direction")->asInt(), 1);
    own->setConnectedPlug(nullptr, false);
    access->objects().remove(own.get());
}

// The train on a multiplexer channel follows the track's "trainID": an
// analogue train is driven at once, a digital one activates the channel
// only while it moves, and a freed track lets the channel go.
TEST_F(MultiplexerDriveTest, ATrackInAMultiplexerFollowsItsTrain)
{
    // The manager looks up a train by the id in the track's "trainID", so all three must be among
    // its objects before the first request.
    std::unique_ptr<TrainView> analogue = train(STARTING_DC);
    std::unique_ptr<TrainView> standing = train({DECODER_TYPE_DCC_TRAIN, 0, 0, 0, 100.0, 0.0, 0, 0, 0, false});
    standing->setPar("id", 6);
    std::unique_ptr<TrainView> moving = train({DECODER_TYPE_DCC_TRAIN, 0, 0, 0, 100.0, 40.0, 0, 0, 0, false});
    moving->setPar("id", 7);
    for (TrainView* view : {analogue.get(), standing.get(), moving.get()}) {
        access->objects().add(view);
    }
    // The fixture already filed the plug under the train. Without this the first row would find an
    // entry it did not make.
    access->trainPlugLists().clear();
    inMux->setPar("trainID", 0);

    struct Case {
        int trainId;
        Lines lines;
        bool detecting;
    };
    // The rows build on each other. Train 5 takes the channel and 0 frees it, so that standing
    // train 6 can be seen to leave it alone; moving train 7 takes it again without a drive line,
    // since its speed travels in the digital signal.
    const Case cases[] = {
        {TRAIN, {"box emc 3", "ruvo train chgDirPwm -1 0 200 620 20 0"}, false},
        {0, {}, true},
        {6, {}, true},
        {7, {"box emc 3"}, false},
        {0, {}, true},
    };
    for (const Case& c : cases) {
        inMux->getValueP("trainID")->request(c.trainId);
        capturedOutput([&] { access->processUpdates(inMux); });
        EXPECT_EQ(driveLines(4), c.lines) << c.trainId;
        EXPECT_EQ(mux->isMuxDetectionModeEnabled(), c.detecting) << c.trainId;
        EXPECT_EQ(inMux->getValueP("trainID")->asInt(), c.trainId);
        if (c.trainId != 0) {
            // The entry carries channel 0, the plug's own channel, not channel 3 of the
            // multiplexer.
            EXPECT_EQ(access->trainPlugLists()[c.trainId].count({inMux, 0}), 1u) << c.trainId;
        }
    }
    for (TrainView* view : {analogue.get(), standing.get(), moving.get()}) {
        access->objects().remove(view);
    }
}

// While another channel drives, a track in the multiplexer may not change
// its output: the polarity is taken and nothing is sent.
TEST_F(MultiplexerDriveTest, InPureDigitalOperationATrackInAMultiplexerFollowsItsDigitalTrain)
{
    Settings::getInstance()->setPureDigital(true);
    std::unique_ptr<TrainView> standing = train({DECODER_TYPE_DCC_TRAIN, 0, 0, 0, 100.0, 0.0, 0, 0, 0, false});
    standing->setPar("id", 6);
    std::unique_ptr<TrainView> moving = train({DECODER_TYPE_DCC_TRAIN, 0, 0, 0, 100.0, 40.0, 0, 0, 0, false});
    moving->setPar("id", 7);
    for (TrainView* view : {standing.get(), moving.get()}) {
        access->objects().add(view);
    }
    inMux->setPar("trainID", 0);
    struct Case {
        int trainId;
        Lines lines;
        bool detecting;
        bool digital;
    };
    // Going from 7 to 6 directly shows that a standing digital train also frees a channel that the
    // moving one before it held.
    const Case cases[] = {
        {7, {"box emc 3"}, false, true},
        {6, {}, true, false},
        {0, {}, true, false},
    };
    for (const Case& c : cases) {
        inMux->getValueP("trainID")->request(c.trainId);
        capturedOutput([&] { access->processUpdates(inMux); });
        EXPECT_EQ(driveLines(4), c.lines) << c.trainId;
        EXPECT_EQ(mux->isMuxDetectionModeEnabled(), c.detecting) << c.trainId;
        // The plug may wait in digiPlugsToAdd or already be in digiPlugs. Adding the counts
        // accepts either but not both.
        EXPECT_EQ(access->digiPlugsToAdd().count(inMux) + access->digiPlugs().count(inMux), c.digital ? 1u : 0u)
            << c.trainId;
        for (int id : {6, 7}) {
            // Only the train now on the track may hold the plug, so a change must also remove it
            // from the train before. find() is used because the index operator would create the
            // entry it looks for.
            const auto held = access->pureDigiMuxPlugs().find(id);
            const bool holds = held != access->pureDigiMuxPlugs().end() && held->second.count({inMux, 0}) != 0;
            EXPECT_EQ(holds, id == c.trainId) << c.trainId << " " << id;
        }
        // Nothing moves the waiting plugs on in this test, so they are cleared to let the next row
        // see only its own.
        access->digiPlugsToAdd().clear();
    }
    for (TrainView* view : {standing.get(), moving.get()}) {
        access->objects().remove(view);
    }
    Settings::getInstance()->setPureDigital(false);
}

// A plug left in digiPlugs would go on being treated as part of the digital signal, and its own
// polarity line would not be sent. The track is on brick 2, outside the multiplexer.
TEST_F(MultiplexerDriveTest, ATrackADigitalTrainHandsToAnAnalogueOneIsNoDigitalPlugAnyMore)
{
    std::unique_ptr<TrainView> digital = train({DECODER_TYPE_DCC_TRAIN, 0, 0, 0, 100.0, 0.0, 0, 0, 0, false});
    digital->setPar("id", 6);
    std::unique_ptr<TrainView> analogue = train(STARTING_DC);
    for (TrainView* view : {digital.get(), analogue.get()}) {
        access->objects().add(view);
    }
    PlugView* track = feed(2);
    // Sets up by hand what the time under digital train 6 would have left behind.
    track->setPar("trainID", 6);
    access->digiPlugs().insert(track);
    driveLines(2);
    track->getValueP("trainID")->request(TRAIN);
    capturedOutput([&] { access->processUpdates(track); });
    EXPECT_EQ(access->digiPlugs().count(track), 0u);
    driveLines(2);
    track->getValueP("polarity")->request(1);
    capturedOutput([&] { access->processUpdates(track); });
    const Lines lines = driveLines(2);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ruvo train dir 1"), lines.end()) << ::testing::PrintToString(lines);
    for (TrainView* view : {digital.get(), analogue.get()}) {
        access->objects().remove(view);
    }
}

TEST_F(MultiplexerDriveTest, APolarityInAMultiplexerThatDrivesAnotherChannelIsTakenButNotSent)
{
    // Channel 5 drives while the plug sits on channel 3, and the brick has one output for both: a
    // polarity line now would turn the wrong train.
    mux->activate(5, false);
    driveLines(4);
    // Counts all lines, not only drive lines, so nothing at all may go out unnoticed.
    const size_t before = device(4).commands().size();
    inMux->getValueP("polarity")->request(1);
    std::string log = capturedOutput([&] { access->processUpdates(inMux); });
    EXPECT_EQ(device(4).commands().size(), before);
    EXPECT_EQ(inMux->getValueP("polarity")->asInt(), 1);
    EXPECT_TRUE(contains(log, "plug not activated")) << log;

    // With the other channel freed, the same kind of request reaches the brick, which shows that
    // only the busy multiplexer held it back.
    mux->deactivate(5);
    inMux->getValueP("polarity")->request(0);
    capturedOutput([&] { access->processUpdates(inMux); });
    ASSERT_FALSE(device(4).commands().empty());
    EXPECT_EQ(device(4).commands().back(), "ruvo train dir 0");
}

// A two-channel bridge may not sit in a multiplexer: the user is told and
// nothing is sent.
TEST_F(MultiplexerDriveTest, ATwoChannelBridgeInAMultiplexerIsRefused)
{
    std::unique_ptr<PlugView> bridge = feedPlug(93, "PL01000000000093", trackplan::ITEM_SUBTYPE_BRIDGE_PEV);
    ASSERT_TRUE(bridge->isBridgePEV());
    mux->addObject(bridge.get(), 6);
    access->boxes().emplace(Serial("PL01000000000093"), Serial("PL01000000000090"));
    access->pnps()[Serial("PL01000000000093")] = brick(4);
    driveLines(4);
    const size_t before = device(4).commands().size();
    // The polarity is requested on the first of the bridge's two channels, since each has its own
    // power supply parameters.
    bridge->getPowerSupplyParameters(0).requestPar("polarity", 1);
    capturedOutput([&] { access->processUpdates(bridge.get()); });
    EXPECT_EQ(device(4).commands().size(), before);
    EXPECT_EQ(notifications(1), (std::vector<int>{NOTIFICATION_ID_ERROR_BRIDGEPEV_IN_MUX}));
}

// An analogue train that becomes active or changes its drive is driven at
// once; a digital one is left to the digital bus.
TEST_F(BaseManagerTrainDriveTest, AnAnalogueTrainIsDrivenWhenItComesAndWhenItChanges)
{
    std::unique_ptr<TrainView> view = train(STARTING_DC);
    view->setPar("type", static_cast<int>(OBJECT_TYPE_TRAIN));
    view->setPar("active", 1);
    feed(1);
    capturedOutput([&] { access->processNew(view.get()); });
    // Once for the blocks it stands in, once for its drive not yet sent.
    EXPECT_EQ(driveLines(1),
              (Lines{"ruvo train chgDirPwm -1 0 200 620 20 0", "ruvo train chgDirPwm -1 0 200 620 20 0"}));

    view->getValueP("speed")->request(60.0);
    view->getValueP("endSpeed")->request(0.0);
    // Two values changed, but one line carries the whole new ramp. Afterwards nothing of the view
    // is left to be sent.
    capturedOutput([&] { access->processUpdates(view.get()); });
    EXPECT_EQ(driveLines(1).size(), 1u);
    EXPECT_FALSE(view->undeployed());

    view->setPar("decoderType", DECODER_TYPE_DCC_TRAIN);
    view->getValueP("speed")->request(20.0);
    capturedOutput([&] { access->processUpdates(view.get()); });
    EXPECT_TRUE(driveLines(1).empty());
}

// The reversal pulse turns the train round whichever way it faces, so it makes sense only from 1
// to -1 or back. If either side is 0, the new direction is just noted. The request is used up in
// all three rows, or it would come back on the next turn.
TEST_F(BaseManagerTrainDriveTest, AnAcTrainIsReversedOnlyBetweenKnownDirections)
{
    std::unique_ptr<TrainView> view = train(STARTING_DC);
    view->setPar("decoderType", DECODER_TYPE_ANALOG_AC);
    feed(1);
    struct Case {
        int current;
        int requested;
        size_t pulses;
    };
    const Case cases[] = {{1, -1, 1}, {0, 1, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        view->setPar("direction", c.current);
        view->getValueP("direction")->request(c.requested);
        access->changeDirectionAC(view.get());
        EXPECT_EQ(driveLines(1).size(), c.pulses) << c.current << " " << c.requested;
        EXPECT_EQ(view->getValueP("direction")->asInt(), c.requested);
        EXPECT_FALSE(view->getValueP("direction")->requested());
    }
}

// Four bricks, two with subtype 1 and two without, lead to one action for each of the two sizes.
// The subtype has to be read before the check that depends on it.
TEST_F(BaseManagerTrainDriveTest, TheFirstBrickOfEachSizeIsAnnouncedOnce)
{
    std::string log = capturedOutput([&] {
        for (int port = 1; port <= 4; ++port) {
            brick(port)->readSubtype();
            access->checkBrickType(brick(port));
        }
    });
    auto count = [&](const std::string& part) {
        size_t found = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) {
            ++found;
        }
        return found;
    };
    EXPECT_EQ(count("\"actionID\" : 40"), 1u) << log;
    EXPECT_EQ(count("\"actionID\" : 41"), 1u) << log;
    EXPECT_TRUE(Settings::getInstance()->isDetectedMuxOrPsAndBrickM());
    EXPECT_TRUE(Settings::getInstance()->isDetectedMuxOrPsAndBrickH());
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
