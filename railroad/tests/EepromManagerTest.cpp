// The assembler of plug EEPROM tables: headers, pieces and what reaches the
// plug's view.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "railroad/manager/EepromManager.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "simulation/CSimulatedPlugEeprom.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::capturedOutput;
using testsupport::contains;

// The header's own length goes along as the byte count, so a case with a short or empty header is
// presented with exactly that length.
bool initTable(EepromManager& eeprom, uint8_t table, const Bytes& header)
{
    return eeprom.initTable(table, static_cast<uint16_t>(header.size()), header.data());
}

// The byte value is only filler; the count decides the outcome. It must fit 16 bits, so 65535 is
// the longest piece and a table of 65536 bytes takes at least two.
bool fill(EepromManager& eeprom, size_t count)
{
    Bytes piece(count, 0xA5);
    return eeprom.fillTableContent(static_cast<uint16_t>(count), piece.data());
}

std::string text(trackplan::PlugView& plug, const char* name)
{
    return plug.getValueP(name)->asChar();
}

TEST(EepromManagerTest, AHeaderMakesRoomForItsRecordsAndNotOneByteMore)
{
    struct Case {
        Bytes header;
        std::vector<size_t> pieces;
    };
    // The first four header bytes are two 16-bit numbers, low byte first, and their product is the
    // room reserved. 03 00 10 00 gives 3 · 16 = 48 bytes, filled by 20 + 20 + 8; 00 01 02 00 gives
    // 256 · 2 = 512, filled by 500 + 12.
    const std::vector<Case> cases = {
        {{0x03, 0x00, 0x10, 0x00}, {20, 20, 8}},
        {{0x00, 0x01, 0x02, 0x00}, {500, 12}},
        // Bytes after the first four are not looked at.
        {{0x02, 0x00, 0x03, 0x00, 0xFF, 0xFF}, {6}},
        // No records: an empty piece still fits.
        {{0x00, 0x00, 0x10, 0x00}, {0}},
        // 256 records of 256 bytes: just at the bound.
        {{0x00, 0x01, 0x00, 0x01}, {65535, 1}},
    };
    for (const Case& c : cases) {
        EepromManager eeprom;
        capturedOutput([&] {
            ASSERT_TRUE(initTable(eeprom, EEP_TABLE_MASTER, c.header));
            for (size_t piece : c.pieces) {
                EXPECT_TRUE(fill(eeprom, piece)) << piece;
            }
            // The pieces above add up to the whole room, so a single further byte has to be
            // refused, also where the room is 0.
            EXPECT_FALSE(fill(eeprom, 1));
        });
    }
}

TEST(EepromManagerTest, AHeaderThatCannotBeTakenDropsTheTableBeforeIt)
{
    // A header is refused when it is shorter than four bytes or when its product passes 65536: 257
    // · 257 is 66049. The product of the largest counts is 4294836225, so the multiplication needs
    // a type wider than a 32-bit int, or the bound could be missed.
    const std::vector<Bytes> refused = {
        {},
        {0x03, 0x00, 0x10},
        // 257 records of 257 bytes: above 64 KiB.
        {0x01, 0x01, 0x01, 0x01},
        // The largest counts: 65535 · 65535 does not fit an int.
        {0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const Bytes& header : refused) {
        EepromManager eeprom;
        std::string log = capturedOutput([&] {
            // A valid table of 48 bytes with 8 already filled comes first, so that the refused
            // header has something to drop.
            ASSERT_TRUE(initTable(eeprom, EEP_TABLE_MASTER, {0x03, 0x00, 0x10, 0x00}));
            ASSERT_TRUE(fill(eeprom, 8));
            EXPECT_FALSE(initTable(eeprom, EEP_TABLE_MASTER, header)) << header.size();
            EXPECT_FALSE(fill(eeprom, 1));
        });
        // Room 0 and 0 bytes of data show that neither the 48 reserved bytes nor the 8 filled ones
        // survive. The table's name is gone too, which leaves two blanks in the message.
        EXPECT_TRUE(contains(log, "Für Tabelle  ist zu wenig Speicher reserviert: 0 Byte für 1 Byte (0 data + 1 len)"))
            << log;
    }
}

TEST(EepromManagerTest, OnlyAWholeMasterTableNamingAKnownItemReachesThePlug)
{
    const simulation::CSimulatedPlugEeprom::table_t master =
        simulation::CSimulatedPlugEeprom::masterTable(trackplan::ITEM_TYPE_BRIDGE, "SAV", "Kontaktgleis");
    // Both variants keep the full 96 bytes, so they fail on content and not on length: one spoils
    // the item's code, the other puts a terminator where the description would begin.
    Bytes unknownItem = master.content;
    unknownItem[53] = 'X';
    Bytes noDescription = master.content;
    noDescription[36] = 0;
    struct Case {
        const char* what;
        uint8_t table;
        Bytes content;
        size_t sent;
        bool handedOver;
    };
    // Each case after the first departs from it in one point, so a refusal has a single cause.
    // Filling succeeds in all of them, even with 90 of 96 bytes; the decision falls in
    // updateDBTable.
    const std::vector<Case> cases = {
        {"whole master table", EEP_TABLE_MASTER, master.content, 96, true},
        {"six bytes missing", EEP_TABLE_MASTER, master.content, 90, false},
        {"another table", EEP_TABLE_CONDITION, master.content, 96, false},
        {"an unknown table id", 9, master.content, 96, false},
        {"no known item", EEP_TABLE_MASTER, unknownItem, 96, false},
        {"no description", EEP_TABLE_MASTER, noDescription, 96, false},
    };
    for (const Case& c : cases) {
        trackplan::PlugView plug;
        EepromManager eeprom(&plug);
        capturedOutput([&] {
            ASSERT_TRUE(initTable(eeprom, c.table, master.header));
            ASSERT_TRUE(eeprom.fillTableContent(static_cast<uint16_t>(c.sent), c.content.data()));
            EXPECT_EQ(eeprom.updateDBTable(), c.handedOver) << c.what;
        });
        EXPECT_EQ(plug.hasMasterData(), c.handedOver) << c.what;
        EXPECT_EQ(eeprom.getPlugView(), &plug);
    }
    // The loop's plugs are gone by now, so a fresh one is filled to read back the values
    // themselves.
    trackplan::PlugView plug;
    EepromManager eeprom(&plug);
    capturedOutput([&] {
        ASSERT_TRUE(initTable(eeprom, EEP_TABLE_MASTER, master.header));
        ASSERT_TRUE(eeprom.fillTableContent(96, master.content.data()));
        EXPECT_TRUE(eeprom.updateDBTable());
    });
    EXPECT_EQ(text(plug, "itemShortDescription"), "Kontaktgleis");
    EXPECT_EQ(plug.getItemSubtype(), trackplan::ITEM_SUBTYPE_BRIDGE_SAV);
}

TEST(EepromManagerTest, ALastPieceThatDoesNotFitHandsNothingOver)
{
    const simulation::CSimulatedPlugEeprom::table_t master =
        simulation::CSimulatedPlugEeprom::masterTable(trackplan::ITEM_TYPE_BRIDGE, "DAV", "Gleis");
    trackplan::PlugView plug;
    EepromManager eeprom(&plug);
    Bytes tooLong = master.content;
    tooLong.push_back(0);
    std::string log = capturedOutput([&] {
        ASSERT_TRUE(initTable(eeprom, EEP_TABLE_MASTER, master.header));
        // The result is true although the piece of 97 bytes does not fit into 96. Whether anything
        // was handed over shows in the plug, not in this result.
        EXPECT_TRUE(eeprom.finishTableContent(static_cast<uint16_t>(tooLong.size()), tooLong.data()));
    });
    EXPECT_FALSE(plug.hasMasterData());
    EXPECT_TRUE(contains(log, "Für Tabelle masterData ist zu wenig Speicher reserviert: 96 Byte für 97 Byte")) << log;

    // A manager without a plug still accepts a header; only the hand-over fails.
    EepromManager withoutPlug;
    log = capturedOutput([&] {
        ASSERT_TRUE(initTable(withoutPlug, EEP_TABLE_MASTER, master.header));
        EXPECT_FALSE(withoutPlug.updateDBTable());
    });
    EXPECT_TRUE(contains(log, "no plugView")) << log;
}

TEST(EepromManagerTest, Base36DigitsAreReadMostSignificantFirst)
{
    const struct {
        // The left digit weighs 36: "ZZ" is 35 · 36 + 35 = 1295. Lower-case letters are no digits
        // and count as 0, so "a1" gives 0 · 36 + 1 = 1.
        const char* code;
        long value;
    } cases[] = {{"0Z", 35}, {"10", 36}, {"a1", 1}, {"ZZ", 1295}};
    for (const auto& c : cases) {
        EXPECT_EQ(EepromManager::convert36ToInt(c.code, 2), c.value) << c.code;
    }
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
