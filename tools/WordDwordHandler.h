#ifndef NORVANE_TOOLS_WORDDWORDHANDLER_H
#define NORVANE_TOOLS_WORDDWORDHANDLER_H

#include <cstdint>

namespace norvane {
namespace tools {

// 16- and 32-bit values in byte buffers. `littleEndian` true: least
// significant byte first; false: most significant byte first.
class WordDwordHandler {
public:
    virtual ~WordDwordHandler();

    static uint16_t getWordValue(const uint8_t* data, bool littleEndian);
    static void setWordValue(uint16_t val, uint8_t* data, bool littleEndian);
    static uint32_t getDWordValue(const uint8_t* data, bool littleEndian);
    static void setDWordValue(uint32_t val, uint8_t* data, bool littleEndian);

    // The same on character buffers.
    static uint16_t getWordCharValue(const char* cdata, bool littleEndian);
    static void setWordCharValue(uint16_t val, char* cdata, bool littleEndian);
    static uint32_t getDWordCharValue(const char* cdata, bool littleEndian);
    static void setDWordCharValue(uint32_t val, char* cdata, bool littleEndian);
};

} // namespace tools
} // namespace norvane

#endif
