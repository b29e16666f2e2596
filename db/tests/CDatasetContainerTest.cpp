/*
 * Checks who owns rows and properties: rows leave a CDatasetContainer in insertion order and then
 * belong to the caller, while a copied CDataset must keep its values after its source is gone.
 * Both tests build rows through rowWithId.
 */
#include "db/CDatasetContainer.h"

#include <gtest/gtest.h>

#include "db/CDbResult.h"
#include "parameter/PropertyFactory.h"

using namespace norvane::database;
using norvane::parameter::IProp;
using norvane::parameter::NORVANE_PROP_TYPE_INTEGER;
using norvane::parameter::NORVANE_PROP_TYPE_STRING;
using norvane::parameter::PropertyFactory;

namespace {

CDataset* rowWithId(int id)
{
    CDataset* row = new CDataset();
    IProp* property = PropertyFactory::getInstance("id", NORVANE_PROP_TYPE_INTEGER);
    property->set(id);
    row->add(property);
    return row;
}

} // namespace

TEST(CDatasetContainerTest, HandsOutRowsInOrder)
{
    CDatasetContainer rows;
    EXPECT_EQ(rows.getNext(), nullptr);
    for (int id = 1; id <= 3; ++id) {
        EXPECT_EQ(rows.add(rowWithId(id)), 0);
    }
    EXPECT_EQ(rows.size(), 3);
    for (int id = 1; id <= 3; ++id) {
        CDataset* row = rows.getNext();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->find("id", norvane::parameter::FIND_CRITERIA_NAME)->asInt(), id);
        // getNext takes the row out of the container, so the caller deletes it; after three calls
        // the size is 0.
        delete row;
    }
    EXPECT_EQ(rows.size(), 0);
    EXPECT_EQ(rows.getNext(), nullptr);

    // Rows still held go with the list.
    rows.add(rowWithId(4));
    EXPECT_EQ(rows.clear(), 0);
    EXPECT_EQ(rows.size(), 0);
    rows.add(rowWithId(5));
}

TEST(CDatasetContainerTest, CopiedRowsOwnTheirProperties)
{
    CDataset* original = rowWithId(7);
    IProp* name = PropertyFactory::getInstance("name", NORVANE_PROP_TYPE_STRING);
    name->set("Weiche");
    original->add(name);

    CDbResult results;
    results.resultsets.elements.push_back(*original);
    CDataset assigned;
    assigned = *original;
    // Deleted before the checks, so they must read what the copies hold themselves: one made
    // through push_back, the other by assignment.
    delete original;

    for (CDataset* row : {&results.resultsets.elements[0], &assigned}) {
        ASSERT_EQ(row->size(), 2);
        EXPECT_EQ(row->find("id", norvane::parameter::FIND_CRITERIA_NAME)->asInt(), 7);
        EXPECT_STREQ(row->find("name", norvane::parameter::FIND_CRITERIA_NAME)->asChar(), "Weiche");
        // Index 1 is the property added second, so the copy must keep both order and type.
        EXPECT_EQ((*row)[1]->propType(), NORVANE_PROP_TYPE_STRING);
    }
}
