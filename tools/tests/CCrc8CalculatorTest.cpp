/*
 * Checks the 8-bit CRC calculator against fixed check values and against a bit-by-bit reference
 * kept here. The running register is updated in place and the return value is its complement, as a
 * caller needs for chaining. Since the length argument is a single byte, chaining is also the way
 * to cover long data, and the tests feed 65536 bytes through it.
 */
#include "tools/crc/CCrc8Calculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using norvane::common::crc::CCrc8Calculator;

namespace {

const uint8_t* bytes(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

// Register of the checksum computed one bit at a time, least significant first.
uint8_t bitwiseRegister(const std::vector<uint8_t>& data, uint8_t reg = 0xFF)
{
    for (uint8_t b : data) {
        reg = static_cast<uint8_t>(reg ^ b);
        for (int bit = 0; bit < 8; ++bit) {
            // Bits leave at the bottom, so the byte is mixed in without a shift. Byte 0x01 on a
            // zero register runs through 0x8C, 0x46, 0x23, 0x9D, 0xC2, 0x61, 0xBC and 0x5E, and
            // the last of these is table entry 1.
            reg = static_cast<uint8_t>((reg & 0x01) != 0 ? (reg >> 1) ^ 0x8C : reg >> 1);
        }
    }
    return reg;
}

std::vector<uint8_t> pattern(size_t length)
{
    std::vector<uint8_t> data(length);
    uint32_t state = 0x9E3779B9;
    for (uint8_t& b : data) {
        state = state * 1103515245u + 12345u;
        // The top byte varies better than the low bits, whose periods are short in this kind of
        // generator.
        b = static_cast<uint8_t>(state >> 24);
    }
    return data;
}

TEST(CCrc8CalculatorTest, CheckValuesOfReturnedChecksumAndRunningRegister)
{
    struct Case {
        const char* text;
        uint8_t reg;
        uint8_t returned;
    };
    const Case cases[] = {{"123456789", 0x0B, 0xF4}, {"abc", 0x90, 0x6F}};
    CCrc8Calculator calc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t len = static_cast<uint8_t>(strlen(c.text));
        EXPECT_EQ(calc.calculate(bytes(c.text), len, nullptr), c.returned);
        EXPECT_EQ(calc.calculate(bytes(c.text), len), c.returned);

        uint8_t running = CRC8_INIT_VALUE;
        EXPECT_EQ(calc.calculate(bytes(c.text), len, &running), c.returned);
        EXPECT_EQ(running, c.reg);
        // The register and the returned value differ in all eight bits: 0x0B ^ 0xFF = 0xF4.
        EXPECT_EQ(static_cast<uint8_t>(running ^ CRC8_XOR_VALUE), c.returned);
    }
}

TEST(CCrc8CalculatorTest, SplittingOverARunningValueGivesTheSameChecksum)
{
    CCrc8Calculator calc;
    const char* text = "123456789";
    for (uint8_t split = 0; split <= 9; ++split) {
        // The cast makes the trace show a number, since a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(split));
        uint8_t running = CRC8_INIT_VALUE;
        calc.calculate(bytes(text), split, &running);
        // The subtraction is done in int and cast back to the length type. With split 9 this call
        // gets no bytes and still has to return the complement of the finished register.
        EXPECT_EQ(calc.calculate(bytes(text) + split, static_cast<uint8_t>(9 - split), &running), 0xF4);
        EXPECT_EQ(running, 0x0B);
    }

    // More than 255 bytes only go through the running value.
    std::vector<uint8_t> data = pattern(65536);
    uint8_t running = CRC8_INIT_VALUE;
    uint8_t chained = 0;
    for (size_t pos = 0; pos < data.size(); pos += 255) {
        // 65536 is 257 chunks of 255 and one byte more, so the last chunk is cut to 1. Being at
        // most 255, the chunk size survives the cast to uint8_t; a chunk of 256 would turn into
        // length 0.
        size_t chunk = std::min<size_t>(255, data.size() - pos);
        chained = calc.calculate(data.data() + pos, static_cast<uint8_t>(chunk), &running);
    }
    EXPECT_EQ(running, bitwiseRegister(data));
    // Only the last return value is compared, because each earlier one is the checksum of the
    // bytes up to there.
    EXPECT_EQ(chained, static_cast<uint8_t>(~bitwiseRegister(data)));
}

TEST(CCrc8CalculatorTest, EmptyBufferReturnsComplementAndKeepsRunningValue)
{
    CCrc8Calculator calc;
    const uint8_t one = 0x42;
    EXPECT_EQ(calc.calculate(&one, 0), 0x00);
    EXPECT_EQ(calc.calculate(nullptr, 0), 0x00);

    for (uint8_t start : {uint8_t(CRC8_INIT_VALUE), uint8_t(0x5A), uint8_t(0)}) {
        uint8_t running = start;
        // Without the cast the int complement of 0x5A would be negative and never equal the
        // returned 0xA5.
        EXPECT_EQ(calc.calculate(&one, 0, &running), static_cast<uint8_t>(~start));
        EXPECT_EQ(running, start);
    }
}

TEST(CCrc8CalculatorTest, NullDataCountsAsNoBytes)
{
    CCrc8Calculator calc;
    // The register after the check text is used as the start, so the expected result is the known
    // 0xF4 although no byte is read.
    uint8_t running = 0x0B;
    EXPECT_EQ(calc.calculate(nullptr, 5, &running), 0xF4);
    EXPECT_EQ(running, 0x0B);
}

TEST(CCrc8CalculatorTest, TableEntriesAreTheSingleByteRegisters)
{
    CCrc8Calculator calc;
    const uint8_t first[] = {0x00, 0x5E, 0xBC, 0xE2, 0x61, 0x3F, 0xDD, 0x83,
                             0xC2, 0x9C, 0x7E, 0x20, 0xA3, 0xFD, 0x1F, 0x41};
    for (unsigned int i = 0; i < 256; ++i) {
        uint8_t b = static_cast<uint8_t>(i);
        uint8_t running = 0;
        calc.calculate(&b, 1, &running);
        // From a zero register one byte leaves exactly its table entry.
        ASSERT_EQ(running, bitwiseRegister({b}, 0)) << "entry " << i;
        if (i < 16) {
            EXPECT_EQ(running, first[i]) << "entry " << i;
        }
    }
}

TEST(CCrc8CalculatorTest, MatchesBitwiseComputationUpToTheLongestBuffer)
{
    CCrc8Calculator calc;
    std::vector<uint8_t> data = pattern(255);
    // 255 is the largest length a single call can express.
    for (size_t length : {size_t(1), size_t(2), size_t(17), size_t(128), size_t(255)}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> part(data.begin(), data.begin() + static_cast<long>(length));
        EXPECT_EQ(calc.calculate(part.data(), static_cast<uint8_t>(length)),
                  static_cast<uint8_t>(~bitwiseRegister(part)));
    }
}

} // namespace
