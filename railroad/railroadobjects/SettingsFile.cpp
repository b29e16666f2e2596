/*
 * Joins a folder and a file name into a path after three checks in turn: folder given, name plain,
 * regular file present. The first that fails ends in the empty text.
 */
#include "railroad/railroadobjects/SettingsFile.h"

#include <sys/stat.h>

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

bool SettingsFile::isPlainFileName(const std::string& name)
{
    // A NUL byte would end path.c_str() early, so stat() would look at a shorter path than the
    // text returned.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string SettingsFile::pathInFolder(const std::string& folder, const std::string& name)
{
    // The name itself is not logged: it is browser text.
    if (folder.empty()) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "no folder for the file source");
        return "";
    }
    if (!isPlainFileName(name)) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "file name refused: not a plain file name");
        return "";
    }
    std::string path = folder + name;
    struct stat status;
    // stat() also succeeds for a directory, so the S_ISREG test is what refuses a subfolder's
    // name.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "file name refused: no such file in %s",
               folder.c_str());
        return "";
    }
    return path;
}

} // namespace railroadcontrol
} // namespace norvane
