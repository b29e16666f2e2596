// Settings sent to the bricks: a changed setting goes to the bricks whose
// working modes need it, on a simulated chain of one brick per mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/InternalNotification.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "railroad/hardware/brick/RailroadBrickController.h"
#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/railroadobjects/views/SettingsView.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::RailroadBrickController;
using hardware::Serial;
using testsupport::capturedOutput;
using testsupport::contains;
using trackplan::PlugView;
using Lines = std::vector<std::string>;

// Train (size M), digital bus, multiplexer (size H), box, charlieplex and
// switch-rail bricks, in this order.
const char* const SIX_MODES = R"({"bases": [{"bricks": [
    {"port": 1, "serial": "RB01000000000001", "subtype": 1, "train": true},
    {"port": 2, "serial": "RB01000000000002", "subtype": 1},
    {"port": 3, "serial": "RB01000000000003", "subtype": 0, "train": true},
    {"port": 4, "serial": "RB01000000000004"},
    {"port": 5, "serial": "RB01000000000005"},
    {"port": 6, "serial": "RB01000000000006"}]}]})";
// Read as MODES[port - 1], so the order must follow the ports in SIX_MODES: port 3, the
// multiplexer brick, takes MODES[2].
const hardware::brick_working_mode_type_t MODES[] = {
    hardware::BRICK_WORKING_MODE_TRAIN, hardware::BRICK_WORKING_MODE_DIGITALBUS, hardware::BRICK_WORKING_MODE_MUX,
    hardware::BRICK_WORKING_MODE_BOX,   hardware::BRICK_WORKING_MODE_CHARLIE,
    hardware::BRICK_WORKING_MODE_SWITCH_RAIL};
// Bounds the loops over the bricks and over MODES, so a brick added to SIX_MODES also needs an
// entry in MODES and a higher count here.
const int PORTS = 6;

// The port fills the last place of the serial, so the length stays right only for ports of one
// digit.
std::string serialOf(int port)
{
    return "PL0100000000000" + std::to_string(port);
}

// Gives the six bricks their controllers by hand, so no plug has to be detected first. A test puts
// values into Settings, announces one subtype with change() and compares what fresh() then returns
// for the bricks.
class BaseManagerBrickSettingsTest : public testplugs::BaseManagerRig {
protected:
    BaseManagerBrickSettingsTest() : BaseManagerRig(SIX_MODES)
    {
        // Settings is one object for the whole process, and the current-limit test switches the
        // middle rail on, so both switches start from a known value here.
        Settings* s = Settings::getInstance();
        s->setMiddleRail(false);
        s->setPureDigital(false);
        for (int port = 1; port <= PORTS; ++port) {
            // The brick and its controller are filed under the same plug serial, and powerPlug()
            // gives its plugs that serial too. This shared key links a plug to its brick and its
            // working mode.
            access->pnps()[Serial(serialOf(port))] = brick(port);
            RailroadBrickController* controller = new RailroadBrickController();
            controller->connect(brick(port));
            controller->setWorkingMode(MODES[port - 1], brick(port), 1);
            access->brickControllers()[Serial(serialOf(port))] = controller;
        }
        // The first fresh() counts from the rig's marks, so lines sent before those marks were
        // taken do not show up in a test.
        seen = commandsBefore;
    }

    // What each brick got since the last call, by port.
    std::vector<Lines> fresh()
    {
        // Reading consumes: each brick's mark moves to the end of its command list, so a second
        // call without new traffic returns six empty lists. A test can therefore call this just to
        // discard what its preparation sent.
        std::vector<Lines> all;
        for (int port = 1; port <= PORTS; ++port) {
            const Lines& commands = device(port).commands();
            all.push_back(Lines(commands.begin() + static_cast<long>(seen[port - 1]), commands.end()));
            seen[port - 1] = commands.size();
        }
        return all;
    }

    // The setting of that subtype changed; the log.
    std::string change(int subtype)
    {
        // The view names only which setting changed. The new value has to be in Settings before
        // this call, because nothing here carries it.
        SettingsView view;
        view.setParValue("settingSubtype", subtype);
        return capturedOutput([&] { access->settingChanged(&view); });
    }

    // A power-supply plug on the brick at `port`.
    PlugView* powerPlug(int port, int trainId, int subtype = trackplan::PLUG_TYPE_POWERSUPPLY)
    {
        // The id is 10 plus the number of plugs the rig holds at that moment. A trainId of 0
        // stands for a plug without a train.
        PlugView* plug = storedPlug(10 + static_cast<int>(plugs.size()), serialOf(port), subtype);
        plug->initPlugType();
        plug->setParValue("trainID", trainId);
        access->powerPlugs().insert(plug);
        return plug;
    }

    // Number of command lines already handed out, at index port - 1.
    std::vector<size_t> seen;
};

// Runs through the subtypes with every value set beforehand, so the announced subtype alone
// decides which lines go out. The values differ from each other, which shows up a line built from
// the wrong setting.
TEST_F(BaseManagerBrickSettingsTest, EachSettingReachesTheBricksWhoseModesTakeIt)
{
    Settings* s = Settings::getInstance();
    s->setVoltage(12);
    s->setAccessoryVoltage(5);
    s->setOccDcThStop(33);
    s->setOccDigiTh(44);
    s->setOffsetMMAddrDetect(6);
    s->setOcurDelayLimit_s(2);
    s->setOcurDelayStopHBrigde_s(3);
    const Lines none;
    struct Case {
        int subtype;
        // What the train, digital-bus and multiplexer bricks get, and the box
        // and charlieplex bricks; the switch-rail brick gets all or nothing.
        Lines track;
        Lines box;
        Lines charlie;
        // When true, the box, charlieplex and switch-rail bricks are expected to get the track
        // lines as well, and the box and charlie fields are not read.
        bool everyBrick;
    };
    // Volts and seconds go out in thousandths: 12 becomes 12000. The second delay is a sum: a
    // limit of 2 s and a stop of 3 s give 2000 and 2000 + 3000 = 5000, and stopDly carries the
    // same 5000. The DC stop threshold sets both dcThDrive and dcThStop to 33, while the drive
    // subtype sends nothing.
    const Case cases[] = {
        {SETTING_SUBTYPE_VOLTAGE, {"reg mv 12000", "ruvo reg mv 12000"}, none, none, false},
        {SETTING_SUBTYPE_ACCESSORY_VOLTAGE, none, {"reg mv 11300"}, {"reg mv 5000"}, false},
        {SETTING_SUBTYPE_OCC_DC_TH_DRIVE, none, none, none, false},
        {SETTING_SUBTYPE_OCC_DC_TH_STOP, {"ruvo occ dcThDrive 33", "ruvo occ dcThStop 33"}, {}, {}, true},
        {SETTING_SUBTYPE_OCC_DIGI_TH, {"ruvo occ digiThStop 44", "ruvo occ digiThDrive 44"}, {}, {}, true},
        {SETTING_SUBTYPE_OFFSET_MM_ADDR_DETECT, {"digi set mmAddrDetOff 6"}, {}, {}, true},
        {SETTING_SUBTYPE_OVERCURRENT_DELAY_LIMIT, {"reg dlys 2000 5000"}, {}, {}, true},
        {SETTING_SUBTYPE_OVERCURRENT_DELAY_STOP_HBRIDGE, {"reg stopDly 5000"}, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        change(c.subtype);
        // Taken in every round, so that one case's lines cannot be counted for the next.
        const std::vector<Lines> got = fresh();
        const Lines& box = c.everyBrick ? c.track : c.box;
        const Lines& charlie = c.everyBrick ? c.track : c.charlie;
        EXPECT_EQ(got, (std::vector<Lines>{c.track, c.track, c.track, box, charlie, c.everyBrick ? c.track : none}));
    }
}

// These lines go to the base itself, which fresh() does not cover, so the test cuts the base's own
// command list at its earlier length. The order matters too: both values come before the
// switch-on.
TEST_F(BaseManagerBrickSettingsTest, TheAccessoryVoltageIsFollowedByTheBasesSupply)
{
    Settings::getInstance()->setAccessoryVoltage(8);
    const size_t before = board.chain().base(0).commands().size();
    change(SETTING_SUBTYPE_ACCESSORY_VOLTAGE);
    const Lines& all = board.chain().base(0).commands();
    EXPECT_EQ(Lines(all.begin() + static_cast<long>(before), all.end()), (Lines{"reg a 4095", "reg v 1969", "reg on"}));
}

TEST_F(BaseManagerBrickSettingsTest, NothingGoesOutBeforeTheRunStateOrWithoutASettingsObject)
{
    access->setState(BaseManager::BASE_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER);
    change(SETTING_SUBTYPE_VOLTAGE);
    // Back in the run state, so that the missing object is what stops the second call. The one
    // fresh() at the end covers both calls.
    access->setState(BaseManager::BASE_MANAGER_STATE_RUN);
    std::string log = capturedOutput([&] { access->settingChanged(nullptr); });
    EXPECT_TRUE(contains(log, "no settings object")) << log;
    EXPECT_EQ(fresh(), std::vector<Lines>(PORTS));
}

// 15000 Hz has an index of its own, 7. 30 Hz has none, so a warning is logged and index 9 is sent
// in its place.
TEST_F(BaseManagerBrickSettingsTest, TheFrequencyGoesToAllWithOneStampAndAnUnknownOneAsIndexNine)
{
    struct Case {
        int hz;
        int index;
        bool warned;
    };
    for (const Case& c : {Case{15000, 7, false}, Case{30, 9, true}}) {
        Settings::getInstance()->setDcPwmFrequency_Hz(c.hz);
        std::string log = change(SETTING_SUBTYPE_DC_PWM_FREQUENCY);
        EXPECT_EQ(contains(log, "Für DC-PWM-Freq 30 kein Index für BRICK bestimmbar, nutze Freq-Index 9"), c.warned)
            << log;
        const std::vector<Lines> got = fresh();
        // Ends in a blank, so index 7 cannot match a longer number. What follows is the stamp,
        // whose value is not known here; comparing each line with the first brick's shows that all
        // got the same one.
        const std::string prefix = "ruvo train dcPwmFrq " + std::to_string(c.index) + " ";
        for (const Lines& lines : got) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
            EXPECT_EQ(lines[0], got[0][0]);
        }
    }
}

// Ports 1 and 3 carry the plugs because they are a size M and a size H brick. Both limits are set
// in every row, so the subtype decides which of the two gets a line.
TEST_F(BaseManagerBrickSettingsTest, CurrentLimitsGoToThePowerPlugsOnBricksOfTheirSize)
{
    powerPlug(1, 0);
    powerPlug(3, 0);
    Settings* s = Settings::getInstance();
    struct Case {
        int subtype;
        int limitM;
        int limitH;
        bool middleRail;
        Lines onM;
        Lines onH;
        bool error;
    };
    // Without the middle rail 500 goes out with its double, 1000, and 2000 with 4000. 600 has no
    // entry there, so an error is logged and nothing is sent; with the middle rail the same 600 is
    // found and gives the pair 1200 3252 twice.
    const Case cases[] = {
        {SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M, 500, 2000, false, {"reg ocurVals 500 1144 1000 2650"}, {}, false},
        {SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_H, 500, 2000, false, {}, {"reg ocurVals 2000 1000 4000 2010"}, false},
        {SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M, 600, 2000, false, {}, {}, true},
        {SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M, 600, 2000, true, {"reg ocurVals 1200 3252 1200 3252"}, {}, false},
        {SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_H, 500, 1700, true, {}, {"reg ocurVals 5200 2672 5200 2672"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.subtype) + " " + std::to_string(c.limitM));
        s->setOcurLimitBrickM_mA(c.limitM);
        s->setOcurLimitBrickH_mA(c.limitH);
        s->setMiddleRail(c.middleRail);
        std::string log = change(c.subtype);
        const bool error = contains(log, "BRICK-M: Eingestellte Strombegrenzung 600 nicht in zugehöriger map enthalten");
        EXPECT_EQ(error, c.error) << log;
        const std::vector<Lines> got = fresh();
        EXPECT_EQ(got[0], c.onM);
        EXPECT_EQ(got[2], c.onH);
    }
}

// Four plugs, one for each outcome: free on port 1, with train 7 on port 2, paired on port 4, and
// the multiplexer on port 3. The multiplexer still gets the value, but as its detection PWM.
TEST_F(BaseManagerBrickSettingsTest, MinimumPwmSkipsPlugsWithATrainOrAPartner)
{
    Settings::getInstance()->setMinPwm(40);
    powerPlug(1, 0);
    powerPlug(2, 7);
    PlugView* paired = powerPlug(4, 0);
    PlugView* mux = powerPlug(3, 0, trackplan::PLUG_TYPE_MUX);
    paired->setConnectedPlug(mux, false);
    change(SETTING_SUBTYPE_MINPWM);
    const std::vector<Lines> got = fresh();
    EXPECT_EQ(got[0], Lines{"ruvo train pwm 40"});
    EXPECT_EQ(got[1], Lines{});
    EXPECT_EQ(got[2], Lines{"ruvo muxDetPwm 40"});
    EXPECT_EQ(got[3], Lines{});
}

// Either scaling setting leads to the whole table of eleven values being sent again, so both
// rounds expect the same line. Ports 3 and 4 have power plugs too, but their modes are not ready
// and stay silent.
TEST_F(BaseManagerBrickSettingsTest, TheAcScalingResendsTheCalibrationOfEveryReadyTrainMode)
{
    Settings* s = Settings::getInstance();
    s->setOccAcThOffset(10);
    s->setOccAcThMultiplicator(2.0);
    access->brickControllers()[Serial(serialOf(1))]->addObject(powerPlug(1, 0), 0);
    powerPlug(3, 0);
    powerPlug(4, 0);
    // Only the train brick's mode has had its first state report.
    protocols::RuvoAppMsg state;
    const uint8_t digital = hardware::BRICK_SM_DIGITAL;
    state.setContent(protocols::RuvoAppMsg::IT_STATE, protocols::RuvoAppMsg::BRICK, &digital, 1, -1);
    capturedOutput([&] { access->brickControllers()[Serial(serialOf(1))]->processMessage(&state); });
    // Drops whatever the state report itself caused to be sent, so the loop sees the resent table
    // alone.
    fresh();
    for (int subtype : {SETTING_SUBTYPE_OCC_AC_TH_OFFSET, SETTING_SUBTYPE_OCC_AC_TH_MULTIPLICATOR}) {
        change(subtype);
        const std::vector<Lines> got = fresh();
        EXPECT_EQ(got[0], Lines{"occ acLut 90 130 150 200 250 290 370 430 510 650 770"});
        EXPECT_EQ(got[2], Lines{});
        EXPECT_EQ(got[3], Lines{});
    }
}

// Equal notifications are not merged: both are worked off in a single turn, and each sends its
// line.
TEST_F(BaseManagerBrickSettingsTest, ASettingWithTwoQueuedChangesSendsItsLinesTwice)
{
    Settings::getInstance()->setOffsetMMAddrDetect(2);
    std::unique_ptr<SettingsView> view(new SettingsView());
    view->setParValue("id", 90);
    view->setParValue("type", OBJECT_TYPE_SETTINGS);
    view->setParValue("settingSubtype", SETTING_SUBTYPE_OFFSET_MM_ADDR_DETECT);
    // The manager's list gets a bare pointer while the test keeps ownership, so the view has to be
    // taken out again before it is destroyed. Its id, 90, is also the one the notifications name.
    access->objects().add(view.get());
    view->putNextAction(InternalNotification(INTERNAL_NOTIFICATION_ACTION_SETTING_CHANGED, 90));
    view->putNextAction(InternalNotification(INTERNAL_NOTIFICATION_ACTION_SETTING_CHANGED, 90));
    turns(1);
    access->objects().remove(view.get());
    EXPECT_EQ(fresh()[0], (Lines{"digi set mmAddrDetOff 2", "digi set mmAddrDetOff 2"}));
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
