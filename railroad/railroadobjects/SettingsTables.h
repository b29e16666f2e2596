#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_SETTINGSTABLES_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_SETTINGSTABLES_H

#include <string>
#include <unordered_map>

#include "template/Settings.h"

namespace norvane {
namespace railroadcontrol {

// The settings pages of the browser's system page.
enum setting_types_t {
    SETTING_TYPE_UNKNOWN = 0,
    SETTING_TYPE_NETWORK = 1,
    SETTING_TYPE_SECURITY = 2,
    SETTING_TYPE_POWER = 3,
    SETTING_TYPE_TRAIN_DETECTION = 4,
    SETTING_TYPE_SHUTDOWN = 5,
    SETTING_TYPE_BACKUP = 6,
    SETTING_TYPE_BASIC = 7,
    SETTING_TYPE_UPDATE = 8,
    SETTING_TYPE_HELP = 9,
    SETTING_TYPE_INFO = 10,
    SETTING_TYPE_CV_EDITOR = 11
};

// The "id" and the "type" under which each settings page travels to the browser.
extern const std::unordered_map<setting_types_t, std::string> settingTypeRootIdMap;
extern const std::unordered_map<setting_types_t, std::string> settingTypeRootTypeMap;
// Folder of the backup, restore and update files of each source; each ends
// with a slash so that a file name can follow directly.
extern const std::unordered_map<settings_file_source_t, std::string> settingsFileSourceToFolderMap;

} // namespace railroadcontrol
} // namespace norvane

#endif
