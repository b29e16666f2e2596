#include <gtest/gtest.h>

#include <string>

#include "railroad/railroadobjects/views/LocomotiveView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/railroadobjects/views/WaggonView.h"
#include "railroad/tests/ViewDatabaseTest.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::database::CDataset;

namespace {

const char* const HOSTILE_NAME = "O'Brien \"Express\"'); DROP TABLE objects; -- \\";

using RollingDatabaseTest = testviews::ViewDatabaseTest;

} // namespace

TEST_F(RollingDatabaseTest, TrainIsCreatedReadBackAndRemoved)
{
    TrainView train;
    train.setPar("name", HOSTILE_NAME);
    train.setPar("subtype", 26);
    train.setPar("maxAcceleration", 12.0);
    train.setPar("maxDeceleration", 9.0);
    train.setTrainMembers({4, 17, 3});
    roundTrip(train, "v_trains", "removeTrain", 33, {"type"});
}

TEST_F(RollingDatabaseTest, LocomotiveIsCreatedReadBackAndRemoved)
{
    LocomotiveView locomotive;
    locomotive.setPar("name", HOSTILE_NAME);
    locomotive.setPar("subtype", 1);
    roundTrip(locomotive, "v_locomotives", "removeLocomotive", 79, {"type"});
}

TEST_F(RollingDatabaseTest, WaggonIsCreatedReadBackAndRemoved)
{
    WaggonView waggon;
    waggon.setPar("name", HOSTILE_NAME);
    waggon.setPar("subtype", 4);
    waggon.setPar("length", 26.4);
    waggon.setPar("track", 2);
    roundTrip(waggon, "v_waggons", "removeWaggon", 6, {"type"});
}

TEST_F(RollingDatabaseTest, RollingStockIsListedAmongTheElementTables)
{
    ASSERT_EQ(db.getResult("SELECT type, viewName FROM elementTables WHERE type IN (2, 10, 11) ORDER BY type"), 0);
    std::string views;
    while (CDataset* row = db.result->getNext()) {
        views += std::string(row->find("viewName", parameter::FIND_CRITERIA_NAME)->asChar()) + " ";
        delete row;
    }
    db.clearResult();
    EXPECT_EQ(views, "v_locomotives v_waggons v_trains ");
}
