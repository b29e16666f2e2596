/*
 * Checks how a switch rail mode sets up its brick and reads contact reports, both depending on the
 * item subtype of the bridge plug. The rig carries command lines one way and reports the other:
 * sent() shows the lines that went out and deliver() passes the brick's replies to the mode, which
 * needs them to get past the first step of its setup.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "railroad/hardware/brick/BrickWMSwitchRail.h"
#include "railroad/hardware/brick/tests/BrickModeRig.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace hardware {
namespace {

using protocols::RuvoAppMsg;
using railroadcontrol::trackplan::PLUG_TYPE_SENSOR;
using railroadcontrol::trackplan::PlugView;
using testing::BrickModeRig;
using testing::lines_t;
using testing::modePlug;
using testsupport::capturedOutput;
using testsupport::contains;

class BrickWMSwitchRailTest : public ::testing::Test {
protected:
    // Puts a new plug in place of the one held so far. The fixture keeps ownership and the mode
    // gets a bare pointer.
    void addBridge(int itemSubtype)
    {
        plug = modePlug(51, PLUG_TYPE_SENSOR, "0", itemSubtype);
        mode.addObject(plug.get(), 0);
    }

    BrickModeRig rig;
    BrickWMSwitchRail mode{&rig.brick, 1};
    std::unique_ptr<PlugView> plug;
};

TEST_F(BrickWMSwitchRailTest, TheBridgeModelChoosesTheSystemModeAndASecondSetUpStartsAgain)
{
    struct Case {
        int itemSubtype;
        lines_t lines;
    };
    const Case cases[] = {{13, {"charlie mode 3", "sysmode charlie"}},
                          {15, {"sysmode swRail"}},
                          {16, {"charlie mode 1", "sysmode charlie"}},
                          {17, {}}};
    // All rows run on the same mode, so each later row is a fresh setup of a mode already in use.
    // The model's own lines follow only after the reply to "sysmode static" is delivered; the
    // second delivery uses up the replies to those lines before the next row.
    for (const Case& c : cases) {
        addBridge(c.itemSubtype);
        mode.updateWorker();
        EXPECT_EQ(rig.sent(), lines_t{"sysmode static"}) << c.itemSubtype;
        rig.deliver(mode);
        EXPECT_EQ(rig.sent(), c.lines) << c.itemSubtype;
        rig.deliver(mode);
    }
}

TEST_F(BrickWMSwitchRailTest, ContactsAreReadByBridgeModel)
{
    struct Case {
        int itemSubtype;
        std::vector<uint8_t> data;
        int pressed;
    };
    // Contacts close to zero, as the rows for 9, 12 and 16 show: 0xF00F inverted is 0x0FF0, and
    // 0xFFFD inverted leaves 2.
    const Case cases[] = {
        {9, {0xFF, 0xFE}, 1}, {11, {0x00, 0x01}, 0}, {12, {0xFF, 0xFD}, 2},
        {13, {0x00, 0x05}, 2}, {15, {0x35, 0xFF}, 5}, {16, {0xF0, 0x0F}, 0xFF0},
        {17, {0x00, 0x00}, 0},
    };
    for (const Case& c : cases) {
        addBridge(c.itemSubtype);
        rig.report(mode, RuvoAppMsg::IT_KEY_PRESSED, c.data);
        EXPECT_EQ(plug->getValueP("pressed")->asInt(), c.pressed) << c.itemSubtype;
    }
}

TEST_F(BrickWMSwitchRailTest, KeyReportsWithoutPlugOrTooShortAreDropped)
{
    // No bridge was added yet, so the mode has no plug to write to.
    std::string log = capturedOutput([&] { rig.report(mode, RuvoAppMsg::IT_KEY_PRESSED, {0x00, 0x00}); });
    EXPECT_TRUE(contains(log, "key report without a plug dropped")) << log;

    addBridge(13);
    // The 4 is set beforehand so that a report wrongly taken as "nothing pressed" would show.
    plug->getValueP("pressed")->set(4);
    log = capturedOutput([&] { rig.report(mode, RuvoAppMsg::IT_KEY_PRESSED, {0x00}); });
    EXPECT_TRUE(contains(log, "information type 4 with 1 data bytes, 2 needed")) << log;
    EXPECT_EQ(plug->getValueP("pressed")->asInt(), 4);
}

} // namespace
} // namespace hardware
} // namespace norvane
