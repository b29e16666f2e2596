/*
 * Drives a multiplexer mode against a simulated multiplexer brick and checks both of its ends: the
 * command lines that reach the brick and the values left on the plug views. Reports travel the
 * other way, either built by hand with report() or polled from the simulated brick, and go in
 * through processMessageFromBrick. chain.lines() hands out what was sent since its previous call,
 * so a call whose result is thrown away clears the record before the step under test. The AC tests
 * add a train mode as bridge; it reaches the multiplexer through links between the two plugs,
 * which must be set before a bridge report is delivered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/hardware/brick/tests/BrickOnChain.h"
#include "simulation/chain/CChainMuxBrick.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/SettingsKept.h"

namespace norvane {
namespace hardware {
namespace {

using protocols::RuvoAppMsg;
using railroadcontrol::trackplan::PlugView;
using testing::intValue;
using testing::powerPlug;
using testsupport::capturedOutput;
using testsupport::contains;
using Lines = std::vector<std::string>;

RuvoAppMsg report(RuvoAppMsg::information_type_t type, const std::vector<uint8_t>& data,
                  RuvoAppMsg::component_assembly_t assembly = RuvoAppMsg::BRICK)
{
    RuvoAppMsg msg;
    msg.setContent(type, assembly, data.data(), static_cast<int>(data.size()));
    return msg;
}

// The buffer fits the sixteen characters of a serial and the terminating zero, so the channel may
// have two digits at most. Channel 3 gives PL01000000000003; the endings 01 and 02 are used by the
// multiplexer's own plug and the bridge's plug, so the channel plugs must not take them.
std::string serialOf(int channel)
{
    char text[17];
    snprintf(text, sizeof(text), "PL010000000000%02d", channel);
    return text;
}

// A multiplexer with plugs on channels 3, 4 and 5 and its own plug, on a
// simulated multiplexer brick.
class BrickWMMuxTest : public ::testing::Test {
protected:
    // The expected results fix which channels count as such for a multiplexer built with 12: the
    // own plug on 0 gets -1, the plugs on 3, 4 and 5 get 0.
    BrickWMMuxTest() : mode(&chain.brick, 12), own(powerPlug(1, "PL01000000000001"))
    {
        EXPECT_EQ(mode.addObject(own.get(), 0), -1);
        for (int channel : {3, 4, 5}) {
            channels.emplace_back(powerPlug(10 + channel, serialOf(channel).c_str()));
            EXPECT_EQ(mode.addObject(channels.back().get(), channel), 0);
        }
        // One past the twelve channels is refused. The plug offered here already sits on channel
        // 5, and later tests still reach it there.
        EXPECT_EQ(mode.addObject(channels.back().get(), 13), -1);
    }

    // Valid for channels 3 to 5, which map to the indexes 0 to 2; there is no bounds check. A test
    // that destroys a channel's plug must not ask for it afterwards.
    PlugView& on(int channel) { return *channels[static_cast<size_t>(channel - 3)]; }

    testsupport::SettingsKept kept;
    testsupport::InstantDelay instant;
    // The order of the members matters: mode takes the address of chain.brick, so chain has to
    // exist first. The plugs are declared after the mode and are therefore destroyed before it.
    testing::BrickOnChain chain{BRICK_SUBTYPE_M, "mux"};
    BrickWMMux mode;
    std::unique_ptr<PlugView> own;
    std::vector<std::unique_ptr<PlugView>> channels;
};

// An AC bridge brick set up in the AC layout, so running in AC sync, its
// plug connected to the multiplexer's own plug.
struct AcBridge {
    // The middle rail setting comes before updateWorker() so that the bridge is set up under it.
    // Two links are then needed for a bridge report to arrive: from the bridge's plug to the
    // multiplexer's plug, and from there to the multiplexer mode. Both are plain pointers into the
    // fixture, which outlives this object because tests create it as a local.
    AcBridge(PlugView& muxPlug, BrickWMMux& mux) : mode(&brick.brick, 1), plug(powerPlug(2, "PL01000000000002"))
    {
        Settings::getInstance()->setMiddleRail(true);
        mode.addObject(plug.get(), 0);
        mode.updateWorker();
        plug->setConnectedPlug(&muxPlug, false);
        muxPlug.setMuxAcBwmMux(&mux);
    }

    testing::BrickOnChain brick;
    BrickWMTrain mode;
    std::unique_ptr<PlugView> plug;
};

TEST_F(BrickWMMuxTest, DrivesOneChannelAtATime)
{
    // Channel 0 answers 0 although no line goes out and the channel is not activateable
    // afterwards, so a result of 0 does not by itself mean that a channel is driven.
    EXPECT_EQ(mode.activate(0, false), 0);
    EXPECT_TRUE(chain.lines().empty());
    EXPECT_FALSE(mode.activateable(0));

    // A channel can be named by its plug's serial as well as by number. The second argument picks
    // the sub-mode, false for dc and true for digi. The plugs of the channels left out are marked
    // with muxDeactivated 1, the driven one keeps 0.
    EXPECT_EQ(mode.activate(Serial(serialOf(3)), false), 0);
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode dc", "box emc 3"}));
    EXPECT_EQ(intValue(on(4), "muxDeactivated"), 1);
    EXPECT_EQ(intValue(on(3), "muxDeactivated"), 0);

    // While channel 3 is driven, channel 5 can be neither activated nor deactivated, and
    // activating 3 again succeeds without effect. The one check for no lines at the end covers all
    // of these calls.
    std::string log = capturedOutput([&] { EXPECT_EQ(mode.activate(5, true), -1); });
    EXPECT_TRUE(contains(log, "error: other channel already active")) << log;
    EXPECT_TRUE(mode.activateable(3));
    EXPECT_FALSE(mode.activateable(5));
    EXPECT_EQ(mode.activate(3, false), 0);
    EXPECT_EQ(mode.deactivate(5), -1);
    EXPECT_TRUE(chain.lines().empty());

    EXPECT_EQ(mode.deactivate(3), 0);
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode detect"}));
    EXPECT_TRUE(mode.isMuxDetectionModeEnabled());
    EXPECT_EQ(intValue(on(4), "muxDeactivated"), 0);
    // With no channel driven, deactivating an idle channel is a success; the same kind of call
    // gave -1 above while another channel was driven.
    EXPECT_EQ(mode.deactivate(4), 0);
    EXPECT_EQ(mode.activate(5, true), 0);
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode digi", "box emc 5"}));
}

TEST_F(BrickWMMuxTest, ARemovedChannelPlugLeavesItsChannelBackInDetection)
{
    EXPECT_EQ(mode.activate(Serial(serialOf(4)), false), 0);
    chain.lines();
    // The mode is told to let go of the plug before the plug is destroyed; index 1 belongs to
    // channel 4. Removing the driven plug also clears the muxDeactivated mark on the others, as
    // channel 5 shows.
    mode.removeObject(&on(4));
    channels[1].reset();
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode detect"}));
    EXPECT_TRUE(mode.isMuxDetectionModeEnabled());
    EXPECT_FALSE(mode.activateable(Serial(serialOf(4))));
    EXPECT_EQ(intValue(on(5), "muxDeactivated"), 0);

    // A plug not driven leaves the driven channel alone.
    EXPECT_EQ(mode.activate(Serial(serialOf(3)), false), 0);
    chain.lines();
    mode.removeObject(&on(5));
    EXPECT_TRUE(chain.lines().empty());
    EXPECT_TRUE(mode.activateable(3));
}

TEST_F(BrickWMMuxTest, TheRelayIsToldOnlyOfChanges)
{
    // The relay already counts as internal at the start, so asking for that state sends nothing.
    // Switching it to external needs a driven channel; without one there is a log line and no
    // command.
    mode.setMuxRelaisState(MUX_INPUT_RELAIS_STATE_DC_INTERNAL);
    std::string log = capturedOutput([&] { mode.setMuxRelaisStateExternAndEnableCh(); });
    EXPECT_TRUE(contains(log, "MUX ist nicht im Fahrmodus")) << log;
    EXPECT_TRUE(chain.lines().empty());

    mode.activate(4, false);
    chain.lines();
    // Four calls give two lines. The first switches to external and names the relay state and the
    // channel, "1 4"; the next two ask for the state already reached and are swallowed; the last
    // goes back to internal with "smr 0".
    mode.setMuxRelaisStateExternAndEnableCh();
    mode.setMuxRelaisStateExternAndEnableCh();
    mode.setMuxRelaisState(MUX_INPUT_RELAIS_STATE_AC_EXTERNAL);
    mode.setMuxRelaisState(MUX_INPUT_RELAIS_STATE_DC_INTERNAL);
    EXPECT_EQ(chain.lines(), (Lines{"box msrec 1 4", "box smr 0"}));
}

TEST_F(BrickWMMuxTest, OccupancyIsThePlainStateOfTheReportedOrDrivenChannel)
{
    // The component of the report names the channel, CA05 for channel 5, and the data byte 4 is
    // stored on the plug unchanged. Channel 9 has no plug, so its report ends in a log line.
    RuvoAppMsg onFive = report(RuvoAppMsg::IT_OCC_STATE, {4}, RuvoAppMsg::CA05);
    EXPECT_EQ(mode.processMessageFromBrick(&onFive), 0);
    EXPECT_EQ(intValue(on(5), "occupied"), 4);

    RuvoAppMsg onNine = report(RuvoAppMsg::IT_OCC_STATE, {4}, RuvoAppMsg::CA09);
    std::string log = capturedOutput([&] { mode.processMessageFromBrick(&onNine); });
    EXPECT_TRUE(contains(log, "Channel 9 nicht als Key in plugs__ enthalten")) << log;

    // With AC power the bridge measures the driven channel: the
    // multiplexer's own report is dropped, the bridge's applies whatever
    // component it names.
    Settings::getInstance()->setMiddleRail(true);
    mode.activate(4, false);
    // This local report hides the fixture's plug of the same name. It is delivered twice: first to
    // show that 6 is not stored, then again after the bridge's report to show that it does not
    // overwrite the 2 either.
    RuvoAppMsg own = report(RuvoAppMsg::IT_OCC_STATE, {6}, RuvoAppMsg::CA04);
    mode.processMessageFromBrick(&own);
    EXPECT_EQ(intValue(on(4), "occupied"), 0);
    RuvoAppMsg forwarded = report(RuvoAppMsg::IT_OCC_STATE, {2}, RuvoAppMsg::CA02);
    mode.processMessageForwardedByBwmTrain(&forwarded);
    EXPECT_EQ(intValue(on(4), "occupied"), 2);
    mode.processMessageFromBrick(&own);
    EXPECT_EQ(intValue(on(4), "occupied"), 2);
}

TEST_F(BrickWMMuxTest, AnAcBridgeForwardsItsReportsWhileTheMultiplexerDrives)
{
    Settings::getInstance()->setMiddleRail(true);
    BrickWMTrain bridgeMode(&chain.brick, 1);
    std::unique_ptr<PlugView> bridge = powerPlug(2, "PL01000000000002");
    bridgeMode.addObject(bridge.get(), 0);
    bridge->setConnectedPlug(own.get(), false);
    own->setMuxAcBwmMux(&mode);

    // The report names CA01, yet once channel 3 is driven the value lands on channel 3. Before
    // that it reaches neither the channel's plug nor the bridge's own.
    RuvoAppMsg occupied = report(RuvoAppMsg::IT_OCC_STATE, {4}, RuvoAppMsg::CA01);
    bridgeMode.processMessageFromBrick(&occupied);
    EXPECT_EQ(intValue(on(3), "occupied"), 0);
    EXPECT_EQ(intValue(*bridge, "occupied"), 0);

    mode.activate(3, false);
    bridgeMode.processMessageFromBrick(&occupied);
    EXPECT_EQ(intValue(on(3), "occupied"), 4);
    EXPECT_EQ(intValue(*bridge, "occupied"), 0);
}

// Each step waits for the report of the one before: the channel switch is confirmed, then the
// relay is switched, its confirmation sends the pulse to the bridge, and the bridge's report puts
// the multiplexer back to detection. Reports that come out of turn must not advance the sequence.
TEST_F(BrickWMMuxTest, ReversesAnAcTrainInFourSteps)
{
    AcBridge ac(*own, mode);
    testing::BrickOnChain& bridgeBrick = ac.brick;
    BrickWMTrain& bridgeMode = ac.mode;
    bridgeBrick.lines();

    // Without a bridge mode the change is not started, so a following report of the active channel
    // has nothing to continue and sends no line.
    std::string log = capturedOutput([&] { mode.startMuxAcDirectionChange(Serial(serialOf(5)), nullptr); });
    EXPECT_TRUE(contains(log, "kein Fahrtrichtungswechsel ausgeführt")) << log;
    RuvoAppMsg activeChannel = report(RuvoAppMsg::IT_MUX_ACTIVE_CHANNEL, {5});
    mode.processMessageFromBrick(&activeChannel);
    EXPECT_TRUE(chain.lines().empty());

    mode.startMuxAcDirectionChange(Serial(serialOf(5)), &bridgeMode);
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode dc", "box emc 5"}));
    RuvoAppMsg toggledOff = report(RuvoAppMsg::IT_MUX_RELAIS_TOGGLE, {0});
    RuvoAppMsg toggled = report(RuvoAppMsg::IT_MUX_RELAIS_TOGGLE, {1});
    // The relay report comes before the channel is confirmed and is therefore ignored. Later the
    // value 0 is ignored too, and the value 1 triggers the pulse.
    mode.processMessageFromBrick(&toggled);
    EXPECT_TRUE(bridgeBrick.lines().empty());

    mode.processMessageFromBrick(&activeChannel);
    EXPECT_EQ(chain.lines(), (Lines{"box msrec 1 5"}));
    EXPECT_TRUE(mode.isMuxAcDirChangeStartedAndActChSet());
    mode.processMessageFromBrick(&toggledOff);
    EXPECT_TRUE(bridgeBrick.lines().empty());
    mode.processMessageFromBrick(&toggled);
    EXPECT_EQ(bridgeBrick.lines(), (Lines{"ruvo train chgDirAC"}));

    RuvoAppMsg changed = report(RuvoAppMsg::IT_AC_DIRECTION_CHANGE, {1});
    bridgeMode.processMessageFromBrick(&changed);
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode detect", "box smr 0"}));
    EXPECT_TRUE(mode.isMuxDetectionModeEnabled());
    EXPECT_FALSE(mode.isMuxAcDirChangeStartedAndActChSet());
}

// The same four steps carried by the simulated bricks' own reports: the
// multiplexer answers its channel switch and its relay's switch to the
// bridge, the bridge its pulse.
TEST_F(BrickWMMuxTest, TheBricksOwnReportsCarryAnAcDirectionChangeThrough)
{
    AcBridge ac(*own, mode);
    testing::BrickOnChain& bridgeBrick = ac.brick;
    BrickWMTrain& bridgeMode = ac.mode;
    // An empty poll is skipped and does not end the loop, so a reply that appears on a later poll
    // is still delivered. Each polled message is owned here and freed after the mode has handled
    // it.
    auto deliver = [](testing::BrickOnChain& from, BrickWM& to) {
        capturedOutput([&] {
            for (int poll = 0; poll < 40; ++poll) {
                std::unique_ptr<protocols::IApplicationMsg> msg(from.brick.poll());
                if (msg != nullptr) {
                    to.processMessageFromBrick(msg.get());
                }
            }
        });
    };
    // Handles and discards what setting up the bridge left behind, so that its later lines belong
    // to the direction change.
    deliver(bridgeBrick, bridgeMode);
    bridgeBrick.lines();

    mode.startMuxAcDirectionChange(Serial(serialOf(5)), &bridgeMode);
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode dc", "box emc 5"}));
    auto* device = dynamic_cast<simulation::CChainMuxBrick*>(chain.device.get());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->activeChannel(), 5);
    deliver(chain, mode);
    const Lines relay = chain.lines();
    // Looks for the line among the others, because the delivery may carry further reports that
    // cause lines of their own.
    EXPECT_NE(std::find(relay.begin(), relay.end(), "box msrec 1 5"), relay.end()) << ::testing::PrintToString(relay);
    EXPECT_EQ(device->relay(), 1);
    deliver(chain, mode);
    EXPECT_EQ(bridgeBrick.lines(), (Lines{"ruvo train chgDirAC"}));
    deliver(bridgeBrick, bridgeMode);
    const Lines back = chain.lines();
    // Compares the last two lines. The minimum keeps the start iterator inside the vector when
    // fewer came: with one line it starts at that line and the comparison fails cleanly.
    EXPECT_EQ(Lines(back.end() - std::min<long>(2, static_cast<long>(back.size())), back.end()),
              (Lines{"ruvo submode detect", "box smr 0"}));
    EXPECT_TRUE(mode.isMuxDetectionModeEnabled());
    EXPECT_EQ(device->activeChannel(), 0);
    EXPECT_EQ(device->relay(), 0);
}

TEST_F(BrickWMMuxTest, AnAcDirectionChangeWithoutReportsIsGivenUpAfterFiveSeconds)
{
    // The clock is installed before the change starts, so the start is taken from it. At
    // 4.999999999 s the change still stands; one nanosecond more makes it exactly five seconds.
    testsupport::InstalledClock clock(100, 0);
    BrickWMTrain bridgeMode(&chain.brick, 1);
    mode.startMuxAcDirectionChange(Serial(serialOf(5)), &bridgeMode);
    chain.lines();
    clock.advance(4, 999999999);
    EXPECT_FALSE(mode.abandonStaleAcDirectionChange());
    EXPECT_FALSE(mode.isMuxDetectionModeEnabled());

    clock.advance(0, 1);
    // Any report handed to the mode can bring the expiry to light, even one that has nothing to do
    // with the change. The relay was not switched yet, so no line sets it back.
    RuvoAppMsg unrelated = report(RuvoAppMsg::IT_SYNC_STATE, {0});
    std::string log = capturedOutput([&] { mode.processMessageFromBrick(&unrelated); });
    EXPECT_TRUE(contains(log, "MUX-AC: Fahrtrichtungswechsel auf Kanal 5 nach 5 s abgebrochen")) << log;
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode detect"}));
    EXPECT_TRUE(mode.isMuxDetectionModeEnabled());
    EXPECT_FALSE(mode.abandonStaleAcDirectionChange());

    // The next change starts afresh.
    mode.startMuxAcDirectionChange(Serial(serialOf(3)), &bridgeMode);
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode dc", "box emc 3"}));
}

TEST_F(BrickWMMuxTest, ARunningBoxGoesToDetection)
{
    // A power-supply plug has no "state" to set.
    RuvoAppMsg running = report(RuvoAppMsg::IT_BOX_STATE, {6});
    std::string log = capturedOutput([&] { mode.processMessageFromBrick(&running); });
    EXPECT_TRUE(contains(log, "no parameter state")) << log;
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode detect"}));
    RuvoAppMsg starting = report(RuvoAppMsg::IT_BOX_STATE, {5});
    mode.processMessageFromBrick(&starting);
    EXPECT_TRUE(chain.lines().empty());
}

// A box that reports it runs again (after a plug was put into a slot, say)
// while a channel is driven has left that channel: it is driven again in
// its sub-mode, and can still be switched afterwards.
TEST_F(BrickWMMuxTest, ABoxRunningAnewWhileAChannelIsDrivenDrivesItAgain)
{
    ASSERT_EQ(mode.activate(4, true), 0);
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode digi", "box emc 4"}));
    RuvoAppMsg running = report(RuvoAppMsg::IT_BOX_STATE, {6});
    mode.processMessageFromBrick(&running);
    // Detection is entered first, then the channel is taken up again with the sub-mode it was
    // activated with, here digi. The marks on the other plugs are in place afterwards, and one
    // deactivation is enough to free the channel.
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode detect", "ruvo submode digi", "box emc 4"}));
    EXPECT_EQ(intValue(on(3), "muxDeactivated"), 1);
    EXPECT_EQ(mode.deactivate(4), 0);
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode detect"}));
    EXPECT_EQ(mode.activate(5, false), 0);
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode dc", "box emc 5"}));
}

} // namespace
} // namespace hardware
} // namespace norvane
