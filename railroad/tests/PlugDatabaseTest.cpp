/*
 * Stores plugs in a test database and checks what v_plugs and elementTables return for them. Each
 * test runs on the shared view fixture, whose create, rowOf, count and compareStored do the
 * database work, while the plug itself supplies the statement and reads a row back with
 * readFromDataset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/tests/ViewDatabaseTest.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::database::CDataset;
using norvane::testsupport::capturedOutput;

namespace {

using PlugDatabaseTest = testviews::ViewDatabaseTest;

const char* const PLUG_COUNT = "SELECT COUNT(*) AS n FROM objects WHERE type = 17";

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

    // This statement is built just for inspection; create below does the storing. That "DROP" is
    // missing from its text shows that subSubtype travels among the seven values, apart from the
    // statement.
    NewObjectStatement statement = plug.buildNewObjectStatement();
    EXPECT_STREQ(statement.procedureName(), "newPlug");
    EXPECT_EQ(statement.values().size(), 7u);
    EXPECT_EQ(statement.text().find("DROP"), std::string::npos);
    int id = create(plug);
    ASSERT_GT(id, 0);
    // The id comes from create, so both the written and the read plug get it by hand before they
    // are compared.
    plug.setParValue("id", id);

    std::unique_ptr<CDataset> row = rowOf("v_plugs", id);
    ASSERT_NE(row, nullptr);
    PlugView read;
    read.readFromDataset(row.get());
    read.setParValue("id", id);
    EXPECT_EQ(read.getValueP("itemNumber")->asInt(), plug.getItemNumber());
    EXPECT_EQ(read.getValueP("connectedPlug")->asInt(), 0);
    EXPECT_EQ(compareStored(plug, read, "plug", {"itemNumber"}), 29);

    std::string remove = "CALL removePlug(?)";
    ASSERT_EQ(db.query(remove.c_str(), {std::to_string(id)}), 0);
    EXPECT_EQ(rowOf("v_plugs", id), nullptr);
    EXPECT_EQ(count(PLUG_COUNT), 0);
}

TEST_F(PlugDatabaseTest, RefusedPlugWritesNothing)
{
    PlugView plug;
    // The refusal is expected as a thrown std::string. If create returns instead, ADD_FAILURE
    // reports it, and the count afterwards shows that no row was left behind.
    plug.setParValue("subSubtype", std::string(300, 'x').c_str());
    std::string log = capturedOutput([&] {
        try {
            create(plug);
            ADD_FAILURE() << "an over-long kind was stored";
        } catch (const std::string&) {
        }
    });
    EXPECT_EQ(count(PLUG_COUNT), 0);
}

TEST_F(PlugDatabaseTest, PlugsAreListedAmongTheElementTables)
{
    ASSERT_EQ(db.getResult("SELECT viewName FROM elementTables WHERE type = 17"), 0);
    std::unique_ptr<CDataset> row(db.result->getNext());
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->find("viewName", parameter::FIND_CRITERIA_NAME)->asChar(), "v_plugs");
}
