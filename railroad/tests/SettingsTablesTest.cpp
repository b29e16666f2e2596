/*
 * Pins the constant lookup tables for settings pages, file folders, micro element kinds and bumper
 * placement to their expected contents. Entries are compared one by one, and a size check beside
 * them catches additional keys. Keys outside a table are tried as well, either through
 * lookupOrEmpty or by counting.
 */
#include <gtest/gtest.h>

#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/railroadobjects/trackplan/TrackplanEditingTables.h"

using namespace norvane;
using namespace norvane::railroadcontrol;

namespace {

// Pairs are compared with exact equality, so a table entry has to be the same decimal as here and
// not a rounded result of a calculation.
typedef std::pair<double, double> Position;

} // namespace

TEST(SettingsTablesTest, SettingsPagesAndFileFolders)
{
    const char* const ids[12] = {"unknown", "s1", "s2", "s3", "s4", "s5", "s6", "sysGeneral", "s8", "s9", "s10", "s11"};
    const char* const types[12] = {"unknown", "network", "security", "power", "trainDetection", "shutdown",
                                   "backup",  "basic",   "update",   "help",  "info",           "cvEditor"};
    // The page number is the index into both lists and, after the cast, the key of both maps. Page
    // 7 gives sysGeneral and basic, for example. A missing key makes at throw.
    for (int page = 0; page < 12; ++page) {
        EXPECT_EQ(settingTypeRootIdMap.at(setting_types_t(page)), ids[page]) << page;
        EXPECT_EQ(settingTypeRootTypeMap.at(setting_types_t(page)), types[page]) << page;
    }
    EXPECT_EQ(settingTypeRootIdMap.size(), 12u);
    EXPECT_EQ(settingTypeRootTypeMap.size(), 12u);
    EXPECT_EQ(settingsFileSourceToFolderMap,
              (std::unordered_map<settings_file_source_t, std::string>{
                  {SETTINGS_FILE_SOURCE_MICROSD, "/mnt/sdcard/"},
                  {SETTINGS_FILE_SOURCE_UPLOAD, "/usr/share/nginx/html/uploads/"}}));
    // The key 2 is not in the map and gives an empty folder. The size check after it shows that
    // the lookup did not insert the key, as the index operator would.
    EXPECT_EQ(lookupOrEmpty(settingsFileSourceToFolderMap, settings_file_source_t(2)), "");
    EXPECT_EQ(settingsFileSourceToFolderMap.size(), 2u);
}

TEST(SettingsTablesTest, MicroElementKindsWithAnItemObject)
{
    EXPECT_EQ(microElementTypeToObjectTypeMap,
              (std::unordered_map<int, object_types_t>{
                  {2, OBJECT_TYPE_SIGNAL}, {3, OBJECT_TYPE_POWERSUPPLY}, {4, OBJECT_TYPE_ACCESSORY}, {15, OBJECT_TYPE_SENSOR}}));
    // These are the kinds from 1 to 15 without an entry of their own.
    for (int kind : {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
        EXPECT_EQ(lookupOrEmpty(microElementTypeToObjectTypeMap, kind), OBJECT_TYPE_UNKNOWN) << kind;
    }
    EXPECT_EQ(microElementTypeToObjectTypeMap.size(), 4u);
}

TEST(SettingsTablesTest, BumperPlacementByRotation)
{
    struct Row {
        int rotation;
        Position delimiter;
        Position german;
        Position swiss;
        std::pair<int, int> cell;
    } rows[] = {
        {0, {0.5, 0.25}, {0.75, 0.05}, {0.25, 0.05}, {0, 1}},
        {45, {0.75, 0.25}, {0.95, 0.25}, {0.75, 0.05}, {-1, 1}},
        {90, {0.75, 0.5}, {0.95, 0.75}, {0.95, 0.25}, {-1, 0}},
        {135, {0.75, 0.75}, {0.75, 0.95}, {0.95, 0.75}, {-1, -1}},
        {180, {0.5, 0.75}, {0.25, 0.95}, {0.75, 0.95}, {0, -1}},
        {225, {0.25, 0.75}, {0.05, 0.75}, {0.25, 0.95}, {1, -1}},
        {270, {0.25, 0.5}, {0.05, 0.25}, {0.05, 0.75}, {1, 0}},
        {315, {0.25, 0.25}, {0.25, 0.05}, {0.05, 0.25}, {1, 1}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(lutBumperRotToDelimiterMicroPos.at(row.rotation), row.delimiter) << row.rotation;
        // For the comparison of the two systems, adding 315 and taking the rest modulo 360 steps
        // back by 45 degrees without going negative. Rotation 45 looks at 0, and 0 wraps round to
        // 315, whose German position 0.25, 0.05 is the Swiss one at 0.
        const auto& signal = lutBumperRotToSignalMicroPosSepCoords.at(row.rotation);
        EXPECT_EQ(signal.size(), 2u);
        EXPECT_EQ(signal.at(SIGNAL_SYSTEM_GERMAN), row.german) << row.rotation;
        EXPECT_EQ(signal.at(SIGNAL_SYSTEM_SWISS), row.swiss) << row.rotation;
        // The Swiss signal stands where the German one of the previous step does.
        EXPECT_EQ(row.swiss, lutBumperRotToSignalMicroPosSepCoords.at((row.rotation + 315) % 360).at(SIGNAL_SYSTEM_GERMAN));
        EXPECT_EQ(lutBumperRotToSignalCoordCorrrection.at(row.rotation), row.cell) << row.rotation;
    }
    EXPECT_EQ(lutBumperRotToDelimiterMicroPos.size(), 8u);
    EXPECT_EQ(lutBumperRotToSignalMicroPosSepCoords.size(), 8u);
    EXPECT_EQ(lutBumperRotToSignalCoordCorrrection.size(), 8u);
    // 30 is no multiple of 45. The tables hold only the eight steps and do not round a rotation to
    // the nearest one.
    EXPECT_EQ(lutBumperRotToDelimiterMicroPos.count(30), 0u);
    EXPECT_EQ(lutBumperRotToSignalMicroPosSepCoords.count(30), 0u);
    EXPECT_EQ(lutBumperRotToSignalCoordCorrrection.count(30), 0u);
}
