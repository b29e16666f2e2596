/*
 * Pins down how Serial checks a text, derives an item number from it and compares it with others.
 * The cases set the constructor, which replaces a text of wrong length by zeros and logs it,
 * against assignment, which takes any text unchecked. Where a complaint is expected, the call runs
 * inside capturedOutput, so the wording of the log line is part of what is tested.
 */
#include "comm/Serial.h"

#include <gtest/gtest.h>

#include "testsupport/CapturedOutput.h"

using norvane::hardware::Serial;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

TEST(SerialTest, ItemNumberOfRealSerialIsBase36AtPositionsEightToEleven)
{
    // Positions count from zero: "00AZ" gives 10 * 36 + 35 = 395, and "0840" gives 8 * 1296 + 4 *
    // 36 = 10512.
    struct Case {
        const char* text;
        int itemNumber;
    } cases[] = {
        {"ABCDEFGH0001IJKL", 1},
        {"ABCDEFGH00AZIJKL", 10 * 36 + 35},
        {"ABCDEFGHZZZZIJKL", 36 * 36 * 36 * 36 - 1},
        {"ABCDEFGH0840IJKL", Serial::ITEM_NUMBER_BRICK_E},
    };
    for (const Case& c : cases) {
        Serial serial(c.text);
        EXPECT_TRUE(serial.isValid()) << c.text;
        EXPECT_TRUE(serial.isValidReal()) << c.text;
        EXPECT_FALSE(serial.isValidVirtual()) << c.text;
        EXPECT_EQ(serial.itemNumber(), c.itemNumber) << c.text;
        EXPECT_EQ(serial.isSerialBrickESerial(), c.itemNumber == Serial::ITEM_NUMBER_BRICK_E) << c.text;
    }
}

TEST(SerialTest, ItemNumberOfVirtualSerialComesFromTheTableItsEndSelects)
{
    // The joined literal has 21 characters. Ending in 00 it yields the positive number, in 07 the
    // negated one; 99 is in neither table and yields 0.
    EXPECT_EQ(Serial("VIRTUALSERIAL0000" "01" "00").itemNumber(), Serial::ITEM_NUMBER_CON_PAV);
    EXPECT_EQ(Serial("VIRTUALSERIAL0000" "01" "07").itemNumber(), -Serial::ITEM_NUMBER_CON_PAV);
    EXPECT_EQ(Serial("VIRTUALSERIAL0000" "03" "00").itemNumber(), Serial::ITEM_NUMBER_CON_CAV);
    EXPECT_EQ(Serial("VIRTUALSERIAL0000" "99" "00").itemNumber(), 0);
    EXPECT_EQ(Serial("VIRTUALSERIAL0000" "99" "07").itemNumber(), 0);
    EXPECT_TRUE(Serial("VIRTUALSERIAL00000100").isValidVirtual());
    for (const auto& entry : norvane::hardware::virtualSerialToConItemNumber) {
        // at() throws for a key missing from the bridge table, so both tables must know the same
        // keys.
        EXPECT_EQ(norvane::hardware::virtualSerialToBridgeItemNumber.at(entry.first), -entry.second);
    }
}

TEST(SerialTest, WrongLengthGivesSixteenZerosAndALogLine)
{
    std::string log = capturedOutput([] {
        Serial serial("12345");
        EXPECT_FALSE(serial.isValid());
        EXPECT_EQ(serial.getAsStr(), "0000000000000000");
        // The substituted zeros have the length of a real serial, though isValid() remembers the
        // refusal.
        EXPECT_TRUE(serial.isValidReal());
    });
    EXPECT_TRUE(contains(log, "invalid serial Length: 12345; setting serial to 0000000000000000")) << log;
}

TEST(SerialTest, UncheckedAssignmentKeepsValidityAndItemNumberReportsTheLength)
{
    Serial serial("ABCDEFGH0001IJKL");
    serial = "0123456789";
    // The flag still stems from the constructor.
    EXPECT_TRUE(serial.isValid());
    EXPECT_FALSE(serial.isValidReal());
    int itemNumber = 0;
    std::string log = capturedOutput([&] { itemNumber = serial.itemNumber(); });
    EXPECT_EQ(itemNumber, -1);
    EXPECT_TRUE(contains(log, "Die Länge derSeriennummer ist 10, somit weder eine reale noch virtuelle Seriennummer"))
        << log;
    serial = static_cast<const char*>(nullptr);
    EXPECT_EQ(serial.getAsStr(), "");
}

TEST(SerialTest, ComparesTextsOnly)
{
    Serial valid("AAAAAAAAAAAAAAAA");
    // Its validity differs from that of `valid`, which must not matter to the comparison.
    Serial assigned("12345");
    assigned = std::string("AAAAAAAAAAAAAAAA");
    EXPECT_TRUE(valid == assigned);
    EXPECT_FALSE(valid != assigned);
    EXPECT_TRUE(valid == "AAAAAAAAAAAAAAAA");
    EXPECT_TRUE(valid == std::string("AAAAAAAAAAAAAAAA"));
    EXPECT_TRUE(valid != "AAAAAAAAAAAAAAAB");
    EXPECT_FALSE(valid == static_cast<const char*>(nullptr));

    Serial b("AAAAAAAAAAAAAAAB");
    EXPECT_TRUE(valid < b);
    EXPECT_TRUE(b > valid);
    EXPECT_FALSE(valid < valid);
    Serial copy(b);
    EXPECT_TRUE(copy == b);
    EXPECT_TRUE(copy.isValid());
}

} // namespace
