// The managers on the simulated passing-loop example, each in a process of
// its own over real queues, on the real monotonic clock as in the system:
// the database manager on rows seeded from the example's layout file, with
// its turnouts on the turnout plugs in the slots of the box brick, the plan
// manager, and the base manager on the board the program builds.
#include <gtest/gtest.h>
#include <json/json.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/CDatabase.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/UserNotificationTypes.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/ForkedCommunicationManager.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/tests/ScriptedManager.h"
#include "railroad/tests/support/DrivingWeb.h"
#include "railroad/tests/support/LayoutFileSeed.h"
#include "railroad/tests/support/SimulatedOvalManagers.h"
#include "simulation/board/CSimulatedBrain.h"
#include "simulation/chain/CChainBrick.h"
#include "simulation/layout/LayoutFile.h"
#include "simulation/layout/PulseDrive.h"
#include "simulation/layout/SimulatedLayout.h"
#include "testsupport/Child.h"
#include "testsupport/TempFolder.h"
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
                                                          {"RB20000000000004", "PL20000000000004"},
                                                          {"RB20000000000005", "PL20000000000005"}};
// The turnouts' plugs in the box: the one of the siding, then the
// crossovers into and out of the passing loop.
const std::map<int, LayoutFileSeed::slot_t> TURNOUT_SLOTS = {
    {5, {1, "PL20000000000041"}}, {11, {3, "PL20000000000043"}}, {14, {5, "PL20000000000045"}}};
// The signals' plugs in the second box, by their micro elements.
const std::map<int, LayoutFileSeed::slot_t> SIGNAL_SLOTS = {{51, {1, "PL20000000000051"}},
                                                            {52, {6, "PL20000000000056"}}};
// The bus places of the train bricks and of the boxes' bricks.
const size_t TRAIN_BRICKS = 3;
const size_t BOX_BRICK = 3;
const size_t SIGNAL_BRICK = 4;
const long PATIENCE_MS = 60000;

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

// The plugs the board run puts in, as after a restart of their bricks: the
// bridges, each box and the plugs in its slots.
std::vector<SimulatedOvalManagers::plug_in_t> plugIns()
{
    std::vector<SimulatedOvalManagers::plug_in_t> plugs;
    for (size_t b = 0; b < TRAIN_BRICKS; ++b) {
        const std::string brick = "RB2000000000000" + std::to_string(b + 1);
        plugs.push_back({b, 0, PLUG_OF_BRICK.at(brick), trackplan::ITEM_SUBTYPE_BRIDGE_PEV});
    }
    plugs.push_back({BOX_BRICK, 0, PLUG_OF_BRICK.at("RB20000000000004"), 0});
    for (const auto& slot : TURNOUT_SLOTS) {
        plugs.push_back({BOX_BRICK, slot.second.place, slot.second.plug, 0});
    }
    plugs.push_back({SIGNAL_BRICK, 0, PLUG_OF_BRICK.at("RB20000000000005"), 0});
    for (const auto& slot : SIGNAL_SLOTS) {
        plugs.push_back({SIGNAL_BRICK, slot.second.place, slot.second.plug, 0});
    }
    return plugs;
}

// The test's database seeded from the layout file `layout_` names, and a
// board whose configuration names it and the example's chain.
class SimulatedPassingLoopProcessTest : public DatabaseBoardTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(database_.create(), 0) << database_.error();
        board_.reset(new ManagerBoard(databaseKeys(TestDatabase::socket()) + "board_chain_file = " + CHAIN +
                                      "\nboard_layout_file = " + layout_ + "\n"));
        ASSERT_EQ(file.load(layout_), 0);
        CDatabase db;
        ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
        seeded = LayoutFileSeed::write(db, file, PLUG_OF_BRICK, false, TURNOUT_SLOTS, {}, SIGNAL_SLOTS);
        ASSERT_EQ(seeded.turnouts.size(), 3u);
        ASSERT_EQ(seeded.signals.size(), 2u);
        seeded_(db);
    }

    // What a test adds to the seeded rows.
    virtual void seeded_(CDatabase&) {}

    // The plan, database and communication managers, each in a child of its
    // own; whether all started.
    bool managersStarted()
    {
        norvane::hardware::Brain* brain = board_->brain();
        managers_.push_back(SimulatedOvalManagers::managerChild(MANAGER_TYPE_PLAN, brain));
        managers_.push_back(SimulatedOvalManagers::managerChild(MANAGER_TYPE_DATABASE, brain));
        managers_.push_back(startCommunicationManager(brain));
        return std::all_of(managers_.begin(), managers_.end(),
                           [](const std::unique_ptr<Child>& manager) { return manager->started(); });
    }

    std::string layout_ = LAYOUT;
    LayoutFile file;
    SeededLayout seeded;
    std::vector<std::unique_ptr<Child>> managers_;
};

} // namespace

// The box brick of the turnouts, set up by the base manager on the board the
// program builds: once its box runs it is put into the pulse mode before any
// line, each slot's turnout gets the line of the state its row holds on the
// outputs that slot drives, and the world's turnouts lie as their rows say;
// the plan manager analyses the seeded plan.
TEST_F(SimulatedPassingLoopProcessTest, TheTurnoutsInTheBoxLieAsTheirRowsSayOnceTheBoxRuns)
{
    Child web([](const Child::Link&) { return analysis(); });
    Child train([](const Child::Link&) { return listening(MANAGER_TYPE_TRAIN, PATIENCE_MS); });
    Child base([&](const Child::Link&) {
        return SimulatedOvalManagers::onTheProgramsBoard(
            [&](BaseManagerAccess& access, norvane::simulation::CSimulatedBrain& board) {
                norvane::simulation::SimulatedLayout& world = *board.layout();
                norvane::simulation::CChainBrick& box = *board.chain().bricks().at(BOX_BRICK);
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
            plugIns());
    });
    ASSERT_TRUE(web.started() && train.started() && base.started() && managersStarted());

    // Straight (3) on the second output of each slot's pair: slots 5, 3, 1
    // on outputs 6, 4 and 2.
    EXPECT_EQ(base.report(), "box lines: 'sysmode static' 'sysmode charliePulse' 'charliePulse set 6 0xFFFF 500' "
                             "'charliePulse set 4 0xFFFF 500' 'charliePulse set 2 0xFFFF 500'; out of mode: 0; "
                             "turnouts: 3 3 3; late lines: 0");
    EXPECT_EQ(web.report(), "11000017 Gleisplan erfolgreich analysiert. Er hat 6 Blöcke\n");
}

namespace {

// The places among the file's feeds of the blocks the trains stand in: the
// west curves and the passing loop.
const int WEST_FEED = 0;
const int LOOP_FEED = 5;
// The siding's turnout and the crossover out of the passing loop, both
// passed from their straight tracks by a train round the oval, and their
// thrown states, as their rows and the world take them.
const int SIDING_TURNOUT = 5;
const int SIDING_THROWN = 1;
const int LOOP_EXIT = 14;
const int LOOP_EXIT_THROWN = 1;
// A signal's proceed aspect (HP1).
const int PROCEED = 2;

// The example with the first train in the west curves and the second in the
// passing loop, both heading anticlockwise (the way the signals face), and
// the siding's turnout thrown; the controller corrects the turnouts on a
// train's way, and a signal shows stop while the block it protects holds a
// train.
class SimulatedPassingLoopTwoTrainsTest : public SimulatedPassingLoopProcessTest {
protected:
    void SetUp() override
    {
        std::ifstream example(LAYOUT);
        Json::Value layout;
        ASSERT_TRUE(static_cast<bool>(example >> layout));
        // The first behind the west curves' delimiter to the north, heading
        // south; the second, short enough to stand clear of the loop's ends,
        // behind its west delimiter, heading east.
        layout["trains"][0]["entry"] = 21;
        layout["trains"][1]["block"] = 36;
        layout["trains"][1]["entry"] = 26;
        layout["trains"][1]["length"] = 100;
        for (Json::Value& turnout : layout["turnouts"]) {
            if (turnout["element"].asInt() == SIDING_TURNOUT) {
                turnout["state"] = SIDING_THROWN;
            }
        }
        layout_ = folder.write("passing-loop.json", Json::FastWriter().write(layout));
        SimulatedPassingLoopProcessTest::SetUp();
        for (const LayoutFile::feed_t& feed : file.feeds()) {
            const size_t index = LayoutFileSeed::elementUnder(file, feed.microElement);
            ASSERT_LT(index, file.elements().size());
            fileElements.push_back(file.elements()[index]["id"].asInt());
            rowElements.push_back(seeded.elements[index]);
        }
    }

    void seeded_(CDatabase& db) override
    {
        for (int setting :
             {SETTING_SUBTYPE_AUTO_CORRECT_TURNOUTS, SETTING_SUBTYPE_SIGNAL_BLOCK_STATE_NOTIFICATION_ENABLED}) {
            db.query("UPDATE v_settings SET intValue = 1 WHERE settingSubtype = ?", {std::to_string(setting)});
        }
    }

    norvane::testsupport::TempFolder folder;
    // The element under each feed's micro element, by the file's and by
    // the rows' ids, in the order of the file's feeds.
    std::vector<int> fileElements;
    std::vector<int> rowElements;
};

} // namespace

// Two trains set on the passing-loop layout from the browser and driven on
// it: the first round the oval, the second out of the passing loop behind
// it once the user threw the loop's exit. The plan manager follows both
// block by block as the world moves them; the siding's turnout, thrown
// against the first train, is set straight by its tracker's reservation;
// the signals fall to stop and clear as the blocks they protect fill and
// empty, and every line reaches its brick in the mode it needs.
TEST_F(SimulatedPassingLoopTwoTrainsTest, TwoTrainsAreDrivenThroughTheLayoutAndFollowedBlockByBlock)
{
    ASSERT_EQ(seeded.trains.size(), 2u);
    // The first train once round the oval; the second set out of the loop
    // once the first reached the north, the loop's exit thrown for it, and
    // followed into the east.
    int exitRow = 0;
    for (size_t t = 0; t < file.turnouts().size(); ++t) {
        exitRow = file.turnouts()[t].element == LOOP_EXIT ? seeded.turnouts[t] : exitRow;
    }
    const size_t firstBlocks = 5;
    const size_t secondBlocks = 3;
    const std::vector<DrivingWeb::placement_t> placements = {
        {WEST_FEED, seeded.trains[0], 0, {}, firstBlocks},
        {LOOP_FEED, seeded.trains[1], 4, {{exitRow, LOOP_EXIT_THROWN}}, secondBlocks}};
    const long patienceMs = 60000;
    const std::vector<int> fedElements = rowElements;
    const std::vector<int> worldElements = fileElements;
    // The user sets both signals to proceed.
    const std::map<int, int> aspects = {{seeded.signals[0], PROCEED}, {seeded.signals[1], PROCEED}};
    Child web([&](const Child::Link&) {
        return DrivingWeb::driveAll(fedElements, placements, aspects, 120, patienceMs);
    });
    Child train([&](const Child::Link&) { return listening(MANAGER_TYPE_TRAIN, patienceMs + PATIENCE_MS); });
    // Turns until the test lets it go, noting the blocks each world's train
    // enters and the aspects each signal head shows; then reports them (the
    // blocks as many as the web peer follows), the first turnout lines of
    // the box and the lines out of mode.
    Child base([&](const Child::Link& link) {
        return SimulatedOvalManagers::onTheProgramsBoard(
            [&](BaseManagerAccess& access, norvane::simulation::CSimulatedBrain& board) {
                norvane::simulation::SimulatedLayout& world = *board.layout();
                std::map<int, std::vector<int>> entered;
                std::map<int, std::set<int>> under;
                std::map<int, std::set<int>> shown;
                const long start = nowMs();
                while (!link.goGiven() && nowMs() - start < patienceMs + PATIENCE_MS) {
                    access.turn();
                    world.step();
                    for (int id : {1, 2}) {
                        std::set<int> now;
                        for (norvane::railroadcontrol::trackplan::Block* block :
                             world.driver().blocksUnder(world.train(id))) {
                            now.insert(DrivingWeb::feedAmong(worldElements, block->getElementIds()));
                        }
                        for (int feed : now) {
                            if (under[id].count(feed) == 0 && (entered[id].empty() || entered[id].back() != feed)) {
                                entered[id].push_back(feed);
                            }
                        }
                        under[id] = now;
                    }
                    for (int head : {51, 52}) {
                        shown[head].insert(world.signal(head)->aspect());
                    }
                }
                std::string report;
                for (int id : {1, 2}) {
                    std::vector<int>& blocks = entered[id];
                    blocks.resize(std::min(blocks.size(), id == 1 ? firstBlocks : secondBlocks));
                    report += "world train " + std::to_string(id) + ": " + DrivingWeb::sequence(blocks) + "\n";
                }
                for (int head : {51, 52}) {
                    const std::set<int>& aspect = shown[head];
                    report += "signal " + std::to_string(head) + ": " + (aspect.count(1) != 0 ? "stop " : "") +
                              (aspect.count(2) != 0 || aspect.count(3) != 0 ? "proceed" : "") + "\n";
                }
                report += "turnout lines:";
                size_t pulses = 0;
                for (const std::string& line : board.chain().bricks().at(BOX_BRICK)->commands()) {
                    if (line.rfind("charliePulse set", 0) == 0 && pulses++ < 5) {
                        report += " '" + line + "'";
                    }
                }
                report += "\nout of mode: ";
                for (const auto& brick : board.chain().bricks()) {
                    report += std::to_string(brick->linesOutOfMode()) + " ";
                }
                return report + "\n" + SimulatedOvalManagers::lateLines(board);
            },
            plugIns());
    });
    ASSERT_TRUE(web.started() && train.started() && base.started() && managersStarted());

    const std::string followed = web.report();
    base.go();
    const std::string world = base.report();
    // The feeds' places: 0 west, 1 north, 2 east, 3 south, 5 the loop. The
    // trackers follow both trains as the world moves them, without an error
    // notification; the second leaves the loop through the thrown exit.
    const std::string blocks = "0 3 2 1 0 \n";
    const std::string loopBlocks = "5 3 2 \n";
    EXPECT_EQ(followed, "train " + std::to_string(seeded.trains[0]) + ": " + blocks + "train " +
                            std::to_string(seeded.trains[1]) + ": " + loopBlocks);
    // At start each slot's state on its outputs (the siding's turnout
    // thrown on output 1); the siding's turnout set straight (output 2) by
    // the first train's reservation of the north, which passes it from its
    // straight track; the loop's exit thrown (output 5) by the user.
    EXPECT_EQ(world, "world train 1: " + blocks + "world train 2: " + loopBlocks +
                         "signal 51: stop proceed\nsignal 52: stop proceed\n"
                         "turnout lines: 'charliePulse set 6 0xFFFF 500' 'charliePulse set 4 0xFFFF 500' "
                         "'charliePulse set 1 0xFFFF 500' 'charliePulse set 2 0xFFFF 500' "
                         "'charliePulse set 5 0xFFFF 500'\n"
                         "out of mode: 0 0 0 0 0 \nlate lines: 0");
}
