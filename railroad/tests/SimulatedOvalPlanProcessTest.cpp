// The plan manager and the database manager in processes of their own on a
// database seeded from the simulated example oval, with recording peers for
// the base, web and train managers, over real queues: the oval becomes four
// blocks, each fed by one channel of the two train bricks' bridge plugs.
#include <gtest/gtest.h>
#include <time.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "comm/MasterData.h"
#include "db/CDatabase.h"
#include "railroad/manager/CManagerFactory.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/PlugTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/ForkedCommunicationManager.h"
#include "railroad/tests/ScriptedManager.h"
#include "railroad/tests/support/LayoutFileSeed.h"
#include "simulation/layout/LayoutFile.h"
#include "testsupport/Child.h"
#include "testsupport/TestDatabase.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::database::CDatabase;
using norvane::parameter::CONTAINER_TYPE_ALL;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::parameter::CONTAINER_TYPE_SINGLE;
using norvane::railroadcontrol::testviews::LayoutFileSeed;
using norvane::railroadcontrol::testviews::SeededLayout;
using norvane::testsupport::Child;
using norvane::testsupport::TestDatabase;

namespace {

class SimulatedOvalPlanProcessTest : public DatabaseBoardTest {};

// The same serials go into the seeded rows and into the base peer's reports, which ties the two
// together.
const char* const BRIDGE_PLUGS[] = {"PL10000000000001", "PL10000000000002"};

// The bridges' "occupied" values, one report after the other: a train in
// channel 1 (units), then in channel 2 (tens), on each bridge; the block
// the plan manager marks occupied after each is noted by the web peer.
const int REPORTS[][2] = {{4, 0}, {40, 0}, {0, 4}, {0, 40}};
// The pause lets one report show in its block before the next goes out; the web peer matches
// blocks to reports by their order.
const int REPORT_SPACING_MS = 400;

// Monotonic time in whole milliseconds, which setting the wall clock does not disturb: 12 s and
// 345678901 ns give 12345.
long nowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// What a block's "occupied" holds while a train is in it.
const int BLOCK_OCCUPIED = 2;

// The row id of the element the micro element `microElement` of the file
// lies on: the elements' rows were written in the file's order.
int elementUnder(const norvane::simulation::LayoutFile& file, const SeededLayout& seeded, int microElement)
{
    // The micro element is found by its id, then the element by equal x1 and y1; its index in the
    // file is the index of its row id. An unknown micro element, or one with no element at its
    // place, ends in 0.
    for (const Json::Value& micro : file.microElements()) {
        if (micro["id"].asInt() != microElement) {
            continue;
        }
        for (size_t i = 0; i < file.elements().size(); ++i) {
            const Json::Value& element = file.elements()[i]["parameter"];
            if (element["x1"]["value"] == micro["parameter"]["x1"]["value"] &&
                element["y1"]["value"] == micro["parameter"]["y1"]["value"]) {
                return seeded.elements.at(i);
            }
        }
    }
    return 0;
}

bool fromPlan(const IMessage& message)
{
    return message.sender().type() == MANAGER_TYPE_PLAN;
}

std::unique_ptr<trackplan::PlugView> bridgePlug(int id, const char* serial, int occupied)
{
    std::unique_ptr<trackplan::PlugView> plug(new trackplan::PlugView());
    plug->setParValue("id", id);
    plug->setParValue("serialNumber", serial);
    plug->setParValue("subtype", trackplan::PLUG_TYPE_POWERSUPPLY);
    plug->setParValue("itemSubtype", trackplan::ITEM_SUBTYPE_BRIDGE_PEV);
    // Takes no argument and so goes by the subtypes the plug already holds, which therefore have
    // to be set first.
    plug->initPlugType();
    plug->setParValue("occupied", occupied);
    plug->acceptChange();
    plug->deployChange();
    return plug;
}

CCommand plugCommand(int id, const char* serial, int occupied)
{
    // The plug is destroyed on return, so the command has to take what it needs from it while
    // being built.
    std::unique_ptr<trackplan::PlugView> plug = bridgePlug(id, serial, occupied);
    return CCommand(CMD_TYPE_SET, static_cast<command_subject_t>(OBJECT_TYPE_PLUG), CONTAINER_TYPE_SINGLE, plug.get(),
                    RUVOIZE_FULL);
}

} // namespace

TEST_F(SimulatedOvalPlanProcessTest, EachBridgeChannelFeedsABlockOfItsOwn)
{
    norvane::simulation::LayoutFile file;
    ASSERT_EQ(file.load(OVAL_LAYOUT), 0);
    SeededLayout seeded;
    {
        // The inner scope ends the connection object before the child processes are started.
        CDatabase db;
        ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
        seeded = LayoutFileSeed::write(db, file,
                                       {{"RB10000000000001", BRIDGE_PLUGS[0]}, {"RB10000000000002", BRIDGE_PLUGS[1]}});
    }
    ASSERT_EQ(seeded.plugs.size(), 2u);
    ASSERT_EQ(seeded.feeds.size(), 4u);
    const std::vector<int> plugIds = seeded.plugs;

    // The element under each feed's micro element: the block the feed's
    // channel reports must hold it.
    std::vector<int> fedElements;
    // The order of the file's feeds has to be that of REPORTS: bridge 1 channel 1, bridge 1
    // channel 2, then bridge 2 likewise. The web peer uses one index for both.
    for (const norvane::simulation::LayoutFile::feed_t& feed : file.feeds()) {
        fedElements.push_back(elementUnder(file, seeded, feed.microElement));
    }

    norvane::hardware::Brain* brain = board_->brain();
    // Notes what the plan manager sends to the web side and judges it here, in the child: the
    // returned text is empty when all is well and otherwise names what differed, and the test
    // compares it with the empty string.
    Child web([fedElements](const Child::Link&) {
        ScriptedManager manager(MANAGER_TYPE_WEB);
        std::string notifications;
        std::map<long, std::set<int>> elementsOfBlock;
        // The blocks in the order they turned occupied.
        std::vector<long> occupiedBlocks;
        manager.onMessage = [&](const IMessage& message) {
            // Wrapped before the sender is checked, so that the commands of other managers are
            // freed as well.
            std::unique_ptr<ICommand> command(message.cmd());
            if (!fromPlan(message)) {
                return;
            }
            const Json::Value& content = *command->content();
            if (command->type() == CMD_TYPE_NOTIFICATION) {
                notifications += std::to_string(content["type"].asInt()) + " " + content["value"].asString() + "\n";
            } else if (command->type() == CMD_TYPE_SET && command->subject() == OBJECT_TYPE_BLOCK) {
                const long id = content["id"].asInt();
                // Elements are collected from the block's messages whether or not it is occupied,
                // since blocks are matched to elements once the run is over.
                for (const Json::Value& element : content["parameter"]["items"]) {
                    elementsOfBlock[id].insert(element.asInt());
                }
                if (content["parameter"]["occupied"]["value"].asInt() == BLOCK_OCCUPIED) {
                    occupiedBlocks.push_back(id);
                }
            }
        };
        std::string failures = manager.runUntil([&] { return occupiedBlocks.size() >= fedElements.size(); });
        // The count of four blocks is part of the expected line, so a plan analysed with another
        // number fails here too.
        if (notifications.find("11000017 Gleisplan erfolgreich analysiert. Er hat 4 Blöcke\n") == std::string::npos) {
            failures += "notifications: " + notifications;
        }
        // A block marked twice takes up two of the four places: the blocks 1, 1, 2, 3 make a set
        // of three and fail, even though four marks arrived.
        if (std::set<long>(occupiedBlocks.begin(), occupiedBlocks.end()).size() != fedElements.size()) {
            failures += "not four blocks occupied one after the other\n";
        }
        // Both bounds are needed, as the run may end with fewer marks than feeds.
        for (size_t i = 0; i < occupiedBlocks.size() && i < fedElements.size(); ++i) {
            if (elementsOfBlock[occupiedBlocks[i]].count(fedElements[i]) == 0) {
                failures += "report " + std::to_string(i + 1) + " occupied block " + std::to_string(occupiedBlocks[i]) +
                            ", not the one of element " + std::to_string(fedElements[i]) + "\n";
            }
        }
        return failures;
    });
    Child train([](const Child::Link&) {
        ScriptedManager manager(MANAGER_TYPE_TRAIN);
        bool ready = false;
        manager.onMessage = [&](const IMessage& message) {
            std::unique_ptr<ICommand> command(message.cmd());
            ready = ready || (fromPlan(message) && command->type() == CMD_TYPE_READY);
        };
        return manager.runUntil([&] { return ready; });
    });
    // The base peer holds the two bridge plugs and reports their occupancy
    // once the plan manager runs.
    Child base([plugIds](const Child::Link&) {
        ScriptedManager manager(MANAGER_TYPE_BASE);
        bool ready = false;
        size_t reported = 0;
        long lastReport = 0;
        manager.send(MANAGER_TYPE_PLAN, CCommand(CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF));
        manager.onMessage = [&](const IMessage& message) {
            std::unique_ptr<ICommand> command(message.cmd());
            if (!fromPlan(message)) {
                return;
            }
            if (command->type() == CMD_TYPE_GET && command->subject() == OBJECT_TYPE_PLUG) {
                // Both plugs are reported free first and FINISHED closes the list, so occupancy
                // seen later comes from REPORTS alone.
                for (size_t b = 0; b < 2; ++b) {
                    manager.send(MANAGER_TYPE_PLAN, plugCommand(plugIds[b], BRIDGE_PLUGS[b], 0));
                }
                manager.send(MANAGER_TYPE_PLAN, CCommand(CMD_TYPE_FINISHED, OBJECT_TYPE_PLUG, CONTAINER_TYPE_ALL));
            } else if (command->type() == CMD_TYPE_READY) {
                ready = true;
            }
        };
        manager.onTurn = [&] {
            // Nothing goes out before the plan manager is ready, after the last row, or within 400
            // ms of the previous report. lastReport starts at 0, so the first report does not
            // wait.
            if (!ready || reported == sizeof(REPORTS) / sizeof(REPORTS[0]) ||
                nowMs() - lastReport < REPORT_SPACING_MS) {
                return;
            }
            // Both bridges report in each round, so the former channel is cleared as the next one
            // fills: the third row {0, 4} sets bridge 1 free and puts the train in channel 1 of
            // bridge 2.
            for (size_t b = 0; b < 2; ++b) {
                manager.send(MANAGER_TYPE_PLAN, plugCommand(plugIds[b], BRIDGE_PLUGS[b], REPORTS[reported][b]));
            }
            ++reported;
            lastReport = nowMs();
        };
        return manager.runUntil([&] { return reported == sizeof(REPORTS) / sizeof(REPORTS[0]); });
    });
    Child plan([brain](const Child::Link&) {
        CManagerFactory factory;
        std::unique_ptr<IManager> manager(factory.getInstance(MANAGER_TYPE_PLAN, brain));
        // run() is meant to last for the whole test; the text below is reached only if it returns.
        manager->run();
        return std::string("the manager loop ended");
    });
    Child database([brain](const Child::Link&) {
        CManagerFactory factory;
        std::unique_ptr<IManager> manager(factory.getInstance(MANAGER_TYPE_DATABASE, brain));
        manager->run();
        return std::string("the manager loop ended");
    });
    std::unique_ptr<Child> com = startCommunicationManager(brain);
    // All six processes are needed: with one missing the peers would wait for messages that never
    // come.
    ASSERT_TRUE(web.started() && train.started() && base.started() && plan.started() && database.started() &&
                com->started());

    // The base peer is asked first, since blocks missing at the web peer may just mean that its
    // reports were not sent.
    EXPECT_EQ(base.report(), "");
    EXPECT_EQ(train.report(), "");
    EXPECT_EQ(web.report(), "");
}
