// The CV editor's request through the running system: the base manager in a
// process of its own with its simulated train brick, the plan and database
// managers on the test's seeded database, the communication manager, and
// peers in the web and train managers' places, all over real queues.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "db/CDatabase.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/CManagerFactory.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/manager/base/tests/TrackPlug.h"
#include "railroad/tests/CommunicationParts.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/ScriptedManager.h"
#include "railroad/tests/support/LayoutSeed.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/Child.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TestDatabase.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using testmanagers::ScriptedManager;
using testsupport::Child;
using testsupport::TestDatabase;

// A locomotive whose DCC decoder holds 151 in CV 8 stands on the brick's track.
const char* const TRAIN_BRICK = R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "train": true,
                                                         "decoder": {"protocol": "dcc", "cvs": {"8": 151}}}]}]})";
const int TRAIN = 7;
const int PLUG = 90001;

class BaseManagerCvEditorProcessTest : public testmanagers::DatabaseBoardTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(database_.create(), 0) << database_.error();
        board_.reset(new testmanagers::ManagerBoard(databaseKeys(TestDatabase::socket()), TRAIN_BRICK));
    }
};

// A manager run by the factory, as the main program runs it.
std::string runManager(manager_type_t type, hardware::Brain* brain)
{
    CManagerFactory factory;
    std::unique_ptr<IManager> manager(factory.getInstance(type, brain));
    manager->run();
    return "the manager loop ended";
}

// The base manager with the track plug that carries the train on its
// brick's train working mode, turned until the brick's decoder has answered
// and the answer is sent.
std::string runBase(hardware::Brain* brain, simulation::CChainBrick& device)
{
    // The board's waits would move the process clock past the decoder's patience.
    testsupport::InstalledClock still(1, 0);
    if (brain->detectBases() != 0 || brain->detectBricks() != 0) {
        return "chain not detected";
    }
    BaseManager manager(brain);
    BaseManagerAccess access(manager);
    std::unique_ptr<trackplan::PlugView> plug = testplugs::trackPlug(PLUG, TRAIN);
    access.objects().add(plug.get());
    const hardware::Serial serial(testplugs::TRACK_PLUG_SERIAL);
    hardware::Brick* brick = brain->bricks->elements.at(0);
    brick->setPnpSerial(serial);
    access.pnps()[serial] = brick;
    hardware::RailroadBrickController* controller = new hardware::RailroadBrickController();
    controller->connect(brick);
    controller->setWorkingMode(hardware::BRICK_WORKING_MODE_TRAIN, brick, 1);
    controller->addObject(plug.get(), 0);
    access.brickControllers()[serial] = controller;
    access.digiPlugs().insert(plug.get());
    protocols::RuvoAppMsg state;
    const uint8_t digital = hardware::BRICK_SM_DIGITAL;
    state.setContent(protocols::RuvoAppMsg::IT_STATE, protocols::RuvoAppMsg::BRICK, &digital, 1, -1);
    const std::vector<std::string>& lines = device.commands();
    // Within half the parent's patience, on the wall clock: counted turns
    // last as long as the machine's load makes them.
    const std::chrono::steady_clock::time_point end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::PATIENCE_MS / 2);
    int after = 0;
    testsupport::capturedOutput([&] {
        controller->processMessage(&state);
        while (after < 500 && std::chrono::steady_clock::now() < end) {
            access.turn();
            access.flush();
            usleep(200);
            after += std::count(lines.begin(), lines.end(), "digi mode stop") != 0 ? 1 : 0;
        }
    });
    access.objects().remove(plug.get());
    if (after < 500) {
        return "the decoder's answer did not end the programming in time\n";
    }
    const bool askedOnce = std::count(lines.begin(), lines.end(), "digi get cv 7") == 1;
    return askedOnce ? "" : "the brick was not asked for CV 8 once\n";
}

TEST_F(BaseManagerCvEditorProcessTest, TheRequestGoesThroughTheRunningManagersToTheBrickAndItsAnswerBack)
{
    {
        database::CDatabase db;
        ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
        testviews::LayoutSeed::write(db, 1, 6);
    }
    simulation::CChainBrick& device = *board_->chain().base(0).brick(1);
    hardware::Brain* brain = board_->brain();

    Child web([](const Child::Link&) {
        ScriptedManager manager(MANAGER_TYPE_WEB);
        bool asked = false;
        std::vector<Json::Value> answers;
        manager.onMessage = [&](const IMessage& message) {
            std::unique_ptr<ICommand> command(message.cmd());
            if (message.sender().type() == MANAGER_TYPE_BASE && command->type() == CMD_TYPE_ACTION_CMD_CONTENT) {
                answers.push_back(*command->content());
            } else if (message.sender().type() == MANAGER_TYPE_PLAN && command->type() == CMD_TYPE_READY && !asked) {
                // The whole system is up: the editor asks for CV 8.
                CCommand request(CMD_TYPE_ACTION_CMD_CONTENT, 0, parameter::CONTAINER_TYPE_NDEF);
                (*request.content())["actionID"] = INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE;
                (*request.content())["trainID"] = TRAIN;
                (*request.content())["cvNumber"] = 8;
                manager.send(MANAGER_TYPE_BASE, request);
                asked = true;
            }
        };
        std::string failures = manager.runUntil([&] { return !answers.empty(); });
        Json::Value expected;
        expected["actionID"] = INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_CV_VALUE;
        expected["cvNumber"] = 7;
        expected["cvValue"] = 151;
        if (answers.size() != 1 || answers[0] != expected) {
            failures += "answers: " + testing::PrintToString(answers.size()) +
                        (answers.empty() ? std::string() : " " + answers[0].toStyledString());
        }
        return failures;
    });
    Child train([](const Child::Link&) {
        ScriptedManager manager(MANAGER_TYPE_TRAIN);
        bool ready = false;
        manager.onMessage = [&](const IMessage& message) {
            std::unique_ptr<ICommand> command(message.cmd());
            ready = ready || command->type() == CMD_TYPE_READY;
        };
        return manager.runUntil([&] { return ready; });
    });
    Child base([&](const Child::Link&) { return runBase(brain, device); });
    Child plan([brain](const Child::Link&) { return runManager(MANAGER_TYPE_PLAN, brain); });
    Child databaseManager([brain](const Child::Link&) { return runManager(MANAGER_TYPE_DATABASE, brain); });
    Child com([brain](const Child::Link&) {
        testmanagers::TurnedCommunicationManager manager(brain);
        for (;;) {
            manager.turn();
        }
        return std::string();
    });
    ASSERT_TRUE(web.started() && train.started() && base.started() && plan.started() && databaseManager.started() &&
                com.started());
    EXPECT_EQ(web.report(), "");
    EXPECT_EQ(train.report(), "");
    EXPECT_EQ(base.report(), "");
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
