// The plan manager in a process of its own, with the database manager on
// the test's seeded database, the communication manager and recording peers
// for the base, web and train managers, each over real queues.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "db/CDataset.h"
#include "db/CDatabase.h"
#include "railroad/manager/CManagerFactory.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/tests/CommunicationParts.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/ScriptedManager.h"
#include "railroad/railroadobjects/views/MeasureView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/tests/LayoutViews.h"
#include "railroad/tests/support/LayoutSeed.h"
#include "testsupport/Child.h"
#include "testsupport/TestDatabase.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::database::CDatabase;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::railroadcontrol::testviews::LayoutSeed;
using norvane::testsupport::Child;
using norvane::testsupport::TestDatabase;

namespace {

class TrackplanManagerProcessTest : public DatabaseBoardTest {};

bool fromPlan(const IMessage& message)
{
    return message.sender().type() == MANAGER_TYPE_PLAN;
}

// A peer that waits for the plan manager's READY; the web peer also keeps
// the texts of the notifications it was sent.
std::string readyFromPlanAwaited(manager_type_t type, std::string* notifications)
{
    ScriptedManager manager(type);
    bool ready = false;
    manager.onMessage = [&](const IMessage& message) {
        std::unique_ptr<ICommand> command(message.cmd());
        if (!fromPlan(message)) {
            return;
        }
        if (command->type() == CMD_TYPE_READY) {
            ready = true;
        } else if (command->type() == CMD_TYPE_NOTIFICATION && notifications != nullptr) {
            *notifications += std::to_string((*command->content())["type"].asInt()) + " " +
                              (*command->content())["value"].asString() + "\n";
        }
    };
    return manager.runUntil([&] { return ready; });
}

// The base peer announces itself and has no plugs; the plan manager may
// ask for them only after that READY.
std::string basePeer()
{
    ScriptedManager manager(MANAGER_TYPE_BASE);
    bool ready = false;
    manager.send(MANAGER_TYPE_PLAN, CCommand(CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF));
    manager.onMessage = [&](const IMessage& message) {
        std::unique_ptr<ICommand> command(message.cmd());
        if (!fromPlan(message)) {
            return;
        }
        if (command->type() == CMD_TYPE_GET && command->subject() == OBJECT_TYPE_PLUG) {
            manager.send(MANAGER_TYPE_PLAN,
                         CCommand(CMD_TYPE_FINISHED, OBJECT_TYPE_PLUG, norvane::parameter::CONTAINER_TYPE_ALL));
        } else if (command->type() == CMD_TYPE_GET) {
            manager.fail("GET of " + std::to_string(command->subject()) + " sent to the base manager");
        } else if (command->type() == CMD_TYPE_READY) {
            ready = true;
        }
    };
    return manager.runUntil([&] { return ready; });
}

// A manager of the factory, run as the supervisor runs it.
std::string managerRun(manager_type_t type, norvane::hardware::Brain* brain)
{
    CManagerFactory factory;
    std::unique_ptr<IManager> manager(factory.getInstance(type, brain));
    manager->run();
    return std::string("the manager loop ended");
}

std::string communicationRun(norvane::hardware::Brain* brain)
{
    TurnedCommunicationManager manager(brain);
    for (;;) {
        manager.turn();
    }
    return std::string();
}

// The web peer asks, as a browser's removal does, for the train's removal
// once the plan manager runs.
std::string trainRemovingWebPeer(int train)
{
    ScriptedManager manager(MANAGER_TYPE_WEB);
    bool asked = false;
    manager.onMessage = [&](const IMessage& message) {
        std::unique_ptr<ICommand> command(message.cmd());
        if (fromPlan(message) && command->type() == CMD_TYPE_READY && !asked) {
            CCommand remove(CMD_TYPE_REMOVE, OBJECT_TYPE_TRAIN, norvane::parameter::CONTAINER_TYPE_SINGLE);
            (*remove.content())["id"] = train;
            (*remove.content())["type"] = OBJECT_TYPE_TRAIN;
            manager.send(MANAGER_TYPE_PLAN, remove);
            asked = true;
        } else if (command->type() == CMD_TYPE_REMOVE) {
            manager.fail("the removal came back to the web manager");
        }
    };
    return manager.runUntil([&] { return asked; });
}

// The base peer hears of the train's removal and reports the train's slot
// late, as its digital task does; then it asks the plan manager for its
// trains: the removed one must not be among them, nor sent again.
std::string lateReportingBasePeer(int train)
{
    ScriptedManager manager(MANAGER_TYPE_BASE);
    bool removed = false;
    bool answered = false;
    manager.send(MANAGER_TYPE_PLAN, CCommand(CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF));
    manager.onMessage = [&](const IMessage& message) {
        std::unique_ptr<ICommand> command(message.cmd());
        if (!fromPlan(message)) {
            return;
        }
        const Json::Value& content = *command->content();
        const bool ofTrain = command->subject() == OBJECT_TYPE_TRAIN && content.isObject() && content["id"] == train;
        if (command->type() == CMD_TYPE_GET && command->subject() == OBJECT_TYPE_PLUG) {
            manager.send(MANAGER_TYPE_PLAN,
                         CCommand(CMD_TYPE_FINISHED, OBJECT_TYPE_PLUG, norvane::parameter::CONTAINER_TYPE_ALL));
        } else if (command->type() == CMD_TYPE_REMOVE && ofTrain) {
            removed = true;
            CCommand late(CMD_TYPE_SET, OBJECT_TYPE_TRAIN, norvane::parameter::CONTAINER_TYPE_SINGLE);
            (*late.content())["id"] = train;
            (*late.content())["type"] = OBJECT_TYPE_TRAIN;
            (*late.content())["parameter"]["digitalSlot"]["value"] = 3;
            manager.send(MANAGER_TYPE_PLAN, late);
            manager.send(MANAGER_TYPE_PLAN,
                         CCommand(CMD_TYPE_GET, OBJECT_TYPE_TRAIN, norvane::parameter::CONTAINER_TYPE_ALL));
        } else if (command->type() == CMD_TYPE_SET && ofTrain && removed) {
            manager.fail("the removed train came back");
        } else if (command->type() == CMD_TYPE_FINISHED && command->subject() == OBJECT_TYPE_TRAIN && removed) {
            answered = true;
        }
    };
    return manager.runUntil([&] { return answered; });
}

int created(CDatabase& db, IDatabaseObject& view)
{
    NewObjectStatement statement = view.buildNewObjectStatement();
    return db.call(statement.text().c_str(), statement.values());
}

int measureCreated(CDatabase& db, int start, int end, double manLength)
{
    MeasureView measure;
    measure.setParValue("startElem", start);
    measure.setParValue("endElem", end);
    measure.getValueP("manLength")->set(manLength);
    return created(db, measure);
}

// "start-end manLength" of every stored measurement, in the order they were made.
std::string storedMeasures(CDatabase& db)
{
    std::string text;
    if (db.getResult("SELECT startElem, endElem, manLength FROM v_trackMeasurements ORDER BY id") != 0) {
        return "no result";
    }
    while (norvane::database::CDataset* taken = db.result->getNext()) {
        std::unique_ptr<norvane::database::CDataset> row(taken);
        text += std::to_string(row->find("startElem", norvane::parameter::FIND_CRITERIA_NAME)->asInt()) + "-" +
                std::to_string(row->find("endElem", norvane::parameter::FIND_CRITERIA_NAME)->asInt()) + " " +
                std::to_string(row->find("manLength", norvane::parameter::FIND_CRITERIA_NAME)->asInt()) + "\n";
    }
    db.clearResult();
    return text;
}

} // namespace

TEST_F(TrackplanManagerProcessTest, BuildsTheSeededLayoutAfterTheHandshakeAndAnnouncesItsBlocks)
{
    {
        CDatabase db;
        ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
        // One oval cut by two isolators: two blocks, no bumper.
        LayoutSeed::write(db, 1, 6);
    }
    norvane::hardware::Brain* brain = board_->brain();
    Child web([](const Child::Link&) {
        std::string notifications;
        std::string failures = readyFromPlanAwaited(MANAGER_TYPE_WEB, &notifications);
        const std::string built = "11000017 Gleisplan erfolgreich analysiert. Er hat 2 Blöcke\n";
        if (notifications != built) {
            failures += "notifications: " + notifications;
        }
        return failures;
    });
    Child train([](const Child::Link&) { return readyFromPlanAwaited(MANAGER_TYPE_TRAIN, nullptr); });
    Child base([](const Child::Link&) { return basePeer(); });
    Child plan([brain](const Child::Link&) { return managerRun(MANAGER_TYPE_PLAN, brain); });
    Child database([brain](const Child::Link&) { return managerRun(MANAGER_TYPE_DATABASE, brain); });
    Child com([brain](const Child::Link&) { return communicationRun(brain); });
    ASSERT_TRUE(web.started() && train.started() && base.started() && plan.started() && database.started() &&
                com.started());

    EXPECT_EQ(base.report(), "");
    EXPECT_EQ(web.report(), "");
    EXPECT_EQ(train.report(), "");
}

// Stored measurements are applied when the plan is built; one taken at a
// bumper gives way to new ones for the bumper's delimiters, which come back
// from the database and are applied or refused in their turn.
TEST_F(TrackplanManagerProcessTest, StoredMeasurementsTravelThroughTheDatabaseAndBack)
{
    CDatabase db;
    ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
    std::unique_ptr<trackplan::testsupport::ReferenceLayout> layout =
        trackplan::testsupport::ReferenceLayout::lineWithReversingLoop();
    ATrackplan scratch;
    testviews::LayoutViews views(*layout, scratch);
    std::vector<int> isolators;
    for (const auto& micro : views.microElements) {
        isolators.push_back(created(db, *micro));
    }
    ASSERT_EQ(isolators.size(), 2u);
    const int a = isolators[0];
    const int b = isolators[1];
    // The line's first element is its bumper.
    const int bumper = created(db, *views.elements[0]);
    for (size_t i = 1; i < views.elements.size(); ++i) {
        created(db, *views.elements[i]);
    }
    ASSERT_EQ(database_.execute("UPDATE trackplanElements SET connDelimME = " + std::to_string(a) +
                                ", connSigME = " + std::to_string(b) + " WHERE id = " + std::to_string(bumper) + ";"),
              0)
        << database_.error();
    measureCreated(db, a, b, -500);
    measureCreated(db, a, bumper, 640);
    const std::string ab = std::to_string(a) + "-" + std::to_string(b);

    norvane::hardware::Brain* brain = board_->brain();
    Child web([](const Child::Link&) { return readyFromPlanAwaited(MANAGER_TYPE_WEB, nullptr); });
    Child train([](const Child::Link&) { return readyFromPlanAwaited(MANAGER_TYPE_TRAIN, nullptr); });
    Child base([](const Child::Link&) { return basePeer(); });
    Child plan([brain](const Child::Link&) { return managerRun(MANAGER_TYPE_PLAN, brain); });
    Child database([brain](const Child::Link&) { return managerRun(MANAGER_TYPE_DATABASE, brain); });
    Child com([brain](const Child::Link&) { return communicationRun(brain); });
    ASSERT_TRUE(web.started() && train.started() && base.started() && plan.started() && database.started() &&
                com.started());
    EXPECT_EQ(base.report(), "");
    EXPECT_EQ(web.report(), "");

    // The bumper's measurement is gone; of its two successors the one from a
    // delimiter to itself is refused and goes too, and the other is merged
    // into the stored measurement of its pair, whose row keeps its newer
    // manual length.
    const std::string expected = ab + " 640\n";
    std::string measures;
    for (int wait = 0; wait < 200 && (measures = storedMeasures(db)) != expected; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(measures, expected);
}

// The reproduced case, over real queues between real processes: a train
// removed from a browser reaches the base manager too, whose late report of
// the train's slot does not bring the train back, and its row goes.
TEST_F(TrackplanManagerProcessTest, ARemovedTrainReachesTheBaseAndNoLateReportBringsItBack)
{
    CDatabase db;
    ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
    LayoutSeed::write(db, 1, 6);
    TrainView standing;
    standing.setParValue("name", "Zug 1");
    const int train = created(db, standing);
    ASSERT_GT(train, 0);

    norvane::hardware::Brain* brain = board_->brain();
    Child web([train](const Child::Link&) { return trainRemovingWebPeer(train); });
    Child trainPeer([](const Child::Link&) { return readyFromPlanAwaited(MANAGER_TYPE_TRAIN, nullptr); });
    Child base([train](const Child::Link&) { return lateReportingBasePeer(train); });
    Child plan([brain](const Child::Link&) { return managerRun(MANAGER_TYPE_PLAN, brain); });
    Child database([brain](const Child::Link&) { return managerRun(MANAGER_TYPE_DATABASE, brain); });
    Child com([brain](const Child::Link&) { return communicationRun(brain); });
    ASSERT_TRUE(web.started() && trainPeer.started() && base.started() && plan.started() && database.started() &&
                com.started());
    EXPECT_EQ(web.report(), "");
    EXPECT_EQ(base.report(), "");

    bool rowGone = false;
    for (int wait = 0; wait < 200 && !rowGone; ++wait) {
        ASSERT_EQ(db.getResult(("SELECT id FROM objects WHERE id = " + std::to_string(train)).c_str()), 0);
        std::unique_ptr<norvane::database::CDataset> row(db.result->getNext());
        rowGone = row == nullptr;
        db.clearResult();
        if (!rowGone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(rowGone);
}
