/*
 * Checks that each test database has its own name and tables and vanishes with its object, and
 * that a failing statement is reported. The first test reads its results through a fresh
 * connection per query, so it sees what the server holds, not what the object under test claims.
 * create() has to succeed before the other calls mean anything, hence the ASSERTs on it.
 */
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <mysql.h>

#include <cstdlib>

using norvane::testsupport::TestDatabase;

namespace {

// The first value of a statement's first row, read on a connection of its
// own; -1 when the statement fails or gives no row.
long firstValue(const std::string& statement)
{
    MYSQL* connection = mysql_init(nullptr);
    long value = -1;
    if (mysql_real_connect(connection, "localhost", TestDatabase::user().c_str(), TestDatabase::password().c_str(),
                           nullptr, 0, TestDatabase::socket().c_str(), 0) != nullptr &&
        mysql_query(connection, statement.c_str()) == 0) {
        MYSQL_RES* result = mysql_store_result(connection);
        MYSQL_ROW row = result != nullptr ? mysql_fetch_row(result) : nullptr;
        // A statement without a result set leaves row null, and an SQL NULL leaves row[0] null;
        // both keep the -1, which no COUNT(*) can give.
        if (row != nullptr && row[0] != nullptr) {
            value = std::atol(row[0]);
        }
        mysql_free_result(result);
    }
    mysql_close(connection);
    return value;
}

long databasesNamed(const std::string& name)
{
    return firstValue("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + name + "'");
}

} // namespace

TEST(TestDatabaseTest, EachDatabaseIsOwnAndGoesAway)
{
    // Outlives the inner scope, whose end destroys both databases before the last check.
    std::string firstName;
    {
        TestDatabase first;
        TestDatabase second;
        ASSERT_EQ(first.create(), 0) << first.error();
        ASSERT_EQ(second.create(), 0) << second.error();
        EXPECT_NE(first.name(), second.name());
        EXPECT_EQ(databasesNamed(first.name()), 1);

        // Two statements in one call: the count of 2 below shows that both ran.
        ASSERT_EQ(first.execute("INSERT INTO objects (type) VALUES (1);\nINSERT INTO objects (type) VALUES (1);"), 0)
            << first.error();
        // The schema's seed rows are of other types.
        EXPECT_EQ(firstValue("SELECT COUNT(*) FROM " + first.name() + ".objects WHERE type = 1"), 2);
        EXPECT_EQ(firstValue("SELECT COUNT(*) FROM " + second.name() + ".objects WHERE type = 1"), 0);
        firstName = first.name();
    }
    EXPECT_EQ(databasesNamed(firstName), 0);
}

TEST(TestDatabaseTest, ReportsAFailingStatement)
{
    TestDatabase database;
    ASSERT_EQ(database.create(), 0) << database.error();
    EXPECT_EQ(database.execute("SELECT * FROM no_such_table"), -1);
    EXPECT_NE(database.error().find("no_such_table"), std::string::npos);
}
