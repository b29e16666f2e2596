/*
 * Builds one update step by step and checks its text and values, first without and then with a
 * condition, and last with a column that must be refused.
 */
#include "db/query/CDbQUpdate.h"

#include <gtest/gtest.h>

using namespace norvane::database;

namespace {

CDbAssignment assign(const char* table, const char* field, const char* value)
{
    CDbAssignment assignment;
    assignment.tablefield = CDbTableField(CDbTable(table), CDbField(field));
    assignment.value.set(value);
    return assignment;
}

} // namespace

TEST(CDbQUpdateTest, RendersAssignmentsThenConditions)
{
    CDbQUpdate update;
    update.tables.add(CDbTable("t"));
    update.assignments.add(assign("t", "a", "it's"));
    update.assignments.add(assign("t", "b", "2"));
    // The blank at the end stands before the conditions, which render as nothing so far.
    EXPECT_EQ(update.str(), "UPDATE t SET t.a=?, t.b=? ");

    update.conditions.add(CDbCondition(CDbTableField(CDbTable("t"), CDbField("id")), "9"));
    EXPECT_EQ(update.str(), "UPDATE t SET t.a=?, t.b=? WHERE t.id=?");
    std::vector<std::string> values;
    update.bindValues(values);
    EXPECT_EQ(values, (std::vector<std::string>{"it's", "2", "9"}));
    EXPECT_TRUE(update.namesValid());

    // "*" is fine in a select list but is no column to assign to.
    update.assignments.add(assign("t", "*", "3"));
    EXPECT_FALSE(update.namesValid());
}
