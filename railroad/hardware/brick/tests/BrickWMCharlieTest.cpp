/*
 * Checks the working mode that drives a single plug straight from the brick. Unlike a box it has
 * nothing to wait for, so a request sends the static line at once; the brick's report then brings
 * the lines of the wanted mode, and a second report brings the plug's own state. Reports are
 * delivered one by one so that each stage can be looked at alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "railroad/hardware/brick/BrickWMCharlie.h"
#include "railroad/hardware/brick/tests/BrickModeRig.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace hardware {
namespace {

using railroadcontrol::trackplan::ITEM_SUBTYPE_BRIDGE_FAV;
using railroadcontrol::trackplan::PlugView;
using railroadcontrol::trackplan::WM_MODUS_CHARLIE;
using railroadcontrol::trackplan::WM_MODUS_CHARLIE_PULSE;
using railroadcontrol::trackplan::WM_MODUS_CHARLIE_SENSOR;
using railroadcontrol::trackplan::WM_MODUS_DCPWM;
using testing::BrickModeRig;
using testing::lines_t;
using testing::switchingTurnout;

class BrickWMCharlieTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so the mode can be used here although the plug is
    // declared after it.
    BrickWMCharlieTest() : plug(switchingTurnout(41)) { mode.addObject(plug.get(), 0); }

    BrickModeRig rig;
    BrickWMCharlie mode{&rig.brick, 1};
    std::unique_ptr<PlugView> plug;
};

TEST_F(BrickWMCharlieTest, TheBrickIsSwitchedInTwoExchangesBeforeThePlugsLinesGoOut)
{
    // A turnout switches by pulses.
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE_PULSE, plug->serialNumber()), 0);
    EXPECT_EQ(rig.sent(), lines_t{"sysmode static"});
    // Until the second report sendPlug answers -1 and sends nothing. The state is not lost: it
    // goes out when the switch ends.
    EXPECT_EQ(mode.sendPlug(), -1);
    EXPECT_EQ(rig.sent(), lines_t{});

    rig.deliver(mode);
    EXPECT_EQ(rig.sent(), (lines_t{"charliePulse map 2", "sysmode charliePulse", "reg set 8000 5200 on"}));
    EXPECT_EQ(mode.sendPlug(), -1);
    rig.deliver(mode);
    EXPECT_EQ(rig.sent(), lines_t{"charliePulse set 2 0xFFFF 500"});

    // With the mode confirmed a request goes out directly; curved is output 1 and straight was
    // output 2.
    plug->getValueP("state")->request(1);
    EXPECT_EQ(mode.sendPlug(), 0);
    EXPECT_EQ(rig.sent(), lines_t{"charliePulse set 1 0xFFFF 500"});
}

// The subtype is changed after the plug was added, so the map must be chosen when the switch runs.
// It is map 6 here, where the plain turnout gets 9.
TEST_F(BrickWMCharlieTest, ABridgeWithFiftyFourOutputsTakesItsOwnMap)
{
    plug->setParValue("itemSubtype", ITEM_SUBTYPE_BRIDGE_FAV);
    mode.setModus(WM_MODUS_CHARLIE, plug->serialNumber());
    rig.deliver(mode);
    EXPECT_EQ(rig.sent(), (lines_t{"sysmode static", "charlie map 6", "sysmode charlie", "reg set 8000 5200 on"}));
}

TEST_F(BrickWMCharlieTest, AStateReportWithoutItsStateMovesNothing)
{
    mode.setModus(WM_MODUS_CHARLIE, plug->serialNumber());
    rig.sent();
    // The brick's state must stay as it is too, since a state made up from the missing byte could
    // move the switch on.
    const brick_state_t before = rig.brick.getState();
    protocols::RuvoAppMsg cut;
    cut.setContent(protocols::RuvoAppMsg::IT_STATE_CHANGED, protocols::RuvoAppMsg::BRICK, nullptr, 0, -1);
    std::string log = testsupport::capturedOutput([&] { mode.processMessageFromBrick(&cut); });
    EXPECT_NE(log.find("with 0 data bytes, 1 needed: dropped"), std::string::npos) << log;
    EXPECT_EQ(rig.brick.getState(), before);
    EXPECT_EQ(rig.sent(), lines_t{});
    // The switch goes on with the brick's whole answer.
    rig.deliver(mode);
    EXPECT_EQ(rig.sent(), (lines_t{"charlie map 9", "sysmode charlie", "reg set 8000 5200 on"}));
}

TEST_F(BrickWMCharlieTest, DcPwmRunsTheRegulatorAtTheAccessoryVoltage)
{
    Settings* settings = Settings::getInstance();
    const int voltage = settings->getAccessoryVoltage();
    // Settings are shared by the whole process, so the old voltage is put back once the lines are
    // out. The setting of 12 shows up as 12000 millivolts.
    settings->setAccessoryVoltage(12);
    mode.setModus(WM_MODUS_DCPWM, plug->serialNumber());
    rig.deliver(mode);
    settings->setAccessoryVoltage(voltage);
    EXPECT_EQ(rig.sent(),
              (lines_t{"sysmode static", "pwm freq 8", "sysmode dcpwmHL", "reg on", "reg ma 5200", "reg mv 12000"}));

    // A sensor kind is refused with -1 and a repeat of the current kind is accepted with 0;
    // neither sends a line.
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE_SENSOR, plug->serialNumber()), -1);
    EXPECT_EQ(mode.setModus(WM_MODUS_DCPWM, plug->serialNumber()), 0);
    EXPECT_EQ(rig.sent(), lines_t{});
}

} // namespace
} // namespace hardware
} // namespace norvane
