#include "tools/TextTools.h"

#include <gtest/gtest.h>

using norvane::tools::TextTools;

namespace {

TEST(TextToolsTest, TrimmedDropsBlanksAtBothEndsOnly)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"key", "key"},
        {"  key = a b \t", "key = a b"},
        {"\r\nline\r\n", "line"},
        {"\vkey\f", "\vkey\f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextTools::trimmed(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(TextToolsTest, TrimmedDropsOnlyTheGivenBlanks)
{
    EXPECT_EQ(TextTools::trimmed(" \t18 ping\r \t", " \t"), "18 ping\r");
    EXPECT_EQ(TextTools::trimmed(" \t ", " \t"), "");
}

} // namespace
