#ifndef NORVANE_TESTSUPPORT_DATABASETEST_H
#define NORVANE_TESTSUPPORT_DATABASETEST_H

#include <gtest/gtest.h>

#include "testsupport/TestDatabase.h"

namespace norvane {
namespace testsupport {

// Fixture for tests that work on the database: each test gets a database of
// its own, made from the schema, and loses it afterwards.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(database_.create(), 0) << database_.error(); }

    TestDatabase database_;
};

} // namespace testsupport
} // namespace norvane

#endif
