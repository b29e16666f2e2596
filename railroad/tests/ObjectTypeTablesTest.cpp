/*
 * Pins the lookup tables that translate object types, targets and catalogue types to and from
 * their texts, and the step that turns a web request's target and type text into an object type.
 * The first test compares each table it names with a full literal copy, so a row added, dropped or
 * altered in the code has to be repeated here. The later tests build on those rows: they check
 * that target texts read back, what a key without a row yields, and how two texts combine into one
 * object type. The tables are shared by the tests, so a lookup that changed one could also upset a
 * test that runs afterwards.
 */
#include <gtest/gtest.h>

#include "railroad/railroadobjects/CatalogueTypes.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/targets.h"

using norvane::railroadcontrol::lookupOrEmpty;

// Comparing whole maps catches surplus rows as well as missing ones, which a check of single keys
// would not.
TEST(ObjectTypeTablesTest, TablesHoldExactlyTheirRows)
{
    // Texts may repeat here: a locomotive and a waggon both read "trainItem", and both kinds of
    // track plan element read "track". The table therefore cannot simply be turned round to get
    // from a text to an object type.
    EXPECT_EQ(object_type_view_strings, (std::unordered_map<object_types_t, std::string>{
                                            {OBJECT_TYPE_UNKNOWN, "unknown"},
                                            {OBJECT_TYPE_TURNOUT, "turnout"},
                                            {OBJECT_TYPE_LOCOMOTIVE, "trainItem"},
                                            {OBJECT_TYPE_SIGNAL, "signal"},
                                            {OBJECT_TYPE_ACCESSORY, "accessory"},
                                            {OBJECT_TYPE_TRACKPLANELEMENT, "track"},
                                            {OBJECT_TYPE_TRACKPLANMICROELEMENT, "track"},
                                            {OBJECT_TYPE_POWERSUPPLY, "power"},
                                            {OBJECT_TYPE_BLOCK, "block"},
                                            {OBJECT_TYPE_WAGGON, "trainItem"},
                                            {OBJECT_TYPE_TRAIN, "train"},
                                            {OBJECT_TYPE_LAYER, "layer"},
                                            {OBJECT_TYPE_SENSOR, "sensor"},
                                            {OBJECT_TYPE_PLUG, "plug"},
                                        }));
    EXPECT_EQ(target_type_view_strings, (std::unordered_map<target_type_t, std::string>{
                                            {TARGET_PLAN, "plan"}, {TARGET_ITEM, "items"}, {TARGET_SETUP, "system"}}));
    EXPECT_EQ(type_unview_strings, (std::unordered_map<std::string, type_t>{
                                       {"power", TYPE_POWER},
                                       {"sensor", TYPE_SENSOR},
                                       {"signal", TYPE_SIGNAL},
                                       {"track", TYPE_TRACK},
                                       {"turnout", TYPE_TURNOUT},
                                       {"measure", TYPE_MEASURE},
                                       {"layer", TYPE_LAYER},
                                       {"accessory", TYPE_ACCESSORY},
                                       {"trainItem", TYPE_TRAINITEM},
                                       {"train", TYPE_TRAIN},
                                   }));
    // The object types left out here, such as plugs and settings, are left out on purpose as far
    // as the tests go: a later test expects them to fall back to the plan.
    EXPECT_EQ(object_target_map, (std::unordered_map<object_types_t, target_type_t>{
                                     {OBJECT_TYPE_TURNOUT, TARGET_ITEM},
                                     {OBJECT_TYPE_LOCOMOTIVE, TARGET_ITEM},
                                     {OBJECT_TYPE_SIGNAL, TARGET_ITEM},
                                     {OBJECT_TYPE_ACCESSORY, TARGET_ITEM},
                                     {OBJECT_TYPE_TRACKPLANELEMENT, TARGET_PLAN},
                                     {OBJECT_TYPE_TRACKPLANMICROELEMENT, TARGET_PLAN},
                                     {OBJECT_TYPE_POWERSUPPLY, TARGET_ITEM},
                                     {OBJECT_TYPE_BLOCK, TARGET_PLAN},
                                     {OBJECT_TYPE_WAGGON, TARGET_ITEM},
                                     {OBJECT_TYPE_TRAIN, TARGET_ITEM},
                                     {OBJECT_TYPE_MEASURE, TARGET_PLAN},
                                     {OBJECT_TYPE_LAYER, TARGET_PLAN},
                                     {OBJECT_TYPE_SENSOR, TARGET_ITEM},
                                 }));
    // This table is a std::map while the others are unordered; the literal must have the same
    // type, or the comparison does not compile.
    EXPECT_EQ(object_catalogue_map, (std::map<object_types_t, catalogue_types_t>{
                                        {OBJECT_TYPE_TURNOUT, CATALOGUE_TYPE_TURNOUTTYPES},
                                        {OBJECT_TYPE_SIGNAL, CATALOGUE_TYPE_SIGNALTYPES},
                                        {OBJECT_TYPE_ACCESSORY, CATALOGUE_TYPE_ACCESSORYTYPES},
                                        {OBJECT_TYPE_TRACKPLANELEMENT, CATALOGUE_TYPE_TRACKPLANELEMENTTYPES},
                                        {OBJECT_TYPE_SETTINGS, CATALOGUE_TYPE_SETTINGS},
                                    }));
}

TEST(ObjectTypeTablesTest, TargetTextsReadBackToTheirTargets)
{
    // The loop walks only the table from target to text, so a surplus text in the reverse table
    // would go unnoticed without this size check. Equal sizes and a match for each row make the
    // two tables exact inverses.
    ASSERT_EQ(target_type_unview_strings.size(), target_type_view_strings.size());
    for (const auto& row : target_type_view_strings) {
        // at() throws on a missing text, which fails the test and adds no row.
        EXPECT_EQ(target_type_unview_strings.at(row.second), row.first) << row.second;
    }
}

TEST(ObjectTypeTablesTest, KeysWithoutRowReadEmptyAndAddNothing)
{
    // Plugs and the unowned types show on the plan; a capital letter makes another text.
    for (object_types_t type : {OBJECT_TYPE_PLUG, OBJECT_TYPE_SETTINGS, OBJECT_TYPE_CALIBRATION, OBJECT_TYPE_UNKNOWN,
                                OBJECT_TYPE_TRACKPLAN, OBJECT_TYPE_DECODER}) {
        // Two lookups in a row: the type has no row in object_target_map, so the fallback target
        // comes back, and that target's own text must be "plan".
        EXPECT_EQ(target_type_view_strings.at(lookupOrEmpty(object_target_map, type)), "plan") << type;
    }
    // Matching is case-sensitive, so "Items" misses the row "items" and gives the fallback
    // TARGET_PLAN instead of TARGET_ITEM. In the same way "Turnout" becomes TYPE_POWER, so a
    // caller cannot tell a miss from a genuine "plan" or "power" by the result alone.
    EXPECT_EQ(lookupOrEmpty(target_type_unview_strings, "Items"), TARGET_PLAN);
    EXPECT_EQ(lookupOrEmpty(type_unview_strings, "Turnout"), TYPE_POWER);
    EXPECT_EQ(lookupOrEmpty(object_type_view_strings, OBJECT_TYPE_MEASURE), "");
    EXPECT_EQ(lookupOrEmpty(object_catalogue_map, OBJECT_TYPE_LOCOMOTIVE), CATALOGUE_TYPE_UNKNOWN);
    // The results are dropped because only the side effect matters. Reading a map with operator[]
    // would insert a row for each missing key, and the sizes below would then grow.
    for (int type = 0; type < 256; ++type) {
        lookupOrEmpty(object_type_view_strings, static_cast<object_types_t>(type));
        lookupOrEmpty(object_target_map, static_cast<object_types_t>(type));
        lookupOrEmpty(object_catalogue_map, static_cast<object_types_t>(type));
    }
    // These sizes are the row counts of the literals in the first test and have to change along
    // with them.
    EXPECT_EQ(object_type_view_strings.size(), 14u);
    EXPECT_EQ(target_type_view_strings.size(), 3u);
    EXPECT_EQ(target_type_unview_strings.size(), 3u);
    EXPECT_EQ(type_unview_strings.size(), 10u);
    EXPECT_EQ(object_target_map.size(), 13u);
    EXPECT_EQ(object_catalogue_map.size(), 5u);
}

// The same type text means different things under different targets: "signal" is a track plan
// microelement on the plan but a signal among the items. Pairs without a meaning, such as "items"
// with "track", give OBJECT_TYPE_UNKNOWN.
TEST(ObjectTypeTablesTest, WebRequestNamesAnObjectTypeByTargetAndType)
{
    struct Case {
        const char* target;
        const char* type;
        object_types_t expected;
    } cases[] = {
        {"plan", "power", OBJECT_TYPE_TRACKPLANMICROELEMENT},
        {"plan", "sensor", OBJECT_TYPE_TRACKPLANMICROELEMENT},
        {"plan", "signal", OBJECT_TYPE_TRACKPLANMICROELEMENT},
        {"plan", "accessory", OBJECT_TYPE_TRACKPLANMICROELEMENT},
        {"plan", "track", OBJECT_TYPE_TRACKPLANELEMENT},
        {"plan", "turnout", OBJECT_TYPE_TRACKPLANELEMENT},
        {"plan", "measure", OBJECT_TYPE_MEASURE},
        {"plan", "layer", OBJECT_TYPE_LAYER},
        {"plan", "trainItem", OBJECT_TYPE_UNKNOWN},
        {"plan", "train", OBJECT_TYPE_UNKNOWN},
        {"items", "signal", OBJECT_TYPE_SIGNAL},
        {"items", "turnout", OBJECT_TYPE_TURNOUT},
        {"items", "accessory", OBJECT_TYPE_ACCESSORY},
        {"items", "trainItem", OBJECT_TYPE_LOCOMOTIVE},
        {"items", "train", OBJECT_TYPE_TRAIN},
        {"items", "track", OBJECT_TYPE_UNKNOWN},
        {"items", "power", OBJECT_TYPE_UNKNOWN},
        {"items", "sensor", OBJECT_TYPE_UNKNOWN},
        {"system", "turnout", OBJECT_TYPE_UNKNOWN},
        // Unknown texts read as the plan and as "power".
        {"Items", "trainItem", OBJECT_TYPE_UNKNOWN},
        {"", "layer", OBJECT_TYPE_LAYER},
        {"items", "Train", OBJECT_TYPE_UNKNOWN},
        {"plan", "", OBJECT_TYPE_TRACKPLANMICROELEMENT},
    };
    for (const Case& c : cases) {
        // The fallbacks can be followed through the last cases. "Items" reads as the plan, which
        // has no "trainItem", so the result is unknown although "items" would give a locomotive.
        // "Train" reads as "power", which the items do not have. An empty type on the plan also
        // reads as "power" and so gives a microelement.
        EXPECT_EQ(objectTypeOfWebRequest(c.target, c.type), c.expected) << c.target << " " << c.type;
    }
}
