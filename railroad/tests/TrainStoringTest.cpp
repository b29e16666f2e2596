// What becomes of a train's changes on the way from the plan manager to the
// database: the plan manager turned by the test, the database manager beside
// it, each over its real queues, and the test's own database.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/CDatabase.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/DatabaseManagerRig.h"
#include "railroad/tests/TrackplanManagerFixture.h"
#include "testsupport/ManualClock.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::Settings;
using norvane::database::CDatabase;
using norvane::database::CDataset;
using norvane::parameter::IProp;
using norvane::testsupport::InstalledClock;
using norvane::testsupport::TestDatabase;

namespace {

// The test's database, made before the board that leads the managers to it.
struct MadeDatabase {
    MadeDatabase() : database(), made(database.create()) {}
    TestDatabase database;
    int made;
};

class TrainStoringTest : protected MadeDatabase, public TrackplanManagerTest {
protected:
    TrainStoringTest() : MadeDatabase(), TrackplanManagerTest(databaseKeysOf(database, TestDatabase::socket())) {}

    void SetUp() override
    {
        ASSERT_EQ(made, 0) << database.error();
        Settings::getInstance()->setDemoEnabled(false);
        ASSERT_EQ(db_.connect("localhost", TestDatabase::user(), TestDatabase::password(), database.name()), 0);
        trainId_ = db_.call("newTrain(?, ?, ?, ?, ?, ?)", {"ICE", "1", "20", "20", ""});
        ASSERT_GT(trainId_, 0);
    }

    // The database manager running, the plan manager in RUN with the train
    // as the database manager sends it.
    std::unique_ptr<DatabaseManagerRig> running()
    {
        std::unique_ptr<DatabaseManagerRig> rig(new DatabaseManagerRig(board.brain(), peers));
        EXPECT_TRUE(rig->startUp());
        rig->deliver(MANAGER_TYPE_PLAN, CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
        rig->peers.received();
        upToTheBuild();
        cataloguesDelivered();
        turns(204);
        EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
        Json::Value form;
        rig->object(trainId_, OBJECT_TYPE_TRAIN)->ruvoize(form, RUVOIZE_FULL);
        deliverForm(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE, form);
        peers.received();
        return rig;
    }

    // Hands what the plan manager sent to the database manager on to it;
    // returns those SETs. The database manager has nothing to tell anyone.
    std::vector<Json::Value> stored(DatabaseManagerRig& rig)
    {
        std::vector<Json::Value> sets;
        for (const Json::Value& message : peers.received()) {
            const Json::Value& command = message["command"];
            if (message["to"].asInt() != MANAGER_TYPE_DATABASE) {
                continue;
            }
            sets.push_back(command);
            rig.deliver(MANAGER_TYPE_PLAN, static_cast<command_type_t>(command["type"].asInt()),
                        command["subject"].asInt(), static_cast<container_type_t>(command["selector"].asInt()),
                        command["content"]);
            EXPECT_TRUE(rig.peers.received().empty());
        }
        return sets;
    }

    // The columns of the trains' view but "id" and "type".
    std::vector<std::string> trainColumns()
    {
        EXPECT_EQ(db_.getResult("SELECT COLUMN_NAME AS name FROM information_schema.COLUMNS WHERE TABLE_SCHEMA ="
                                " DATABASE() AND TABLE_NAME = 'v_trains' ORDER BY ORDINAL_POSITION"),
                  0);
        std::vector<std::string> columns;
        while (CDataset* taken = db_.result->getNext()) {
            std::unique_ptr<CDataset> row(taken);
            const std::string name = row->find("name", norvane::parameter::FIND_CRITERIA_NAME)->asChar();
            if (name != "id" && name != "type") {
                columns.push_back(name);
            }
        }
        db_.clearResult();
        return columns;
    }

    CDatabase db_;
    int trainId_ = 0;
};

// Another value of the train's parameter, in the parameter's own kind.
Json::Value anotherValue(IProp* value, const std::string& column)
{
    switch (value->propType()) {
    case norvane::parameter::NORVANE_PROP_TYPE_STRING:
        return "edited " + column;
    case norvane::parameter::NORVANE_PROP_TYPE_DOUBLE:
        return value->asDouble() + 1.5;
    case norvane::parameter::NORVANE_PROP_TYPE_BOOL:
        return !value->asBool();
    default:
        return value->asInt() + 1;
    }
}

} // namespace

TEST_F(TrainStoringTest, EveryEditOfAStandingTrainIsFoundAgainAfterARestart)
{
    InstalledClock clock(1000, 0);
    std::unique_ptr<DatabaseManagerRig> rig = running();
    const std::vector<std::string> columns = trainColumns();
    ASSERT_GT(columns.size(), 30u);
    Json::Value expected;
    for (const std::string& column : columns) {
        ITrackplanObject* train = TrackplanManagerTest::stored(trainId_, OBJECT_TYPE_TRAIN);
        ASSERT_NE(train->getPar(column.c_str()), nullptr) << column;
        Json::Value edit;
        edit["id"] = trainId_;
        edit["type"] = OBJECT_TYPE_TRAIN;
        edit["parameter"][column]["value"] = anotherValue(train->getPar(column.c_str())->getP("value"), column);
        expected[column] = edit["parameter"][column]["value"];
        deliverForm(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE, edit);
        turns(11);
        stored(*rig);
    }
    // The position waits for its interval; the train stands, and the sweep
    // stores it all the same.
    clock.advance(2, 0);
    turns(11);
    stored(*rig);

    rig.reset();
    DatabaseManagerRig restarted(board.brain(), peers);
    ASSERT_TRUE(restarted.startUp());
    IDatabaseObject* train = restarted.object(trainId_, OBJECT_TYPE_TRAIN);
    ASSERT_NE(train, nullptr);
    for (const std::string& column : columns) {
        IProp* value = train->getPar(column.c_str())->getP("value");
        const Json::Value& edited = expected[column];
        if (edited.isString()) {
            EXPECT_EQ(value->asChar(), edited.asString()) << column;
        } else {
            EXPECT_DOUBLE_EQ(value->asDouble(), edited.asDouble()) << column;
        }
    }
}

TEST_F(TrainStoringTest, APositionAloneIsStoredOncePerIntervalInFullAndTheLastOneAfterTheTrainStopped)
{
    InstalledClock clock(1000, 0);
    std::unique_ptr<DatabaseManagerRig> rig = running();
    const auto moved = [&](int x) {
        deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
                R"({"id": )" + std::to_string(trainId_) + R"(, "type": 11, "parameter": {"x1": {"value": )" +
                    std::to_string(x) + "}}}");
        turns(11);
    };
    moved(10);
    moved(11);
    EXPECT_TRUE(stored(*rig).empty());
    clock.advance(1, 1000000);
    moved(12);
    std::vector<Json::Value> sets = stored(*rig);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]["content"]["parameter"]["x1"]["value"].asInt(), 12);
    EXPECT_EQ(sets[0]["content"]["parameter"]["name"]["value"].asString(), "ICE");
    moved(13);
    EXPECT_TRUE(stored(*rig).empty());

    // It stops there: once the interval has passed, 13 is stored, once.
    clock.advance(1, 1000000);
    turns(11);
    sets = stored(*rig);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]["content"]["parameter"]["x1"]["value"].asInt(), 13);
    clock.advance(1, 1000000);
    turns(22);
    EXPECT_TRUE(stored(*rig).empty());
    EXPECT_EQ(rig->object(trainId_, OBJECT_TYPE_TRAIN)->getPar("x1")->getP("value")->asInt(), 13);
}
