/*
 * Runs one set of CRC tests over both calculators, the 16-bit and the 8-bit one. Each calculator
 * is described by a traits struct with its types, constants, check values and a bitwise reference,
 * and the typed fixture takes that struct as its parameter. A test feeds bytes to the fixture's
 * calculator, mostly through a running register, and compares the register and the returned
 * complement with the traits. To cover another calculator, write a struct with the same members
 * and add it to the type list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/crc/CCrc16Calculator.h"
#include "tools/crc/CCrc8Calculator.h"

using norvane::common::crc::CCrc16Calculator;
using norvane::common::crc::CCrc8Calculator;

namespace {

const uint8_t* bytes(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

// A checksum of a text: the running register after it and the returned value.
template <typename V>
struct Check {
    // The length is taken with strlen, so the terminating zero is not part of the checksum.
    const char* text;
    // This is the value left in the running variable, before the final complement.
    V reg;
    // This is the complement of reg in the width of V, for example 0x29B1 and 0xD64E.
    V returned;
};

// The 16-bit checksum of the bus data blocks.
struct Crc16 {
    using Calculator = CCrc16Calculator;
    using Value = uint16_t;
    using Length = uint32_t;
    static constexpr Value INIT = CRC16_INIT_VALUE;
    static constexpr Value XOR = CRC16_XOR_VALUE;
    // A start that is neither zero nor all ones, so that resetting the register or swapping in a
    // constant would show.
    static constexpr Value OTHER_START = 0x1234;
    static constexpr uint32_t SEED = 0x12345678;
    // One call takes any length; a long buffer is also chained in chunks.
    static constexpr size_t CHUNK = 1000;
    // Above 65535, so a length cut to 16 bits would be noticed when the buffer goes through in one
    // call.
    static constexpr size_t CHAINED_LENGTH = 70000;

    static std::vector<Check<Value>> checks() { return {{"123456789", 0x29B1, 0xD64E}, {"abc", 0x514A, 0xAEB5}}; }
    static std::vector<Value> firstEntries()
    {
        // Entry 1 comes from register 0x0100: seven shifts reach 0x8000 and the eighth yields
        // 0x1021. Entry 2 gets there one step earlier, and the last shift doubles it to 0x2042.
        return {0x0000, 0x1021, 0x2042, 0x3063, 0x4084, 0x50A5, 0x60C6, 0x70E7};
    }
    // 255 and 256 lie on both sides of the one-byte limit, and the long length covers a single
    // call over the whole chained buffer.
    static std::vector<size_t> lengths() { return {1, 2, 31, 255, 256, 600, CHAINED_LENGTH}; }

    // Register computed one bit at a time, most significant first.
    static Value bitwise(const std::vector<uint8_t>& data, Value reg = INIT)
    {
        for (uint8_t b : data) {
            // The byte is lined up with the top eight bits, where the loop tests and shifts out
            // bits.
            reg = static_cast<Value>(reg ^ (b << 8));
            for (int bit = 0; bit < 8; ++bit) {
                reg = static_cast<Value>((reg & 0x8000) != 0 ? (reg << 1) ^ 0x1021 : reg << 1);
            }
        }
        return reg;
    }
};

// The 8-bit checksum of the bus packet headers.
struct Crc8 {
    using Calculator = CCrc8Calculator;
    using Value = uint8_t;
    using Length = uint8_t;
    static constexpr Value INIT = CRC8_INIT_VALUE;
    static constexpr Value XOR = CRC8_XOR_VALUE;
    static constexpr Value OTHER_START = 0x5A;
    static constexpr uint32_t SEED = 0x9E3779B9;
    // More than 255 bytes only go through the running value.
    static constexpr size_t CHUNK = 255;
    // One more than 257 times 255, so the chained run ends with a chunk of a single byte.
    static constexpr size_t CHAINED_LENGTH = 65536;

    static std::vector<Check<Value>> checks() { return {{"123456789", 0x0B, 0xF4}, {"abc", 0x90, 0x6F}}; }
    static std::vector<Value> firstEntries()
    {
        return {0x00, 0x5E, 0xBC, 0xE2, 0x61, 0x3F, 0xDD, 0x83, 0xC2, 0x9C, 0x7E, 0x20, 0xA3, 0xFD, 0x1F, 0x41};
    }
    // A longer length cannot be added here, because the test casts it to the one-byte Length and
    // 256 would become 0.
    static std::vector<size_t> lengths() { return {1, 2, 17, 128, 255}; }

    // Register computed one bit at a time, least significant first.
    static Value bitwise(const std::vector<uint8_t>& data, Value reg = INIT)
    {
        for (uint8_t b : data) {
            // No shift is needed, because this register gives up its lowest bit first.
            reg = static_cast<Value>(reg ^ b);
            for (int bit = 0; bit < 8; ++bit) {
                reg = static_cast<Value>((reg & 0x01) != 0 ? (reg >> 1) ^ 0x8C : reg >> 1);
            }
        }
        return reg;
    }
};

template <typename C>
class CCrcCalculatorTest : public ::testing::Test {
protected:
    using Value = typename C::Value;
    using Length = typename C::Length;

    // Fills a buffer from a linear congruential generator, so the data is the same in each run and
    // a shorter pattern is the beginning of a longer one. The seed comes from the traits and gives
    // each calculator its own data.
    static std::vector<uint8_t> pattern(size_t length)
    {
        std::vector<uint8_t> data(length);
        uint32_t state = C::SEED;
        for (uint8_t& b : data) {
            state = state * 1103515245u + 12345u;
            // The low bits of the state repeat quickly, hence the top byte.
            b = static_cast<uint8_t>(state >> 24);
        }
        return data;
    }

    // A new fixture is made for each test, so each one starts with its own calculator. The tests
    // reach it through this->, which is required because the base class depends on the template
    // parameter.
    typename C::Calculator calc;
};

using Calculators = ::testing::Types<Crc16, Crc8>;
// Instantiates each test below once per traits struct; inside a test TypeParam is the struct and
// TestFixture the fixture built on it.
TYPED_TEST_SUITE(CCrcCalculatorTest, Calculators);

TYPED_TEST(CCrcCalculatorTest, CheckValuesOfReturnedChecksumAndRunningRegister)
{
    using Value = typename TestFixture::Value;
    using Length = typename TestFixture::Length;
    for (const Check<Value>& c : TypeParam::checks()) {
        SCOPED_TRACE(c.text);
        Length len = static_cast<Length>(strlen(c.text));
        // An explicit null and the omitted argument have to mean the same: a complete message from
        // the initial register.
        EXPECT_EQ(this->calc.calculate(bytes(c.text), len, nullptr), c.returned);
        EXPECT_EQ(this->calc.calculate(bytes(c.text), len), c.returned);

        // The call writes to this variable, so it is set afresh for each text.
        Value running = TypeParam::INIT;
        EXPECT_EQ(this->calc.calculate(bytes(c.text), len, &running), c.returned);
        EXPECT_EQ(running, c.reg);
        EXPECT_EQ(static_cast<Value>(running ^ TypeParam::XOR), c.returned);
    }
}

TYPED_TEST(CCrcCalculatorTest, SplittingOverARunningValueGivesTheSameChecksum)
{
    using Value = typename TestFixture::Value;
    using Length = typename TestFixture::Length;
    const Check<Value> check = TypeParam::checks().front();
    // The bound 9 is the length of the first check text in both structs. Another first text would
    // need another bound, or 9 - split would no longer be the rest of it.
    for (Length split = 0; split <= 9; ++split) {
        // Length may be uint8_t, which would otherwise be traced as a character.
        SCOPED_TRACE(static_cast<int>(split));
        Value running = TypeParam::INIT;
        this->calc.calculate(bytes(check.text), split, &running);
        EXPECT_EQ(this->calc.calculate(bytes(check.text) + split, static_cast<Length>(9 - split), &running),
                  check.returned);
        EXPECT_EQ(running, check.reg);
    }

    std::vector<uint8_t> data = TestFixture::pattern(TypeParam::CHAINED_LENGTH);
    Value running = TypeParam::INIT;
    Value chained = 0;
    for (size_t pos = 0; pos < data.size(); pos += TypeParam::CHUNK) {
        // Keeps the last chunk inside the buffer. The 16-bit run has 70 full chunks, the 8-bit run
        // 257 full ones and one of 1 byte.
        size_t chunk = std::min<size_t>(TypeParam::CHUNK, data.size() - pos);
        chained = this->calc.calculate(data.data() + pos, static_cast<Length>(chunk), &running);
    }
    EXPECT_EQ(running, TypeParam::bitwise(data));
    EXPECT_EQ(chained, static_cast<Value>(~TypeParam::bitwise(data)));
}

TYPED_TEST(CCrcCalculatorTest, EmptyBufferReturnsComplementAndKeepsRunningValue)
{
    using Value = typename TestFixture::Value;
    const uint8_t one = 0x42;
    EXPECT_EQ(this->calc.calculate(&one, 0), 0);
    EXPECT_EQ(this->calc.calculate(nullptr, 0), 0);

    // The list elements must share one type, so the zero is written as Value(0).
    for (Value start : {TypeParam::INIT, TypeParam::OTHER_START, Value(0)}) {
        Value running = start;
        // The complement is an int, with high bits set that the cast removes: for 0x5A it leaves
        // 0xA5.
        EXPECT_EQ(this->calc.calculate(&one, 0, &running), static_cast<Value>(~start));
        EXPECT_EQ(running, start);
    }
}

TYPED_TEST(CCrcCalculatorTest, NullDataCountsAsNoBytes)
{
    using Value = typename TestFixture::Value;
    const Check<Value> check = TypeParam::checks().front();
    // Starting from the register after the check text makes the known checksum the expected
    // result, without a byte being read.
    Value running = check.reg;
    EXPECT_EQ(this->calc.calculate(nullptr, 5, &running), check.returned);
    EXPECT_EQ(running, check.reg);
}

TYPED_TEST(CCrcCalculatorTest, TableEntriesAreTheSingleByteRegisters)
{
    using Value = typename TestFixture::Value;
    const std::vector<Value> first = TypeParam::firstEntries();
    for (unsigned int i = 0; i < 256; ++i) {
        uint8_t b = static_cast<uint8_t>(i);
        Value running = 0;
        this->calc.calculate(&b, 1, &running);
        // From a zero register one byte leaves exactly its table entry.
        ASSERT_EQ(running, TypeParam::bitwise({b}, 0)) << "entry " << i;
        // The literal entries guard against a mistake shared by the calculator and the reference;
        // the rest rely on the reference alone.
        if (i < first.size()) {
            EXPECT_EQ(running, first[i]) << "entry " << i;
        }
    }
}

TYPED_TEST(CCrcCalculatorTest, MatchesBitwiseComputationOverManyLengths)
{
    using Value = typename TestFixture::Value;
    using Length = typename TestFixture::Length;
    std::vector<size_t> lengths = TypeParam::lengths();
    // The pattern is as long as the longest case, so each part below is a prefix of it and a new
    // length needs no other change.
    std::vector<uint8_t> data = TestFixture::pattern(*std::max_element(lengths.begin(), lengths.end()));
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> part(data.begin(), data.begin() + static_cast<long>(length));
        EXPECT_EQ(this->calc.calculate(part.data(), static_cast<Length>(length)),
                  static_cast<Value>(~TypeParam::bitwise(part)));
    }
}

} // namespace
