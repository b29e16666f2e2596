#include "railroad/railroadobjects/trackplan/DumpFile.h"

#include "tools/Configuration.h"
#include "tools/ReplacedFile.h"

namespace norvane {
namespace railroadcontrol {

DumpFile::DumpFile(const std::string& name) : path__()
{
    std::string folder = tools::Configuration::getInstance()->get(tools::Configuration::KEY_DUMP_FOLDER);
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    path__ = folder + name;
}

const std::string& DumpFile::path() const
{
    return path__;
}

bool DumpFile::write(const std::string& text) const
{
    // Readable like a file opened for writing with the usual mask.
    return tools::ReplacedFile::write(path__, text, 0644);
}

} // namespace railroadcontrol
} // namespace norvane
