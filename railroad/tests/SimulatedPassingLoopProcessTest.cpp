// The managers on the simulated passing-loop example, each in a process of
// its own over real queues, on the real monotonic clock as in the system:
// the database manager on rows seeded from the example's layout file, with
// its turnouts on the turnout plugs in the slots of the box brick, the plan
// manager, and the base manager on the board the program builds.
#include <gtest/gtest.h>
#include <json/json.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "db/CDatabase.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/UserNotificationTypes.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/ForkedCommunicationManager.h"
#include "railroad/tests/ScriptedManager.h"
#include "railroad/tests/support/LayoutFileSeed.h"
#include "railroad/tests/support/SimulatedOvalManagers.h"
#include "simulation/board/CSimulatedBrain.h"
#include "simulation/chain/CChainBrick.h"
#include "simulation/layout/LayoutFile.h"
#include "simulation/layout/PulseDrive.h"
#include "simulation/layout/SimulatedLayout.h"
#include "testsupport/Child.h"
#include "testsupport/TestDatabase.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::database::CDatabase;
using norvane::railroadcontrol::testviews::LayoutFileSeed;
using norvane::railroadcontrol::testviews::SeededLayout;
using norvane::simulation::LayoutFile;
using norvane::testsupport::Child;
using norvane::testsupport::TestDatabase;

namespace {

const char* const CHAIN = NORVANE_SOURCE_DIR "/simulation/chain/examples/passing-loop.json";
const char* const LAYOUT = NORVANE_SOURCE_DIR "/simulation/layout/examples/passing-loop.json";
// The bridge plug of each train brick, the box plug of the turnouts' brick,
// as the chain file names them.
const std::map<std::string, std::string> PLUG_OF_BRICK = {{"RB20000000000001", "PL20000000000001"},
                                                          {"RB20000000000002", "PL20000000000002"},
                                                          {"RB20000000000003", "PL20000000000003"},
                                                          {"RB20000000000004", "PL20000000000004"}};
// The turnouts' plugs in the box: the one of the siding, then the
// crossovers into and out of the passing loop.
const std::map<int, LayoutFileSeed::slot_t> TURNOUT_SLOTS = {
    {5, {1, "PL20000000000041"}}, {11, {3, "PL20000000000043"}}, {14, {5, "PL20000000000045"}}};
// The bus places of the train bricks and of the box brick.
const size_t TRAIN_BRICKS = 3;
const size_t BOX_BRICK = 3;
const long PATIENCE_MS = 60000;
// A box running, as its brick reports it.
const uint8_t BOX_RUNNING = 6;

// A peer in the place of a manager that only listens, for `patienceMs`.
std::string listening(manager_type_t type, long patienceMs)
{
    ScriptedManager manager(type);
    manager.onMessage = [](const IMessage&) {};
    const long start = nowMs();
    return manager.runUntil([&] { return nowMs() - start > patienceMs; });
}

// A web peer: the plan manager's notifications, up to the one that says
// whether the plan was analysed.
std::string analysis()
{
    ScriptedManager manager(MANAGER_TYPE_WEB);
    std::string notifications;
    bool analysed = false;
    manager.onMessage = [&](const IMessage& message) {
        std::unique_ptr<ICommand> command(message.cmd());
        if (message.sender().type() != MANAGER_TYPE_PLAN || command->type() != CMD_TYPE_NOTIFICATION) {
            return;
        }
        const Json::Value& content = *command->content();
        const int id = content["type"].asInt();
        notifications += std::to_string(id) + " " + content["value"].asString() + "\n";
        analysed = analysed || id == NOTIFICATION_ID_INFO_INITIALIZATION || id == NOTIFICATION_ID_ERROR_INVALID_TRACKPLAN;
    };
    const long start = nowMs();
    return manager.runUntil([&] { return analysed || nowMs() - start > PATIENCE_MS; }) + notifications;
}

class SimulatedPassingLoopProcessTest : public DatabaseBoardTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(database_.create(), 0) << database_.error();
        board_.reset(new ManagerBoard(databaseKeys(TestDatabase::socket()) + "board_chain_file = " + CHAIN +
                                      "\nboard_layout_file = " + LAYOUT + "\n"));
        ASSERT_EQ(file.load(LAYOUT), 0);
        CDatabase db;
        ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
        seeded = LayoutFileSeed::write(db, file, PLUG_OF_BRICK, false, TURNOUT_SLOTS);
        ASSERT_EQ(seeded.turnouts.size(), 3u);
    }

    LayoutFile file;
    SeededLayout seeded;
};

} // namespace

// The box brick of the turnouts, set up by the base manager on the board the
// program builds: once its box runs it is put into the pulse mode before any
// line, each slot's turnout gets the line of the state its row holds on the
// outputs that slot drives, and the world's turnouts lie as their rows say;
// the plan manager analyses the seeded plan.
TEST_F(SimulatedPassingLoopProcessTest, TheTurnoutsInTheBoxLieAsTheirRowsSayOnceTheBoxRuns)
{
    norvane::hardware::Brain* brain = board_->brain();
    Child web([](const Child::Link&) { return analysis(); });
    Child train([](const Child::Link&) { return listening(MANAGER_TYPE_TRAIN, PATIENCE_MS); });
    Child base([&](const Child::Link&) {
        std::vector<SimulatedOvalManagers::plug_in_t> plugIns;
        for (size_t b = 0; b < TRAIN_BRICKS; ++b) {
            const std::string brick = "RB2000000000000" + std::to_string(b + 1);
            plugIns.push_back({b, 0, PLUG_OF_BRICK.at(brick), trackplan::ITEM_SUBTYPE_BRIDGE_PEV});
        }
        plugIns.push_back({BOX_BRICK, 0, PLUG_OF_BRICK.at("RB20000000000004"), 0});
        for (const auto& slot : TURNOUT_SLOTS) {
            plugIns.push_back({BOX_BRICK, slot.second.place, slot.second.plug, 0});
        }
        return SimulatedOvalManagers::onTheProgramsBoard(
            [&](BaseManagerAccess& access, norvane::simulation::CSimulatedBrain& board) {
                norvane::simulation::SimulatedLayout& world = *board.layout();
                norvane::simulation::CChainBrick& box = *board.chain().bricks().at(BOX_BRICK);
                // The box reports that it runs once its plugs are in.
                box.reportStatus(norvane::protocols::RuvoAppMsg::IT_BOX_STATE,
                                 norvane::protocols::RuvoAppMsg::BRICK, {BOX_RUNNING});
                auto pulses = [&] {
                    return std::count_if(box.commands().begin(), box.commands().end(), [](const std::string& line) {
                        return line.rfind("charliePulse set", 0) == 0;
                    });
                };
                const long start = nowMs();
                while (pulses() < 3 && nowMs() - start < PATIENCE_MS) {
                    access.turn();
                    world.step();
                }
                // The pulses last before the world's blades move.
                const long pulsed = nowMs();
                while (nowMs() - pulsed < 1000) {
                    access.turn();
                    world.step();
                }
                std::string report = "box lines:";
                for (const std::string& line : box.commands()) {
                    if (line.rfind("sysmode", 0) == 0 || line.rfind("charliePulse set", 0) == 0) {
                        report += " '" + line + "'";
                    }
                }
                report += "; out of mode: " + std::to_string(box.linesOutOfMode()) + "; turnouts:";
                for (const auto& slot : TURNOUT_SLOTS) {
                    report += " " + std::to_string(world.turnout(slot.first)->position());
                }
                return report + "; " + SimulatedOvalManagers::lateLines(board);
            },
            plugIns);
    });
    std::unique_ptr<Child> plan = SimulatedOvalManagers::managerChild(MANAGER_TYPE_PLAN, brain);
    std::unique_ptr<Child> database = SimulatedOvalManagers::managerChild(MANAGER_TYPE_DATABASE, brain);
    std::unique_ptr<Child> com = startCommunicationManager(brain);
    ASSERT_TRUE(web.started() && train.started() && base.started() && plan->started() && database->started() &&
                com->started());

    // Straight (3) on the second output of each slot's pair: slots 5, 3, 1
    // on outputs 6, 4 and 2.
    EXPECT_EQ(base.report(), "box lines: 'sysmode static' 'sysmode charliePulse' 'charliePulse set 6 0xFFFF 500' "
                             "'charliePulse set 4 0xFFFF 500' 'charliePulse set 2 0xFFFF 500'; out of mode: 0; "
                             "turnouts: 3 3 3; late lines: 0");
    EXPECT_EQ(web.report(), "11000017 Gleisplan erfolgreich analysiert. Er hat 6 Blöcke\n");
}
