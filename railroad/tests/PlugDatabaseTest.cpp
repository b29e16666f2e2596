#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/CDatabase.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/DatabaseTest.h"
#include "testsupport/SelectParts.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::database::CDatabase;
using norvane::database::CDataset;
using norvane::database::CDbCondition;
using norvane::database::CDbQSelect;
using norvane::parameter::IPar;
using norvane::parameter::IProp;
using norvane::testsupport::allOf;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::tableField;
using norvane::testsupport::TestDatabase;

namespace {

class PlugDatabaseTest : public norvane::testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
    }

    // The plug's row in its view; null when there is none.
    std::unique_ptr<CDataset> rowOf(int id)
    {
        CDbQSelect select = allOf("v_plugs");
        select.conditions.add(CDbCondition(tableField("v_plugs", "id"), std::to_string(id).c_str()));
        EXPECT_EQ(db.getResult(select), 0);
        std::unique_ptr<CDataset> row(db.result != nullptr ? db.result->getNext() : nullptr);
        db.clearResult();
        return row;
    }

    int plugCount()
    {
        EXPECT_EQ(db.getResult("SELECT COUNT(*) AS n FROM objects WHERE type = 17"), 0);
        std::unique_ptr<CDataset> row(db.result != nullptr ? db.result->getNext() : nullptr);
        db.clearResult();
        return row != nullptr ? row->find("n", parameter::FIND_CRITERIA_NAME)->asInt() : -1;
    }

    int create(PlugView& plug)
    {
        NewObjectStatement statement = plug.buildNewObjectStatement();
        return db.call(statement.text().c_str(), statement.values());
    }

    CDatabase db;
};

} // namespace

TEST_F(PlugDatabaseTest, PlugIsCreatedReadBackAndRemoved)
{
    PlugView plug;
    plug.setSerialNumber(hardware::Serial("ABCDEFGH10512XYZ"));
    plug.setParValue("subtype", PLUG_TYPE_SIGNAL);
    plug.setParValue("channel", 3);
    // Quotes, backslashes and separators are data, never statement text.
    plug.setParValue("subSubtype", "5'); DROP TABLE plugs; -- \\\"");
    plug.setParValue("itemType", ITEM_TYPE_BRIDGE);
    plug.setParValue("itemSubtype", ITEM_SUBTYPE_BRIDGE_PAV);

    NewObjectStatement statement = plug.buildNewObjectStatement();
    EXPECT_STREQ(statement.procedureName(), "newPlug");
    EXPECT_EQ(statement.values().size(), 7u);
    EXPECT_EQ(statement.text().find("DROP"), std::string::npos);
    int id = create(plug);
    ASSERT_GT(id, 0);
    plug.setParValue("id", id);

    std::unique_ptr<CDataset> row = rowOf(id);
    ASSERT_NE(row, nullptr);
    PlugView read;
    read.readFromDataset(row.get());
    read.setParValue("id", id);
    EXPECT_EQ(read.getValueP("itemNumber")->asInt(), plug.getItemNumber());
    EXPECT_EQ(read.getValueP("connectedPlug")->asInt(), 0);
    int compared = 0;
    for (size_t i = 0; i < read.countPar(); ++i) {
        IPar* par = read.getPar(i);
        if (!par->isDatabasePar() || std::string(par->name()) == "itemNumber") {
            continue;
        }
        IProp* own = plug.getValueP(par->name());
        if (own == nullptr) {
            continue;
        }
        ++compared;
        EXPECT_STREQ(par->getP("value")->print(), own->print()) << par->name();
    }
    EXPECT_EQ(compared, 29);

    std::string remove = "CALL removePlug(?)";
    ASSERT_EQ(db.query(remove.c_str(), {std::to_string(id)}), 0);
    EXPECT_EQ(rowOf(id), nullptr);
    EXPECT_EQ(plugCount(), 0);
}

TEST_F(PlugDatabaseTest, RefusedPlugWritesNothing)
{
    PlugView plug;
    plug.setParValue("subSubtype", std::string(300, 'x').c_str());
    std::string log = capturedOutput([&] {
        try {
            create(plug);
            ADD_FAILURE() << "an over-long kind was stored";
        } catch (const std::string&) {
        }
    });
    EXPECT_EQ(plugCount(), 0);
}

TEST_F(PlugDatabaseTest, PlugsAreListedAmongTheElementTables)
{
    ASSERT_EQ(db.getResult("SELECT viewName FROM elementTables WHERE type = 17"), 0);
    std::unique_ptr<CDataset> row(db.result->getNext());
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->find("viewName", parameter::FIND_CRITERIA_NAME)->asChar(), "v_plugs");
}
