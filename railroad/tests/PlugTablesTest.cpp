/*
 * Compares the static lookup tables of the plug view with literal copies, so an added, dropped or
 * changed row fails a test until the copy here is changed too. The first tests compare whole maps,
 * and later ones check rules that hold between tables, such as equal slot counts or a description
 * for each kind. One test reads models without a row through lookupOrEmpty and then checks that
 * the tables have not grown. The tables are shared global state, so the tests read them without
 * altering a row and can run in any order.
 */
#include <gtest/gtest.h>

#include "comm/MasterData.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/railroadobjects/trackplan/TrackplanItemTables.h"
#include "railroad/railroadobjects/views/PlugTables.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::railroadcontrol::lookupOrEmpty;
using norvane::railroadcontrol::turnoutTypeDescriptionMap;

namespace {

// Keyed by module subtype and holding the kind numbers it allows. Comparing two such maps ignores
// the order of rows and kinds, so the literals below can be written in any order.
typedef std::unordered_map<item_subtype_t, std::set<int>> KindTable;
// The texts sit in a vector because their position counts: entry 0 belongs to the first slot or
// terminal. Comparing two of these tables therefore also fails when texts are swapped.
typedef std::unordered_map<item_subtype_t, std::vector<std::string>> TextListTable;

const std::set<int> TURNOUTS = {1, 2, 4, 11, 12, 13, 14, 20, 21};
// Differs from TURNOUTS only by kind 3. The PAV and PEV bridges are compared with this set, the
// other turnout rows with the shorter one.
const std::set<int> TURNOUTS_3WAY = {1, 2, 3, 4, 11, 12, 13, 14, 20, 21};
const std::set<int> SENSORS = {1, 2, 3};

} // namespace

TEST(PlugTablesTest, PlugTypeTablesHoldExactlyTheirRows)
{
    // The extra parentheses around the literal are needed, because the preprocessor would
    // otherwise split the macro argument at the commas inside the template list and the braces.
    EXPECT_EQ(plugTypeToObjectType, (std::unordered_map<int32_t, object_types_t>{
                                        {9, OBJECT_TYPE_TURNOUT},
                                        {10, OBJECT_TYPE_SIGNAL},
                                        {5, OBJECT_TYPE_POWERSUPPLY},
                                        {7, OBJECT_TYPE_ACCESSORY},
                                        {6, OBJECT_TYPE_SENSOR},
                                    }));
    // Key 9, the turnout row of the table above, is absent here. A later test relies on that gap
    // when it expects the lookup for PLUG_TYPE_TURNOUT to give 0.
    EXPECT_EQ(plugTypeToMicroElementType, (std::unordered_map<int32_t, int>{{10, 2}, {5, 3}, {7, 4}, {6, 15}}));
    // The o-umlaut is spelled as its two UTF-8 bytes, so the expected text does not depend on the
    // encoding of this source. The escape ends before the r because r is no hex digit; a letter
    // from a to f there would be drawn into it.
    EXPECT_EQ(plugTypeToStringMap, (std::unordered_map<plug_type_t, std::string>{
                                       {PLUG_TYPE_POWERSUPPLY, "Gleisanschluss"},
                                       {PLUG_TYPE_SENSOR, "Kontakt"},
                                       {PLUG_TYPE_ACCESSORY, "Zubeh\xc3\xb6r"},
                                       {PLUG_TYPE_TURNOUT, "Weiche"},
                                       {PLUG_TYPE_SIGNAL, "Signal"},
                                       {PLUG_TYPE_DIGITALBUS, "Digitalbus"},
                                       {PLUG_TYPE_CON_PAV, "CON-PAV"},
                                       {PLUG_TYPE_CON_BAV, "CON-BAV"},
                                       {PLUG_TYPE_CON_CAV, "CON-CAV"},
                                   }));
    // The inverse holds the same pairs keyed the other way.
    ASSERT_EQ(objectTypeToPlugTypeMap.size(), plugTypeToObjectType.size());
    // Equal sizes plus a match for each forward row prove a true inverse. If two plug types shared
    // one object type, the inverse could keep only one of them and the other row would fail here.
    for (const auto& row : plugTypeToObjectType) {
        // Reading with at() throws for a missing object type, which also fails the test, and it
        // cannot add a row as operator[] could.
        EXPECT_EQ(objectTypeToPlugTypeMap.at(row.second), row.first);
    }
    // The terminal blocks keep the names of their master data.
    for (const auto& row : itemSubtypeCONToStringMap) {
        // Shifts a terminal block subtype into the plug type range by its distance from CON_PAV.
        // CON_PAV itself has distance 0 and lands on PLUG_TYPE_CON_PAV. This works only while both
        // enums keep the CON values in the same order and spacing, so inserting a value in one of
        // them breaks it.
        EXPECT_EQ(plugTypeToStringMap.at(static_cast<plug_type_t>(row.first - ITEM_SUBTYPE_CON_PAV + PLUG_TYPE_CON_PAV)),
                  row.second);
    }
}

// Compares the plug types offered for each module with the full expected table, then does the same
// for the separate table used with an E brick.
TEST(PlugTablesTest, AllowedPlugTypesOfEachModel)
{
    typedef std::set<plug_type_t> Types;
    const Types conTypes = {PLUG_TYPE_CON_PAV, PLUG_TYPE_CON_BAV, PLUG_TYPE_CON_CAV};
    // Shared by the TAV and PAV rows, which offer the same plug types and differ only in the kind
    // tables of the next test.
    const Types fourTypes = {PLUG_TYPE_SENSOR, PLUG_TYPE_ACCESSORY, PLUG_TYPE_TURNOUT, PLUG_TYPE_SIGNAL};
    const Types motorTypes = {PLUG_TYPE_POWERSUPPLY, PLUG_TYPE_ACCESSORY, PLUG_TYPE_DIGITALBUS};
    // A module missing from this literal must be missing from the table as well. The row count of
    // 17 is checked again after the lookups in a later test, so a new module means changing both
    // places.
    EXPECT_EQ(itemSubtypeToAllowedTypesMap, (std::unordered_map<item_subtype_t, Types>{
                                                {ITEM_SUBTYPE_BRIDGE_DAV, {PLUG_TYPE_SENSOR, PLUG_TYPE_ACCESSORY}},
                                                {ITEM_SUBTYPE_BRIDGE_DEV, motorTypes},
                                                {ITEM_SUBTYPE_BRIDGE_DIV, motorTypes},
                                                {ITEM_SUBTYPE_BRIDGE_TAV, fourTypes},
                                                {ITEM_SUBTYPE_BRIDGE_PAV, fourTypes},
                                                {ITEM_SUBTYPE_BRIDGE_PEV, {PLUG_TYPE_POWERSUPPLY, PLUG_TYPE_ACCESSORY}},
                                                {ITEM_SUBTYPE_BRIDGE_SAV, {PLUG_TYPE_SENSOR}},
                                                {ITEM_SUBTYPE_BRIDGE_WAV, {PLUG_TYPE_SENSOR}},
                                                {ITEM_SUBTYPE_BRIDGE_FAV, {PLUG_TYPE_ACCESSORY, PLUG_TYPE_SIGNAL}},
                                                {ITEM_SUBTYPE_BRIDGE_GOX, {PLUG_TYPE_POWERSUPPLY, PLUG_TYPE_ACCESSORY}},
                                                {ITEM_SUBTYPE_BRIDGE_NOX, {PLUG_TYPE_SIGNAL}},
                                                {ITEM_SUBTYPE_BRIDGE_QOX, {PLUG_TYPE_TURNOUT}},
                                                {ITEM_SUBTYPE_BRIDGE_QEX, {PLUG_TYPE_POWERSUPPLY}},
                                                {ITEM_SUBTYPE_BRIDGE_JOX, {PLUG_TYPE_TURNOUT}},
                                                {ITEM_SUBTYPE_BRIDGE_JEX, {PLUG_TYPE_POWERSUPPLY}},
                                                {ITEM_SUBTYPE_BRICK_NIM_E, conTypes},
                                                {ITEM_SUBTYPE_BRICK_NIM_F, conTypes},
                                            }));
    // The same as fourTypes without PLUG_TYPE_SENSOR. The DAV row loses the sensor type in the
    // same way and is left with accessories alone.
    const Types brickETypes = {PLUG_TYPE_ACCESSORY, PLUG_TYPE_TURNOUT, PLUG_TYPE_SIGNAL};
    EXPECT_EQ(itemSubtypeToAllowedTypesBrickEMap, (std::unordered_map<item_subtype_t, Types>{
                                                      {ITEM_SUBTYPE_BRIDGE_DAV, {PLUG_TYPE_ACCESSORY}},
                                                      {ITEM_SUBTYPE_BRIDGE_TAV, brickETypes},
                                                      {ITEM_SUBTYPE_BRIDGE_PAV, brickETypes},
                                                  }));
}

// Checks which kinds of accessory, sensor, signal and turnout each module offers. The numbers are
// the keys of the description maps, which EveryAllowedKindHasADescription looks up.
TEST(PlugTablesTest, AllowedItemKindsOfEachModel)
{
    // Kind 13 does not share a row with 11, 12 or 14: a module offers either 13 alone or a choice
    // from the others.
    EXPECT_EQ(itemSubtypeToAllowedAccessoryTypeMap, (KindTable{
                                                        {ITEM_SUBTYPE_BRIDGE_DAV, {11, 12, 14}},
                                                        {ITEM_SUBTYPE_BRIDGE_DEV, {13}},
                                                        {ITEM_SUBTYPE_BRIDGE_DIV, {13}},
                                                        {ITEM_SUBTYPE_BRIDGE_TAV, {11, 12, 14}},
                                                        {ITEM_SUBTYPE_BRIDGE_PAV, {11, 12, 14}},
                                                        {ITEM_SUBTYPE_BRIDGE_PEV, {13}},
                                                        {ITEM_SUBTYPE_BRIDGE_FAV, {11, 12}},
                                                        {ITEM_SUBTYPE_BRIDGE_GOX, {13}},
                                                    }));
    // Each row is a subset of the row for the same bridge above: of 11, 12 and 14, only 14 remains
    // in an E brick.
    EXPECT_EQ(itemSubtypeToAllowedAccessoryTypeBrickEMap,
              (KindTable{{ITEM_SUBTYPE_BRIDGE_DAV, {14}}, {ITEM_SUBTYPE_BRIDGE_TAV, {14}}, {ITEM_SUBTYPE_BRIDGE_PAV, {14}}}));
    // DAV is the one row without kind 1. The DEV, DIV and PEV bridges have no row here, although
    // the slot table of the next test gives them a slot count.
    EXPECT_EQ(itemSubtypeToAllowedSensorTypeMap, (KindTable{
                                                     {ITEM_SUBTYPE_BRIDGE_DAV, {2, 3}},
                                                     {ITEM_SUBTYPE_BRIDGE_TAV, SENSORS},
                                                     {ITEM_SUBTYPE_BRIDGE_PAV, SENSORS},
                                                     {ITEM_SUBTYPE_BRIDGE_SAV, SENSORS},
                                                     {ITEM_SUBTYPE_BRIDGE_WAV, SENSORS},
                                                 }));
    // The NOX row contains the kinds of each other row, so a kind added elsewhere should be
    // weighed for NOX too. Rows here do not depend on the plug type table: DEV has kinds 15 and
    // 16, while its allowed plug types list no signal.
    EXPECT_EQ(itemSubtypeToAllowedSignalTypeMap,
              (KindTable{
                  {ITEM_SUBTYPE_BRIDGE_DAV, {15, 16}},
                  {ITEM_SUBTYPE_BRIDGE_DEV, {15, 16}},
                  {ITEM_SUBTYPE_BRIDGE_DIV, {15, 16}},
                  {ITEM_SUBTYPE_BRIDGE_TAV, {1, 4, 5, 8, 15, 16, 51}},
                  {ITEM_SUBTYPE_BRIDGE_PAV, {1, 2, 3, 4, 5, 8, 10, 15, 16, 51, 52}},
                  {ITEM_SUBTYPE_BRIDGE_PEV, {1, 2, 3, 4, 5, 8, 10, 15, 16, 51, 52}},
                  {ITEM_SUBTYPE_BRIDGE_FAV, {5, 8, 10, 15, 16, 51, 52, 80, 81, 88, 89}},
                  {ITEM_SUBTYPE_BRIDGE_NOX,
                   {1, 2, 3, 4, 5, 8, 10, 12, 14, 15, 16, 51, 52, 53, 59, 80, 81, 82, 85, 86, 88, 89}},
              }));
    // The DAV bridge in an E brick has a row, and it offers no signal kind.
    EXPECT_EQ(itemSubtypeToAllowedSignalTypeBrickEMap,
              (KindTable{{ITEM_SUBTYPE_BRIDGE_DAV, {}}, {ITEM_SUBTYPE_BRIDGE_TAV, {1, 4}}, {ITEM_SUBTYPE_BRIDGE_PAV, {1, 2, 3, 4}}}));
    // The two sets differ in kind 3 alone, so a module that moves from one set to the other gains
    // or loses just that kind.
    EXPECT_EQ(itemSubtypeToAllowedTurnoutTypeMap, (KindTable{
                                                      {ITEM_SUBTYPE_BRIDGE_TAV, TURNOUTS},
                                                      {ITEM_SUBTYPE_BRIDGE_PAV, TURNOUTS_3WAY},
                                                      {ITEM_SUBTYPE_BRIDGE_PEV, TURNOUTS_3WAY},
                                                      {ITEM_SUBTYPE_BRIDGE_QOX, TURNOUTS},
                                                      {ITEM_SUBTYPE_BRIDGE_JOX, TURNOUTS},
                                                  }));
}

// Fixes the slot counts, slot names, slot labels and terminal labels, then checks that the three
// slot tables agree with each other.
TEST(PlugTablesTest, SlotAndTerminalTablesHoldExactlyTheirRows)
{
    // DEV, DIV and PEV have a count here but no row in the name and label tables. Code that loops
    // up to this count must not index into the names without checking that there are any.
    EXPECT_EQ(itemSubtypeToSensorSlotsMap, (std::unordered_map<item_subtype_t, int32_t>{
                                               {ITEM_SUBTYPE_BRIDGE_DAV, 1},
                                               {ITEM_SUBTYPE_BRIDGE_DEV, 1},
                                               {ITEM_SUBTYPE_BRIDGE_DIV, 1},
                                               {ITEM_SUBTYPE_BRIDGE_TAV, 2},
                                               {ITEM_SUBTYPE_BRIDGE_PAV, 3},
                                               {ITEM_SUBTYPE_BRIDGE_PEV, 3},
                                               {ITEM_SUBTYPE_BRIDGE_SAV, 4},
                                               {ITEM_SUBTYPE_BRIDGE_WAV, 12},
                                           }));
    // The names are compared in order, so slot n of a module is entry n - 1 of its vector;
    // slotPAV3, for example, is entry 2.
    EXPECT_EQ(itemSubtypeToSensorSlotNamesMap,
              (TextListTable{
                  {ITEM_SUBTYPE_BRIDGE_DAV, {"slotDAV1"}},
                  {ITEM_SUBTYPE_BRIDGE_TAV, {"slotTAV1", "slotTAV2"}},
                  {ITEM_SUBTYPE_BRIDGE_PAV, {"slotPAV1", "slotPAV2", "slotPAV3"}},
                  {ITEM_SUBTYPE_BRIDGE_SAV, {"slotSAV1", "slotSAV2", "slotSAV3", "slotSAV4"}},
                  {ITEM_SUBTYPE_BRIDGE_WAV,
                   {"slotWAV1", "slotWAV2", "slotWAV3", "slotWAV4", "slotWAV5", "slotWAV6", "slotWAV7", "slotWAV8",
                    "slotWAV9", "slotWAV10", "slotWAV11", "slotWAV12"}},
              }));
    // The labels are not computable from the slot number: the third PAV slot is 2-4 and not 3-4.
    // They have to stay aligned by position with the names above.
    EXPECT_EQ(itemSubtypeToSensorSlotLabelsMap,
              (TextListTable{
                  {ITEM_SUBTYPE_BRIDGE_DAV, {"1-2"}},
                  {ITEM_SUBTYPE_BRIDGE_TAV, {"1-2", "2-3"}},
                  {ITEM_SUBTYPE_BRIDGE_PAV, {"1-2", "2-3", "2-4"}},
                  {ITEM_SUBTYPE_BRIDGE_SAV, {"1-5", "2-5", "3-5", "4-5"}},
                  {ITEM_SUBTYPE_BRIDGE_WAV, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
              }));
    // The number of texts is the number of terminals shown for the block: 4 for PAV, 6 for BAV and
    // 10 for CAV.
    EXPECT_EQ(itemSubtypeToCONTerminalBlockLabelsMap,
              (TextListTable{
                  {ITEM_SUBTYPE_CON_PAV, {"1", "2", "3", "4"}},
                  {ITEM_SUBTYPE_CON_BAV, {"1", "2", "3", "4", "5", "6"}},
                  {ITEM_SUBTYPE_CON_CAV, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
              }));
    // Every slot with a name has a label, and the named slots are counted.
    for (const auto& row : itemSubtypeToSensorSlotNamesMap) {
        // The loop starts from the names because they have the fewest guarantees to meet; at()
        // throws if a named module has no labels. For TAV the check is two labels against two
        // names.
        EXPECT_EQ(itemSubtypeToSensorSlotLabelsMap.at(row.first).size(), row.second.size());
        // The count is stored as a signed int32_t, so it is cast to avoid comparing signed with
        // unsigned. The check covers named modules only, which leaves out DEV, DIV and PEV.
        EXPECT_EQ(static_cast<size_t>(itemSubtypeToSensorSlotsMap.at(row.first)), row.second.size());
    }
}

// Guards against a kind or plug type that a table offers but no description map can name.
TEST(PlugTablesTest, EveryAllowedKindHasADescription)
{
    // The second parameter is auto so that each call can pass a lambda over its own description
    // map, whatever the type of that map. An empty row, such as DAV in the E brick signal table,
    // runs no check and passes.
    auto expectDescribed = [](const KindTable& table, auto described, const char* name) {
        for (const auto& row : table) {
            for (int kind : row.second) {
                // The table name, subtype and kind go into the message because one nested loop
                // serves several tables, and the line number alone would not tell which entry
                // failed.
                EXPECT_TRUE(described(kind)) << name << " subtype " << row.first << " kind " << kind;
            }
        }
    };
    auto accessory = [](int kind) { return accessoryTypeDescriptionMap.count(kind) == 1; };
    auto signal = [](int kind) { return signalTypeDescriptionMap.count(kind) == 1; };
    expectDescribed(itemSubtypeToAllowedAccessoryTypeMap, accessory, "accessory");
    expectDescribed(itemSubtypeToAllowedAccessoryTypeBrickEMap, accessory, "accessory E");
    expectDescribed(itemSubtypeToAllowedSignalTypeMap, signal, "signal");
    expectDescribed(itemSubtypeToAllowedSignalTypeBrickEMap, signal, "signal E");
    expectDescribed(itemSubtypeToAllowedSensorTypeMap,
                    [](int kind) { return sensorTypeDescriptionMap.count(kind) == 1; }, "sensor");
    expectDescribed(itemSubtypeToAllowedTurnoutTypeMap,
                    [](int kind) { return turnoutTypeDescriptionMap.count(kind) == 1; }, "turnout");
    // The braced list deduces a single element type, so this loop works only while both tables
    // have the same map type. Taking addresses avoids copying them.
    for (const auto* table : {&itemSubtypeToAllowedTypesMap, &itemSubtypeToAllowedTypesBrickEMap}) {
        for (const auto& row : *table) {
            for (plug_type_t type : row.second) {
                EXPECT_EQ(plugTypeToStringMap.count(type), 1u) << "plug type " << type;
            }
        }
    }
}

// Reads subtypes that have no row and checks that the result is empty and that the read leaves the
// tables as they were.
TEST(PlugTablesTest, ModelsWithoutRowAllowNothingAndAddNoRow)
{
    // Pointers keep the lookups on the real tables. With copies, the size check at the end would
    // say nothing about the shared maps.
    const std::vector<const KindTable*> kindTables = {
        &itemSubtypeToAllowedAccessoryTypeMap, &itemSubtypeToAllowedAccessoryTypeBrickEMap,
        &itemSubtypeToAllowedSensorTypeMap,    &itemSubtypeToAllowedSignalTypeMap,
        &itemSubtypeToAllowedSignalTypeBrickEMap, &itemSubtypeToAllowedTurnoutTypeMap,
    };
    std::vector<size_t> sizes;
    for (const KindTable* table : kindTables) {
        // The sizes must be taken before the first lookup. Entry i belongs to kindTables[i], which
        // the closing loop relies on.
        sizes.push_back(table->size());
    }
    // Unknown and turnout subtypes, boxes, multiplexers and terminal blocks.
    std::vector<int> withoutRow = {0, 1, 8, 24, 27, 28, 30, 33, 35, 36};
    for (int subtype : withoutRow) {
        // The cast lets plain numbers stand in for enum values, among them 36, which PlugView is
        // expected to read as an unknown item subtype.
        item_subtype_t key = static_cast<item_subtype_t>(subtype);
        for (const KindTable* table : kindTables) {
            // An empty set means that the module allows nothing. A caller cannot tell a missing
            // row from a row that is present but empty, such as DAV in the E brick signal table.
            EXPECT_TRUE(lookupOrEmpty(*table, key).empty()) << subtype;
        }
        EXPECT_TRUE(lookupOrEmpty(itemSubtypeToAllowedTypesMap, key).empty()) << subtype;
        EXPECT_TRUE(lookupOrEmpty(itemSubtypeToSensorSlotNamesMap, key).empty()) << subtype;
    }
    // For a missing key the result falls back to the empty value of the mapped type, here the
    // unknown object type, and below 0 and an empty text.
    EXPECT_EQ(lookupOrEmpty(plugTypeToObjectType, PLUG_TYPE_DIGITALBUS), OBJECT_TYPE_UNKNOWN);
    EXPECT_EQ(lookupOrEmpty(plugTypeToMicroElementType, PLUG_TYPE_TURNOUT), 0);
    EXPECT_EQ(lookupOrEmpty(plugTypeToStringMap, PLUG_TYPE_TRAIN), "");
    EXPECT_EQ(lookupOrEmpty(objectTypeToPlugTypeMap, OBJECT_TYPE_LOCOMOTIVE), 0);
    // The DEV bridge counts a slot but has neither names nor labels.
    EXPECT_TRUE(lookupOrEmpty(itemSubtypeToSensorSlotLabelsMap, ITEM_SUBTYPE_BRIDGE_DEV).empty());
    for (size_t i = 0; i < kindTables.size(); ++i) {
        // A read with operator[] on a map that is not const would insert an empty row for each
        // unknown key, and the size would then differ from the one noted before.
        EXPECT_EQ(kindTables[i]->size(), sizes[i]);
    }
    // These two tables are not in kindTables, so they are compared with fixed counts instead of
    // noted sizes. The counts match the rows written out in the earlier tests.
    EXPECT_EQ(itemSubtypeToAllowedTypesMap.size(), 17u);
    EXPECT_EQ(itemSubtypeToSensorSlotNamesMap.size(), 5u);
}

// Checks how an item type and a three-letter model code together select the item subtype.
TEST(PlugTablesTest, ModelCodesOfTheMasterData)
{
    // The same code under another item type is another key.
    const std::map<std::pair<item_type_t, std::string>, item_subtype_t> expected = {
        {{ITEM_TYPE_BRIDGE, "DAV"}, ITEM_SUBTYPE_BRIDGE_DAV}, {{ITEM_TYPE_BRIDGE, "DEV"}, ITEM_SUBTYPE_BRIDGE_DEV},
        {{ITEM_TYPE_BRIDGE, "DIV"}, ITEM_SUBTYPE_BRIDGE_DIV}, {{ITEM_TYPE_BRIDGE, "TAV"}, ITEM_SUBTYPE_BRIDGE_TAV},
        {{ITEM_TYPE_BRIDGE, "PAV"}, ITEM_SUBTYPE_BRIDGE_PAV}, {{ITEM_TYPE_BRIDGE, "PEV"}, ITEM_SUBTYPE_BRIDGE_PEV},
        {{ITEM_TYPE_BRIDGE, "SAV"}, ITEM_SUBTYPE_BRIDGE_SAV}, {{ITEM_TYPE_BRIDGE, "WAV"}, ITEM_SUBTYPE_BRIDGE_WAV},
        {{ITEM_TYPE_BRIDGE, "FAV"}, ITEM_SUBTYPE_BRIDGE_FAV}, {{ITEM_TYPE_BRIDGE, "GOX"}, ITEM_SUBTYPE_BRIDGE_GOX},
        {{ITEM_TYPE_BRIDGE, "NOX"}, ITEM_SUBTYPE_BRIDGE_NOX}, {{ITEM_TYPE_BRIDGE, "QOX"}, ITEM_SUBTYPE_BRIDGE_QOX},
        {{ITEM_TYPE_BRIDGE, "QEX"}, ITEM_SUBTYPE_BRIDGE_QEX}, {{ITEM_TYPE_BRIDGE, "JOX"}, ITEM_SUBTYPE_BRIDGE_JOX},
        {{ITEM_TYPE_BRIDGE, "JEX"}, ITEM_SUBTYPE_BRIDGE_JEX}, {{ITEM_TYPE_BOX, "BAV"}, ITEM_SUBTYPE_BOX_BAV},
        {{ITEM_TYPE_BOX, "FAV"}, ITEM_SUBTYPE_BOX_FAV},       {{ITEM_TYPE_BOX, "PAV"}, ITEM_SUBTYPE_BOX_PAV},
        {{ITEM_TYPE_BOX, "WAV"}, ITEM_SUBTYPE_BOX_WAV},       {{ITEM_TYPE_MUX, "TEV"}, ITEM_SUBTYPE_MUX_TEV},
        {{ITEM_TYPE_MUX, "BEV"}, ITEM_SUBTYPE_MUX_BEV},       {{ITEM_TYPE_MUX, "WEV"}, ITEM_SUBTYPE_MUX_WEV},
    };
    // The type belongs in the key because codes repeat: PAV, WAV and FAV each exist as a bridge
    // and as a box, with different subtypes. Keyed by code alone, one of the two would be lost.
    EXPECT_EQ(itemSubtypeMap, expected);
    // FAV is known for a bridge and a box, so this shows that the lookup does not fall back to
    // another item type. Using count() leaves the map unchanged.
    EXPECT_EQ(itemSubtypeMap.count(std::make_pair(ITEM_TYPE_MUX, std::string("FAV"))), 0u);
}
