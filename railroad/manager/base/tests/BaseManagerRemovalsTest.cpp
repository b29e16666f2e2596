// Objects removed while the base manager holds them in its tables: every
// later report of the bricks and every action finds nothing of them, and a
// removed train leaves the bricks before its view goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgOccState.h"
#include "hardware/brain/tests/BrainRig.h"
#include "railroad/manager/EepCommands.h"
#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "railroad/railroadobjects/views/CalibrationView.h"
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
using protocols::RuvoAppMsgOccState;
using testplugs::BaseManagerRig;
using testsupport::capturedOutput;
using testsupport::contains;
using trackplan::PlugView;
using Lines = std::vector<std::string>;

// Brick 1 feeds a track and keeps a decoder array, brick 2 carries a box,
// brick 3 (subtype E) has no socket.
const char* const REMOVAL_CHAIN = R"({"bases": [{"bricks": [
    {"port": 1, "serial": "RB01000000000001", "train": true},
    {"port": 2, "serial": "RB01000000000002"},
    {"port": 3, "serial": "RB01000000000003", "subtype": 3}]}]})";
// Used by the cases below for a plug in a brick's socket. BOX and SLOT go together as a box and
// the plug in one of its slots, while BARE names a plug that has no master data yet.
const char* const TRACK = "PL01000000000001";
const char* const BOX = "BX02000000000002";
const char* const SLOT = "PL02000000000003";
const char* const BARE = "PL01000000000009";
// The same serial as brick 3 in the chain above, so a plug stored under it stands for the brick
// itself, which has no socket to report one.
const char* const BRICK_E = "RB01000000000003";
// What the train mode logs for a fault report it takes.
const char* const FAULT_TAKEN = "an BRIDGE-ID";
// Id of the train view the first test stores anew for each case. It is also the key under which
// that test files plugs in the train tables.
const int ANALOGUE_TRAIN = 81;

// True if at least one line begins with `start`. A line shorter than `start` doesn't match, and an
// empty list gives false, so an EXPECT_FALSE on it also passes when nothing was sent at all.
bool startsAnyWith(const Lines& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.compare(0, start.size(), start) == 0; });
}

// Fixture for removing objects from a running base manager. Its helpers put a view into the store,
// let the manager enter it in its tables through reports or direct calls, and send the REMOVE.
// Views made here with `new` belong to the store once added; those from storedPlug stay with the
// rig's `plugs` list unless handedToStore gives them up. A view the test is going to remove must
// therefore be the store's.
class BaseManagerRemovalsTest : public BaseManagerRig {
protected:
    BaseManagerRemovalsTest() : BaseManagerRig(REMOVAL_CHAIN), clock(1000, 0)
    {
        // Settings is shared through getInstance, so the value is set again for each test instead
        // of relying on what an earlier one left there.
        Settings::getInstance()->setPureDigital(false);
    }

    // The plug belongs to the store from now on: a removal deletes it.
    PlugView* handedToStore(PlugView* plug)
    {
        // The pointer is released before its entry is erased; erasing first would delete the view
        // while the store still points to it. The loop ends at once because erase invalidates the
        // iterator. A plug that isn't in the list is returned unchanged.
        for (auto held = plugs.begin(); held != plugs.end(); ++held) {
            if (held->get() == plug) {
                held->release();
                plugs.erase(held);
                break;
            }
        }
        return plug;
    }

    // A plug of the store reported in the socket of the brick at `port`.
    PlugView* pluggedIn(int id, const char* serial, int subtype, int port)
    {
        // The view is in the store before the brick reports its serial, so the turns that take the
        // report can find it. The returned pointer is valid only until the plug is removed.
        PlugView* plug = handedToStore(storedPlug(id, serial, subtype));
        device(port).reportPnpId(RuvoAppMsg::BRICK, serial);
        turns();
        return plug;
    }

    // A plug of the store without master data, whose brick is known.
    PlugView* barePlug(int id, const char* serial, int port)
    {
        // Built by hand and not through storedPlug, so that it carries only id, serial and
        // channel. The rig's list doesn't hold it; the store owns it from add() on.
        PlugView* plug = new PlugView();
        plug->setParValue("id", id);
        plug->setSerialNumber(Serial(serial));
        plug->setParValue("channel", 0);
        plug->acceptChange();
        plug->deployChange();
        access->objects().add(plug);
        // Entered directly, so initHardware finds the brick for this serial without any report
        // from a socket. This also works for brick 3, which has none.
        access->pnps()[Serial(serial)] = brick(port);
        capturedOutput([&] { access->initHardware(plug); });
        return plug;
    }

    // A complete, active train with address 3 and a constant speed of 40: speed, startSpeed and
    // endSpeed agree. The decoder type alone decides whether a test gets an analogue or a digital
    // train. The store owns the view.
    TrainView* storedTrain(int id, int decoderType)
    {
        TrainView* train = new TrainView();
        train->setPar("id", id);
        train->setPar("name", "Zug " + std::to_string(id));
        train->setPar("decoderType", decoderType);
        train->setPar("address", 3);
        train->setPar("speedSteps", 28);
        train->setPar("active", 1);
        train->setPar("speedMax", 100.0);
        train->setPar("speedIntMin", 200);
        train->setPar("speedIntMax", 900);
        train->setPar("speedIntStart", 50);
        train->setPar("speed", 40.0);
        train->setPar("startSpeed", 40.0);
        train->setPar("endSpeed", 40.0);
        train->acceptChange();
        train->deployChange();
        access->objects().add(train);
        return train;
    }

    CalibrationView* storedCalibration(int id, int plugId)
    {
        // The unique_ptr holds the object until release() passes it to the store. `calibration`
        // points to the same object without owning it, so it can still be used after the release.
        std::unique_ptr<IBaseObject> object(
            TRailroadObjectFactory<IBaseObject*>::getInstance()->getObject(OBJECT_TYPE_CALIBRATION));
        CalibrationView* calibration = dynamic_cast<CalibrationView*>(object.get());
        hardware::ACCalibration values;
        // Tied to the given plug, to brick 1 and to the voltage now in the settings, since the
        // calibration report in the test also comes from brick 1.
        calibration->fill(plugId, brick(1)->serial().getAsStr(), Settings::getInstance()->getVoltage(), &values);
        calibration->setParValue("id", id);
        calibration->acceptChange();
        calibration->deployChange();
        access->objects().add(object.release());
        capturedOutput([&] { access->processNew(calibration); });
        return calibration;
    }

    // A REMOVE from the plan manager, taken in the turns that follow.
    void remove(object_types_t type, int id)
    {
        // The callers look the object up right after this helper returns and expect it to be gone,
        // so the delivery has to include the manager's turns.
        CCommand cmd(CMD_TYPE_REMOVE, type, parameter::CONTAINER_TYPE_SINGLE);
        (*cmd.content())["id"] = id;
        deliver(MANAGER_TYPE_PLAN, cmd);
    }

    void reportCalibration(int port)
    {
        // Twenty bytes, zero apart from the first two. The tests look at which plug the report is
        // filed under and at the log, not at the measured values.
        std::vector<uint8_t> values(20, 0);
        values[0] = 52;
        values[1] = 2;
        device(port).reportStatus(RuvoAppMsg::IT_AC_CALIBRATION, RuvoAppMsg::BRICK, values);
    }

    // Hands a master table message straight to the manager as if brick `port` had sent it. The
    // length comes from data.size(), so zero bytes inside the string are carried along; it must
    // fit in 16 bits.
    void eepromMessage(int port, int command, const std::string& data)
    {
        protocols::CBinaryEepromMsg msg;
        msg.pRuvoEepromMsg.cmd = static_cast<uint8_t>(command);
        msg.pRuvoEepromMsg.source = 0;
        msg.pRuvoEepromMsg.table = EEP_TABLE_MASTER;
        msg.setData(reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint16_t>(data.size()));
        capturedOutput([&] { access->processBinary(brick(port), &msg); });
    }

    // Collects, in the order sent, the first id of every action with this number that went to the
    // web manager. Further ids of the same action are left out.
    std::vector<int> actionIds(int actionId)
    {
        std::vector<int> ids;
        for (const Json::Value& action : sentTo(MANAGER_TYPE_WEB, CMD_TYPE_ACTION)) {
            if (action["actionID"].asInt() == actionId) {
                ids.push_back(action["ids"][0].asInt());
            }
        }
        return ids;
    }

    // Works because the chain declares brick 1 with "train": true. On a device of another kind the
    // reference cast would throw std::bad_cast.
    simulation::CChainTrainBrick& trainBrick() { return dynamic_cast<simulation::CChainTrainBrick&>(device(1)); }

    // Declared after the rig's board and manager, so they never read it
    // after it is gone.
    testsupport::InstalledClock clock;
};

// Runs one table of cases through the same steps: fresh manager, hold the object, remove it,
// replay what would read it, check the tables. A table entry left behind would be a dangling
// pointer, so the reports matter as much as the checks: they make the manager walk its tables
// after the view has been deleted.
TEST_F(BaseManagerRemovalsTest, NoLaterReportOrActionReadsARemovedObject)
{
    struct Case {
        const char* what;
        // Puts the object into the tables and gives its type and id.
        std::function<std::pair<object_types_t, int>()> hold;
        // Everything that reads those tables, once the object is gone.
        std::function<std::string()> reports;
        // Gets the text that `reports` returned, for the cases where only the log shows which way
        // the manager went.
        std::function<void(const std::string& log)> check;
    };
    // Shared by the lambdas, which capture them by reference: `train` is set anew before each
    // hold, `plug` by the cases that need it. After the removal `plug` dangles, so reports and
    // checks go by serial or id instead.
    PlugView* plug = nullptr;
    TrainView* train = nullptr;
    size_t boxLinesBefore = 0;
    const std::vector<Case> cases = {
        {"a plug in its brick's socket",
         [&] {
             pluggedIn(61, TRACK, trackplan::PLUG_TYPE_POWERSUPPLY, 1);
             return std::make_pair(OBJECT_TYPE_PLUG, 61);
         },
         [&] {
             std::string log;
             // Reported twice, so that the second report also meets whatever the first one left in
             // the tables for a serial without a view.
             for (int again = 0; again < 2; ++again) {
                 device(1).reportPnpId(RuvoAppMsg::BRICK, TRACK);
                 log += turns();
             }
             device(1).reportStatus(RuvoAppMsg::IT_OVERCURRENT, RuvoAppMsg::BRICK, {});
             reportCalibration(1);
             device(1).reportOccupancy(RuvoAppMsg::CA01, RuvoAppMsgOccState::OCC_DET_ST_TRAIN_DETECTED, 0);
             return log + turns();
         },
         [&](const std::string&) {
             // The plug table is keyed by serial and channel, here channel 0.
             EXPECT_EQ(access->plugsMap().count(std::make_pair(Serial(TRACK), 0)), 0u);
             EXPECT_TRUE(access->powerPlugs().empty());
             EXPECT_TRUE(actionIds(INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOADED).empty());
             // The overload still has to bring a register reset to the brick, although no plug is
             // left to name in an action for the web.
             EXPECT_TRUE(startsAnyWith(received(1), "reg rst"));
             // The calibration report makes the manager ask itself for a new calibration. The
             // latest request must carry plug id 0 and not the removed 61. The assertion before it
             // keeps back() off an empty list.
             std::vector<Json::Value> asked = sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW);
             ASSERT_FALSE(asked.empty());
             EXPECT_EQ(asked.back()["parameter"]["plugID"]["value"].asInt(), 0);
         }},
        {"a plug that no brick holds",
         [&] {
             PlugView* plug = handedToStore(storedPlug(69, TRACK, trackplan::PLUG_TYPE_POWERSUPPLY));
             capturedOutput([&] { access->initHardware(plug); });
             return std::make_pair(OBJECT_TYPE_PLUG, 69);
         },
         [&] {
             // Checked before anything is reported: initHardware ran without a brick for this
             // plug, and the removal must leave no entry under its serial.
             EXPECT_EQ(access->pnps().count(Serial(TRACK)), 0u);
             std::string log;
             for (int again = 0; again < 2; ++again) {
                 device(1).reportPnpId(RuvoAppMsg::BRICK, TRACK);
                 log += turns();
             }
             return log;
         },
         [&](const std::string&) {
             EXPECT_EQ(access->plugsMap().count(std::make_pair(Serial(TRACK), 0)), 0u);
         }},
        {"a plug in a slot of a box",
         [&] {
             // Only the plug in the slot is removed, so the box's view may stay in the rig's list
             // while the slot's view is handed to the store.
             storedPlug(71, BOX, trackplan::PLUG_TYPE_BOX, 0, trackplan::ITEM_TYPE_BOX);
             handedToStore(storedPlug(72, SLOT, trackplan::PLUG_TYPE_TURNOUT, 1));
             device(2).reportPnpId(RuvoAppMsg::BRICK, BOX);
             device(2).reportPnpId(RuvoAppMsg::CA01, SLOT);
             turns();
             // Counted once box and slot have settled, so that lines after this position come from
             // the removal and not from the setup.
             boxLinesBefore = received(2).size();
             return std::make_pair(OBJECT_TYPE_PLUG, 72);
         },
         [&] {
             const Lines removal(received(2).begin() + static_cast<long>(boxLinesBefore), received(2).end());
             EXPECT_FALSE(startsAnyWith(removal, "ruvo mode inactive")) << "the box brick was switched off";
             EXPECT_FALSE(startsAnyWith(removal, "sysmode static")) << "the box brick was switched off";
             device(2).reportStatus(RuvoAppMsg::IT_BOX_STATE, RuvoAppMsg::BRICK, {6});
             for (int state = 0; state < 3; ++state) {
                 device(2).reportStatus(RuvoAppMsg::IT_STATE, RuvoAppMsg::BRICK, {2});
             }
             device(2).reportStatus(RuvoAppMsg::IT_KEY_PRESSED, RuvoAppMsg::BRICK, {1, 0});
             return turns();
         },
         [&](const std::string&) {
             // The slot's serial leaves both tables, while the box stays where it was: brick 2
             // keeps its serial and the box keeps its entry.
             EXPECT_EQ(access->pnps().count(Serial(SLOT)), 0u);
             EXPECT_EQ(access->boxes().count(Serial(SLOT)), 0u);
             EXPECT_EQ(brick(2)->getPnpSerial().getAsStr(), BOX);
             EXPECT_EQ(access->pnps().count(Serial(BOX)), 1u);
         }},
        {"a track plug carrying a train",
         [&] {
             plug = pluggedIn(62, TRACK, trackplan::PLUG_TYPE_POWERSUPPLY, 1);
             plug->setParValue("trainID", ANALOGUE_TRAIN);
             // Both tables hold raw plug pointers under the train's id and are filled by hand
             // here, so the removal has to find the plug in each of them.
             access->trainPlugLists()[ANALOGUE_TRAIN].insert(std::make_pair(plug, 0));
             access->pureDigiMuxPlugs()[ANALOGUE_TRAIN].insert(std::make_pair(plug, 0));
             return std::make_pair(OBJECT_TYPE_PLUG, 62);
         },
         [&] {
             // Index 0 belongs to brick 1. Moving the mark makes received(1) start here, so
             // direction commands from the setup don't count.
             commandsBefore[0] = device(1).commands().size();
             return capturedOutput([&] {
                 access->action(INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS, {ANALOGUE_TRAIN});
                 access->drive(train, BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_NEW_BLOCK);
             }) + turns();
         },
         [&](const std::string&) {
             // The index operator creates an empty set for a missing key, so this passes whether
             // the removal emptied the train's entry or dropped it.
             EXPECT_TRUE(access->trainPlugLists()[ANALOGUE_TRAIN].empty());
             EXPECT_TRUE(access->pureDigiMuxPlugs()[ANALOGUE_TRAIN].empty());
             EXPECT_FALSE(startsAnyWith(received(1), "ruvo train chgDirPwm"));
         }},
        {"a calibration",
         [&] {
             // The plug stays in this case and only its calibration goes, so it is not handed to
             // the store.
             storedPlug(63, TRACK, trackplan::PLUG_TYPE_POWERSUPPLY);
             device(1).reportPnpId(RuvoAppMsg::BRICK, TRACK);
             turns();
             storedCalibration(92, 63);
             return std::make_pair(OBJECT_TYPE_CALIBRATION, 92);
         },
         [&] {
             reportCalibration(1);
             return turns();
         },
         [&](const std::string& log) {
             // With the old calibration out of the table, the next report from the same brick and
             // plug has to start a new one, which the log line shows.
             EXPECT_TRUE(access->calibrations().empty());
             EXPECT_TRUE(contains(log, "neue Kalibrierung wird erstellt")) << log;
         }},
        {"a plug whose master data is being read",
         [&] {
             barePlug(64, BARE, 1);
             // Makes sure the reading has really begun, so that the removal falls into the middle
             // of it.
             EXPECT_EQ(access->unprocessedPlugs(), 1u);
             return std::make_pair(OBJECT_TYPE_PLUG, 64);
         },
         [&] {
             // The answers of the interrupted reading arrive in their usual order, but after the
             // plug is gone. The header carries 0x60, which is 96, as many bytes as the last
             // message brings. Its string is given the length 4 explicitly because the literal
             // contains zero bytes.
             eepromMessage(1, EEP_CMD_ID_INFO, "");
             eepromMessage(1, EEP_CMD_SNR_INFO, BARE);
             eepromMessage(1, EEP_CMD_DBDATA_HEADER, std::string("\x01\x00\x60\x00", 4));
             eepromMessage(1, EEP_CMD_DBDATA_COMPL, std::string(96, 'x'));
             // Lets time pass and runs more turns than usual, so that anything still waiting for
             // this plug comes due.
             clock.advance(3, 0);
             return turns(10);
         },
         [&](const std::string&) {
             EXPECT_EQ(access->unprocessedPlugs(), 0u);
             EXPECT_TRUE(access->requestedBricks().empty());
         }},
        {"a plug with a held fault report",
         [&] {
             pluggedIn(65, TRACK, trackplan::PLUG_TYPE_POWERSUPPLY, 1);
             // The manager holds this report back for a while. The next test shows that it is
             // taken when the plug is left alone and the clock moves on by 2.
             device(1).reportOccupancy(RuvoAppMsg::CA01, RuvoAppMsgOccState::OCC_DET_ST_BRIDGE_OVERCURRENT, 0);
             turns();
             return std::make_pair(OBJECT_TYPE_PLUG, 65);
         },
         [&] {
             // Reported again, the plug's serial is the brick's once more.
             device(1).reportPnpId(RuvoAppMsg::BRICK, TRACK);
             clock.advance(2, 0);
             return turns();
         },
         [&](const std::string& log) { EXPECT_FALSE(contains(log, FAULT_TAKEN)) << log; }},
        {"a plug of a brick without socket waiting for its master data",
         [&] {
             // Brick 3 has no socket, so its own serial stands for the plug. The removal comes
             // before the turns that would work on it.
             barePlug(66, BRICK_E, 3);
             return std::make_pair(OBJECT_TYPE_PLUG, 66);
         },
         [&] { return turns(); },
         [&](const std::string& log) { EXPECT_FALSE(contains(log, "Bearbeite BRICK NIM")) << log; }},
        {"a plug on its way into digital operation",
         [&] {
             plug = pluggedIn(67, TRACK, trackplan::PLUG_TYPE_POWERSUPPLY, 1);
             // The first pass of the digital task moves the plug to the list of adds already sent;
             // the second addDigiPlug queues it again. At the removal it therefore stands in two
             // lists, and both must let go of it.
             access->addDigiPlug(plug);
             capturedOutput([&] { access->digiTask(); });
             EXPECT_EQ(access->digiPlugsSentAdd().size(), 1u);
             access->addDigiPlug(plug);
             return std::make_pair(OBJECT_TYPE_PLUG, 67);
         },
         [&] {
             return capturedOutput([&] {
                 access->digiTask();
                 access->action(INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS, {ANALOGUE_TRAIN});
             }) + turns();
         },
         [&](const std::string&) {
             EXPECT_TRUE(access->digiPlugsToAdd().empty());
             EXPECT_TRUE(access->digiPlugsSentAdd().empty());
             EXPECT_TRUE(access->digiPlugs().empty());
         }},
        {"a plug waiting for the time base to learn the digital slots",
         [&] {
             plug = pluggedIn(68, TRACK, trackplan::PLUG_TYPE_POWERSUPPLY, 1);
             // Entered directly, which spares the test from bringing about the state in which the
             // time base doesn't know the slots yet.
             access->digiPlugsAwaitingSlots().insert(plug);
             return std::make_pair(OBJECT_TYPE_PLUG, 68);
         },
         [&] { return capturedOutput([&] { access->digiTask(); }) + turns(); },
         [&](const std::string&) { EXPECT_TRUE(access->digiPlugsAwaitingSlots().empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshManager();
        // Each case starts with no serial in any brick. The box case, for one, ends with the box
        // still in brick 2.
        for (int port = 1; port <= 3; ++port) {
            brick(port)->removePnpSerial();
        }
        // Stored only after freshManager, so that it is in the store this case works with. The
        // lambdas see the new pointer through their reference.
        train = storedTrain(ANALOGUE_TRAIN, DECODER_TYPE_ANALOG_DC);
        const std::pair<object_types_t, int> held = c.hold();
        remove(held.first, held.second);
        EXPECT_EQ(access->objects().findObject(held.second, held.first), nullptr);
        const std::string log = c.reports();
        c.check(log);
    }
}

// Shows when a held fault report still reaches the train mode: only if the plug stayed in its
// socket and the brick kept running. The first case is the counterpart that proves the report
// would otherwise be taken.
TEST_F(BaseManagerRemovalsTest, AHeldFaultReportGoesWhenItsPlugIsPulledOrItsBrickRestarts)
{
    struct Case {
        const char* what;
        std::function<void()> happen;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"left alone", [] {}, true},
        {"pulled", [&] { device(1).reportPnpId(RuvoAppMsg::BRICK, "0000000000000000"); }, false},
        {"restarted", [&] { device(1).announceInitInfo(); }, false},
    };
    // Stored once for all three cases, which share one manager; the report at the start of each
    // pass puts the plug back into the socket.
    storedPlug(68, TRACK, trackplan::PLUG_TYPE_POWERSUPPLY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device(1).reportPnpId(RuvoAppMsg::BRICK, TRACK);
        turns();
        device(1).reportOccupancy(RuvoAppMsg::CA01, RuvoAppMsgOccState::OCC_DET_ST_BRIDGE_OVERCURRENT, 0);
        turns();
        c.happen();
        turns();
        // Moves past the time the fault is held, after the event has been processed. What is
        // logged from here on decides whether the fault survived.
        clock.advance(2, 0);
        // The plug back in its socket: its mode gets no fault of before.
        device(1).reportPnpId(RuvoAppMsg::BRICK, TRACK);
        const std::string log = turns();
        EXPECT_EQ(contains(log, FAULT_TAKEN), c.taken) << log;
    }
}

// Removes a train in four different states and checks two things: brick 1 gets exactly one command
// that takes the train off, and no table keeps a pointer to the view. Late answers and further
// passes of the digital task then run against the emptied tables.
TEST_F(BaseManagerRemovalsTest, ARemovedTrainLeavesTheBricksBeforeItsViewGoes)
{
    struct Case {
        const char* what;
        int decoderType;
        // Where the train stands when its REMOVE comes.
        std::function<void(TrainView*)> place;
        // Beginnings of the commands expected after the REMOVE. The first entry also sets the
        // length to which received lines are cut, so the list must not be empty.
        Lines lines;
    };
    const int id = 7;
    const std::vector<Case> cases = {
        {"digital, in slot 0",
         DECODER_TYPE_DCC_TRAIN,
         [&](TrainView* train) {
             access->digiTrainsToAdd()[id] = train;
             turns();
             // The task sends the add and the following turns take the brick's confirmation; only
             // then does the train occupy slot 0.
             capturedOutput([&] { access->digiTask(); });
             turns();
             ASSERT_EQ(access->digiSlots().count(0), 1u);
             // Three further tables that hold the raw view pointer. Filled by hand, so the removal
             // has to clear work that is still pending.
             access->digiSpeedUpdates()[id] = train;
             access->digiFunctionUpdates()[id] = train;
             access->digiMm1Directions()[id] = train;
         },
         {"digi remove 0"}},
        {"digital, its add not yet confirmed",
         DECODER_TYPE_DCC_TRAIN,
         [&](TrainView* train) {
             // With the answers silenced the add is sent but stays unconfirmed, so addInProcess
             // still points to the train when the REMOVE arrives. The answers come back on before
             // that, so the brick can confirm the removal.
             trainBrick().silenceDecoderAnswers(true);
             access->digiTrainsToAdd()[id] = train;
             capturedOutput([&] { access->digiTask(); });
             ASSERT_EQ(access->addInProcess().trainInProcess, train);
             trainBrick().silenceDecoderAnswers(false);
         },
         {"digi remove 0"}},
        {"digital, its remove under way",
         DECODER_TYPE_DCC_TRAIN,
         [&](TrainView* train) {
             access->digiTrainsToAdd()[id] = train;
             capturedOutput([&] { access->digiTask(); });
             turns();
             // The train is first added and confirmed, then its removal is started and left
             // without an answer. The REMOVE thus meets a train that is already leaving its slot.
             trainBrick().silenceDecoderAnswers(true);
             access->digiTrainsToRemove()[id] = train;
             capturedOutput([&] { access->digiTask(); });
             trainBrick().silenceDecoderAnswers(false);
         },
         {"digi remove 0"}},
        {"analogue, on the track",
         DECODER_TYPE_ANALOG_DC,
         [&](TrainView* train) {
             // at() throws if the plug isn't in the table, so the setup in the loop must have
             // reported it before `place` runs.
             PlugView* track = access->plugsMap().at(std::make_pair(Serial(TRACK), 0));
             track->setParValue("trainID", id);
             access->trainPlugLists()[id].insert(std::make_pair(track, 0));
             (void)train;
         },
         {"ruvo train chgDirPwm -1 0 50 50 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshManager();
        brick(1)->removePnpSerial();
        storedPlug(51, TRACK, trackplan::PLUG_TYPE_POWERSUPPLY);
        device(1).reportPnpId(RuvoAppMsg::BRICK, TRACK);
        turns();
        TrainView* train = storedTrain(id, c.decoderType);
        c.place(train);
        // Commands from placing the train are not counted. Where a remove is already under way,
        // the expected "digi remove" must therefore come after this point.
        commandsBefore[0] = device(1).commands().size();
        remove(OBJECT_TYPE_TRAIN, id);
        Lines sent;
        for (const std::string& line : received(1)) {
            if (line.rfind("digi remove", 0) == 0 || line.rfind("ruvo train chgDirPwm", 0) == 0) {
                // Cuts the line to the length of the expected one: "digi remove 0" has 13
                // characters, so the two numbers that follow the slot drop out of the comparison.
                sent.push_back(line.substr(0, c.lines[0].size()));
            }
        }
        // Compares number and order as well, so a second remove for the same train would fail.
        EXPECT_EQ(sent, c.lines);
        EXPECT_EQ(access->objects().findObject(id, OBJECT_TYPE_TRAIN), nullptr);
        EXPECT_TRUE(access->digiTrains().empty());
        EXPECT_TRUE(access->digiSlots().empty());
        EXPECT_TRUE(access->digiTrainsToAdd().empty());
        EXPECT_TRUE(access->digiTrainsToRemove().empty());
        EXPECT_TRUE(access->digiSpeedUpdates().empty());
        EXPECT_TRUE(access->digiFunctionUpdates().empty());
        EXPECT_TRUE(access->digiMm1Directions().empty());
        EXPECT_EQ(access->addInProcess().trainInProcess, nullptr);
        EXPECT_EQ(access->removeInProcess().trainInProcess, nullptr);
        // Here the entry itself must be gone, not just emptied: count() doesn't create one.
        EXPECT_EQ(access->trainPlugLists().count(id), 0u);
        // The bricks' late answers and the digital task find no train.
        device(1).reportStatus(RuvoAppMsg::IT_DECODER_SLOT, RuvoAppMsg::BRICK, {5, 0});
        device(1).reportStatus(RuvoAppMsg::IT_DECODER_SLOT, RuvoAppMsg::BRICK, {6, 0});
        device(1).reportStatus(RuvoAppMsg::IT_DECODER_SLOT, RuvoAppMsg::BRICK, {11, 0});
        turns();
        // A long step followed by several passes, so that a repeat or a timeout still waiting for
        // the removed train would show up now.
        clock.advance(60, 0);
        capturedOutput([&] {
            for (int pass = 0; pass < 3; ++pass) {
                access->digiTask();
            }
        });
        turns();
        // The simulated brick gives -1 when slot 0 has no decoder, which shows that the remove
        // took effect there and not only in the manager's tables.
        EXPECT_EQ(trainBrick().decoderAddress(0), -1);
    }
}

// Without a valid timestamp the manager can't time a digital command. The view must go at once all
// the same, while the remove for the brick waits. The freed slot is given to another train in the
// meantime, so the waiting remove has to be sent before that train's add.
TEST_F(BaseManagerRemovalsTest, ARemoveWithoutATimeBaseWaitsForItAndGoesBeforeTheSlotIsReused)
{
    const int id = 7;
    const int next = 8;
    brick(1)->removePnpSerial();
    storedPlug(51, TRACK, trackplan::PLUG_TYPE_POWERSUPPLY);
    device(1).reportPnpId(RuvoAppMsg::BRICK, TRACK);
    turns();
    TrainView* train = storedTrain(id, DECODER_TYPE_DCC_TRAIN);
    access->digiTrainsToAdd()[id] = train;
    capturedOutput([&] { access->digiTask(); });
    turns();
    // Address 3 comes from storedTrain; seeing it in slot 0 proves that the first train really
    // arrived in the brick.
    ASSERT_EQ(trainBrick().decoderAddress(0), 3);
    // The PRU memory unmapped: the board gives -1.
    hardware::testing::TestBrain* testBrain = static_cast<hardware::testing::TestBrain*>(board.brain());
    // Kept so that the same memory can be put back further down.
    unsigned int* memory = testBrain->bbb_.pru0.pruDataMem_int;
    testBrain->bbb_.pru0.pruDataMem_int = nullptr;
    ASSERT_EQ(board.brain()->getTimestamp(), -1);
    commandsBefore[0] = device(1).commands().size();
    remove(OBJECT_TYPE_TRAIN, id);
    EXPECT_EQ(access->objects().findObject(id, OBJECT_TYPE_TRAIN), nullptr);
    // The manager frees the slot immediately, although the brick hasn't been told yet and still
    // has address 3 in it.
    EXPECT_TRUE(access->digiSlots().empty());
    // A train added meanwhile takes the freed slot.
    TrainView* other = storedTrain(next, DECODER_TYPE_DCC_TRAIN);
    // Differs from the 3 of the first train, so the last check can tell whose address the slot
    // holds.
    other->setPar("address", 5);
    access->digiTrainsToAdd()[next] = other;
    for (int pass = 0; pass < 3; ++pass) {
        capturedOutput([&] { access->digiTask(); });
        turns();
    }
    // Neither the remove nor the add may go out while the timestamp is -1, however often the task
    // runs.
    EXPECT_FALSE(startsAnyWith(received(1), "digi ")) << testing::PrintToString(received(1));
    testBrain->bbb_.pru0.pruDataMem_int = memory;
    ASSERT_GE(board.brain()->getTimestamp(), 0);
    for (int pass = 0; pass < 3; ++pass) {
        capturedOutput([&] { access->digiTask(); });
        turns();
    }
    Lines digital;
    for (const std::string& line : received(1)) {
        if (line.rfind("digi remove", 0) == 0 || line.rfind("digi add", 0) == 0) {
            digital.push_back(line);
        }
    }
    // One remove and one add, and nothing repeated from the passes without a time base. The
    // assertion also protects the two index accesses below.
    ASSERT_EQ(digital.size(), 2u) << testing::PrintToString(digital);
    int slot = -1;
    int stop = -1;
    int start = -1;
    // All three numbers must be there. The two times must not be negative, as they could be if
    // they were worked out from the timestamp -1.
    ASSERT_EQ(std::sscanf(digital[0].c_str(), "digi remove %d %d %d", &slot, &stop, &start), 3) << digital[0];
    EXPECT_EQ(slot, 0);
    EXPECT_GE(stop, 0);
    EXPECT_GE(start, 0);
    // The other way round, the late remove for slot 0 would throw out the train just added there.
    EXPECT_EQ(digital[1].rfind("digi add", 0), 0u) << digital[1];
    EXPECT_EQ(access->digiSlots().at(0), other);
    // The brick agrees with the manager: slot 0 now holds address 5 instead of 3.
    EXPECT_EQ(trainBrick().decoderAddress(0), 5);
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
