/*
 * Builds master records of 96 bytes, lets MasterData::set decode them and compares the fields.
 * Record starts with zeros and is filled at fixed offsets, so a test names only the bytes it cares
 * about, and decoded() returns the resulting MasterData. set refuses a missing or short record and
 * then changes nothing; when it succeeds it still leaves `raw`, the text get() returns, as it was.
 * setDirect instead takes over a ready-made record, `raw` included.
 */
#include "comm/MasterData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// A master record filled field by field.
class Record {
public:
    Record() { std::memset(bytes, 0, sizeof(bytes)); }
    Record& text(int offset, const char* value)
    {
        // Copies without the terminating zero, so the byte after the text keeps its value; offset
        // plus text length must stay within the 96 bytes.
        std::memcpy(bytes + offset, value, std::strlen(value));
        return *this;
    }
    Record& byte(int offset, unsigned char value)
    {
        bytes[offset] = static_cast<char>(value);
        return *this;
    }
    MasterData decoded() const
    {
        MasterData data;
        capturedOutput([&] { EXPECT_EQ(data.set(bytes, sizeof(bytes)), 0); });
        return data;
    }

    char bytes[MasterData::RECORD_SIZE];
};

TEST(MasterDataTest, DecodesEveryField)
{
    // Numbers of two bytes have the high byte first: 0x01, 0x02 gives 1 * 256 + 2 = 258. The
    // description fills its 17 bytes from 36 up to the model code at 53. Bytes 62 and 63 hold the
    // same 0xF6 to show the sign: the voltage reads it as -10, the power as 246.
    Record record;
    record.text(0, "OPAQUEOPAQUEOPAQ")
        .byte(16, 0x01).byte(17, 0x02)
        .byte(18, 0xFF).byte(19, 0xFE)
        .text(20, "00012345")
        .text(28, "  -42xyz")
        .text(36, "Bruecke links PEV")
        .text(53, "PEV")
        .byte(56, 8)
        .byte(57, 2)
        .byte(58, 200)
        .text(59, "RS")
        .byte(61, 3)
        .byte(62, 0xF6)
        .byte(63, 0xF6)
        .text(64, "made by maker")
        .byte(84, 0x12).byte(85, 0x34)
        .byte(86, 0xFD)
        .byte(87, 0xAB).byte(88, 0xCD)
        .byte(89, 0x02);
    // Each byte becomes three decimal digits, 1 as 001, so six bytes give 18 characters; the last
    // one lies at 95, the end of the record.
    const unsigned char symbol[] = {1, 2, 3, 4, 5, 255};
    for (int i = 0; i < 6; ++i) {
        record.byte(90 + i, symbol[i]);
    }
    MasterData data;
    data.raw = "kept";
    int result = -1;
    std::string log = capturedOutput([&] { result = data.set(record.bytes, sizeof(record.bytes)); });

    EXPECT_EQ(result, 0);
    EXPECT_EQ(data.opaqueField, "OPAQUEOPAQUEOPAQ");
    EXPECT_EQ(data.manufacturerPrim, 258);
    EXPECT_EQ(data.manufacturerSec, 0xFFFE);
    EXPECT_EQ(data.itemNumberPrim, 12345);
    EXPECT_EQ(data.itemNumberSec, -42);
    EXPECT_EQ(data.itemDescription, "Bruecke links PEV");
    EXPECT_EQ(data.itemType, ITEM_TYPE_BRIDGE);
    EXPECT_EQ(data.itemSubtype, ITEM_SUBTYPE_BRIDGE_PEV);
    EXPECT_TRUE(data.itemPreconfigurable);
    EXPECT_EQ(data.numItemConfigUpdates, 200);
    EXPECT_EQ(data.reserved, "RS");
    EXPECT_EQ(data.hwRevision, 3);
    EXPECT_EQ(data.psuVoltage, -10);
    EXPECT_EQ(data.psuPower, 246);
    EXPECT_EQ(data.manufacturerData, "made by maker");
    EXPECT_EQ(data.timeFactorMinValue, 0x1234);
    EXPECT_EQ(data.timeFactorMinExponent, -3);
    EXPECT_EQ(data.timeFactorMaxValue, 0xABCD);
    EXPECT_EQ(data.timeFactorMaxExponent, 2);
    EXPECT_EQ(data.symbolID, "001002003004005255");
    EXPECT_EQ(data.get(), "kept");
    EXPECT_TRUE(contains(log, "Bruecke links PEV")) << log;

    MasterData copy(data);
    EXPECT_EQ(copy.symbolID, data.symbolID);
    EXPECT_EQ(copy.itemSubtype, data.itemSubtype);
}

TEST(MasterDataTest, SubtypeFromItemTypeAndModelCode)
{
    // The three-letter code decides together with the type: PEV fits type 8 but not type 4. With
    // an empty code the description supplies it, as in "Box BAV", though "BAV" alone does not
    // count. Given both, the code wins: TEV over "Multiplexer WEV".
    struct Case {
        unsigned char type;
        const char* code;
        const char* description;
        item_subtype_t subtype;
    } cases[] = {
        {8, "PEV", "", ITEM_SUBTYPE_BRIDGE_PEV},
        {4, "PEV", "", ITEM_SUBTYPE_UNKNOWN},
        {4, "", "Box BAV", ITEM_SUBTYPE_BOX_BAV},
        {4, "", "BAV", ITEM_SUBTYPE_UNKNOWN},
        {5, "", "Multiplexer WEV", ITEM_SUBTYPE_MUX_WEV},
        {5, "TEV", "Multiplexer WEV", ITEM_SUBTYPE_MUX_TEV},
        {8, "JEX", "", ITEM_SUBTYPE_BRIDGE_JEX},
        {3, "DAV", "", ITEM_SUBTYPE_UNKNOWN},
        {200, "DAV", "", ITEM_SUBTYPE_UNKNOWN},
    };
    for (const Case& c : cases) {
        MasterData data = Record().byte(56, c.type).text(53, c.code).text(36, c.description).decoded();
        EXPECT_EQ(data.itemSubtype, c.subtype) << int(c.type) << " " << c.code << " " << c.description;
    }
    // Pins the size of the map: an added subtype has to be counted here too.
    EXPECT_EQ(itemSubtypeMap.size(), 22u);
    EXPECT_EQ(itemSubtypeCONToStringMap.at(ITEM_SUBTYPE_CON_CAV), "CON-CAV");
}

TEST(MasterDataTest, TextFieldsEndAtZeroOrAtTheirLength)
{
    // Both texts fill their fields, so no zero ends them: a byte of value 1 follows the opaque
    // field and QOX the description, and neither may be taken in.
    MasterData full =
        Record().text(0, "ABCDEFGHIJKLMNOP").text(16, "\x01").text(36, "DESCRIPTION17CHAR").text(53, "QOX").decoded();
    EXPECT_EQ(full.opaqueField, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(full.itemDescription, "DESCRIPTION17CHAR");

    // The zero at offset 5 ends the text; FGH behind it is ignored.
    MasterData shortText = Record().text(0, "ABCDE").text(6, "FGH").decoded();
    EXPECT_EQ(shortText.opaqueField, "ABCDE");

    MasterData empty = Record().decoded();
    EXPECT_EQ(empty.symbolID, "000000000000000000");
    EXPECT_EQ(empty.itemNumberPrim, 0);
    EXPECT_FALSE(empty.itemPreconfigurable);
}

TEST(MasterDataTest, DefaultsAndPlainRecord)
{
    MasterData data;
    EXPECT_EQ(data.itemType, ITEM_TYPE_BRAIN);
    EXPECT_EQ(data.itemSubtype, ITEM_SUBTYPE_UNKNOWN);
    EXPECT_FALSE(data.itemPreconfigurable);
    EXPECT_EQ(data.manufacturerPrim, 0);
    EXPECT_EQ(data.get(), "");

    // The values go by the declaration order of masterData_t, so a member moved there has to move
    // here.
    masterData_t plain{"raw", "opaque", 1, 2, 3, 4, "description", ITEM_SUBTYPE_CON_BAV, ITEM_TYPE_PNP, true,
                       5, "re", 6, -7, 8, "maker", 9, -10, 11, 12, "001002003004005006"};
    data.setDirect(plain);
    EXPECT_EQ(data.get(), "raw");
    EXPECT_EQ(data.itemSubtype, ITEM_SUBTYPE_CON_BAV);
    EXPECT_EQ(data.itemType, ITEM_TYPE_PNP);
    EXPECT_EQ(data.psuVoltage, -7);
    EXPECT_EQ(data.timeFactorMaxExponent, 12);
    EXPECT_EQ(data.symbolID, "001002003004005006");
}

// Every field as one text, to see that nothing changed.
std::string fields(const MasterData& data)
{
    // The separators keep neighbouring numbers apart: 1 and 23 differ from 12 and 3. A field left
    // out here would go unchecked by the comparison.
    std::ostringstream out;
    out << data.raw << '|' << data.opaqueField << '|' << data.manufacturerPrim << '|' << data.manufacturerSec << '|'
        << data.itemNumberPrim << '|' << data.itemNumberSec << '|' << data.itemDescription << '|'
        << data.itemSubtype << '|' << data.itemType << '|' << data.itemPreconfigurable << '|'
        << data.numItemConfigUpdates << '|' << data.reserved << '|' << data.hwRevision << '|' << data.psuVoltage
        << '|' << data.psuPower << '|' << data.manufacturerData << '|' << data.timeFactorMinValue << '|'
        << data.timeFactorMinExponent << '|' << data.timeFactorMaxValue << '|' << data.timeFactorMaxExponent << '|'
        << data.symbolID;
    return out.str();
}

TEST(MasterDataTest, MissingOrShortRecordIsRefusedAndChangesNothing)
{
    // The record sets fields to values other than the defaults, so a reset would show as well as a
    // partial decode.
    MasterData data = Record()
                          .text(0, "OPAQUE")
                          .byte(16, 0x01)
                          .text(20, "123")
                          .text(36, "Box BAV")
                          .byte(56, 4)
                          .byte(62, 0xF6)
                          .byte(95, 7)
                          .decoded();
    data.raw = "raw";
    const std::string before = fields(data);

    // Exactly as long as it says, so that reading past its end is caught.
    std::vector<char> shortRecord(MasterData::RECORD_SIZE - 1, '9');
    // Null is reported before the length is looked at: with length 0 the line still says that no
    // record was given.
    struct Case {
        const char* record;
        size_t length;
        const char* line;
    } cases[] = {
        {nullptr, MasterData::RECORD_SIZE, "no master record given"},
        {nullptr, 0, "no master record given"},
        {shortRecord.data(), shortRecord.size(), "master record of 95 bytes is shorter than 96 bytes, ignored"},
        {shortRecord.data(), 0, "master record of 0 bytes is shorter than 96 bytes, ignored"},
    };
    for (const Case& c : cases) {
        int result = 0;
        std::string log = capturedOutput([&] { result = data.set(c.record, c.length); });
        EXPECT_EQ(result, -1) << c.line;
        EXPECT_TRUE(contains(log, c.line)) << log;
        EXPECT_EQ(fields(data), before) << c.line;
    }

    // A longer block read from a device: its first RECORD_SIZE bytes are the record.
    std::vector<char> longer(MasterData::RECORD_SIZE + 32, 0);
    std::memcpy(longer.data() + 20, "42", 2);
    // First byte past the record, right behind the symbol's last byte at 95; it must not reach
    // symbolID.
    longer[MasterData::RECORD_SIZE] = 'x';
    int result = -1;
    capturedOutput([&] { result = data.set(longer.data(), longer.size()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(data.itemNumberPrim, 42);
    EXPECT_EQ(data.itemType, ITEM_TYPE_BRAIN);
    EXPECT_EQ(data.symbolID, "000000000000000000");
    EXPECT_EQ(data.get(), "raw");
}

TEST(MasterDataTest, ItemNumbersAreReadWithinTheirEightBytes)
{
    // Reading skips leading blanks, takes an optional sign and stops at the first character that
    // is no digit; without a digit the number is 0, also for a sign followed by a blank. The
    // literal with the embedded zero is split because \045 would be one octal escape, and its
    // length is given because the zero would otherwise end the string.
    struct Case {
        std::string field;
        int number;
    } cases[] = {
        {"00012345", 12345},
        {"  -42xyz", -42},
        {"   +7   ", 7},
        {"12345678", 12345678},
        {"99999999", 99999999},
        {"-9999999", -9999999},
        {"       1", 1},
        {"        ", 0},
        {std::string("12\0" "45678", 8), 12},
        {"- 5     ", 0},
        {"abc12345", 0},
        {std::string(8, '\0'), 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.field.size(), 8u);
        // Digits all around: a reading that ran over the field's end would take them in.
        Record record;
        // 33 bytes from offset 20 cover both number fields and the 17 of the description. The
        // first field is then followed by the second and the second by nines, so "12345678" read
        // past its end would no longer give 12345678.
        std::memset(record.bytes + 20, '9', 33);
        std::memcpy(record.bytes + 20, c.field.data(), 8);
        std::memcpy(record.bytes + 28, c.field.data(), 8);
        MasterData data = record.decoded();
        EXPECT_EQ(data.itemNumberPrim, c.number) << c.field;
        EXPECT_EQ(data.itemNumberSec, c.number) << c.field;
    }
}

} // namespace
