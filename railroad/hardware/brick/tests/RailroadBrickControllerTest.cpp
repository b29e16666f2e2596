/*
 * Checks how RailroadBrickController creates, keeps and drops its working mode and what it does
 * with messages and notifications around that. The first test swaps in a recording mode through
 * createWorkingMode_(), so the order of calls can be read from one list; the others use the real
 * modes and the log. Bricks are declared before their controllers, so they outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "railroad/hardware/brick/RailroadBrickController.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace hardware {
namespace {

using protocols::RuvoAppMsg;
using testsupport::capturedOutput;
using testsupport::contains;

// A mode that notes what reaches it.
class RecordingMode : public BrickWM {
public:
    // The list belongs to the controller and is held by reference, so entries from the mode appear
    // directly in the controller's record.
    RecordingMode(Brick* brick, brick_working_mode_type_t type, std::vector<std::string>& seen)
        : BrickWM(brick, type), seen__(seen)
    {
    }
    void updateWorker() override { seen__.push_back("updateWorker"); }
    int processMessageFromBrick(protocols::IApplicationMsg* msg) override
    {
        // The cast yields null for any message of another class, which is then noted by its
        // printed text instead of its first data byte.
        RuvoAppMsg* status = dynamic_cast<RuvoAppMsg*>(msg);
        seen__.push_back(status != nullptr ? "status " + std::to_string(status->data()[0]) : msg->print());
        return 0;
    }

private:
    std::vector<std::string>& seen__;
};

class RecordingController : public RailroadBrickController {
public:
    // Destroyed before the base class part of the controller, so a mode that is still alive then
    // must not write to it.
    std::vector<std::string> seen;

protected:
    BrickWM* createWorkingMode_(brick_working_mode_type_t type, Brick* brick, int) override
    {
        return new RecordingMode(brick, type, seen);
    }
};

RuvoAppMsg stateReport(uint8_t state)
{
    RuvoAppMsg msg;
    msg.setContent(RuvoAppMsg::IT_STATE, RuvoAppMsg::BRICK, &state, 1);
    return msg;
}

TEST(RailroadBrickControllerTest, MessagesBeforeTheModeReachItInOrderAfterItsOwnUpdate)
{
    Brick brick(nullptr);
    RecordingController controller;
    RuvoAppMsg first = stateReport(1);
    RuvoAppMsg second = stateReport(2);
    protocols::CAsciiServiceMsg text("not kept");
    // Without a working mode there is nothing to take the object, hence -1; the same call returns
    // 0 once the mode is set.
    EXPECT_EQ(controller.addObject(nullptr, 0), -1);
    controller.processMessage(&first);
    // Sent between the two status reports to show that a text message arriving before the mode is
    // dropped without disturbing their order.
    controller.processMessage(&text);
    controller.processMessage(&second);

    controller.connect(&brick);
    EXPECT_EQ(controller.setWorkingMode(BRICK_WORKING_MODE_TRAIN, &brick, 1), 0);
    EXPECT_EQ(controller.addObject(nullptr, 0), 0);
    controller.updateWorker();
    controller.updateWorker();
    // The first update runs the mode's own update and then hands over the waiting reports, oldest
    // first. The second adds only its own entry, so the reports are delivered once.
    EXPECT_EQ(controller.seen, (std::vector<std::string>{"updateWorker", "status 1", "status 2", "updateWorker"}));
}

TEST(RailroadBrickControllerTest, AModeKeepsItsTypeUntilDisconnected)
{
    Brick brick(nullptr);
    RailroadBrickController controller;
    controller.connect(&brick);
    controller.setWorkingMode(BRICK_WORKING_MODE_CHARLIE, &brick, 0);
    // A request for a different type leaves the existing mode in place; the "already set" line is
    // kept for a request of the same type.
    std::string log = capturedOutput([&] { controller.setWorkingMode(BRICK_WORKING_MODE_BOX, &brick, 0); });
    EXPECT_EQ(controller.getWorkingMode()->getType(), BRICK_WORKING_MODE_CHARLIE);
    EXPECT_FALSE(contains(log, "right brick working mode already set")) << log;
    log = capturedOutput([&] { controller.setWorkingMode(BRICK_WORKING_MODE_CHARLIE, &brick, 0); });
    EXPECT_TRUE(contains(log, "right brick working mode already set")) << log;

    // Dropping the mode here is what makes a change of type possible.
    controller.disconnect();
    EXPECT_FALSE(controller.isActive());
    EXPECT_EQ(controller.getWorkingMode(), nullptr);
    controller.setWorkingMode(BRICK_WORKING_MODE_BOX, &brick, 0);
    ASSERT_NE(controller.getWorkingMode(), nullptr);
    EXPECT_EQ(controller.getWorkingMode()->getType(), BRICK_WORKING_MODE_BOX);

    controller.disconnect();
    // A value with no matching mode leaves the controller without one, so getWorkingMode() can
    // return null even after this call.
    controller.setWorkingMode(static_cast<brick_working_mode_type_t>(7), &brick, 0);
    EXPECT_EQ(controller.getWorkingMode(), nullptr);
}

TEST(RailroadBrickControllerTest, AnInactiveControllerLeavesTheBrickItIsNotifiedBy)
{
    Brick brick(nullptr);
    RailroadBrickController controller;
    controller.connect(&brick);
    std::string log = capturedOutput([&] { brick.notify(); });
    EXPECT_TRUE(contains(log, "notification from brick received")) << log;

    // Connecting to null makes the controller inactive, but the brick still notifies it. The first
    // notification logs the error and ends that link, so the second produces no output.
    controller.connect(nullptr);
    EXPECT_FALSE(controller.isActive());
    log = capturedOutput([&] { brick.notify(); });
    EXPECT_TRUE(contains(log, "ERROR: Notified but inactive")) << log;
    log = capturedOutput([&] { brick.notify(); });
    EXPECT_EQ(log, "");
}

} // namespace
} // namespace hardware
} // namespace norvane
