#ifndef NORVANE_RAILROAD_TESTS_DATABASEBOARDTEST_H
#define NORVANE_RAILROAD_TESTS_DATABASEBOARDTEST_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "railroad/tests/ManagerBoard.h"
#include "testsupport/TestDatabase.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

// The configuration lines of `database`, reached over `socket`.
inline std::string databaseKeysOf(const testsupport::TestDatabase& database, const std::string& socket)
{
    return "db_name = " + database.name() + "\ndb_socket = " + socket + "\ndb_user = " +
           testsupport::TestDatabase::user() + "\ndb_password = " + testsupport::TestDatabase::password() + "\n";
}

// Fixture of the manager tests that need the database: a database of the
// test's own, and a board whose configuration leads the managers to it.
// The board replaces the test command's configuration, so the database is
// made first and its keys become the board's lines.
class DatabaseBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(database_.create(), 0) << database_.error();
        board_.reset(new ManagerBoard(databaseKeys(testsupport::TestDatabase::socket())));
    }

    // The configuration lines of the test's database, reached over `socket`.
    std::string databaseKeys(const std::string& socket) const { return databaseKeysOf(database_, socket); }

    testsupport::TestDatabase database_;
    std::unique_ptr<ManagerBoard> board_;
};

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
