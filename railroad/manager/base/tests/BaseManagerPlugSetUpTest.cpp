// Setting up the hardware of plug objects and removing plug objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/hardware/brick/RailroadBrickController.h"
#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::Serial;
using testplugs::BaseManagerRig;
using testsupport::capturedOutput;
using testsupport::contains;
using trackplan::PlugView;

const char* const PLUG = "PL01000000000001";
const char* const BOX = "BX01000000000001";
// A terminal block of a CON: the brick's serial and the block's number.
const char* const TERMINAL_BLOCK = "RB01000000000001-T-03";

class BaseManagerPlugSetUpTest : public BaseManagerRig {
protected:
    // Reads the working mode of the controller filed under the serial. With no controller there
    // at() throws; with a controller but no mode the failure is noted and DUMMY returned, so that
    // the caller's comparison fails too instead of following a null pointer.
    hardware::brick_working_mode_type_t modeOf(const char* serial)
    {
        hardware::BrickWM* mode = access->controllers().at(Serial(serial))->getWorkingMode();
        EXPECT_NE(mode, nullptr) << serial;
        return mode != nullptr ? mode->getType() : hardware::BRICK_WORKING_MODE_DUMMY;
    }

    // A REMOVE of the plug from the plan manager, taken in one turn.
    void remove(int id)
    {
        CCommand cmd(CMD_TYPE_REMOVE, OBJECT_TYPE_PLUG, parameter::CONTAINER_TYPE_SINGLE);
        (*cmd.content())["id"] = id;
        // The sender matters: a removal is passed on to the other holders of the plug, but not
        // back to the manager it came from.
        deliver(MANAGER_TYPE_PLAN, cmd);
    }
};

// Runs initHardware() over the places a power supply plug can be in. The channel goes into the key
// only when the plug sits in the brick's own socket; in a box, or with no brick at all, it is
// filed under 0.
TEST_F(BaseManagerPlugSetUpTest, APlugIsFiledUnderItsChannelOnlyAsAPowerSupplyInTheSocket)
{
    // `channel` is the plug's own, `filedChannel` the one expected in the key. The box row shows
    // the difference: channel 2 is filed under 0.
    struct Case {
        const char* what;
        bool onBrick;
        bool inBox;
        int channel;
        int filedChannel;
        int active;
    };
    const Case cases[] = {
        {"no brick holds it", false, false, 0, 0, 0},
        {"in the brick's socket", true, false, 2, 2, 1},
        {"in a box", true, true, 2, 0, 1},
    };
    int id = 100;
    for (const Case& c : cases) {
        // The serial gets its last digit from the row, so the rows do not see each other's
        // entries: 100 gives PL01000000000100, 101 gives PL01000000000101. It keeps its sixteen
        // characters for up to ten rows. The id must be counted up only after this line.
        const std::string serial = "PL0100000000010" + std::to_string(id - 100);
        PlugView* plug = storedPlug(id++, serial, trackplan::PLUG_TYPE_POWERSUPPLY, c.channel);
        if (c.onBrick) {
            access->pnps()[Serial(serial)] = brick(1);
        }
        if (c.inBox) {
            access->boxes().insert_or_assign(Serial(serial), Serial(BOX));
        }
        // Each plug starts out as a power plug, so that the row without a brick can show it being
        // taken out again.
        access->powerPlugs().insert(plug);
        capturedOutput([&] { access->initHardware(plug); });
        EXPECT_EQ(access->plugsMap().count(std::make_pair(Serial(serial), c.filedChannel)), 1u) << c.what;
        EXPECT_EQ(plug->getValueP("active")->asInt(), c.active) << c.what;
        // Holds for the first row too, where the test made no entry: initHardware() leaves one
        // with a null brick, as the last line of the test confirms.
        EXPECT_EQ(access->pnps().count(Serial(serial)), 1u) << c.what;
        EXPECT_EQ(access->powerPlugs().count(plug), c.onBrick ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(access->pnps().at(Serial("PL01000000000100")), nullptr);
}

// Two plug objects with the same serial stand for one physical plug. Setting up the second must
// reuse the controller and mode of the first; the pointer comparison shows that it was not
// replaced by a new one.
TEST_F(BaseManagerPlugSetUpTest, TurnoutAndSignalPlugsOfOneBrickShareItsCharlieplexedController)
{
    access->pnps()[Serial(PLUG)] = brick(1);
    PlugView* turnout = storedPlug(201, PLUG, trackplan::PLUG_TYPE_TURNOUT);
    capturedOutput([&] { access->initHardware(turnout); });
    hardware::RailroadBrickController* controller = access->controllers().at(Serial(PLUG));
    EXPECT_EQ(modeOf(PLUG), hardware::BRICK_WORKING_MODE_CHARLIE);

    PlugView* signal = storedPlug(202, PLUG, trackplan::PLUG_TYPE_SIGNAL);
    capturedOutput([&] { access->initHardware(signal); });
    EXPECT_EQ(access->controllers().size(), 1u);
    EXPECT_EQ(access->controllers().at(Serial(PLUG)), controller);
    EXPECT_EQ(modeOf(PLUG), hardware::BRICK_WORKING_MODE_CHARLIE);
}

// A plug type without a mode still gets a controller, but one that holds no mode, and the brick is
// sent the two lines that put it to rest.
TEST_F(BaseManagerPlugSetUpTest, APlugWithoutWorkingModeSwitchesItsBrickOff)
{
    access->pnps()[Serial(PLUG)] = brick(1);
    PlugView* plug = storedPlug(301, PLUG, trackplan::PLUG_TYPE_TRAIN);
    std::string log = capturedOutput([&] { access->initHardware(plug); });
    EXPECT_TRUE(contains(log, "No brick working mode is defined for this plug subtype 8")) << log;
    EXPECT_EQ(access->controllers().at(Serial(PLUG))->getWorkingMode(), nullptr);
    EXPECT_EQ(received(1), (std::vector<std::string>{"ruvo mode inactive", "sysmode static"}));
}

TEST_F(BaseManagerPlugSetUpTest, ARemovedPlugLeavesItsBrickAndGoesToEveryOtherHolderButItsSender)
{
    PlugView* plug = new PlugView();
    plug->setParValue("id", 401);
    plug->setParValue("type", OBJECT_TYPE_PLUG);
    plug->setParValue("subtype", trackplan::PLUG_TYPE_TURNOUT);
    plug->setParValue("serialNumber", PLUG);
    plug->setParValue("channel", 0);
    access->objects().add(plug);
    // The link between plug and brick is kept on both sides, in the table and on the brick itself.
    // The removal has to clear the two together.
    access->pnps()[Serial(PLUG)] = brick(1);
    brick(1)->setPnpSerial(Serial(PLUG));

    remove(401);
    EXPECT_EQ(received(1), (std::vector<std::string>{"ruvo mode inactive", "sysmode static"}));
    EXPECT_FALSE(brick(1)->hasPnpSerial());
    EXPECT_EQ(access->pnps().count(Serial(PLUG)), 0u);
    // Looked up by id, since the pointer must not be used once the plug has been removed.
    EXPECT_EQ(access->objects().findObject(401, OBJECT_TYPE_PLUG), nullptr);
    for (manager_type_t holder : {MANAGER_TYPE_DATABASE, MANAGER_TYPE_WEB, MANAGER_TYPE_TRAIN}) {
        // One copy for each holder; the assertion also guards the index on the next line.
        ASSERT_EQ(sentTo(holder, CMD_TYPE_REMOVE).size(), 1u) << holder;
        EXPECT_EQ(sentTo(holder, CMD_TYPE_REMOVE)[0]["id"].asInt(), 401);
    }
    EXPECT_TRUE(sentTo(MANAGER_TYPE_PLAN, CMD_TYPE_REMOVE).empty());
}

// Here the brick's socket holds the box, and the removed plug is only in one of its slots. The
// brick must get no line and keep the box's serial, while both entries of the block disappear.
TEST_F(BaseManagerPlugSetUpTest, ARemovedTerminalBlockInASlotUnplugsOnlyItself)
{
    PlugView* block = new PlugView();
    block->setParValue("id", 402);
    block->setParValue("type", OBJECT_TYPE_PLUG);
    block->setParValue("subtype", trackplan::PLUG_TYPE_SENSOR);
    block->setParValue("serialNumber", TERMINAL_BLOCK);
    block->setParValue("channel", 3);
    access->objects().add(block);
    access->pnps()[Serial(BOX)] = brick(1);
    access->pnps()[Serial(TERMINAL_BLOCK)] = brick(1);
    access->boxes().insert_or_assign(Serial(TERMINAL_BLOCK), Serial(BOX));
    brick(1)->setPnpSerial(Serial(BOX));

    remove(402);
    EXPECT_TRUE(received(1).empty());
    EXPECT_EQ(brick(1)->getPnpSerial().getAsStr(), BOX);
    EXPECT_EQ(access->pnps().count(Serial(BOX)), 1u);
    EXPECT_EQ(access->pnps().count(Serial(TERMINAL_BLOCK)), 0u);
    EXPECT_TRUE(access->boxes().empty());
    EXPECT_EQ(access->objects().findObject(402, OBJECT_TYPE_PLUG), nullptr);
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
