/*
 * Pins the lookup tables of the trackplan items to literal rows, so that adding, dropping or
 * rewording a row fails a test. Small tables are compared as whole containers, the signal names by
 * walking their table in iteration order, and the signal designs through ranges of type numbers.
 * Keys without a row are read through lookupOrEmpty, and table sizes are checked afterwards, since
 * a lookup that inserted its key would change them. The tests share nothing but the tables and may
 * run in any order.
 */
#include <gtest/gtest.h>

#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/railroadobjects/trackplan/TrackplanItemTables.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;

// Container equality compares the size as well as the pairs, so a surplus row fails here just like
// a missing or changed one.
TEST(TrackplanItemTablesTest, DescriptionTablesHoldExactlyTheirRows)
{
    // Umlauts are written as their UTF-8 bytes, which keeps the expected text independent of the
    // encoding this source is saved in.
    EXPECT_EQ(accessoryTypeDescriptionMap, (std::map<int, std::string>{
                                               {11, "Leuchtdiode"},
                                               {12, "Gl\xc3\xbchlampe"},
                                               {13, "Motor"},
                                               {14, "Entkupplungsgleis"},
                                           }));
    // Equality of unordered maps ignores the iteration order, so the bucket layout plays no part.
    // The numbers have gaps, 5 to 10 and 15 to 19, which the last test reads one by one.
    EXPECT_EQ(turnoutTypeDescriptionMap, (std::unordered_map<int, std::string>{
                                             {1, "2-Weg Links"},
                                             {2, "2-Weg Rechts"},
                                             {3, "3-Weg"},
                                             {4, "Kreuzweiche"},
                                             {11, "Hosentr\xc3\xa4ger"},
                                             {12, "Y-Weiche"},
                                             {13, "Bogenweiche rechts"},
                                             {14, "Bogenweiche links"},
                                             {20, "Gleiswechsel links"},
                                             {21, "Gleiswechsel rechts"},
                                         }));
    EXPECT_EQ(sensorTypeDescriptionMap,
              (std::map<int, std::string>{{1, "Schaltgleis"}, {2, "Reedkontakt"}, {3, "Kontaktgleis"}}));
    // Two spellings lead to one type: "3" and "contact" both give 3, which the table above names
    // "Kontaktgleis". A new sensor type needs its digit and its word here.
    EXPECT_EQ(translationMapStringToSensorType, (std::map<std::string, int>{
                                                    {"1", 1}, {"2", 2}, {"3", 3}, {"contact", 3}, {"reed", 2}, {"switch", 1}}));
    EXPECT_EQ(powersupplyTypeDescriptionMap,
              (std::unordered_map<int, std::string>{{1, "sel_powersupply"}, {2, "sel_muxAcPowersupply"}}));
}

TEST(TrackplanItemTablesTest, SignalNamesInKeyOrder)
{
    // A vector of pairs also fixes the order, which matters to code that walks the table to build
    // a list. Where the letter after an escaped byte is itself a hex digit, as the b in
    // "Bahn\xc3\xbc" "bergang", the literal is split, because the escape would otherwise swallow
    // that letter.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Form-Signal Hp0/Hp1"},
        {2, "Form-Signal Hp0/Hp1/Hp2"},
        {3, "Form-Signal Vr0/Vr1/Vr2"},
        {4, "Form-Signal Sh0/Sh1"},
        {5, "Licht-Signal Sh0/Sh1"},
        {6, "Licht-Ausfahrsignal DB"},
        {7, "Licht-Ausfahrsignal DB mit Vorsignal"},
        {8, "Licht-Blocksignal DB"},
        {9, "Licht-Blocksignal DB mit Vorsignal"},
        {10, "Licht-Einfahrsignal DB"},
        {11, "Licht-Einfahrsignal DB mit Vorsignal"},
        {12, "Licht-Einfahrsignal DB mit Notrot"},
        {13, "Licht-Einfahrsignal DB mit Notrot und Vorsignal"},
        {14, "Licht-Vorsignal DB"},
        {15, "Bahn\xc3\xbc" "bergangssignal neue Bundesl\xc3\xa4nder"},
        {16, "Bahn\xc3\xbc" "bergangssignal alte Bundesl\xc3\xa4nder"},
        {50, "Zwergsignal SBB"},
        {51, "Hauptsignal SBB 2-begriffig"},
        {52, "Hauptsignal SBB 3-egriffig"},
        {53, "Hauptsignal SBB 4-begriffig"},
        {54, "Hauptsignal SBB 6-begriffig"},
        {55, "Hauptsignal SBB 2-begriffig mit Vorsignal"},
        {56, "Hauptsignal SBB 3-begriffig mit Vorsignal"},
        {57, "Hauptsignal SBB 4-begriffig mit Vorsignal"},
        {58, "Hauptsignal SBB 6-begriffig mit Vorsignal"},
        {59, "Vorsignal SBB"},
        {80, "DR Hl Hauptsignal 3-begriffig"},
        {81, "DR Hl Hauptsignal 5-begriffig"},
        {82, "DR Hl Hauptsignal 9-begriffig"},
        {83, "DR Hl Hauptsignal mit Ra12 11-begriffig"},
        {84, "DR Hl Hauptsignal mit Ra12 11-begriffig (Ersatzrot als Dummy)"},
        {85, "DR Hl Hauptsignal mit gelbem Lichtstreifen 13-begriffig"},
        {86, "DR Hl Hauptsignal mit gr\xc3\xbcnem Lichtstreifen 13-begriffig"},
        {87, "DR Hl Hauptsignal mit gelbem und gr\xc3\xbcnem Lichtstreifen 17-begriffig"},
        {88, "DR Hl Blocksignal 3-begriffig"},
        {89, "DR Hl Vorsignal 4-begriffig"},
    };
    // The table's pairs have const keys, so they are converted one by one into plain pairs before
    // the two vectors can be compared.
    std::vector<std::pair<int, std::string>> walked(signalTypeDescriptionMap.begin(), signalTypeDescriptionMap.end());
    EXPECT_EQ(walked, expected);
}

TEST(TrackplanItemTablesTest, EverySignalTypeHasItsDesign)
{
    // Both ends of a range belong to it. The ranges hold 4, 12, 15, 10 and 10 types, together the
    // 51 expected below.
    struct Case {
        int first;
        int last;
        int design;
    } cases[] = {{1, 4, 1}, {5, 16, 2}, {17, 31, 4}, {50, 59, 2}, {80, 89, 2}};
    size_t rows = 0;
    for (const Case& c : cases) {
        for (int type = c.first; type <= c.last; ++type, ++rows) {
            // at() throws for a type without a row, so a gap inside a range fails the test instead
            // of passing for design 0.
            EXPECT_EQ(signalTypeToDesignMap.at(type), c.design) << type;
            // Only the sign boards have no name.
            EXPECT_EQ(signalTypeDescriptionMap.count(type), c.design == 4 ? 0u : 1u) << type;
        }
    }
    // The ranges do not overlap, so equal counts prove that the table has no key outside them.
    EXPECT_EQ(signalTypeToDesignMap.size(), rows);
    // The literal total guards the ranges themselves: shortening a range and dropping the same
    // rows from the table would still satisfy the line above.
    EXPECT_EQ(rows, 51u);
    // Type 0 lies in no range and reads as the empty value of int.
    EXPECT_EQ(lookupOrEmpty(signalTypeToDesignMap, 0), 0);
}

TEST(TrackplanItemTablesTest, KeysWithoutRowReadEmptyAndAddNothing)
{
    // Keys must match exactly: neither the capital in "Contact" nor the leading blank in " reed"
    // is forgiven.
    EXPECT_EQ(lookupOrEmpty(translationMapStringToSensorType, "Contact"), 0);
    EXPECT_EQ(lookupOrEmpty(translationMapStringToSensorType, " reed"), 0);
    EXPECT_EQ(lookupOrEmpty(accessoryTypeDescriptionMap, 1), "");
    EXPECT_EQ(lookupOrEmpty(powersupplyTypeDescriptionMap, 0), "");
    // These are the gaps between the turnout rows, 4 to 11 and 14 to 20, where a neighbouring name
    // must not be returned.
    for (int kind : {5, 6, 7, 8, 9, 10, 15, 16, 17, 18, 19}) {
        EXPECT_EQ(lookupOrEmpty(turnoutTypeDescriptionMap, kind), "") << kind;
    }
    // The sizes are taken after the misses above, so a row created by one of those lookups would
    // show here.
    EXPECT_EQ(translationMapStringToSensorType.size(), 6u);
    EXPECT_EQ(accessoryTypeDescriptionMap.size(), 4u);
    EXPECT_EQ(turnoutTypeDescriptionMap.size(), 10u);
}
