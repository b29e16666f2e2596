/*
 * Pins down convert36ToInt: digits in either case, with the length argument deciding how much of
 * the text counts.
 */
#include "tools/C36NumbersHandler.h"

#include <gtest/gtest.h>

#include <string>

using norvane::tools::C36NumbersHandler;

namespace {

TEST(C36NumbersHandlerTest, ReadsBase36DigitsMostSignificantFirst)
{
    struct Case {
        std::string code;
        int len;
        long expected;
    };
    // ZZ is 35 * 36 + 35 = 1295, and ZZZX with length 3 leaves out the X. A character that is no
    // digit counts as zero but keeps its place: 1- gives 36.
    const Case cases[] = {
        {"ZZ", 2, 1295},        {"10", 2, 36},      {"1a", 2, 36},       {"", 0, 0},
        {"XYZ", 0, 0},          {"0", 1, 0},        {"A", 1, 10},        {"Z", 1, 35},
        {"9Z", 2, 9 * 36 + 35}, {"ZZZX", 3, 46655}, {"-1", 2, 1},        {"1-", 2, 36},
        {"ZZZZZZ", 6, 2176782335L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + "/" + std::to_string(c.len));
        EXPECT_EQ(C36NumbersHandler::convert36ToInt(c.code.c_str(), c.len), c.expected);
    }
}

TEST(C36NumbersHandlerTest, MissingCodeIsZero)
{
    EXPECT_EQ(C36NumbersHandler::convert36ToInt(nullptr, 4), 0);
    EXPECT_EQ(C36NumbersHandler::convert36ToInt("Z", -1), 0);
}

} // namespace
