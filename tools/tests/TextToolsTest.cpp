/*
 * Runs tables of texts through trimmed() and escaped() and compares the results. Together they fix
 * which characters count as blanks and which bytes are shown as escapes.
 */
#include "tools/TextTools.h"

#include <gtest/gtest.h>

#include <string>

using norvane::tools::TextTools;

namespace {

TEST(TextToolsTest, TrimmedDropsBlanksAtBothEndsOnly)
{
    // The default blanks are space, tab, carriage return and line feed; vertical tab and form feed
    // stay.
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
    // The carriage return is not among the given blanks, so trimming from the right stops there.
    EXPECT_EQ(TextTools::trimmed(" \t18 ping\r \t", " \t"), "18 ping\r");
    EXPECT_EQ(TextTools::trimmed(" \t ", " \t"), "");
}

TEST(TextToolsTest, EscapedKeepsOutsideTextOnOneVisibleLine)
{
    // The text is a std::string because one case holds a NUL and needs its length of 8 given.
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"plain text", "plain text"},
        {"ok\n<3>[1] forged Error line", "ok\\n<3>[1] forged Error line"},
        {"\r\t\x1b[31m\x7f", "\\r\\t\\x1b[31m\\x7f"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        // A backslash is doubled, so text cannot pass for an escape.
        {"a\\nb", "a\\\\nb"},
        {"Gleis \xC3\xBC \xE2\x82\xAC", "Gleis \xC3\xBC \xE2\x82\xAC"},
        {"bad \xFF\xC3 end \xE2\x82", "bad \\xff\\xc3 end \\xe2\\x82"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextTools::escaped(c.text), c.expected);
    }
}

} // namespace
