/*
 * Checks reading and writing of 16-bit and 32-bit values in both byte orders, for uint8_t and for
 * char buffers. The first two tests compare with bytes written out by hand; the last one writes
 * and reads back, which alone would miss a swap made on both sides. The flag true puts the lowest
 * byte first.
 */
#include "tools/WordDwordHandler.h"

#include <gtest/gtest.h>

#include <vector>

using norvane::tools::WordDwordHandler;

namespace {

TEST(WordDwordHandlerTest, WordByteOrders)
{
    const uint8_t data[] = {0x12, 0x34};
    EXPECT_EQ(WordDwordHandler::getWordValue(data, true), 0x3412);
    EXPECT_EQ(WordDwordHandler::getWordValue(data, false), 0x1234);
    // F4 is negative where char is signed. Widened with its sign it would spill ones into the
    // upper byte and give 0xFFF4 instead of 0x12F4 below.
    const char cdata[] = {'\x12', '\xF4'};
    EXPECT_EQ(WordDwordHandler::getWordCharValue(cdata, true), 0xF412);
    EXPECT_EQ(WordDwordHandler::getWordCharValue(cdata, false), 0x12F4);

    uint8_t out[2] = {};
    WordDwordHandler::setWordValue(0xABCD, out, true);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 2), (std::vector<uint8_t>{0xCD, 0xAB}));
    WordDwordHandler::setWordValue(0xABCD, out, false);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 2), (std::vector<uint8_t>{0xAB, 0xCD}));
}

TEST(WordDwordHandlerTest, DWordByteOrders)
{
    uint8_t out[4] = {};
    WordDwordHandler::setDWordValue(0x11223344, out, true);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    WordDwordHandler::setDWordValue(0x11223344, out, false);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));

    // F1 has its top bit set, so with the high byte first the result exceeds the range of a signed
    // 32-bit integer.
    const uint8_t data[] = {0xF1, 0x82, 0x73, 0x64};
    EXPECT_EQ(WordDwordHandler::getDWordValue(data, true), 0x647382F1u);
    EXPECT_EQ(WordDwordHandler::getDWordValue(data, false), 0xF1827364u);
    const char* cdata = reinterpret_cast<const char*>(data);
    EXPECT_EQ(WordDwordHandler::getDWordCharValue(cdata, true), 0x647382F1u);
    EXPECT_EQ(WordDwordHandler::getDWordCharValue(cdata, false), 0xF1827364u);
}

TEST(WordDwordHandlerTest, EveryGetReadsBackWhatItsSetWrote)
{
    for (bool littleEndian : {true, false}) {
        SCOPED_TRACE(littleEndian);
        for (uint32_t value : {0u, 1u, 0x80u, 0xFFFFu, 0x8001u, 0x12345678u, 0xFFFFFFFFu, 0x80000000u}) {
            // Keeps the low 16 bits: 0x12345678 is tested as the word 0x5678, and 0x80000000 as 0.
            uint16_t word = static_cast<uint16_t>(value);
            uint8_t data[4] = {};
            char cdata[4] = {};

            WordDwordHandler::setWordValue(word, data, littleEndian);
            EXPECT_EQ(WordDwordHandler::getWordValue(data, littleEndian), word);
            WordDwordHandler::setWordCharValue(word, cdata, littleEndian);
            EXPECT_EQ(WordDwordHandler::getWordCharValue(cdata, littleEndian), word);
            // Both setters must leave the same bytes; reading back through the matching getter
            // would not show a difference between them.
            EXPECT_EQ(std::vector<char>(cdata, cdata + 2), std::vector<char>(data, data + 2));

            WordDwordHandler::setDWordValue(value, data, littleEndian);
            EXPECT_EQ(WordDwordHandler::getDWordValue(data, littleEndian), value);
            WordDwordHandler::setDWordCharValue(value, cdata, littleEndian);
            EXPECT_EQ(WordDwordHandler::getDWordCharValue(cdata, littleEndian), value);
            EXPECT_EQ(std::vector<char>(cdata, cdata + 4), std::vector<char>(data, data + 4));
        }
    }
}

} // namespace
