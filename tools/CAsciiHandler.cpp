/*
 * Converts between numbers and hexadecimal text. getHexValue() and getAsciiValue() map single
 * digits, and the two longer conversions loop over them, most significant digit first. No state is
 * kept between calls.
 */
#include "tools/CAsciiHandler.h"

#include <climits>

namespace norvane {
namespace tools {

namespace {

// Bounds the shifts below, since shifting a long by its full width or more is undefined.
const int BITS_OF_LONG = static_cast<int>(sizeof(long) * CHAR_BIT);

} // namespace

CAsciiHandler::~CAsciiHandler() = default;

bool CAsciiHandler::isValidHexChar(char ascii)
{
    unsigned char c = static_cast<unsigned char>(ascii);
    return (c >= 0x20 && c <= 0x7E) || c == 0x0A || c == 0x0D;
}

int CAsciiHandler::getHexValue(char ascii)
{
    if (!isValidHexChar(ascii)) {
        return -1;
    }
    if (ascii >= '0' && ascii <= '9') {
        return ascii - '0';
    }
    if (ascii >= 'A' && ascii <= 'F') {
        return ascii - 'A' + 10;
    }
    if (ascii >= 'a' && ascii <= 'f') {
        return ascii - 'a' + 10;
    }
    return -1;
}

char CAsciiHandler::getAsciiValue(int value)
{
    if (value >= 0 && value <= 9) {
        return static_cast<char>('0' + value);
    }
    if (value >= 10 && value <= 15) {
        return static_cast<char>('A' + value - 10);
    }
    return static_cast<char>(0xFF);
}

int CAsciiHandler::getAsciiHexOfValue(long value, char* erg, int cnt)
{
    // With cnt 0 a null erg is accepted; only the value 0 then fits, and the result is 0.
    if (value < 0 || cnt < 0 || (cnt > 0 && erg == nullptr)) {
        return -1;
    }
    // value must stay below 16^cnt; from 16 digits on every long fits.
    if (4 * static_cast<long>(cnt) < BITS_OF_LONG && (value >> (4 * cnt)) != 0) {
        return -1;
    }
    for (int i = 0; i < cnt; ++i) {
        // For value 0x1A and cnt 4 the shifts are 12, 8, 4 and 0, giving "001A". Positions beyond
        // the width of a long are filled with '0'.
        long shift = 4 * static_cast<long>(cnt - 1 - i);
        int digit = (shift < BITS_OF_LONG) ? static_cast<int>((value >> shift) & 0xF) : 0;
        erg[i] = getAsciiValue(digit);
    }
    return cnt;
}

long CAsciiHandler::getValueOfAsciiHex(const char* ascii, int len)
{
    if (len > 0 && ascii == nullptr) {
        return -1;
    }
    // Unsigned so that an overlong text wraps instead of overflowing a long.
    unsigned long value = 0;
    for (int i = 0; i < len; ++i) {
        int digit = getHexValue(ascii[i]);
        if (digit < 0 || digit >= 16) {
            return -1;
        }
        // "1A" gives 1, then 1 * 16 + 10 = 26.
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    return static_cast<long>(value);
}

} // namespace tools
} // namespace norvane
