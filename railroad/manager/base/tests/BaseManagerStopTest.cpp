// The base manager at a stop: what the communication manager had for it up to
// its stop mark is taken, plug edits among it reach the database manager, and
// nothing of it reaches the bricks any more.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "hardware/StopRequest.h"
#include "railroad/hardware/brick/BrickWMCharlie.h"
#include "railroad/hardware/brick/RailroadBrickController.h"
#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::Serial;
using hardware::StopRequest;
using testplugs::BaseManagerRig;
using trackplan::PlugView;
using Lines = std::vector<std::string>;

const char* const TURNOUT = "PL02000000000381";

class BaseManagerStopTest : public BaseManagerRig {
protected:
    // A left turnout in the socket of brick 2, whose charlieplexed mode is ready.
    PlugView* switchingTurnout()
    {
        PlugView* plug = storedPlug(381, TURNOUT, trackplan::PLUG_TYPE_TURNOUT);
        plug->initPlugType();
        plug->setParValue("subSubtype", "1");
        plug->setParValue("itemSubtype", 1);
        plug->acceptChange();
        plug->deployChange();
        access->pnps()[Serial(TURNOUT)] = brick(2);
        hardware::RailroadBrickController* controller = new hardware::RailroadBrickController();
        controller->connect(brick(2));
        controller->setWorkingMode(hardware::BRICK_WORKING_MODE_CHARLIE, brick(2), 1);
        access->brickControllers()[Serial(TURNOUT)] = controller;
        hardware::BrickWM* charlie = controller->getWorkingMode();
        charlie->addObject(plug, 0);
        charlie->updateWorker();
        turnoutLines();
        return plug;
    }

    static CCommand plugEdit(const Json::Value& parameters)
    {
        CCommand command(CMD_TYPE_SET, static_cast<command_subject_t>(OBJECT_TYPE_PLUG),
                         parameter::CONTAINER_TYPE_SINGLE);
        (*command.content())["id"] = 381;
        (*command.content())["type"] = OBJECT_TYPE_PLUG;
        (*command.content())["parameter"] = parameters;
        return command;
    }

    // The lines the turnout's brick got since the last call, in whatever
    // system mode.
    Lines turnoutLines()
    {
        const std::vector<std::string>& all = device(2).commands();
        Lines fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    size_t seen = 0;
};

// A rename and a switching the web manager handed over before it ended wait
// in the base manager's inbox, ahead of its stop mark, when it is asked to
// stop: the rename is stored, the turnout is not switched.
TEST_F(BaseManagerStopTest, AtAStopAPlugEditAheadOfTheStopMarkIsStoredAndNoBrickIsTold)
{
    switchingTurnout();
    Json::Value switching;
    switching["state"]["value"] = 3;
    CCommand before = plugEdit(switching);
    deliver(MANAGER_TYPE_WEB, before);
    EXPECT_EQ(turnoutLines(), Lines{"charliePulse set 2 0xFFFF 500"});
    collect();
    sent.clear();

    Json::Value edit;
    edit["name"]["value"] = "Weiche Nord";
    edit["state"]["value"] = 1;
    CCommand late = plugEdit(edit);
    post(MANAGER_TYPE_WEB, late);
    CCommand mark(CMD_TYPE_NDEF, 0, parameter::CONTAINER_TYPE_NDEF);
    post(MANAGER_TYPE_BASE, mark);
    // The stop's time runs out only by the manager's own count of looks.
    testsupport::InstalledClock standing(1000, 0);
    StopRequest::request(SIGTERM);
    testsupport::capturedOutput([&] { manager->run(); });
    StopRequest::reset();

    std::vector<std::string> stored;
    for (const Json::Value& update : sentTo(MANAGER_TYPE_DATABASE, CMD_TYPE_SET)) {
        EXPECT_EQ(update["id"].asInt(), 381);
        stored.push_back(update["parameter"]["name"]["value"].asString());
    }
    EXPECT_EQ(stored, std::vector<std::string>{"Weiche Nord"});
    EXPECT_EQ(turnoutLines(), Lines{});
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
