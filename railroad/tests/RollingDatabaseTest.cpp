#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/CDatabase.h"
#include "railroad/railroadobjects/views/LocomotiveView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/railroadobjects/views/WaggonView.h"
#include "testsupport/DatabaseTest.h"
#include "testsupport/SelectParts.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::database::CDataset;
using norvane::database::CDbCondition;
using norvane::database::CDbQSelect;
using norvane::parameter::IPar;
using norvane::parameter::IProp;
using norvane::testsupport::allOf;
using norvane::testsupport::tableField;
using norvane::testsupport::TestDatabase;

namespace {

const char* const HOSTILE_NAME = "O'Brien \"Express\"'); DROP TABLE objects; -- \\";

class RollingDatabaseTest : public norvane::testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
    }

    std::unique_ptr<CDataset> rowOf(const char* view, int id)
    {
        CDbQSelect select = allOf(view);
        select.conditions.add(CDbCondition(tableField(view, "id"), std::to_string(id).c_str()));
        EXPECT_EQ(db.getResult(select), 0);
        std::unique_ptr<CDataset> row(db.result != nullptr ? db.result->getNext() : nullptr);
        db.clearResult();
        return row;
    }

    // Creates the object's row, reads it back into a fresh view of the kind
    // and compares every stored value; then removes it again.
    template <typename V>
    void roundTrip(V& created, const char* view, const char* remove, int storedColumns)
    {
        NewObjectStatement statement = created.buildNewObjectStatement();
        int id = db.call(statement.text().c_str(), statement.values());
        ASSERT_GT(id, 0) << view;
        std::unique_ptr<CDataset> row = rowOf(view, id);
        ASSERT_NE(row, nullptr) << view;
        V read;
        read.readFromDataset(row.get());
        int compared = 0;
        for (size_t i = 0; i < read.countPar(); ++i) {
            IPar* par = read.getPar(i);
            IProp* own = created.getValueP(par->name());
            if (!par->isDatabasePar() || own == nullptr || std::string(par->name()) == "type") {
                continue;
            }
            ++compared;
            EXPECT_STREQ(par->getP("value")->print(), own->print()) << view << ": " << par->name();
        }
        EXPECT_EQ(compared, storedColumns) << view;

        ASSERT_EQ(db.query((std::string("CALL ") + remove + "(?)").c_str(), {std::to_string(id)}), 0);
        EXPECT_EQ(rowOf(view, id), nullptr) << view;
        // The object row went with the kind's row.
        EXPECT_EQ(db.getResult("SELECT id FROM objects WHERE id = " + std::to_string(id)), 0);
        std::unique_ptr<CDataset> objectRow(db.result != nullptr ? db.result->getNext() : nullptr);
        db.clearResult();
        EXPECT_EQ(objectRow, nullptr) << view;
    }

    database::CDatabase db;
};

} // namespace

TEST_F(RollingDatabaseTest, TrainIsCreatedReadBackAndRemoved)
{
    TrainView train;
    train.setPar("name", HOSTILE_NAME);
    train.setPar("subtype", 26);
    train.setPar("maxAcceleration", 12.0);
    train.setPar("maxDeceleration", 9.0);
    train.setTrainMembers({4, 17, 3});
    roundTrip(train, "v_trains", "removeTrain", 33);
}

TEST_F(RollingDatabaseTest, LocomotiveIsCreatedReadBackAndRemoved)
{
    LocomotiveView locomotive;
    locomotive.setPar("name", HOSTILE_NAME);
    locomotive.setPar("subtype", 1);
    roundTrip(locomotive, "v_locomotives", "removeLocomotive", 79);
}

TEST_F(RollingDatabaseTest, WaggonIsCreatedReadBackAndRemoved)
{
    WaggonView waggon;
    waggon.setPar("name", HOSTILE_NAME);
    waggon.setPar("subtype", 4);
    waggon.setPar("length", 26.4);
    waggon.setPar("track", 2);
    roundTrip(waggon, "v_waggons", "removeWaggon", 6);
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
