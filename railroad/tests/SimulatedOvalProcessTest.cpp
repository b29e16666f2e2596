// The managers on the simulated example oval, each in a process of its own
// over real queues, on the real monotonic clock as in the system: the
// database manager on rows seeded from the oval's layout file, the plan
// manager, and the base manager or a peer in its place; a web peer notes the
// blocks the plan manager marks occupied, and sets a train on the layout and
// drives it.
#include <gtest/gtest.h>
#include <json/json.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "db/CDatabase.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/PlugTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/ForkedCommunicationManager.h"
#include "railroad/tests/ScriptedManager.h"
#include "railroad/tests/support/DrivingWeb.h"
#include "railroad/tests/support/LayoutFileSeed.h"
#include "railroad/tests/support/SimulatedOvalManagers.h"
#include "simulation/board/CSimulatedBrain.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "simulation/driver/RailStretch.h"
#include "simulation/driver/VirtualDriver.h"
#include "simulation/layout/LayoutFile.h"
#include "simulation/layout/SimulatedLayout.h"
#include "testsupport/Child.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestDatabase.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/rolling/DecoderType.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::database::CDatabase;
using norvane::parameter::CONTAINER_TYPE_ALL;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::parameter::CONTAINER_TYPE_SINGLE;
using norvane::railroadcontrol::testviews::LayoutFileSeed;
using norvane::railroadcontrol::testviews::SeededLayout;
using norvane::simulation::LayoutFile;
using norvane::testsupport::Child;
using norvane::testsupport::TestDatabase;

namespace {

// What a block's "occupied" holds while a train is in it.
const int BLOCK_OCCUPIED = 2;
const long PATIENCE_MS = 60000;
// Two laps of the oval at 60 km/h take about 90 s.
const long LAPS_PATIENCE_MS = 180000;
const char* const ANALYSED = "11000017 Gleisplan erfolgreich analysiert. Er hat 4 Blöcke\n";

// A web peer: the plan manager's notifications, then "occupied:" and the
// blocks it marked occupied, as the numbers of the feeds whose elements
// (`fedElements`, rows' ids) they hold, once `count` were marked.
std::string occupiedBlocks(const std::vector<int>& fedElements, size_t count)
{
    ScriptedManager manager(MANAGER_TYPE_WEB);
    std::string notifications;
    std::map<long, std::set<int>> elementsOfBlock;
    std::vector<int> occupied;
    manager.onMessage = [&](const IMessage& message) {
        std::unique_ptr<ICommand> command(message.cmd());
        if (message.sender().type() != MANAGER_TYPE_PLAN) {
            return;
        }
        const Json::Value& content = *command->content();
        if (command->type() == CMD_TYPE_NOTIFICATION) {
            notifications += std::to_string(content["type"].asInt()) + " " + content["value"].asString() + "\n";
        } else if (command->type() == CMD_TYPE_SET && command->subject() == OBJECT_TYPE_BLOCK) {
            const long id = content["id"].asInt();
            for (const Json::Value& element : content["parameter"]["items"]) {
                elementsOfBlock[id].insert(element.asInt());
            }
            if (content["parameter"]["occupied"]["value"].asInt() == BLOCK_OCCUPIED) {
                occupied.push_back(DrivingWeb::feedAmong(fedElements, elementsOfBlock[id]));
            }
        }
    };
    const long start = nowMs();
    std::string failures = manager.runUntil([&] { return occupied.size() >= count || nowMs() - start > PATIENCE_MS; });
    return failures + notifications + "occupied: " + DrivingWeb::sequence(occupied);
}

// A train peer that only listens, for `patienceMs`.
std::string listeningTrainManager(long patienceMs = PATIENCE_MS)
{
    ScriptedManager manager(MANAGER_TYPE_TRAIN);
    manager.onMessage = [](const IMessage&) {};
    const long start = nowMs();
    return manager.runUntil([&] { return nowMs() - start > patienceMs; });
}

// A bridge plug as the base manager forwards it, with its "occupied" value
// (channel 1 in the units, channel 2 in the tens).
CCommand bridgePlug(int id, const char* serial, int occupied)
{
    trackplan::PlugView plug;
    plug.setParValue("id", id);
    plug.setParValue("serialNumber", serial);
    plug.setParValue("subtype", trackplan::PLUG_TYPE_POWERSUPPLY);
    plug.setParValue("itemSubtype", trackplan::ITEM_SUBTYPE_BRIDGE_PEV);
    plug.initPlugType();
    plug.setParValue("occupied", occupied);
    plug.acceptChange();
    plug.deployChange();
    return CCommand(CMD_TYPE_SET, static_cast<command_subject_t>(OBJECT_TYPE_PLUG), CONTAINER_TYPE_SINGLE, &plug,
                    RUVOIZE_FULL);
}

// The test's database seeded from the example oval, and a board whose
// configuration names the example's chain and layout.
class SimulatedOvalProcessTest : public DatabaseBoardTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(database_.create(), 0) << database_.error();
        board_.reset(new ManagerBoard(databaseKeys(TestDatabase::socket()) + "board_chain_file = " +
                                      SimulatedOvalManagers::CHAIN_FILE + "\nboard_layout_file = " +
                                      SimulatedOvalManagers::LAYOUT_FILE + "\n"));
        ASSERT_EQ(file.load(SimulatedOvalManagers::LAYOUT_FILE), 0);
        CDatabase db;
        ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
        seeded = LayoutFileSeed::write(db, file,
                                       {{"RB10000000000001", SimulatedOvalManagers::BRIDGE_PLUGS[0]},
                                        {"RB10000000000002", SimulatedOvalManagers::BRIDGE_PLUGS[1]}});
        ASSERT_EQ(seeded.plugs.size(), 2u);
        for (const LayoutFile::feed_t& feed : file.feeds()) {
            const size_t index = LayoutFileSeed::elementUnder(file, feed.microElement);
            ASSERT_LT(index, file.elements().size());
            fileElements.push_back(file.elements()[index]["id"].asInt());
            rowElements.push_back(seeded.elements[index]);
        }
    }

    LayoutFile file;
    SeededLayout seeded;
    // The element under each feed's micro element, by the file's and by
    // the rows' ids, in the order of the file's feeds.
    std::vector<int> fileElements;
    std::vector<int> rowElements;
};

} // namespace

// The bridges' occupancy, one channel after the other, from a peer in the
// base manager's place: each channel feeds a block of its own.
TEST_F(SimulatedOvalProcessTest, EachBridgeChannelFeedsABlockOfItsOwn)
{
    // A train in channel 1 (units), then in channel 2 (tens), of each bridge
    // in turn: the feeds in the file's order.
    static const int REPORTS[][2] = {{4, 0}, {40, 0}, {0, 4}, {0, 40}};
    const size_t reports = sizeof(REPORTS) / sizeof(REPORTS[0]);
    // Well beyond the blocks' debouncing, so that each report settles in its
    // block before the next even on a loaded machine.
    const long spacingMs = 1000;
    const std::vector<int> fedElements = rowElements;
    const std::vector<int> plugIds = seeded.plugs;
    norvane::hardware::Brain* brain = board_->brain();
    Child web([&](const Child::Link&) { return occupiedBlocks(fedElements, reports); });
    Child train([](const Child::Link&) { return listeningTrainManager(); });
    Child base([&](const Child::Link&) {
        ScriptedManager manager(MANAGER_TYPE_BASE);
        bool ready = false;
        size_t reported = 0;
        long lastReport = 0;
        manager.send(MANAGER_TYPE_PLAN, CCommand(CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF));
        manager.onMessage = [&](const IMessage& message) {
            std::unique_ptr<ICommand> command(message.cmd());
            if (message.sender().type() != MANAGER_TYPE_PLAN) {
                return;
            }
            if (command->type() == CMD_TYPE_GET && command->subject() == OBJECT_TYPE_PLUG) {
                for (size_t b = 0; b < 2; ++b) {
                    manager.send(MANAGER_TYPE_PLAN, bridgePlug(plugIds[b], SimulatedOvalManagers::BRIDGE_PLUGS[b], 0));
                }
                manager.send(MANAGER_TYPE_PLAN, CCommand(CMD_TYPE_FINISHED, OBJECT_TYPE_PLUG, CONTAINER_TYPE_ALL));
            } else if (command->type() == CMD_TYPE_READY) {
                ready = true;
            }
        };
        manager.onTurn = [&] {
            if (!ready || reported == reports || nowMs() - lastReport < spacingMs) {
                return;
            }
            for (size_t b = 0; b < 2; ++b) {
                manager.send(MANAGER_TYPE_PLAN,
                             bridgePlug(plugIds[b], SimulatedOvalManagers::BRIDGE_PLUGS[b], REPORTS[reported][b]));
            }
            ++reported;
            lastReport = nowMs();
        };
        return manager.runUntil([&] { return reported == reports; });
    });
    std::unique_ptr<Child> plan = SimulatedOvalManagers::managerChild(MANAGER_TYPE_PLAN, brain);
    std::unique_ptr<Child> database = SimulatedOvalManagers::managerChild(MANAGER_TYPE_DATABASE, brain);
    std::unique_ptr<Child> com = startCommunicationManager(brain);
    ASSERT_TRUE(web.started() && train.started() && base.started() && plan->started() && database->started() &&
                com->started());

    EXPECT_EQ(base.report(), "");
    EXPECT_EQ(web.report(), std::string(ANALYSED) + "occupied: 0 1 2 3 ");
}

// The base manager on the board the program builds (the simulated board in
// the example layout): the brick feeding the block the world's train stands
// in reports it, and the plan manager marks that block occupied.
TEST_F(SimulatedOvalProcessTest, TheBlockOfTheStandingTrainIsOccupiedAsItsBrickReports)
{
    const std::vector<int> fedElements = rowElements;
    const std::vector<int> worldElements = fileElements;
    norvane::hardware::Brain* brain = board_->brain();
    Child web([&](const Child::Link&) { return occupiedBlocks(fedElements, 1); });
    Child train([](const Child::Link&) { return listeningTrainManager(); });
    // Until the test lets it go; then reports the feeds of the blocks under
    // the world's train.
    Child base([&](const Child::Link& link) {
        return SimulatedOvalManagers::onTheProgramsBoard([&](BaseManagerAccess& access,
                                                             norvane::simulation::CSimulatedBrain& board) {
            const long start = nowMs();
            while (!link.goGiven() && nowMs() - start < PATIENCE_MS) {
                access.turn();
            }
            norvane::simulation::SimulatedLayout& world = *board.layout();
            std::vector<int> under;
            for (trackplan::Block* block : world.driver().blocksUnder(world.train(1))) {
                under.push_back(DrivingWeb::feedAmong(worldElements, block->getElementIds()));
            }
            return "under the train: " + DrivingWeb::sequence(under);
        });
    });
    std::unique_ptr<Child> plan = SimulatedOvalManagers::managerChild(MANAGER_TYPE_PLAN, brain);
    std::unique_ptr<Child> database = SimulatedOvalManagers::managerChild(MANAGER_TYPE_DATABASE, brain);
    std::unique_ptr<Child> com = startCommunicationManager(brain);
    ASSERT_TRUE(web.started() && train.started() && base.started() && plan->started() && database->started() &&
                com->started());

    EXPECT_EQ(web.report(), std::string(ANALYSED) + "occupied: 0 ");
    base.go();
    EXPECT_EQ(base.report(), "under the train: 0 ");
}

// The base manager on the program's board drives a train the browser sets on
// the block fed first and gives 60 km/h: lines reach every bridge channel
// under it, the world's train runs round the oval, the bricks report where
// it is, and the plan manager follows it block by block; braked to 0 it
// stops, its head in the block it had entered, and stays.
TEST_F(SimulatedOvalProcessTest, APlacedTrainIsDrivenRoundTheOvalAndTrackedBlockByBlock)
{
    // The placing block and two laps.
    const size_t blocks = 9;
    const std::vector<int> fedElements = rowElements;
    const std::vector<int> worldElements = fileElements;
    ASSERT_EQ(seeded.trains.size(), 1u);
    const int trainId = seeded.trains[0];
    norvane::hardware::Brain* brain = board_->brain();
    Child web([&](const Child::Link&) { return DrivingWeb::drive(fedElements, trainId, blocks); });
    Child train([](const Child::Link&) { return listeningTrainManager(LAPS_PATIENCE_MS); });
    // Drives until the test lets it go, noting each block the world's train
    // enters; then gives the train time to stop and reports the channels
    // driven, the blocks entered and whether the train stayed where it
    // stopped.
    Child base([&](const Child::Link& link) {
        return SimulatedOvalManagers::onTheProgramsBoard([&](BaseManagerAccess& access,
                                                             norvane::simulation::CSimulatedBrain& board) {
            norvane::simulation::SimulatedLayout& world = *board.layout();
            auto under = [&] {
                std::vector<int> feeds;
                for (trackplan::Block* block : world.driver().blocksUnder(world.train(1))) {
                    feeds.push_back(DrivingWeb::feedAmong(worldElements, block->getElementIds()));
                }
                return feeds;
            };
            std::vector<int> previous = under();
            std::vector<int> entered = previous;
            auto turnFor = [&](long ms, bool untilGo) {
                const long from = nowMs();
                while (nowMs() - from < ms && !(untilGo && link.goGiven())) {
                    access.turn();
                    // The world moves at bus transfers; a slow turn must not
                    // look like a standing train.
                    world.step();
                    const std::vector<int> now = under();
                    for (int feed : now) {
                        if (std::find(previous.begin(), previous.end(), feed) == previous.end()) {
                            entered.push_back(feed);
                        }
                    }
                    previous = now;
                }
            };
            turnFor(LAPS_PATIENCE_MS, true);
            std::string driven;
            for (size_t b = 0; b < 2; ++b) {
                std::set<std::string> channels;
                for (const std::string& line : board.chain().bricks().at(b)->commands()) {
                    if (line.rfind("ruvo train chgDirPwm", 0) == 0) {
                        channels.insert(line.substr(line.rfind(' ') + 1));
                    }
                }
                for (const std::string& channel : channels) {
                    driven += std::to_string(b + 1) + ":" + channel + " ";
                }
            }
            // Braking takes the train's deceleration and the time the stop
            // needs to reach the bricks: the train stands once its head has
            // not moved for a second, and must then stay where it stood.
            const norvane::simulation::RailStretch* head = world.driver().headOf(world.train(1));
            const long braked = nowMs();
            bool standing = false;
            while (head != nullptr && !standing && nowMs() - braked < 15000) {
                const norvane::simulation::RailStretch before = *head;
                turnFor(1000, false);
                head = world.driver().headOf(world.train(1));
                standing = head != nullptr && head->track == before.track && head->to == before.to;
            }
            if (!standing) {
                return std::string("the world's train did not stop");
            }
            const std::vector<int> stood = under();
            const double stoodAt = head->to;
            turnFor(3000, false);
            head = world.driver().headOf(world.train(1));
            const bool stayed = head != nullptr && head->to == stoodAt && under() == stood;
            // Where it stops within its braking distance depends on when the
            // stop reached it: the block of its head tells.
            const std::string headIn = stood.empty() ? std::string("none") : std::to_string(stood.front());
            return "driven: " + driven + "entered: " + DrivingWeb::sequence(entered) +
                   "stopped with its head in: " + headIn + (stayed ? " and stayed; " : " and moved on; ") + SimulatedOvalManagers::lateLines(board);
        });
    });
    std::unique_ptr<Child> plan = SimulatedOvalManagers::managerChild(MANAGER_TYPE_PLAN, brain);
    std::unique_ptr<Child> database = SimulatedOvalManagers::managerChild(MANAGER_TYPE_DATABASE, brain);
    std::unique_ptr<Child> com = startCommunicationManager(brain);
    ASSERT_TRUE(web.started() && train.started() && base.started() && plan->started() && database->started() &&
                com->started());

    const std::string tracked = web.report();
    base.go();
    const std::string driven = base.report();
    // Round the oval in the order of the file's feeds, the way the train was
    // placed heading, twice, on both channels of both bridges; braked as it
    // entered the first block again, it stops there.
    EXPECT_EQ(tracked, "tracked: 0 1 2 3 0 1 2 3 0 ");
    EXPECT_EQ(driven, "driven: 1:1 1:2 2:1 2:2 entered: 0 1 2 3 0 1 2 3 0 stopped with its head in: 0 and stayed; "
                      "late lines: 0");
}

namespace {

// The example oval run purely digital: its train carries a DCC decoder of
// address 3 and is seeded as a DCC train, the third brick's bridge reads the
// oval's contacts, and the setting "pureDigital" is on.
class SimulatedDigitalOvalProcessTest : public SimulatedOvalProcessTest {
protected:
    void SetUp() override
    {
        const std::string path = folder.path + "/oval-digital.json";
        ASSERT_EQ(SimulatedOvalManagers::writeDigitalOval(path, 1), 0);
        setUpOn(SimulatedOvalManagers::CHAIN_FILE, path,
                [&](CDatabase& db) { return SimulatedOvalManagers::seedDigital(db, file); });
        ASSERT_EQ(seeded.plugs.size(), 3u);
    }

    // The test's database with the rows `seed` writes from the layout file,
    // and a board whose configuration names the chain and the layout.
    void setUpOn(const std::string& chain, const std::string& layout,
                 const std::function<SeededLayout(CDatabase&)>& seed)
    {
        ASSERT_EQ(database_.create(), 0) << database_.error();
        board_.reset(new ManagerBoard(databaseKeys(TestDatabase::socket()) + "board_chain_file = " + chain +
                                      "\nboard_layout_file = " + layout + "\n"));
        ASSERT_EQ(file.load(layout), 0);
        CDatabase db;
        ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
        seeded = seed(db);
        for (size_t i = 0; i < seeded.elements.size(); ++i) {
            fileOfRow[seeded.elements[i]] = file.elements()[i]["id"].asInt();
        }
    }

    norvane::testsupport::TempFolder folder;
    std::map<int, int> fileOfRow;
};

} // namespace

// In pure-digital operation the base manager on the program's board makes
// both bridges digital track connections; the DCC train the browser sets on
// its block and gives 60 km/h is added to both bridges' decoder arrays,
// driven by the digital task's batches, runs round the simulated oval, and
// the plan manager follows it block by block through the contacts; the
// emergency stop reaches the second bridge, which missed it, by the retry and
// halts the train, and its release reaches every brick and base, a brick
// that missed it too, by the retry. The train's speed updates go out
// while a second train's add waits on a bridge that never confirms it, and
// no stamp comes late.
TEST_F(SimulatedDigitalOvalProcessTest, ADccTrainIsDrivenRoundTheOvalAndTrackedByTheContacts)
{
    // The placing block and a lap.
    const size_t blocks = 9;
    ASSERT_EQ(seeded.trains.size(), 1u);
    const int trainId = seeded.trains[0];
    // The curve the world's train stands on.
    const int placeElement = seeded.elements[0];
    const std::map<int, int> rowToFile = fileOfRow;
    norvane::hardware::Brain* brain = board_->brain();
    Child web([&](const Child::Link& link) {
        return DrivingWeb::driveDigital(placeElement, rowToFile, trainId, blocks, link);
    });
    Child train([](const Child::Link&) { return listeningTrainManager(LAPS_PATIENCE_MS); });
    // Drives until the test lets it go; the first go silences the second
    // bridge on the bus, noted to the test, which only then lets the web peer
    // switch the stop on: the bridge misses it and answers again 200 ms after
    // the first bridge got it. Looks whether the world's train stood still
    // from 1 s to 2.5 s after the stop reached both bridges and notes it to
    // the test, which only then lets the web peer release the stop; then
    // reports whether the second bridge got the stop by the retry, the
    // decoder each bridge holds in slot 0, whether both got the same
    // "digi dirSpd" lines, and who got the release.
    auto drive = [&](BaseManagerAccess& access, norvane::simulation::CSimulatedBrain& simulated,
                     const Child::Link& link) {
        norvane::simulation::CSimulatedChain& chain = simulated.chain();
        norvane::simulation::SimulatedLayout& world = *simulated.layout();
        auto headAt = [&] {
            const norvane::simulation::RailStretch* head = world.driver().headOf(world.train(1));
            return head == nullptr ? -1.0 : head->to;
        };
        auto got = [&](size_t device, const std::string& line) {
            const std::vector<std::string>& lines = chain.bricks().at(device)->commands();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        // Once the oval's train is on both bridges, a second DCC train's add
        // waits on the second bridge, which stops answering adds: the
        // driven train's speed updates must still go out.
        auto bridgeAt = [&](size_t b) {
            return std::dynamic_pointer_cast<norvane::simulation::CChainTrainBrick>(chain.bricks().at(b));
        };
        std::unique_ptr<TrainView> waiting;
        bool addWaited = false;
        const long UPDATE_WAIT_BOUND_MS = 3000;
        long updatesSince = 0;
        long longestUpdateWait = 0;
        const long start = nowMs();
        long stoppedAt = 0;
        double headStopped = -1.0;
        std::string halted = "not stopped";
        // The contacts' brick is silent on the bus from the moment the stop is
        // seen to hold (the other side releases it on that note), and answers
        // again once the first bridge has the release: the release reaches it
        // later, and the run goes on 2 s for it.
        norvane::simulation::FaultSwitch& contactsSilence = chain.bricks().at(2)->faults().silence;
        long releasedAt = 0;
        bool missedFirst = false;
        auto settling = [&] { return stoppedAt != 0 && (releasedAt == 0 || nowMs() - releasedAt < 2000); };
        norvane::simulation::FaultSwitch& bridgeSilence = chain.bricks().at(1)->faults().silence;
        bool armed = false;
        long firstStoppedAt = 0;
        bool stopMissed = false;
        while ((!armed || !link.goGiven() || settling()) && nowMs() - start < LAPS_PATIENCE_MS + PATIENCE_MS) {
            access.turn();
            world.step();
            const long now = nowMs();
            if (!armed && link.goGiven()) {
                link.awaitGo();
                armed = true;
                bridgeSilence.set(norvane::simulation::FaultSwitch::ALWAYS);
                link.note();
            }
            if (firstStoppedAt == 0 && got(0, "emergency on")) {
                firstStoppedAt = now;
                stopMissed = !got(1, "emergency on");
            } else if (firstStoppedAt != 0 && bridgeSilence.isOn() && now - firstStoppedAt > 200) {
                bridgeSilence.off();
            }
            if (stoppedAt != 0 && releasedAt == 0 && got(0, "emergency off")) {
                releasedAt = now;
                missedFirst = !got(2, "emergency off");
                contactsSilence.off();
            }
            if (waiting == nullptr && bridgeAt(0)->decoderAddress(0) == 3 && bridgeAt(1)->decoderAddress(0) == 3) {
                bridgeAt(1)->silenceDecoderAnswers(true);
                waiting.reset(new TrainView());
                waiting->setPar("id", 99);
                waiting->setPar("name", "waiting");
                waiting->setPar("decoderType", norvane::railroadcontrol::DECODER_TYPE_DCC_TRAIN);
                waiting->setPar("address", 5);
                waiting->setPar("speedSteps", 28);
                waiting->setPar("active", 1);
                waiting->acceptChange();
                waiting->deployChange();
                access.digiTrainsToAdd()[99] = waiting.get();
            }
            addWaited = addWaited || (waiting != nullptr && access.addInProcess().trainInProcess == waiting.get());
            if (!access.digiSpeedUpdates().empty() && updatesSince == 0) {
                updatesSince = now;
            } else if (access.digiSpeedUpdates().empty() && updatesSince != 0) {
                longestUpdateWait = std::max(longestUpdateWait, now - updatesSince);
                updatesSince = 0;
            }
            if (stoppedAt == 0 && got(0, "emergency on") && got(1, "emergency on")) {
                stoppedAt = now;
            } else if (stoppedAt != 0 && headStopped < 0 && now - stoppedAt > 1000) {
                headStopped = headAt();
            } else if (headStopped >= 0 && halted == "not stopped" && now - stoppedAt > 2500) {
                halted = headAt() == headStopped ? "halted" : "moved on";
                contactsSilence.set(norvane::simulation::FaultSwitch::ALWAYS);
                link.note();
            }
        }
        std::vector<std::string> driven[2];
        std::string report = stopMissed && got(1, "emergency on") ? "stop reached the bridge that missed it; "
                                                                  : "stop not retried; ";
        for (size_t b = 0; b < 2; ++b) {
            auto bridge = std::dynamic_pointer_cast<norvane::simulation::CChainTrainBrick>(chain.bricks().at(b));
            for (const std::string& line : bridge->commands()) {
                if (line.rfind("digi dirSpd", 0) == 0) {
                    driven[b].push_back(line);
                }
            }
            report += "decoder " + std::to_string(bridge->decoderAddress(0)) + "; ";
        }
        report += !driven[0].empty() && driven[0] == driven[1] ? "driven alike; " : "not driven alike; ";
        for (size_t b = 0; b < 3; ++b) {
            report += got(b, "emergency off") ? "released " : "not released ";
        }
        report += missedFirst ? "(the contacts' brick after it missed it) " : "";
        const std::vector<std::string>& baseLines = chain.base(0).commands();
        const bool regOn = std::find(baseLines.begin(), baseLines.end(), "reg on") != baseLines.end();
        report += regOn ? "reg on; " : "no reg on; ";
        if (updatesSince != 0) {
            longestUpdateWait = std::max(longestUpdateWait, nowMs() - updatesSince);
        }
        if (waiting != nullptr) {
            access.digiTrainsToAdd().erase(99);
            if (access.addInProcess().trainInProcess == waiting.get()) {
                access.addInProcess() = {};
            }
        }
        // Under the sanitizers beside other tests a turn may take long; a
        // held update waited for the add's whole time-out before.
        report += addWaited && longestUpdateWait < UPDATE_WAIT_BOUND_MS
                      ? "updates went out while an add waited; "
                      : "updates held (add waited: " + std::to_string(addWaited) +
                            ", longest wait: " + std::to_string(longestUpdateWait) + " ms); ";
        return report + halted + "; " + SimulatedOvalManagers::lateLines(simulated);
    };
    Child base([&](const Child::Link& link) {
        return SimulatedOvalManagers::onTheProgramsBoard(
            [&](BaseManagerAccess& access, norvane::simulation::CSimulatedBrain& simulated) {
                return drive(access, simulated, link);
            },
            true);
    });
    std::unique_ptr<Child> plan = SimulatedOvalManagers::managerChild(MANAGER_TYPE_PLAN, brain);
    std::unique_ptr<Child> database = SimulatedOvalManagers::managerChild(MANAGER_TYPE_DATABASE, brain);
    std::unique_ptr<Child> com = startCommunicationManager(brain);
    ASSERT_TRUE(web.started() && train.started() && base.started() && plan->started() && database->started() &&
                com->started());

    EXPECT_TRUE(web.awaitNote());
    base.go();
    EXPECT_TRUE(base.awaitNote());
    web.go();
    EXPECT_TRUE(base.awaitNote());
    web.go();
    const std::string tracked = web.report();
    base.go();
    const std::string driven = base.report();
    // Round the oval the way the train was placed heading, through the
    // blocks the contacts bound: each named by the file's ids of its
    // elements, the short ones between the two contacts at a joint holding
    // none.
    EXPECT_EQ(tracked, "tracked: [1 2 11 12] [] [3 4] [] [5 6 7 8] [] [9 10] [] [1 2 11 12] ");
    EXPECT_EQ(driven, "stop reached the bridge that missed it; decoder 3; decoder 3; driven alike; released released released (the contacts' brick after it "
                      "missed it) reg on; updates went out while an add waited; halted; late lines: 0");
}

namespace {

const char* const MUX_CHAIN = NORVANE_SOURCE_DIR "/simulation/chain/examples/oval-mux.json";
const char* const MUX_LAYOUT = NORVANE_SOURCE_DIR "/simulation/layout/examples/oval-mux.json";
// The multiplexer's brick, its plug and the track plug in its slot 3, which
// alone feeds the block the world's train stands in.
const char* const MUX_BRICK = "RB10000000000004";
const char* const MUX_PLUG = "PL10000000000004";
const char* const MUX_TRACK_PLUG = "PL10000000000043";
const int MUX_TRACK_SLOT = 3;
const size_t MUX_PLACE = 3;

// The digital oval with the block of the world's DCC train fed through
// slot 3 of a multiplexer instead of a bridge channel.
class SimulatedMultiplexerOvalProcessTest : public SimulatedDigitalOvalProcessTest {
protected:
    void SetUp() override
    {
        setUpOn(MUX_CHAIN, MUX_LAYOUT, [&](CDatabase& db) {
            return LayoutFileSeed::write(db, file,
                                         {{"RB10000000000001", SimulatedOvalManagers::BRIDGE_PLUGS[0]},
                                          {"RB10000000000002", SimulatedOvalManagers::BRIDGE_PLUGS[1]},
                                          {"RB10000000000003", SimulatedOvalManagers::CONTACT_PLUG},
                                          {MUX_BRICK, MUX_PLUG}},
                                         true, {}, {{MUX_BRICK, {{MUX_TRACK_SLOT, MUX_TRACK_PLUG}}}});
        });
        ASSERT_EQ(seeded.plugs.size(), 5u);
    }
};

} // namespace

// In pure-digital operation a DCC train standing on the multiplexer's track
// is driven off it: once it is given a speed, the base manager switches the
// multiplexer's driver to the track's channel in the digital sub-mode, the
// train leaves the block, which the multiplexer alone feeds, runs a lap over
// the bridges' blocks, tracked by the contacts, and the channel goes back
// to detection when the train has left and is driven again as it returns.
TEST_F(SimulatedMultiplexerOvalProcessTest, ADccTrainDrivenOverTheMultiplexerTrackSwitchesItsChannel)
{
    const size_t blocks = 9;
    ASSERT_EQ(seeded.trains.size(), 1u);
    const int trainId = seeded.trains[0];
    const int placeElement = seeded.elements[0];
    const std::map<int, int> rowToFile = fileOfRow;
    norvane::hardware::Brain* brain = board_->brain();
    Child web([&](const Child::Link& link) {
        return DrivingWeb::driveDigital(placeElement, rowToFile, trainId, blocks, link);
    });
    Child train([](const Child::Link&) { return listeningTrainManager(LAPS_PATIENCE_MS); });
    // Turns the board until the test lets it go; then reports the
    // multiplexer's sub-modes and channel switches in their order.
    Child base([&](const Child::Link& link) {
        std::vector<SimulatedOvalManagers::plug_in_t> plugIns;
        for (size_t b = 0; b < 2; ++b) {
            plugIns.push_back({b, 0, SimulatedOvalManagers::BRIDGE_PLUGS[b], trackplan::ITEM_SUBTYPE_BRIDGE_PEV});
        }
        plugIns.push_back({2, 0, SimulatedOvalManagers::CONTACT_PLUG, trackplan::ITEM_SUBTYPE_BRIDGE_WAV});
        plugIns.push_back({MUX_PLACE, 0, MUX_PLUG, 0});
        plugIns.push_back({MUX_PLACE, MUX_TRACK_SLOT, MUX_TRACK_PLUG, 0});
        return SimulatedOvalManagers::onTheProgramsBoard(
            [&](BaseManagerAccess& access, norvane::simulation::CSimulatedBrain& simulated) {
                norvane::simulation::SimulatedLayout& world = *simulated.layout();
                norvane::simulation::CChainBrick& mux = *simulated.chain().bricks().at(MUX_PLACE);
                auto switches = [&] {
                    return std::count(mux.commands().begin(), mux.commands().end(), "box emc 3");
                };
                const long start = nowMs();
                while (!link.goGiven() && nowMs() - start < LAPS_PATIENCE_MS + PATIENCE_MS) {
                    access.turn();
                    world.step();
                }
                // Back on the multiplexer's track, the train's return drives
                // the channel again.
                const long lapped = nowMs();
                while (switches() < 2 && nowMs() - lapped < PATIENCE_MS) {
                    access.turn();
                    world.step();
                }
                std::string report = "multiplexer:";
                for (const std::string& line : mux.commands()) {
                    if (line == "ruvo submode digi" || line == "ruvo submode detect" || line.rfind("box emc", 0) == 0) {
                        report += " '" + line + "'";
                    }
                }
                return report + "; out of mode: " + std::to_string(mux.linesOutOfMode()) + "; " +
                       SimulatedOvalManagers::lateLines(simulated);
            },
            plugIns);
    });
    std::unique_ptr<Child> plan = SimulatedOvalManagers::managerChild(MANAGER_TYPE_PLAN, brain);
    std::unique_ptr<Child> database = SimulatedOvalManagers::managerChild(MANAGER_TYPE_DATABASE, brain);
    std::unique_ptr<Child> com = startCommunicationManager(brain);
    ASSERT_TRUE(web.started() && train.started() && base.started() && plan->started() && database->started() &&
                com->started());

    EXPECT_TRUE(web.awaitNote());
    // The stop and its release, at once: the lap is what counts here.
    web.go();
    web.go();
    const std::string tracked = web.report();
    base.go();
    const std::string driven = base.report();
    EXPECT_EQ(tracked, "tracked: [1 2 11 12] [] [3 4] [] [5 6 7 8] [] [9 10] [] [1 2 11 12] ");
    // Detection once the box runs; the channel driven digital as the train
    // starts, back to detection once it has left, and driven again as it
    // comes back. The box runs anew after the track plug is put into its
    // slot; when that report comes after the start, the channel is driven
    // again at once.
    EXPECT_TRUE(std::regex_match(driven, std::regex("multiplexer: 'ruvo submode detect'"
                                                    "( 'ruvo submode digi' 'box emc 3' 'ruvo submode detect'){1,2}"
                                                    " 'ruvo submode digi' 'box emc 3'; out of mode: 0; late lines: 0")))
        << driven;
}
