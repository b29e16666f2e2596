/*
 * Checks the splitting on one script that changes the delimiter and sets it back.
 */
#include "testsupport/SqlScript.h"

#include <gtest/gtest.h>

using norvane::testsupport::SqlScript;

TEST(SqlScriptTest, SplitsAtTheCurrentDelimiter)
{
    std::string script = "-- a comment\n"
                         "CREATE TABLE t (a INT);\n"
                         "\n"
                         "DELIMITER //\n"
                         "CREATE PROCEDURE p()\n"
                         "BEGIN\n"
                         "    SELECT 1;\n"
                         "    SELECT 2;\n"
                         "END //\n"
                         "delimiter ;\n"
                         "CREATE VIEW v AS\n"
                         "    SELECT a FROM t;\n"
                         "SELECT 'x;y'";
    std::vector<std::string> statements = SqlScript::statements(script);
    // The comment, the blank line and the two delimiter lines yield nothing, the lower-case one
    // included, which leaves four statements.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0], "CREATE TABLE t (a INT)");
    EXPECT_EQ(statements[1], "CREATE PROCEDURE p()\nBEGIN\n    SELECT 1;\n    SELECT 2;\nEND");
    EXPECT_EQ(statements[2], "CREATE VIEW v AS\n    SELECT a FROM t");
    // Its semicolon is not at the end of the line, and the last statement needs no delimiter.
    EXPECT_EQ(statements[3], "SELECT 'x;y'");
}
