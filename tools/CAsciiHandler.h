#ifndef NORVANE_TOOLS_CASCIIHANDLER_H
#define NORVANE_TOOLS_CASCIIHANDLER_H

namespace norvane {
namespace tools {

// Hexadecimal digits written as ASCII text, as the serial tunnel and the
// binary-ASCII service messages carry them.
class CAsciiHandler {
public:
    virtual ~CAsciiHandler();

    // True for the printable characters 0x20..0x7E, LF and CR: the bytes a
    // text frame may hold. Not a test for hexadecimal digits.
    static bool isValidHexChar(char ascii);

    // 0..15 for '0'..'9', 'A'..'F', 'a'..'f'; -1 for every other byte.
    static int getHexValue(char ascii);

    // '0'..'9', 'A'..'F' for 0..15; the byte 0xFF for any other value.
    static char getAsciiValue(int value);

    // Writes `value` as exactly `cnt` capital hex digits, most significant
    // first, without a terminating zero; returns `cnt`. Returns -1 and writes
    // nothing when the value does not fit into `cnt` digits or is negative.
    static int getAsciiHexOfValue(long value, char* erg, int cnt);

    // Value of `len` hex digits, most significant first; -1 when one of them
    // is no hex digit.
    static long getValueOfAsciiHex(const char* ascii, int len);
};

} // namespace tools
} // namespace norvane

#endif
