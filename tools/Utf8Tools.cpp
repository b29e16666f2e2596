#include "tools/Utf8Tools.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "tools/CLogger.h"

namespace norvane {
namespace tools {

namespace {

// Texts below this length are shown whole around an offending byte.
const size_t WHOLE_CONTEXT_LIMIT = 61;
const size_t CONTEXT_BEFORE = 30;
const size_t CONTEXT_AFTER = 29;

bool inRange(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// Whether the eight bytes are all printable ASCII (0x20 to 0x7E).
bool printableAscii(const unsigned char* bytes)
{
    const uint64_t ones = 0x0101010101010101ULL;
    const uint64_t highs = 0x8080808080808080ULL;
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
    // With no high bit set, a byte below 0x20 borrows into its own high bit
    // when 0x20 is taken from it, and 0x7F is the one byte that 0x7F turns
    // into zero.
    const uint64_t del = word ^ (ones * 0x7F);
    return (word & highs) == 0 && ((word - ones * 0x20) & highs) == 0 && ((del - ones) & ~del & highs) == 0;
}

} // namespace

size_t Utf8Tools::acceptedLength(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    unsigned char c = p[0];
    if (c == 0x09 || c == 0x0A || c == 0x0D || inRange(c, 0x20, 0x7E)) {
        return 1;
    }
    size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (inRange(c, 0xC2, 0xDF)) {
        length = 2;
    } else if (c == 0xE0) {
        length = 3;
        secondLow = 0xA0;
    } else if (inRange(c, 0xE1, 0xEC) || c == 0xEE || c == 0xEF) {
        length = 3;
    } else if (c == 0xED) {
        length = 3;
        secondHigh = 0x9F;
    } else if (c == 0xF0) {
        length = 4;
        secondLow = 0x90;
    } else if (inRange(c, 0xF1, 0xF3)) {
        length = 4;
    } else if (c == 0xF4) {
        length = 4;
        secondHigh = 0x8F;
    } else {
        return 0;
    }
    if (!inRange(p[1], secondLow, secondHigh)) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (!inRange(p[k], 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
}

namespace {

void appendShown(std::string& out, const unsigned char* text, size_t from, size_t to)
{
    // Control characters as numbers too: the report stays one log line.
    for (size_t i = from; i < to; ++i) {
        if (text[i] >= 0x20 && text[i] < 0x7F) {
            out += static_cast<char>(text[i]);
        } else {
            out += "<" + std::to_string(text[i]) + ">";
        }
    }
}

void reportWrongByte(const unsigned char* text, size_t offset)
{
    CLogger* logger = CLogger::getInstance();
    logger->warning(static_cast<long>(offset), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);

    size_t total = strlen(reinterpret_cast<const char*>(text));
    size_t from = 0;
    size_t to = total;
    if (total >= WHOLE_CONTEXT_LIMIT) {
        from = offset > CONTEXT_BEFORE ? offset - CONTEXT_BEFORE : 0;
        to = offset + 1 + CONTEXT_AFTER < total ? offset + 1 + CONTEXT_AFTER : total;
    }
    std::string msg = "wrong byte at:" + std::to_string(offset) + " :";
    appendShown(msg, text, from, offset);
    msg += "---<" + std::to_string(text[offset]) + ">---";
    appendShown(msg, text, offset + 1, to);
    msg += "\n";
    logger->warning(msg, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

} // namespace

bool Utf8Tools::is_utf8(const char* utf8String)
{
    if (utf8String == nullptr) {
        CLogger::getInstance()->error("nullptr in is_utf8", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return false;
    }
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8String);
    // Printable ASCII makes up nearly all of a browser message: it is passed
    // over eight bytes at a time, each other byte gets the full check.
    const size_t total = strlen(utf8String);
    size_t offset = 0;
    while (text[offset] != 0) {
        if (offset + 8 <= total && printableAscii(text + offset)) {
            offset += 8;
            continue;
        }
        size_t length = acceptedLength(utf8String + offset);
        if (length == 0) {
            reportWrongByte(text, offset);
            return false;
        }
        offset += length;
    }
    return true;
}

} // namespace tools
} // namespace norvane
