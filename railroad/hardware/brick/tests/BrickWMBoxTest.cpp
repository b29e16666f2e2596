/*
 * Checks how the box working mode turns plug requests and brick reports into command lines. A
 * requested kind is reached in two exchanges, first the static mode and then the wanted one, and
 * each further step waits for a state report that the tests hand over one at a time. The states of
 * the slot plugs go out after the second report. A read through the rig returns only the lines
 * since the last read, so the order of reads matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "railroad/hardware/brick/BrickWMBox.h"
#include "railroad/hardware/brick/tests/BrickModeRig.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace hardware {
namespace {

using protocols::RuvoAppMsg;
using railroadcontrol::trackplan::PLUG_TYPE_BOX;
using railroadcontrol::trackplan::PLUG_TYPE_CON;
using railroadcontrol::trackplan::PLUG_TYPE_SENSOR;
using railroadcontrol::trackplan::PlugView;
using railroadcontrol::trackplan::WM_MODUS_CHARLIE;
using railroadcontrol::trackplan::WM_MODUS_CHARLIE_PULSE;
using railroadcontrol::trackplan::WM_MODUS_CHARLIE_SENSOR;
using railroadcontrol::trackplan::WM_MODUS_UNDEFINED;
using testing::BrickModeRig;
using testing::lines_t;
using testing::modePlug;
using testing::switchingTurnout;
using testsupport::capturedOutput;
using testsupport::contains;

// The mode holds a pointer to the rig's brick, so the rig must be declared before it. The box plug
// stays empty until addBox, which lets a test choose its type and model.
class BrickWMBoxTest : public ::testing::Test {
protected:
    // The box itself sits at channel 0 and the slot plugs at 1 and up. The fixture owns the plug;
    // the mode is given only the raw pointer.
    void addBox(railroadcontrol::trackplan::plug_type_t type, const char* model)
    {
        box = modePlug(10, type, model);
        mode.addObject(box.get(), 0);
    }

    BrickModeRig rig;
    BrickWMBox mode{&rig.brick, 12};
    std::unique_ptr<PlugView> box;
};

// Follows one kind from the request to the pulse, then checks who may change it. The first plug to
// ask fixes the kind under its serial number; another serial gets -2 for a different kind and 0
// for the same one.
TEST_F(BrickWMBoxTest, AKindAsksForTwoExchangesOnceTheBoxRunsThenTheSlotPlugsFollow)
{
    addBox(PLUG_TYPE_BOX, "6");
    std::unique_ptr<PlugView> a = switchingTurnout(21);
    mode.addObject(a.get(), 2);
    const Serial serialA = a->serialNumber();

    // A turnout switches by pulses.
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE_PULSE, serialA), 0);
    // The request is only stored here, since the box has not yet reported that it runs.
    EXPECT_EQ(rig.sent(), lines_t{});

    rig.report(mode, RuvoAppMsg::IT_BOX_STATE, {6});
    EXPECT_EQ(box->getValueP("state")->asInt(), 1);
    EXPECT_EQ(rig.sent(), lines_t{"sysmode static"});

    // The brick's state report after each system mode line moves the mode on.
    rig.deliver(mode);
    // 14300 is the box voltage for an accessory setting of 8: 8 * 1000 + 6300. The slot lines are
    // still held back, as the brick has not confirmed the pulse mode.
    EXPECT_EQ(rig.sent(), (lines_t{"charliePulse map 1", "sysmode charliePulse", "reg on", "reg mv 14300"}));
    rig.deliver(mode);
    // Slot 2 of a six-slot box starts at output 2: the straight coil is output 4.
    EXPECT_EQ(rig.sent(), (lines_t{"reg set 14300 5200 on", "charliePulse set 4 0xFFFF 500"}));
    // Asking for curved (1) moves the pulse from output 4 to output 3, the first of the slot's two
    // coils.
    a->getValueP("state")->request(1);
    EXPECT_EQ(mode.sendPlug(a.get()), 0);
    EXPECT_EQ(rig.sent(), lines_t{"charliePulse set 3 0xFFFF 500"});

    // The plugs of one box agree on one kind; its own plug may change it.
    const Serial serialB("PL01000000000009");
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE, serialB), -2);
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE_PULSE, serialB), 0);
    EXPECT_EQ(rig.sent(), lines_t{});
    // The plug that fixed the kind is let through, and the two exchanges start again from the
    // static mode.
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE, serialA), 0);
    EXPECT_EQ(rig.sent(), lines_t{"sysmode static"});

    // The brick still runs charlie pulses (its answer is not read yet):
    // clearing the kind switches it off.
    EXPECT_EQ(mode.setModus(WM_MODUS_UNDEFINED, serialA), 1);
    EXPECT_EQ(rig.sent(), (lines_t{"sysmode static", "reg off"}));
    // Clearing the kind also frees it: the serial that got -2 for this same kind above is now
    // accepted.
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE, serialB), 0);
}

// A slot plug that changes before the box runs its mode or while it
// switches gets no line the brick would ignore: the end of the switch sends
// its state then.
TEST_F(BrickWMBoxTest, ASlotPlugsChangeBeforeTheModeIsSetGoesOutOnceItIs)
{
    addBox(PLUG_TYPE_BOX, "6");
    std::unique_ptr<PlugView> a = switchingTurnout(21);
    mode.addObject(a.get(), 2);
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE_PULSE, a->serialNumber()), 0);
    // One stage of the switch: the action that brings it about and the lines that this action
    // alone must cause.
    struct Step {
        const char* when;
        std::function<void()> step;
        lines_t lines;
    };
    const Step steps[] = {
        {"before the box runs", [] {}, {}},
        {"once it runs", [&] { rig.report(mode, RuvoAppMsg::IT_BOX_STATE, {6}); }, {"sysmode static"}},
        {"in the static mode", [&] { rig.deliver(mode); },
         {"charliePulse map 1", "sysmode charliePulse", "reg on", "reg mv 14300"}},
    };
    // Alternates so that every request is a real change: 1, then 3, then 1 again. The last one,
    // curved, is what the final check expects at output 3.
    int state = 1;
    for (const Step& s : steps) {
        s.step();
        EXPECT_EQ(rig.sent(), s.lines) << s.when;
        a->getValueP("state")->request(state);
        // The return value is 0 although no line goes out, so a caller cannot tell from it that
        // the state is still waiting.
        EXPECT_EQ(mode.sendPlug(a.get()), 0);
        EXPECT_EQ(rig.sent(), lines_t{}) << s.when;
        state = state == 1 ? 3 : 1;
    }
    // In its mode the brick gets the plug's latest state.
    rig.deliver(mode);
    EXPECT_EQ(rig.sent(), (lines_t{"reg set 14300 5200 on", "charliePulse set 3 0xFFFF 500"}));
}

// Removing the plug that fixed the kind must release both its slot and its hold on the kind, or
// the remaining plug would go on getting -2.
TEST_F(BrickWMBoxTest, ARemovedSlotPlugLeavesItsSlotAndTheKindItFixedOpen)
{
    addBox(PLUG_TYPE_BOX, "6");
    std::unique_ptr<PlugView> a = switchingTurnout(21);
    std::unique_ptr<PlugView> b = modePlug(22, PLUG_TYPE_SENSOR, "1");
    b->setSerialNumber(Serial("PL01000000000022"));
    mode.addObject(a.get(), 2);
    mode.addObject(b.get(), 3);
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE_PULSE, a->serialNumber()), 0);
    rig.report(mode, RuvoAppMsg::IT_BOX_STATE, {6});
    rig.deliver(mode);
    rig.deliver(mode);
    // Drops the lines of the set-up so that the checks below see only what the removal and the new
    // kind cause.
    rig.sent();
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE_SENSOR, b->serialNumber()), -2);

    mode.removeObject(a.get());
    // The plug is destroyed here, so removeObject has to come first: the mode was given a raw
    // pointer to it and goes on sending slot lines.
    a.reset();
    EXPECT_EQ(rig.sent(), lines_t{});
    // The other plug may now choose the kind; the slot lines that follow
    // leave the empty slot out.
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE_SENSOR, b->serialNumber()), 0);
    rig.deliver(mode);
    rig.deliver(mode);
    EXPECT_EQ(rig.sent(), (lines_t{"sysmode static", "charlie mode 4", "sysmode charlie"}));
}

// With model 4 the slots 3, 4 and 6 start at outputs 3, 6 and 9. The straight coil is sent as the
// start plus 2, which gives 5, 8 and 11.
TEST_F(BrickWMBoxTest, SlotsOfAFourSlotBoxStartAtTheirOutputsAndReadTheirKeyFields)
{
    addBox(PLUG_TYPE_BOX, "4");
    std::unique_ptr<PlugView> turnouts[] = {switchingTurnout(23), switchingTurnout(24), switchingTurnout(26)};
    const int slots[] = {3, 4, 6};
    for (int i = 0; i < 3; ++i) {
        mode.addObject(turnouts[i].get(), slots[i]);
    }
    mode.setModus(WM_MODUS_CHARLIE_PULSE, turnouts[0]->serialNumber());
    rig.report(mode, RuvoAppMsg::IT_BOX_STATE, {6});
    rig.deliver(mode);
    rig.deliver(mode);
    const lines_t sent = rig.sent();
    const char* const expected[] = {"charliePulse set 5 0xFFFF 500", "charliePulse set 8 0xFFFF 500",
                                    "charliePulse set 11 0xFFFF 500"};
    for (int i = 0; i < 3; ++i) {
        // Counts the line instead of comparing the whole list, so the order of the slots is left
        // open but a missing or doubled pulse is caught.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), expected[i]), 1) << slots[i] << ::testing::PrintToString(sent);
    }

    std::unique_ptr<PlugView> sensors[] = {modePlug(33, PLUG_TYPE_SENSOR, "1"), modePlug(34, PLUG_TYPE_SENSOR, "1"),
                                           modePlug(36, PLUG_TYPE_SENSOR, "1")};
    for (int i = 0; i < 3; ++i) {
        // The sensors go into the slots the turnouts hold, without a removeObject between. The
        // preset 5 is a value that neither report below would write.
        mode.addObject(sensors[i].get(), slots[i]);
        sensors[i]->getValueP("pressed")->set(5);
    }
    // Keys are read active-low: 0xFE3F stands for the keys 6 to 8.
    rig.report(mode, RuvoAppMsg::IT_KEY_PRESSED, {0xFE, 0x3F});
    // The brick is still in the pulse mode here, so the report must leave the preset alone.
    EXPECT_EQ(sensors[1]->getValueP("pressed")->asInt(), 5) << "keys count only while the box reads them";

    // modePlug builds the serial from the last digit of the id, so ids 23 and 33 share one. The
    // request therefore comes under the serial that chose the pulses and is not refused as a
    // stranger's.
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE_SENSOR, sensors[0]->serialNumber()), 0);
    rig.deliver(mode);
    rig.deliver(mode);
    EXPECT_EQ(rig.sent(), (lines_t{"sysmode static", "charlie mode 6", "sysmode charlie"}));
    rig.report(mode, RuvoAppMsg::IT_KEY_PRESSED, {0xFE, 0x3F});
    // Bits 6 to 8 of 0xFE3F are 0, which means pressed. Slot 4 starts at 6 and reads all three as
    // 1 + 2 + 4 = 7; the slots starting at 3 and 9 find only ones and read 0.
    EXPECT_EQ(sensors[0]->getValueP("pressed")->asInt(), 0);
    EXPECT_EQ(sensors[1]->getValueP("pressed")->asInt(), 7);
    EXPECT_EQ(sensors[2]->getValueP("pressed")->asInt(), 0);
}

// The type byte 0x12 becomes the text 12, not its decimal value 18, while 0x0D stands for model
// 54. A type report also sets the box state back to 0.
TEST_F(BrickWMBoxTest, TheReportedBoxTypeNamesTheModel)
{
    addBox(PLUG_TYPE_BOX, "6");
    box->getValueP("state")->set(1);
    rig.report(mode, RuvoAppMsg::IT_BOX_TYPE, {0x12});
    EXPECT_STREQ(box->getValueP("subSubtype")->asChar(), "12");
    EXPECT_EQ(box->getValueP("state")->asInt(), 0);
    rig.report(mode, RuvoAppMsg::IT_BOX_TYPE, {0x0D});
    EXPECT_STREQ(box->getValueP("subSubtype")->asChar(), "54");
}

// A connector needs no box state report: the static line follows the request directly, where a box
// would still be waiting.
TEST_F(BrickWMBoxTest, AConnectorRunsAtOnce)
{
    addBox(PLUG_TYPE_CON, "10");
    mode.updateWorker();
    EXPECT_EQ(rig.sent(), lines_t{"ruvo box on"});
    EXPECT_EQ(mode.setModus(WM_MODUS_CHARLIE, box->serialNumber()), 0);
    EXPECT_EQ(rig.sent(), lines_t{"sysmode static"});
    rig.deliver(mode);
    EXPECT_EQ(rig.sent(), (lines_t{"charlie map 13", "sysmode charlie", "reg on", "reg mv 14300"}));
}

// Each report has fewer data bytes than its type needs. The fields are preset to 3 and 4 so that a
// write from a missing byte would show.
TEST_F(BrickWMBoxTest, ShortReportsAreDroppedWithOneLogLine)
{
    addBox(PLUG_TYPE_BOX, "6");
    std::unique_ptr<PlugView> sensor = modePlug(31, PLUG_TYPE_SENSOR, "1");
    mode.addObject(sensor.get(), 1);
    mode.setModus(WM_MODUS_CHARLIE_SENSOR, sensor->serialNumber());
    sensor->getValueP("pressed")->set(3);
    box->getValueP("state")->set(4);

    struct Case {
        RuvoAppMsg::information_type_t type;
        std::vector<uint8_t> data;
        const char* log;
    };
    const Case cases[] = {
        {RuvoAppMsg::IT_KEY_PRESSED, {0x00}, "information type 4 with 1 data bytes, 2 needed"},
        {RuvoAppMsg::IT_BOX_STATE, {}, "information type 11 with 0 data bytes, 1 needed"},
        {RuvoAppMsg::IT_BOX_TYPE, {}, "information type 13 with 0 data bytes, 1 needed"},
        {RuvoAppMsg::IT_STATE_CHANGED, {}, "information type 6 with 0 data bytes, 1 needed"},
    };
    for (const Case& c : cases) {
        std::string log = capturedOutput([&] { rig.report(mode, c.type, c.data); });
        EXPECT_TRUE(contains(log, c.log)) << log;
        EXPECT_TRUE(contains(log, "brick 0000000000000000 at 127: message of")) << log;
    }
    EXPECT_EQ(sensor->getValueP("pressed")->asInt(), 3);
    EXPECT_STREQ(box->getValueP("subSubtype")->asChar(), "6");
    EXPECT_EQ(box->getValueP("state")->asInt(), 4);
    // The sensor kind is still waiting for the box to run, so a cut box state report must not
    // start the switch either.
    EXPECT_EQ(rig.sent(), lines_t{});

    // A box state outside the known ones changes nothing either.
    std::string log = capturedOutput([&] { rig.report(mode, RuvoAppMsg::IT_BOX_STATE, {9}); });
    EXPECT_TRUE(contains(log, "BOX STATE INVALID")) << log;
}

} // namespace
} // namespace hardware
} // namespace norvane
