/*
 * Checks CAsciiHandler in both directions: single characters and digit values first, then whole
 * numbers written as hexadecimal text and read back. The tables cover the borders where a result
 * turns into -1, and the last test joins writer and reader.
 */
#include "tools/CAsciiHandler.h"

#include <gtest/gtest.h>

#include <string>

using norvane::tools::CAsciiHandler;

namespace {

TEST(CAsciiHandlerTest, ValidCharactersArePrintableLfAndCr)
{
    // Going through all 256 byte values also covers those that become negative where char is
    // signed.
    for (int b = 0; b < 256; ++b) {
        bool expected = (b >= 0x20 && b <= 0x7E) || b == 0x0A || b == 0x0D;
        EXPECT_EQ(CAsciiHandler::isValidHexChar(static_cast<char>(b)), expected) << "byte " << b;
    }
    // Despite the method's name, G is accepted: valid means printable, LF or CR, not a hexadecimal
    // digit.
    EXPECT_TRUE(CAsciiHandler::isValidHexChar('G'));
    EXPECT_TRUE(CAsciiHandler::isValidHexChar(' '));
    EXPECT_TRUE(CAsciiHandler::isValidHexChar('\r'));
    EXPECT_FALSE(CAsciiHandler::isValidHexChar('\t'));
    EXPECT_FALSE(CAsciiHandler::isValidHexChar(0x7F));
}

TEST(CAsciiHandlerTest, HexValuesOfDigitsAndNoDigits)
{
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(b);
        // No digit must give -1, because 0 is the value of the character 0.
        int expected = -1;
        if (c >= '0' && c <= '9') {
            expected = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            expected = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            expected = c - 'a' + 10;
        }
        EXPECT_EQ(CAsciiHandler::getHexValue(c), expected) << "byte " << b;
    }
}

TEST(CAsciiHandlerTest, AsciiOfDigitValues)
{
    EXPECT_EQ(std::string(1, CAsciiHandler::getAsciiValue(0)), "0");
    EXPECT_EQ(std::string(1, CAsciiHandler::getAsciiValue(9)), "9");
    EXPECT_EQ(std::string(1, CAsciiHandler::getAsciiValue(10)), "A");
    EXPECT_EQ(std::string(1, CAsciiHandler::getAsciiValue(15)), "F");
    for (int value : {-1, 16, 255, 1000}) {
        // The cast makes the comparison with 0xFF hold whether char is signed or not.
        EXPECT_EQ(static_cast<unsigned char>(CAsciiHandler::getAsciiValue(value)), 0xFF) << value;
    }
}

TEST(CAsciiHandlerTest, ValueWrittenAsFixedNumberOfHexDigits)
{
    struct Case {
        long value;
        int cnt;
        int result;
        std::string written;
    };
    // The count is exact: 0xABC in four digits is padded to 0ABC, while 256 needs three digits and
    // fails with two. Zero in no digits succeeds and writes nothing, but 1 in no digits fails. The
    // 18-digit case goes beyond the 16 digits of a 64-bit value, so padding must continue past
    // them.
    const Case cases[] = {
        {255, 2, 2, "FF"},
        {256, 2, -1, ""},
        {0, 0, 0, ""},
        {1, 0, -1, ""},
        {0, 4, 4, "0000"},
        {0xABC, 4, 4, "0ABC"},
        {0x1F, 1, -1, ""},
        {0x7FFFFFFFFFFFFFFFL, 16, 16, "7FFFFFFFFFFFFFFF"},
        {0x12345, 18, 18, "000000000000012345"},
        {-1, 4, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + "/" + std::to_string(c.cnt));
        char buf[24];
        // The filler makes a stray write visible, a closing zero included.
        std::string untouched(sizeof(buf), '#');
        untouched.copy(buf, sizeof(buf));
        EXPECT_EQ(CAsciiHandler::getAsciiHexOfValue(c.value, buf, c.cnt), c.result);
        std::string out(buf, sizeof(buf));
        EXPECT_EQ(out.substr(0, c.written.size()), c.written);
        // Nothing beyond the digits, and nothing at all on failure.
        EXPECT_EQ(out.substr(c.written.size()), untouched.substr(c.written.size()));
    }
    EXPECT_EQ(CAsciiHandler::getAsciiHexOfValue(1, nullptr, 2), -1);
}

TEST(CAsciiHandlerTest, ValueOfHexText)
{
    struct Case {
        std::string text;
        int len;
        long expected;
    };
    // Length 0 gives 0 whatever the text holds. A character that is no digit gives -1 if it lies
    // within the length, even LF and CR, which isValidHexChar accepts; 12G with length 2 leaves
    // the G out and gives 0x12.
    const Case cases[] = {
        {"ff", 2, 255},   {"FF", 2, 255},         {"", 0, 0},           {"zz", 0, 0},
        {"0aB9", 4, 0xAB9}, {"12G", 3, -1},       {"1 ", 2, -1},        {"1\n", 2, -1},
        {"1\r", 2, -1},   {std::string("1\x01", 2), 2, -1},             {"\x7F", 1, -1},
        {"\x80", 1, -1},  {"12G", 2, 0x12},       {"7FFFFFFF", 8, 0x7FFFFFFFL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + "/" + std::to_string(c.len));
        EXPECT_EQ(CAsciiHandler::getValueOfAsciiHex(c.text.c_str(), c.len), c.expected);
    }
    EXPECT_EQ(CAsciiHandler::getValueOfAsciiHex(nullptr, 2), -1);
}

TEST(CAsciiHandlerTest, WrittenDigitsReadBack)
{
    for (long value : {0L, 1L, 0x7FL, 0xBEEFL, 0xFFFFFL}) {
        // Five characters leave no room for a closing zero: the writer adds none and the reader
        // goes by the length. 0xFFFFF is the largest value that fits.
        char buf[5];
        // ASSERT ends the test on failure, since buf would then hold no digits to read.
        ASSERT_EQ(CAsciiHandler::getAsciiHexOfValue(value, buf, 5), 5);
        EXPECT_EQ(CAsciiHandler::getValueOfAsciiHex(buf, 5), value);
    }
}

} // namespace
