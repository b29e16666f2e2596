/*
 * Checks the 16-bit CRC calculator against fixed check values and against a slow bit-by-bit
 * reference kept here. A call may carry a running register, which is read as the start and updated
 * in place, while the returned checksum is its complement. That split lets a message be fed in
 * pieces, with only the last return value counting. Without the pointer a call covers a whole
 * message on its own, starting from 0xFFFF.
 */
#include "tools/crc/CCrc16Calculator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using norvane::common::crc::CCrc16Calculator;

namespace {

const uint8_t* bytes(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

// Register of the checksum computed one bit at a time, most significant first.
uint16_t bitwiseRegister(const std::vector<uint8_t>& data, uint16_t reg = 0xFFFF)
{
    for (uint8_t b : data) {
        // The byte joins at the top because bits leave from the top. Byte 0x01 on a zero register
        // gives 0x0100, seven shifts bring it to 0x8000, and the eighth turns it into 0x1021,
        // which is table entry 1.
        reg = static_cast<uint16_t>(reg ^ (b << 8));
        for (int bit = 0; bit < 8; ++bit) {
            // The shift is done in int, so the cast is what drops the bit pushed out above bit 15.
            reg = static_cast<uint16_t>((reg & 0x8000) != 0 ? (reg << 1) ^ 0x1021 : reg << 1);
        }
    }
    return reg;
}

std::vector<uint8_t> pattern(size_t length)
{
    std::vector<uint8_t> data(length);
    uint32_t state = 0x12345678;
    for (uint8_t& b : data) {
        state = state * 1103515245u + 12345u;
        // The high byte is taken because the low bits of such a generator repeat after short
        // periods. The fixed seed makes each run use the same data.
        b = static_cast<uint8_t>(state >> 24);
    }
    return data;
}

TEST(CCrc16CalculatorTest, CheckValuesOfReturnedChecksumAndRunningRegister)
{
    struct Case {
        const char* text;
        uint16_t reg;
        uint16_t returned;
    };
    const Case cases[] = {{"123456789", 0x29B1, 0xD64E}, {"abc", 0x514A, 0xAEB5}};
    CCrc16Calculator calc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t len = static_cast<uint32_t>(strlen(c.text));
        EXPECT_EQ(calc.calculate(bytes(c.text), len, nullptr), c.returned);
        EXPECT_EQ(calc.calculate(bytes(c.text), len), c.returned);

        uint16_t running = CRC16_INIT_VALUE;
        EXPECT_EQ(calc.calculate(bytes(c.text), len, &running), c.returned);
        EXPECT_EQ(running, c.reg);
        // The register stays uncomplemented between calls: 0x29B1 ^ 0xFFFF = 0xD64E.
        EXPECT_EQ(static_cast<uint16_t>(running ^ CRC16_XOR_VALUE), c.returned);
    }
}

TEST(CCrc16CalculatorTest, SplittingOverARunningValueGivesTheSameChecksum)
{
    CCrc16Calculator calc;
    const char* text = "123456789";
    // Splits 0 and 9 make one of the two calls empty, which must leave the register as it was.
    for (uint32_t split = 0; split <= 9; ++split) {
        SCOPED_TRACE(split);
        uint16_t running = CRC16_INIT_VALUE;
        calc.calculate(bytes(text), split, &running);
        EXPECT_EQ(calc.calculate(bytes(text) + split, 9 - split, &running), 0xD64E);
        EXPECT_EQ(running, 0x29B1);
    }

    std::vector<uint8_t> data = pattern(70000);
    uint16_t running = CRC16_INIT_VALUE;
    uint16_t chained = 0;
    // 70000 is a multiple of 1000, so a fixed chunk never reads past the end. The total also lies
    // above 65535, so the single call below needs a length wider than 16 bits.
    for (size_t pos = 0; pos < data.size(); pos += 1000) {
        chained = calc.calculate(data.data() + pos, 1000, &running);
    }
    EXPECT_EQ(chained, calc.calculate(data.data(), static_cast<uint32_t>(data.size())));
}

TEST(CCrc16CalculatorTest, EmptyBufferReturnsComplementAndKeepsRunningValue)
{
    CCrc16Calculator calc;
    const uint8_t one = 0x42;
    EXPECT_EQ(calc.calculate(&one, 0), 0x0000);
    EXPECT_EQ(calc.calculate(nullptr, 0), 0x0000);

    for (uint16_t start : {uint16_t(CRC16_INIT_VALUE), uint16_t(0x1234), uint16_t(0)}) {
        uint16_t running = start;
        // The complement is formed in int and has to be cut back to 16 bits: 0x1234 gives 0xEDCB.
        EXPECT_EQ(calc.calculate(&one, 0, &running), static_cast<uint16_t>(~start));
        EXPECT_EQ(running, start);
    }
}

TEST(CCrc16CalculatorTest, NullDataCountsAsNoBytes)
{
    CCrc16Calculator calc;
    // Starting from a register other than the initial one shows that it is kept, not reset,
    // despite the stated length of 5.
    uint16_t running = 0x29B1;
    EXPECT_EQ(calc.calculate(nullptr, 5, &running), 0xD64E);
    EXPECT_EQ(running, 0x29B1);
}

TEST(CCrc16CalculatorTest, TableEntriesAreTheSingleByteRegisters)
{
    CCrc16Calculator calc;
    const uint16_t first[] = {0x0000, 0x1021, 0x2042, 0x3063, 0x4084, 0x50A5, 0x60C6, 0x70E7};
    for (unsigned int i = 0; i < 256; ++i) {
        uint8_t b = static_cast<uint8_t>(i);
        uint16_t running = 0;
        calc.calculate(&b, 1, &running);
        // From a zero register one byte leaves exactly its table entry.
        uint16_t expected = bitwiseRegister({b}, 0);
        ASSERT_EQ(running, expected) << "entry " << i;
        if (i < 8) {
            EXPECT_EQ(running, first[i]) << "entry " << i;
        }
    }
}

TEST(CCrc16CalculatorTest, MatchesBitwiseComputationOverManyLengths)
{
    CCrc16Calculator calc;
    std::vector<uint8_t> data = pattern(600);
    for (size_t length : {size_t(1), size_t(2), size_t(31), size_t(255), size_t(256), size_t(600)}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> part(data.begin(), data.begin() + static_cast<long>(length));
        uint16_t reg = bitwiseRegister(part);
        EXPECT_EQ(calc.calculate(part.data(), static_cast<uint32_t>(length)), static_cast<uint16_t>(~reg));
    }
}

} // namespace
