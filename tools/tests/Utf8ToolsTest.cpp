/*
 * Feeds byte sequences to is_utf8() and checks both the verdict and what is logged. A valid text
 * logs nothing; a wrong byte gives two warnings, first its offset and then a report with the bytes
 * around it; a null pointer gives a single error. captureLog() runs the check and splits the
 * output into entries, so the expectation on the verdict sits inside the lambda.
 */
#include "tools/Utf8Tools.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/CLogger.h"
#include "tools/tests/LogCapture.h"

using norvane::tools::CLogger;
using norvane::tools::Utf8Tools;

namespace {

class Utf8ToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The logger is shared by the process, so name and level are set anew for each test, not
        // taken over from an earlier one.
        CLogger::getInstance()->init("Test");
        CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_BASIC);
    }

    bool check(const std::string& text)
    {
        Utf8Tools tools;
        // Passed as a C string, so a text can only be checked up to its first NUL.
        return tools.is_utf8(text.c_str());
    }
};

TEST_F(Utf8ToolsTest, AcceptsExactlyTheListedSequences)
{
    struct Case {
        std::string text;
        bool valid;
    };
    // The cases sit on the edges of the valid ranges. E0 A0 80 is U+0800, the first character that
    // needs three bytes, so E0 9F BF is overlong. ED 9F BF is U+D7FF, and ED A0 80 would be the
    // first surrogate. F4 8F BF BF is U+10FFFF, the last code point, and F4 90 lies beyond it. Of
    // the control characters only tab, line feed and carriage return pass.
    const Case cases[] = {
        {"", true},
        {"abc", true},
        {"\t\n\r ~", true},
        {"\x7F", false},
        {"\x01", false},
        {"a\x1B", false},
        {"\x80", false},
        {"\xBF", false},
        {"\xC0\x80", false},
        {"\xC1\xBF", false},
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xC2\x7F", false},
        {"\xC2\xC0", false},
        {"\xE0\x80\x80", false},
        {"\xE0\x9F\xBF", false},
        {"\xE0\xA0\x80", true},
        {"\xE1\x80\x80", true},
        {"\xEC\xBF\xBF", true},
        {"\xED\x9F\xBF", true},
        {"\xED\xA0\x80", false},
        {"\xEE\x80\x80", true},
        {"\xEF\xBF\xBF", true},
        {"\xEF\xBF\x7F", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF0\x90\x80\x80", true},
        {"\xF1\x80\x80\x80", true},
        {"\xF3\xBF\xBF\xBF", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"K\xC3\xA4se \xE2\x82\xAC", true},
        // Sequences cut short by the end of the text.
        {"\xC3", false},
        {"\xE2\x82", false},
        {"\xF0\x90\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        std::vector<LogEntry> log = captureLog([&] { EXPECT_EQ(check(c.text), c.valid); });
        EXPECT_EQ(log.size(), c.valid ? 0u : 2u);
    }
}

TEST_F(Utf8ToolsTest, EveryByteOfALongTextIsChecked)
{
    // Long runs of printable ASCII are read several bytes at a time: a byte
    // at any place among them, and at their ends, gets the same verdict.
    struct Case {
        std::string byte;
        bool valid;
    };
    const Case cases[] = {
        {" ", true},     {"~", true},      {"\t", true},     {"\xC3\xA4", true}, {"\x1F", false},
        {"\x01", false}, {"\x7F", false}, {"\x80", false}, {"\xC3", false},     {"\xFF", false},
    };
    const std::string text(20, 'a');
    for (const Case& c : cases) {
        // Offset 20 equals the size and appends the bytes, so the 21 rounds cover the start, each
        // gap and the end.
        for (size_t offset = 0; offset <= text.size(); ++offset) {
            std::string probe = std::string(text).insert(offset, c.byte);
            SCOPED_TRACE(::testing::PrintToString(probe));
            std::vector<LogEntry> log = captureLog([&] { EXPECT_EQ(check(probe), c.valid); });
            // Stops on a wrong count, because log[0] is read next.
            ASSERT_EQ(log.size(), c.valid ? 0u : 2u);
            if (!c.valid) {
                // For the lone C3 this is the place of the lead byte, not of the 'a' or the end of
                // text that breaks the sequence.
                EXPECT_EQ(log[0].message, std::to_string(offset));
            }
        }
    }
}

TEST_F(Utf8ToolsTest, WrongByteIsReportedWithItsContext)
{
    struct Case {
        std::string text;
        std::string offset;
        std::string report;
    };
    const std::string a30(30, 'a');
    const std::string b29(29, 'b');
    // In the first text the literal is split after \xC0, as the letters c and d would otherwise be
    // read as more hex digits. In the 80-byte text the wrong byte is at 40, so bytes 10 to 69 are
    // shown and ten are dropped at either end.
    const Case cases[] = {
        // Short texts are shown whole; high bytes as their decimal value.
        {"ab\xC0" "cd\xC3\xA4", "2", "wrong byte at:2 :ab---<192>---cd<195><164>\n"},
        {"\x7F", "0", "wrong byte at:0 :---<127>---\n"},
        // The offending byte is the start of the sequence that fails.
        {"x\xE0\x80\x80", "1", "wrong byte at:1 :x---<224>---<128><128>\n"},
        {std::string(60, 'c').replace(0, 1, "\x01"), "0",
         "wrong byte at:0 :---<1>---" + std::string(59, 'c') + "\n"},
        // From 61 bytes on: 30 bytes before, 29 after, clipped to the text.
        {std::string(10, 'a') + a30 + "\xFF" + b29 + "bbbbbbbbbb", "40",
         "wrong byte at:40 :" + a30 + "---<255>---" + b29 + "\n"},
        {"\x01" + std::string(60, 'c'), "0", "wrong byte at:0 :---<1>---" + std::string(29, 'c') + "\n"},
        {std::string(60, 'c') + "\x01", "60", "wrong byte at:60 :" + std::string(30, 'c') + "---<1>---\n"},
        {"\xC3\xA4" + std::string(5, 'd') + "\x02" + std::string(60, 'e'), "7",
         "wrong byte at:7 :<195><164>ddddd---<2>---" + std::string(29, 'e') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        std::vector<LogEntry> log = captureLog([&] { EXPECT_FALSE(check(c.text)); });
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].kind, " Warning ");
        EXPECT_EQ(log[0].message, c.offset);
        EXPECT_EQ(log[1].kind, " Warning ");
        // The line feed at the end of the report is part of the message itself; parseLogEntries()
        // has already removed the one the logger adds.
        EXPECT_EQ(log[1].message, c.report);
    }
}

TEST_F(Utf8ToolsTest, LineEndsAroundTheWrongByteAreShownAsNumbers)
{
    // A browser's text must not start a line of its own in the journal.
    std::vector<LogEntry> log = captureLog([&] { EXPECT_FALSE(check("a\nb\tc\r\xC0")); });
    ASSERT_EQ(log.size(), 2u);
    // Line feed, tab and carriage return are valid in a text and do not stop the check, yet the
    // report shows them as 10, 9 and 13. The first wrong byte is C0 at offset 6.
    EXPECT_EQ(log[1].message, "wrong byte at:6 :a<10>b<9>c<13>---<192>---\n");
}

TEST_F(Utf8ToolsTest, NullTextIsRefusedWithAnError)
{
    std::vector<LogEntry> log = captureLog([] { EXPECT_FALSE(Utf8Tools::is_utf8(nullptr)); });
    // One entry, not two: without a text there is no offset or context to report.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, " Error ");
    EXPECT_EQ(log[0].message, "nullptr in is_utf8");
}

} // namespace
