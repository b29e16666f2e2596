// The base manager's object updates and plug outputs, in the test's process,
// over a simulated chain of two bricks and real queues to a recording
// communication manager.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "hardware/brain/Brain.h"
#include "railroad/hardware/brick/BrickWMBox.h"
#include "railroad/hardware/brick/BrickWMCharlie.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/CalibrationView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/ScriptedManager.h"
#include "simulation/chain/CSimulatedChain.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/SettingsKept.h"
#include "trackplan/elements/TrackplanElementType.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::Brick;
using hardware::RailroadBrickController;
using hardware::Serial;
using testmanagers::ManagerBoard;
using testmanagers::ScriptedManager;
using testsupport::capturedOutput;
using testsupport::contains;
using testsupport::SettingsKept;
using trackplan::PlugView;

// Both line and message comparisons in the tests use ordered vectors, so a wrong order, a repeated
// line or an extra line fails as surely as a missing one.
typedef std::vector<std::string> lines_t;

// The ports in this description are the numbers that device() and brick() take, and the
// constructor reads a starting count for ports 1 and 2, so a further brick needs that loop
// extended too.
const char* const TWO_BRICKS = R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"},
                                                         {"port": 2, "serial": "RB01000000000002"}]}]})";

// One SET or notification as a manager received it.
struct sent_t {
    // The manager type of the receiver, compared with PLAN, WEB and DB.
    int receiver;
    int command;
    // A copy of the command's JSON, because the command itself is deleted at the end of the
    // onMessage callback.
    Json::Value content;
};

// A test changes an object, hands it to the manager through `access`, then reads lines() for what
// reached a brick and messages() for what reached other managers. Both return only what is new
// since their last call, so tests also call them with the result dropped, to clear away the
// traffic of their preparation.
class BaseManagerObjectUpdatesTest : public ::testing::Test {
protected:
    // The bases are detected before the bricks, and both before the manager is built on the brain.
    // The communicator exists by then as well, so its callbacks are in place before the manager
    // can send anything.
    BaseManagerObjectUpdatesTest() : board("", TWO_BRICKS)
    {
        EXPECT_EQ(board.brain()->detectBases(), 0);
        EXPECT_EQ(board.brain()->detectBricks(), 0);
        com.reset(new ScriptedManager(MANAGER_TYPE_COMMUNICATOR));
        com->onMessage = [this](const IMessage& message) {
            // The unique_ptr takes over the command that cmd() returns, so content has to be
            // copied into `received` before the callback ends.
            std::unique_ptr<ICommand> cmd(message.cmd());
            received.push_back({message.receiver().type(), static_cast<int>(cmd->type()), *cmd->content()});
            // A message starts the count of quiet turns again, which is what lets messages() wait
            // for a real pause.
            idleTurns = 0;
        };
        com->onTurn = [this] { ++idleTurns; };
        manager.reset(new BaseManager(board.brain()));
        access.reset(new BaseManagerAccess(*manager));
        // The state is set directly, so the tests work on a running manager without a start-up
        // sequence.
        access->setState(BaseManager::BASE_MANAGER_STATE_RUN);
        // Detection may already have left lines at the bricks. Counting them here makes the first
        // lines() call of a test begin after them.
        for (int port = 1; port <= 2; ++port) {
            seen.push_back(device(port).commands().size());
        }
    }

    ~BaseManagerObjectUpdatesTest() override
    {
        // The body of the destructor runs before the members are destroyed, so `access` and the
        // manager are still alive here. Each object leaves the manager's list before it is
        // deleted; otherwise the manager would be torn down with pointers to freed objects in that
        // list.
        for (IBaseObject* obj : owned) {
            access->objects().remove(obj);
            delete obj;
        }
    }

    // The simulated chain is addressed by port number, while the brain's list starts at zero: port
    // 2 is brick(2) in the chain but elements[1] in the brain.
    simulation::CChainBrick& device(int port) { return *board.chain().base(0).brick(port); }
    Brick* brick(int port) { return board.brain()->bricks->elements.at(static_cast<size_t>(port - 1)); }

    // The lines a brick got since the last call.
    lines_t lines(int port)
    {
        // With three lines seen and five now recorded, the last two are returned and the count
        // moves to five. The result is a copy, so later lines do not alter it.
        const std::vector<std::string>& all = device(port).commands();
        lines_t fresh(all.begin() + static_cast<long>(seen[port - 1]), all.end());
        seen[port - 1] = all.size();
        return fresh;
    }

    // What the other managers got since the last call.
    std::vector<sent_t> messages()
    {
        // The manager is flushed first, then the communicator runs until 21 quiet turns have been
        // counted since the last message. Swapping with an empty vector hands the messages over
        // and leaves `received` empty for the next call.
        access->flush();
        idleTurns = 0;
        com->runUntil([this] { return idleTurns > 20; });
        std::vector<sent_t> result;
        result.swap(received);
        return result;
    }

    // Order and repetitions are kept, so an expected {PLAN, WEB, DB} also demands that sequence
    // and exactly one message for each.
    std::vector<int> receivers(const std::vector<sent_t>& sent)
    {
        std::vector<int> result;
        for (const sent_t& one : sent) {
            result.push_back(one.receiver);
        }
        return result;
    }

    // Takes ownership of the object and enters it in the manager's list, where the code under test
    // can find it by id. The destructor of the fixture undoes both, so a test must not delete the
    // object itself.
    template <typename T>
    T* keep(T* obj)
    {
        owned.push_back(obj);
        access->objects().add(obj);
        return obj;
    }

    // A plug with its master data, plugged into the brick at `port`.
    PlugView* plug(int id, trackplan::plug_type_t type, const char* serial, int port)
    {
        // The subtype is set before initPlugType(). Accepting and deploying at the end leaves no
        // change pending, so what a test sets or requests afterwards is the only change the
        // manager sees.
        PlugView* made = keep(new PlugView());
        made->setParValue("id", id);
        made->setParValue("subtype", type);
        made->setSerialNumber(Serial(serial));
        made->initPlugType();
        made->setParValue("itemShortDescription", "module");
        made->setParValue("itemSubtype", 1);
        made->setParValue("channel", 0);
        made->acceptChange();
        made->deployChange();
        // Port 0 leaves the plug without an entry in pnps(), which is how a test gets a plug that
        // exists but is not plugged in.
        if (port != 0) {
            access->pnps()[Serial(serial)] = brick(port);
        }
        return made;
    }

    // The cast to Mode is unchecked, so `type` and the template argument must agree. A test that
    // needs no special methods can ask for the base class BrickWM, whatever the type. The
    // controller is filed under the plug's serial number, which is the key for plugs and boxes
    // alike.
    template <typename Mode>
    Mode* giveMode(const char* serial, int port, hardware::brick_working_mode_type_t type)
    {
        RailroadBrickController* controller = new RailroadBrickController();
        controller->connect(brick(port));
        controller->setWorkingMode(type, brick(port), 1);
        access->brickControllers()[Serial(serial)] = controller;
        return static_cast<Mode*>(controller->getWorkingMode());
    }

    // As with plug(), the train ends without pending changes. The decoder type decides whether a
    // track treats it as analog or digital.
    TrainView* train(int id, int decoderType)
    {
        TrainView* made = keep(new TrainView());
        made->setParValue("id", id);
        made->setParValue("decoderType", decoderType);
        made->acceptChange();
        made->deployChange();
        return made;
    }

    // Runs the work and returns what it printed. Most callers drop the text to keep the test
    // output readable; some search it for a warning.
    std::string quietly(const std::function<void()>& work) { return capturedOutput(work); }

    // Declared first and therefore destroyed last, after the manager that was built on its brain.
    ManagerBoard board;
    std::unique_ptr<ScriptedManager> com;
    std::unique_ptr<BaseManager> manager;
    std::unique_ptr<BaseManagerAccess> access;
    // Lines already returned for each brick, at index port - 1.
    std::vector<size_t> seen;
    std::vector<sent_t> received;
    // Objects from keep(), deleted by the destructor and not by the manager.
    std::vector<IBaseObject*> owned;
    // Turns of the communicator since its last message; it is raised by onTurn and reset by
    // onMessage and messages().
    int idleTurns = 0;
};

const int PLAN = MANAGER_TYPE_PLAN;
const int WEB = MANAGER_TYPE_WEB;
const int DB = MANAGER_TYPE_DATABASE;

// Asks only whether the parameter is present, whatever its value. A message without a "parameter"
// object, such as a bare notification, gives false.
bool carries(const sent_t& sent, const char* parameter)
{
    return sent.content["parameter"].isMember(parameter);
}

// Each case builds an object with nothing pending, changes a few parameters and sends one update.
// Which managers hear of it depends on the kind of object, on which parameters changed and, for a
// plug, on its master data.
TEST_F(BaseManagerObjectUpdatesTest, EachChangeReachesTheManagersThatNeedIt)
{
    struct Case {
        const char* what;
        std::function<IBaseObject*()> make;
        std::vector<int> receivers;
        // Parameters that every message of the case must contain. Others may be present too; the
        // check does not forbid them.
        std::vector<const char*> carried;
    };
    // The make functions run inside the loop, not here, so each object is created just before its
    // own update. The ids differ because all the objects stay in the manager's list until the test
    // ends.
    const Case cases[] = {
        {"track whose only changes are its train and polarity",
         [&] {
             // Train and polarity alone are no news for the plan manager, so PLAN is missing from
             // the receivers.
             PlugView* track = plug(301, trackplan::PLUG_TYPE_POWERSUPPLY, "PL01000000000301", 0);
             track->getValueP("trainID")->set(4);
             track->getValueP("polarity")->set(1);
             return track;
         },
         {WEB, DB},
         {"trainID", "polarity"}},
        {"track with a further change",
         [&] {
             // One parameter beyond train and polarity, here the name, is enough to bring the plan
             // manager in.
             PlugView* track = plug(302, trackplan::PLUG_TYPE_POWERSUPPLY, "PL01000000000302", 0);
             track->getValueP("trainID")->set(4);
             track->getValueP("name")->set("east");
             return track;
         },
         {PLAN, WEB, DB},
         {"name"}},
        {"plug without master data",
         [&] {
             // Emptying the short description takes away the master data that plug() gave. The
             // change then goes to the database alone.
             PlugView* bare = plug(303, trackplan::PLUG_TYPE_TURNOUT, "PL01000000000303", 0);
             bare->setParValue("itemShortDescription", "");
             bare->getValueP("name")->set("west");
             return bare;
         },
         {DB},
         {"name"}},
        {"train whose only change is active",
         [&] {
             // A change of "active" on its own is sent to nobody, so both lists are empty.
             TrainView* made = train(304, DECODER_TYPE_DCC_TRAIN);
             made->getValueP("active")->set(1);
             return made;
         },
         {},
         {}},
        {"train with a further change",
         [&] {
             // "active" still travels along once another parameter gives a reason to send the
             // train.
             TrainView* made = train(305, DECODER_TYPE_DCC_TRAIN);
             made->getValueP("active")->set(1);
             made->getValueP("name")->set("ICE");
             return made;
         },
         {PLAN},
         {"active", "name"}},
        {"calibration",
         [&] {
             CalibrationView* made = keep(new CalibrationView());
             made->setParValue("id", 306);
             made->acceptChange();
             made->deployChange();
             made->getValueP("voltage")->set(14);
             return made;
         },
         {DB},
         {"voltage"}},
    };
    for (const Case& c : cases) {
        IBaseObject* obj = c.make();
        quietly([&] { access->sendUpdate(obj, RUVOIZE_UPDATE); });
        // Draining the queues in every round keeps a late message of one case out of the next.
        std::vector<sent_t> sent = messages();
        EXPECT_EQ(receivers(sent), c.receivers) << c.what;
        for (const sent_t& one : sent) {
            for (const char* parameter : c.carried) {
                EXPECT_TRUE(carries(one, parameter)) << c.what << ": " << parameter;
            }
        }
    }
}

// The first call has requests to take over, the second has none. Both return 0, but only the first
// may produce messages.
TEST_F(BaseManagerObjectUpdatesTest, APlugNotPluggedInSendsNoLineAndIsReportedOnlyWithChanges)
{
    PlugView* loose = plug(311, trackplan::PLUG_TYPE_TURNOUT, "PL01000000000311", 0);
    // The current value is set to 1 before 3 is requested, so the request is a real change that
    // would call for a line if the plug were on a brick.
    loose->getValueP("state")->set(1);
    loose->getValueP("state")->request(3);
    loose->getValueP("name")->request("west");
    quietly([&] { EXPECT_EQ(access->processUpdates(loose), 0); });
    EXPECT_EQ(receivers(messages()), (std::vector<int>{PLAN, WEB, DB}));
    // The change counts as deployed although no brick received it; otherwise the second call would
    // report it again.
    EXPECT_FALSE(loose->undeployed());

    quietly([&] { EXPECT_EQ(access->processUpdates(loose), 0); });
    EXPECT_TRUE(messages().empty());
    // Nothing read the lines in between, so these two checks cover both calls.
    EXPECT_EQ(lines(1), lines_t{});
    EXPECT_EQ(lines(2), lines_t{});
}

// Requesting subtype 0 takes the type away. The plug has to drop its partner on both sides, lose
// its item and return to default values.
TEST_F(BaseManagerObjectUpdatesTest, APlugLosingItsTypeIsUnlinkedResetAndReportedInFull)
{
    PlugView* lamp = plug(321, trackplan::PLUG_TYPE_ACCESSORY, "PL01000000000321", 1);
    PlugView* partner = plug(322, trackplan::PLUG_TYPE_ACCESSORY, "PL01000000000322", 1);
    // The link, item, state and current are given values that differ from those expected after the
    // reset, so each check below can fail.
    lamp->setConnectedPlug(partner, false);
    lamp->setParValue("connectedItem", 77);
    lamp->setParValue("state", 1);
    lamp->setParValue("current", 5);
    lamp->acceptChange();
    lamp->deployChange();
    messages();

    lamp->getValueP("subtype")->request(0);
    quietly([&] { access->processUpdates(lamp); });
    EXPECT_EQ(lamp->getConnectedPlug(), nullptr);
    EXPECT_EQ(partner->getConnectedPlug(), nullptr);
    EXPECT_EQ(lamp->getValueP("connectedItem")->asInt(), 0);
    EXPECT_EQ(lamp->getValueP("state")->asInt(), 0);
    // The current returns to 2, not to 0 like the state and the item.
    EXPECT_EQ(lamp->getValueP("current")->asInt(), 2);
    std::vector<sent_t> sent = messages();
    EXPECT_EQ(receivers(sent), (std::vector<int>{PLAN, WEB, DB}));
    for (const sent_t& one : sent) {
        // The test changed neither of these parameters after deploying the plug. Their presence
        // shows a full report and not just the changes.
        EXPECT_TRUE(carries(one, "serialNumber") && carries(one, "pulseDuration")) << one.content.toStyledString();
    }
}

TEST_F(BaseManagerObjectUpdatesTest, ANewPlugIsReportedInFullThenDeployed)
{
    PlugView* fresh = plug(331, trackplan::PLUG_TYPE_TURNOUT, "PL01000000000331", 0);
    fresh->getValueP("name")->request("north");
    quietly([&] { EXPECT_EQ(access->processNew(fresh), 0); });
    std::vector<sent_t> sent = messages();
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(receivers(sent), (std::vector<int>{PLAN, WEB, DB}));
    EXPECT_TRUE(carries(sent[0], "serialNumber") && carries(sent[0], "pulseDuration"));
    // The requested name is already the value in the message, so the request is accepted before
    // the report is written.
    EXPECT_EQ(sent[0].content["parameter"]["name"]["value"].asString(), "north");
    EXPECT_FALSE(fresh->undeployed());
}

// Two things are checked on one track: how a polarity change is worded for analog and for digital
// operation, and what the brick is told when the train leaves the track.
TEST_F(BaseManagerObjectUpdatesTest, ATrackTellsItsBrickPolarityAndAFreedTrack)
{
    // Settings is shared through getInstance(), so this guard is created before the first setting
    // is changed.
    SettingsKept kept;
    Settings::getInstance()->setPureDigital(false);
    Settings::getInstance()->setMinPwm(30);
    Settings::getInstance()->setTrackType(TRACK_TYPE_N);
    PlugView* track = plug(341, trackplan::PLUG_TYPE_POWERSUPPLY, "PL01000000000341", 1);
    train(5, DECODER_TYPE_ANALOG_DC);

    struct Case {
        bool digital;
        const char* line;
    };
    // The request is the same in both rounds. Only membership in digiPlugs() decides between the
    // "ruvo" line and the "digi" line.
    for (const Case& c : {Case{false, "ruvo train dir 1"}, Case{true, "digi polarityInv 1"}}) {
        if (c.digital) {
            access->digiPlugs().insert(track);
        }
        // The first round leaves the polarity at 1. Without going back to 0, the second request
        // would change nothing and send no line.
        track->getValueP("polarity")->set(0);
        track->getValueP("polarity")->request(1);
        quietly([&] { access->processUpdates(track); });
        EXPECT_EQ(lines(1), lines_t{c.line});
        EXPECT_EQ(track->getValueP("polarity")->asInt(), 1);
        EXPECT_FALSE(receivers(messages()).empty()) << "the change is reported";
    }
    // The track leaves the digital set again, so that the part with the analog train runs as
    // analog.
    access->digiPlugs().clear();

    track->getValueP("trainID")->request(5);
    quietly([&] { access->processUpdates(track); });
    // An entry pairs the plug with a channel index, which is 0 for a plain track.
    EXPECT_EQ(access->trainPlugLists()[5].count({track, 0}), 1u);
    // Drops whatever the assignment of the train sent, so that only the lines for freeing the
    // track remain.
    lines(1);
    track->getValueP("trainID")->request(0);
    quietly([&] { access->processUpdates(track); });
    EXPECT_EQ(access->trainPlugLists()[5].count({track, 0}), 0u);
    lines_t sent = lines(1);
    ASSERT_FALSE(sent.empty());
    // Only the last line is fixed: a freed track ends at the minimum PWM of 30 set above. Lines
    // before it may change without breaking the test.
    EXPECT_EQ(sent.back(), "ruvo train pwm 30");
}

// Both channels change in a single update: the second gives up analog train 5 while the first asks
// for digital train 7.
TEST_F(BaseManagerObjectUpdatesTest, ATwoChannelBridgeNamesItsChannelAndRefusesDigitalTrains)
{
    SettingsKept kept;
    Settings::getInstance()->setPureDigital(false);
    Settings::getInstance()->setMinPwm(30);
    PlugView* bridge = plug(351, trackplan::PLUG_TYPE_POWERSUPPLY, "PL01000000000351", 1);
    bridge->setParValue("itemSubtype", trackplan::ITEM_SUBTYPE_BRIDGE_PEV);
    bridge->deployChange();
    // The subtype alone must turn the plug into the two-channel kind; without that the channel
    // parameters below would test nothing.
    ASSERT_TRUE(bridge->isBridgePEV());
    train(5, DECODER_TYPE_ANALOG_DC);
    train(7, DECODER_TYPE_DCC_TRAIN);
    trackplan::power_supply_parameters_t& first = bridge->getPowerSupplyParameters(0);
    trackplan::power_supply_parameters_t& second = bridge->getPowerSupplyParameters(1);
    // setPar gives the present state and requestPar the wish. The list entry for train 5 is added
    // by hand because no update has assigned that train.
    second.setPar("trainID", 5);
    access->trainPlugLists()[5].insert({bridge, 1});
    second.requestPar("trainID", 0);
    first.requestPar("trainID", 7);
    messages();

    quietly([&] { access->processUpdates(bridge); });
    lines_t sent = lines(1);
    ASSERT_FALSE(sent.empty());
    // Channel index 1 appears as 2 in the line: the index counts from zero, the brick's argument
    // from one. A plain track sends the same line without that last number.
    EXPECT_EQ(sent.back(), "ruvo train pwm 30 2");
    EXPECT_EQ(access->trainPlugLists()[5].count({bridge, 1}), 0u);
    // Train 7 is entered for channel 0 even though the web manager receives the error below, so
    // the notification does not mean that the list stays empty.
    EXPECT_EQ(access->trainPlugLists()[7].count({bridge, 0}), 1u);
    bool refused = false;
    for (const sent_t& one : messages()) {
        // The notification may come anywhere among the messages, hence the running "or" instead of
        // a fixed position.
        refused = refused || (one.receiver == WEB && one.command == CMD_TYPE_NOTIFICATION &&
                              one.content["type"].asInt() == NOTIFICATION_ID_ERROR_DIGITAL_TRAINS_ON_BRIDGEPEV);
    }
    EXPECT_TRUE(refused);
}

// Three steps on one track: a request for 0 sends nothing, a request for 1 starts the calibration,
// and the same request at channel 2 of a box is turned down with a warning.
TEST_F(BaseManagerObjectUpdatesTest, ACalibrationStartsOnlyOutsideABox)
{
    PlugView* track = plug(361, trackplan::PLUG_TYPE_POWERSUPPLY, "PL01000000000361", 1);
    track->getValueP("startCalibration")->set(1);
    track->getValueP("startCalibration")->request(0);
    quietly([&] { access->processUpdates(track); });
    EXPECT_EQ(lines(1), lines_t{});
    track->getValueP("startCalibration")->request(1);
    quietly([&] { access->processUpdates(track); });
    EXPECT_EQ(lines(1), lines_t{"sysmode calibrate"});
    messages();

    // Deployed at once, so the new channel is in force and is not itself a pending change during
    // the update.
    track->setParValue("channel", 2);
    track->deployChange();
    // The calibration before left the value at 1; going back to 0 makes the next request a change.
    track->getValueP("startCalibration")->set(0);
    track->getValueP("startCalibration")->request(1);
    std::string log = quietly([&] { access->processUpdates(track); });
    EXPECT_TRUE(contains(log, "Plug: PL01000000000361 ID:361 name:'' befindet sich in MUX")) << log;
    EXPECT_EQ(lines(1), lines_t{});
    // The refused request leaves no trace in the value, so a later attempt is again a change from
    // 0 to 1.
    EXPECT_EQ(track->getValueP("startCalibration")->asInt(), 0);
    bool warned = false;
    for (const sent_t& one : messages()) {
        warned = warned || (one.command == CMD_TYPE_NOTIFICATION &&
                            one.content["type"].asInt() == NOTIFICATION_ID_WARNING_CALIBRATION_AT_MUX_NOT_POSSIBLE);
    }
    EXPECT_TRUE(warned);
}

// The pulse break reaches the brick divided by ten: 200 becomes 20 and 350 becomes 35. A sensor at
// channel 4 addresses inputs 2 and 3.
TEST_F(BaseManagerObjectUpdatesTest, ASensorSwitchSetsTheDebounceOfBothInputs)
{
    // The variable is not used again, but the plug must exist: the sensor refers to it by plugID
    // 371, and through it to the brick at port 1.
    PlugView* keys = plug(371, trackplan::PLUG_TYPE_SENSOR, "PL01000000000371", 1);
    (void)keys;
    SensorSwitchView* sensor = keep(new SensorSwitchView());
    sensor->setParValue("id", 372);
    sensor->setParValue("plugID", 371);
    sensor->setParValue("channel", 4);
    sensor->setParValue("pulseBreak", 200);
    quietly([&] { access->processNew(sensor); });
    EXPECT_EQ(lines(1), (lines_t{"charlie keyDelay 2 20", "charlie keyDelay 3 20"}));

    // Nothing was requested since processNew, so the delays are not sent a second time.
    quietly([&] { access->processUpdates(sensor); });
    EXPECT_EQ(lines(1), lines_t{});
    sensor->getValueP("pulseBreak")->request(350);
    sensor->getValueP("subtype")->request(2);
    quietly([&] { access->processUpdates(sensor); });
    // With subtype 2 requested in the same update, only input 2 gets the new delay; input 3 gets
    // no line.
    EXPECT_EQ(lines(1), lines_t{"charlie keyDelay 2 35"});
}

// The same change of state, from 1 to 3, takes two routes: through the controller filed under the
// plug's own serial number, and through the controller of the box that holds the plug.
TEST_F(BaseManagerObjectUpdatesTest, AStateGoesToTheModeOfTheBrickOrOfTheBox)
{
    // A left turnout on its own brick, whose mode is ready.
    PlugView* own = plug(381, trackplan::PLUG_TYPE_TURNOUT, "PL01000000000381", 2);
    hardware::BrickWMCharlie* charlie =
        giveMode<hardware::BrickWMCharlie>("PL01000000000381", 2, hardware::BRICK_WORKING_MODE_CHARLIE);
    // Set and deployed before addObject(), so the mode meets the turnout with its final kind.
    own->setParValue("subSubtype", "1");
    own->deployChange();
    charlie->addObject(own, 0);
    charlie->updateWorker();
    own->getValueP("state")->set(1);
    own->getValueP("state")->request(3);
    quietly([&] { access->processUpdates(own); });
    EXPECT_EQ(lines(2), lines_t{"charliePulse set 2 0xFFFF 500"});
    EXPECT_EQ(own->getValueP("state")->asInt(), 3);

    // A turnout in slot 2 of a six-slot box on the other brick.
    PlugView* box = plug(382, trackplan::PLUG_TYPE_BOX, "PL01000000000382", 1);
    box->setParValue("subSubtype", "6");
    hardware::BrickWMBox* boxMode = giveMode<hardware::BrickWMBox>("PL01000000000382", 1, hardware::BRICK_WORKING_MODE_BOX);
    // The box itself is registered at place 0 and the turnout at place 2, the same number as its
    // channel.
    boxMode->addObject(box, 0);
    PlugView* slotted = plug(383, trackplan::PLUG_TYPE_TURNOUT, "PL01000000000383", 1);
    slotted->setParValue("channel", 2);
    slotted->setParValue("subSubtype", "1");
    slotted->deployChange();
    boxMode->addObject(slotted, 2);
    // The turnout has no controller of its own. This entry leads from its serial number to that of
    // the box, under which the mode was filed.
    access->boxes().emplace(Serial("PL01000000000383"), Serial("PL01000000000382"));
    // The box runs, and the brick confirms each system mode the pulse kind
    // takes: only then do slot lines reach it.
    auto tell = [&](protocols::RuvoAppMsg::information_type_t type, uint8_t value) {
        protocols::RuvoAppMsg msg;
        msg.setContent(type, protocols::RuvoAppMsg::BRICK, &value, 1);
        boxMode->processMessageFromBrick(&msg);
    };
    quietly([&] {
        // The mode is requested first and the brick's answers follow in this order, since they
        // confirm steps that the request began.
        boxMode->setModus(trackplan::WM_MODUS_CHARLIE_PULSE, slotted->serialNumber());
        tell(protocols::RuvoAppMsg::IT_BOX_STATE, 6);
        tell(protocols::RuvoAppMsg::IT_STATE_CHANGED, 0);
        tell(protocols::RuvoAppMsg::IT_STATE_CHANGED, 2);
    });
    // Drops the lines that the change of mode caused, leaving only the one for the state.
    lines(1);
    slotted->getValueP("state")->set(1);
    slotted->getValueP("state")->request(3);
    quietly([&] { access->processUpdates(slotted); });
    // Slot 2 of the box is addressed as 4, while the turnout directly on a brick was addressed as
    // 2.
    EXPECT_EQ(lines(1), lines_t{"charliePulse set 4 0xFFFF 500"});
}

// The digital items of a plug go to a digital-bus brick, and to a train
// brick only where the whole layout is digital.
TEST_F(BaseManagerObjectUpdatesTest, DigitalItemsGoToADigitalBusAndToATrainBrickOnlyInAPurelyDigitalLayout)
{
    // The pure-digital setting changes in each round, so it is guarded for the whole test.
    SettingsKept kept;
    struct Case {
        hardware::brick_working_mode_type_t mode;
        bool pureDigital;
        bool sent;
    };
    // A digital bus gets the line even in a mixed layout, a train brick only with the setting on,
    // and a Charlie brick not even then.
    const Case cases[] = {
        {hardware::BRICK_WORKING_MODE_DIGITALBUS, false, true},
        {hardware::BRICK_WORKING_MODE_TRAIN, false, false},
        {hardware::BRICK_WORKING_MODE_TRAIN, true, true},
        {hardware::BRICK_WORKING_MODE_CHARLIE, true, false},
    };
    int id = 390;
    for (const Case& c : cases) {
        Settings::getInstance()->setPureDigital(c.pureDigital);
        // The id is raised before use, giving 391 to 394. The three digits complete a serial
        // number of 16 characters, and each case gets a plug and controller of its own.
        const std::string serial = "PL01000000000" + std::to_string(++id);
        PlugView* bus = plug(id, trackplan::PLUG_TYPE_DIGITALBUS, serial.c_str(), 1);
        // Only addObject() is needed here, so the base class serves for all the modes in the
        // table.
        giveMode<hardware::BrickWM>(serial.c_str(), 1, c.mode)->addObject(bus, 0);
        // A left turnout on output 0 of DCC decoder address 7, set to turn.
        Json::Value form;
        Json::Value& item = form["objects"][0];
        item["id"] = 900;
        item["type"] = OBJECT_TYPE_TURNOUT;
        item["subtype"] = TRACKPLAN_ELEMENT_TYPE_2WAYLEFT;
        item["digitalProtocol"] = DECODER_TYPE_DCC_ACCESSORY;
        item["digitalAddress"] = 7;
        item["digitalSlot"] = 0;
        item["pulseDuration"] = 250;
        item["state"] = 3;
        bus->deruvoize(form);
        // Accepting makes state 3 the present value. The request for 1 that follows is then the
        // one open change, which the ASSERT confirms.
        bus->acceptChange();
        (*bus->getDigitalItemList())[900]->getValueP("state")->request(1);
        ASSERT_TRUE(bus->itemsRequested());
        // Setting up the working mode may have sent lines of its own; they are dropped here.
        lines(1);
        quietly([&] { access->updatePlugDigitalBus(bus); });
        EXPECT_EQ(lines(1), c.sent ? lines_t{"digi accDCC 7 0 0 1"} : lines_t{}) << c.mode << " " << c.pureDigital;
    }

    // Without changed items nothing is asked of the brick; without a
    // controller the plug is named in a warning.
    PlugView* quiet = plug(399, trackplan::PLUG_TYPE_DIGITALBUS, "PL01000000000399", 1);
    // No controller was filed for this plug, yet no warning appears: without requested items the
    // update ends before it looks for one.
    std::string log = quietly([&] { access->updatePlugDigitalBus(quiet); });
    EXPECT_FALSE(contains(log, "PL01000000000399")) << log;
    Json::Value form;
    form["objects"][0]["id"] = 901;
    form["objects"][0]["state"] = 1;
    // The item is not accepted here, so its values are still requests. That is enough to make the
    // update look for a controller and print the warning.
    quiet->deruvoize(form);
    log = quietly([&] { access->updatePlugDigitalBus(quiet); });
    EXPECT_TRUE(contains(log, "Stecker PL01000000000399 hat keinen BRICK-Controller")) << log;
}

// "connectedPlug" links two plugs both ways; an id without a plug unlinks.
TEST_F(BaseManagerObjectUpdatesTest, AConnectedPlugIsLinkedBothWaysAndUnlinkedWhenItIsGone)
{
    // One plug on each brick, so the link is shown to work across bricks.
    PlugView* mux = plug(371, trackplan::PLUG_TYPE_POWERSUPPLY, "PL01000000000371", 1);
    PlugView* bridge = plug(372, trackplan::PLUG_TYPE_POWERSUPPLY, "PL01000000000372", 2);
    // As a plug read from the database has it.
    for (PlugView* one : {mux, bridge}) {
        one->addPar("connectedPlug", parameter::NORVANE_PAR_NUMBER, parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
        // Starting from a deployed 0, the request for 372 is a change.
        one->setParValue("connectedPlug", 0);
        one->deployChange();
    }
    mux->getValueP("connectedPlug")->request(372);
    quietly([&] { access->processUpdates(mux); });
    EXPECT_EQ(mux->getConnectedPlug(), bridge);
    EXPECT_EQ(bridge->getConnectedPlug(), mux);
    // Only the first plug was asked to connect. The partner's parameter is filled in with the id
    // of the first, 371.
    EXPECT_EQ(bridge->getValueP("connectedPlug")->asInt(), 371);

    // No plug has id 379. The old link is dissolved on both sides instead of being kept.
    mux->getValueP("connectedPlug")->request(379);
    quietly([&] { access->processUpdates(mux); });
    EXPECT_EQ(mux->getConnectedPlug(), nullptr);
    EXPECT_EQ(bridge->getConnectedPlug(), nullptr);
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
