#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_SETTINGSFILE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_SETTINGSFILE_H

#include <string>

namespace norvane {
namespace railroadcontrol {

// A backup, restore or update file that the browser names within the folder
// of its file source. The name comes from the browser and ends up as an
// argument of an installation script, so only a plain name of a file that
// lies in the folder is taken.
class SettingsFile {
public:
    // True for a name that stays inside its folder: not empty, not "." or
    // "..", and without a slash or a NUL byte.
    static bool isPlainFileName(const std::string& name);

    // The folder (ending with a slash) followed by the name, or the empty
    // text, with a log line, when the folder is empty, the name is not plain
    // or no regular file of that name lies in the folder.
    static std::string pathInFolder(const std::string& folder, const std::string& name);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
