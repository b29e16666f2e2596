/*
 * Holds the constant texts for the settings pages and the folders of the file sources. Both page
 * tables use the same keys, so a new page type needs a row in each. Folders can be had from a
 * fixed table or, through settingsFileSourceFolder(), from the configuration.
 */
#include "railroad/railroadobjects/SettingsTables.h"

#include "tools/Configuration.h"

namespace norvane {
namespace railroadcontrol {

// Most ids are "s" plus the type number, as 8 gives "s8", but type 7 gives "sysGeneral", so an id
// cannot be computed from the number.
const std::unordered_map<setting_types_t, std::string> settingTypeRootIdMap = {
    {SETTING_TYPE_UNKNOWN, "unknown"}, {SETTING_TYPE_NETWORK, "s1"}, {SETTING_TYPE_SECURITY, "s2"},
    {SETTING_TYPE_POWER, "s3"},        {SETTING_TYPE_TRAIN_DETECTION, "s4"}, {SETTING_TYPE_SHUTDOWN, "s5"},
    {SETTING_TYPE_BACKUP, "s6"},       {SETTING_TYPE_BASIC, "sysGeneral"},   {SETTING_TYPE_UPDATE, "s8"},
    {SETTING_TYPE_HELP, "s9"},         {SETTING_TYPE_INFO, "s10"},           {SETTING_TYPE_CV_EDITOR, "s11"},
};

const std::unordered_map<setting_types_t, std::string> settingTypeRootTypeMap = {
    {SETTING_TYPE_UNKNOWN, "unknown"},
    {SETTING_TYPE_NETWORK, "network"},
    {SETTING_TYPE_SECURITY, "security"},
    {SETTING_TYPE_POWER, "power"},
    {SETTING_TYPE_TRAIN_DETECTION, "trainDetection"},
    {SETTING_TYPE_SHUTDOWN, "shutdown"},
    {SETTING_TYPE_BACKUP, "backup"},
    {SETTING_TYPE_BASIC, "basic"},
    {SETTING_TYPE_UPDATE, "update"},
    {SETTING_TYPE_HELP, "help"},
    {SETTING_TYPE_INFO, "info"},
    {SETTING_TYPE_CV_EDITOR, "cvEditor"},
};

// settingsFileSourceFolder() does not read this table, so a path changed here leaves its answer as
// it was.
const std::unordered_map<settings_file_source_t, std::string> settingsFileSourceToFolderMap = {
    {SETTINGS_FILE_SOURCE_MICROSD, "/mnt/sdcard/"},
    {SETTINGS_FILE_SOURCE_UPLOAD, "/usr/share/nginx/html/uploads/"},
};

std::string settingsFileSourceFolder(int source)
{
    const tools::Configuration* configuration = tools::Configuration::getInstance();
    switch (source) {
    case SETTINGS_FILE_SOURCE_MICROSD:
        return configuration->get(tools::Configuration::KEY_MICROSD_FOLDER);
    case SETTINGS_FILE_SOURCE_UPLOAD:
        return configuration->get(tools::Configuration::KEY_UPLOAD_FOLDER);
    default:
        // The source is a plain int, so a number outside the two cases can arrive;
        // SettingsFile::pathInFolder() refuses the empty folder given for it.
        return "";
    }
}

} // namespace railroadcontrol
} // namespace norvane
