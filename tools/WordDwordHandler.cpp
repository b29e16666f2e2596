/*
 * Reads and writes 16- and 32-bit values byte by byte, so the result depends on the flag alone,
 * not on the machine's byte order or the buffer's alignment. The 32-bit methods are built from two
 * 16-bit steps, and the character variants only cast the pointer. The caller must supply two or
 * four accessible bytes.
 */
#include "tools/WordDwordHandler.h"

namespace norvane {
namespace tools {

WordDwordHandler::~WordDwordHandler() = default;

uint16_t WordDwordHandler::getWordValue(const uint8_t* data, bool littleEndian)
{
    if (littleEndian) {
        // Bytes 0x34 0x12 give 0x1234 here and 0x3412 in the other order.
        return static_cast<uint16_t>(data[0] | (data[1] << 8));
    }
    return static_cast<uint16_t>((data[0] << 8) | data[1]);
}

void WordDwordHandler::setWordValue(uint16_t val, uint8_t* data, bool littleEndian)
{
    uint8_t high = static_cast<uint8_t>(val >> 8);
    uint8_t low = static_cast<uint8_t>(val & 0xFF);
    data[0] = littleEndian ? low : high;
    data[1] = littleEndian ? high : low;
}

uint32_t WordDwordHandler::getDWordValue(const uint8_t* data, bool littleEndian)
{
    uint32_t first = getWordValue(data, littleEndian);
    uint32_t second = getWordValue(data + 2, littleEndian);
    // The flag orders the words as well as their bytes: 78 56 34 12 read little-endian gives first
    // 0x5678 and second 0x1234, hence 0x12345678.
    return littleEndian ? ((second << 16) | first) : ((first << 16) | second);
}

void WordDwordHandler::setDWordValue(uint32_t val, uint8_t* data, bool littleEndian)
{
    uint16_t high = static_cast<uint16_t>(val >> 16);
    uint16_t low = static_cast<uint16_t>(val & 0xFFFF);
    setWordValue(littleEndian ? low : high, data, littleEndian);
    setWordValue(littleEndian ? high : low, data + 2, littleEndian);
}

uint16_t WordDwordHandler::getWordCharValue(const char* cdata, bool littleEndian)
{
    return getWordValue(reinterpret_cast<const uint8_t*>(cdata), littleEndian);
}

void WordDwordHandler::setWordCharValue(uint16_t val, char* cdata, bool littleEndian)
{
    setWordValue(val, reinterpret_cast<uint8_t*>(cdata), littleEndian);
}

uint32_t WordDwordHandler::getDWordCharValue(const char* cdata, bool littleEndian)
{
    return getDWordValue(reinterpret_cast<const uint8_t*>(cdata), littleEndian);
}

void WordDwordHandler::setDWordCharValue(uint32_t val, char* cdata, bool littleEndian)
{
    setDWordValue(val, reinterpret_cast<uint8_t*>(cdata), littleEndian);
}

} // namespace tools
} // namespace norvane
