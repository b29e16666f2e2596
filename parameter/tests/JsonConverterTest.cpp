/*
 * Feeds a table of JSON values to JsonConverter::toInt and checks both the returned flag and what
 * is left in the output argument.
 */
#include "parameter/JsonConverter.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using norvane::parameter::JsonConverter;

namespace {

// A whole number is read when it fits an int, whichever JSON number type
// holds it; anything else leaves the target as it was.
TEST(JsonConverterTest, WholeNumbersAreReadWithinTheRangeOfAnInt)
{
    // `number` counts only when `read` is true; the 0 in refused rows is never compared.
    struct Case {
        Json::Value value;
        bool read;
        int number;
    };
    // Widening to Int64 before adding 1 avoids int overflow in the test itself. Fractions truncate
    // (2.9 gives 2), true gives 1 and null 0, but the string "12" is refused.
    const std::vector<Case> cases = {
        {Json::Value(0), true, 0},
        {Json::Value(-17), true, -17},
        {Json::Value(INT_MAX), true, INT_MAX},
        {Json::Value(INT_MIN), true, INT_MIN},
        {Json::Value(Json::Int64(INT_MAX) + 1), false, 0},
        {Json::Value(Json::Int64(INT_MIN) - 1), false, 0},
        {Json::Value(Json::Int64(1) << 40), false, 0},
        {Json::Value(Json::UInt(INT_MAX)), true, INT_MAX},
        {Json::Value(Json::UInt(INT_MAX) + 1), false, 0},
        {Json::Value(Json::UInt64(5000000000ULL)), false, 0},
        {Json::Value(2.9), true, 2},
        {Json::Value(-1e20), false, 0},
        {Json::Value(true), true, 1},
        {Json::Value(), true, 0},
        {Json::Value("12"), false, 0},
        {Json::Value(Json::arrayValue), false, 0},
    };
    for (const Case& c : cases) {
        // No row expects 99, so a refused value that still wrote 0 would be caught.
        int number = 99;
        EXPECT_EQ(JsonConverter::toInt(c.value, number), c.read) << c.value.toStyledString();
        EXPECT_EQ(number, c.read ? c.number : 99) << c.value.toStyledString();
    }
}

} // namespace
