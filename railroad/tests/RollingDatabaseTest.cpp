/*
 * Sends trains, locomotives and waggons through a create, read and remove cycle in the database,
 * then checks which view the element tables name for each of these kinds. The first test is driven
 * by a table: each row supplies the database names, a factory for empty objects and a setter, and
 * the fixture's roundTrip does the comparing. The second test queries elementTables directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "railroad/railroadobjects/views/LocomotiveView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/railroadobjects/views/WaggonView.h"
#include "railroad/tests/ViewDatabaseTest.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::database::CDataset;

namespace {

// Holds both quote characters, a closing parenthesis, an SQL comment mark and one final backslash.
// Pasted unescaped into a statement, it would end the string literal early.
const char* const HOSTILE_NAME = "O'Brien \"Express\"'); DROP TABLE objects; -- \\";

using RollingDatabaseTest = testviews::ViewDatabaseTest;

} // namespace

TEST_F(RollingDatabaseTest, RollingStockIsCreatedReadBackAndRemoved)
{
    struct Case {
        const char* view;
        const char* remove;
        int storedValues;
        // An empty view of the kind; the created one gets `values` on top.
        std::function<RailroadObject*()> fresh;
        std::function<void(RailroadObject&)> values;
    };
    const Case cases[] = {
        {"v_trains", "removeTrain", 33, [] { return new TrainView(); },
         [](RailroadObject& train) {
             train.setPar("subtype", 26);
             train.setPar("maxAcceleration", 12.0);
             train.setPar("maxDeceleration", 9.0);
             dynamic_cast<TrainView&>(train).setTrainMembers({4, 17, 3});
         }},
        {"v_locomotives", "removeLocomotive", 79, [] { return new LocomotiveView(); },
         [](RailroadObject& locomotive) { locomotive.setPar("subtype", 1); }},
        {"v_waggons", "removeWaggon", 6, [] { return new WaggonView(); },
         [](RailroadObject& waggon) {
             waggon.setPar("subtype", 4);
             waggon.setPar("length", 26.4);
             waggon.setPar("track", 2);
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RailroadObject> created(c.fresh());
        created->setPar("name", HOSTILE_NAME);
        c.values(*created);
        // A second, untouched object, so any value set above can only reach it through the
        // database.
        std::unique_ptr<RailroadObject> read(c.fresh());
        roundTrip(*created, *read, c.view, c.remove, c.storedValues, {"type"});
    }
}

TEST_F(RollingDatabaseTest, RollingStockIsListedAmongTheElementTables)
{
    ASSERT_EQ(db.getResult("SELECT type, viewName FROM elementTables WHERE type IN (2, 10, 11) ORDER BY type"), 0);
    std::string views;
    // Each row belongs to the caller and is deleted here; a null row ends the loop.
    while (CDataset* row = db.result->getNext()) {
        views += std::string(row->find("viewName", parameter::FIND_CRITERIA_NAME)->asChar()) + " ";
        delete row;
    }
    db.clearResult();
    EXPECT_EQ(views, "v_locomotives v_waggons v_trains ");
}
