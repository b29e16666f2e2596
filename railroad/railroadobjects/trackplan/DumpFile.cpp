#include "railroad/railroadobjects/trackplan/DumpFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/Configuration.h"

namespace norvane {
namespace railroadcontrol {

namespace {

bool writeAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        ssize_t done = ::write(fd, text.data() + written, text.size() - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        written += static_cast<size_t>(done);
    }
    return true;
}

} // namespace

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
    // mkostemp creates the new file exclusively: it never opens what is
    // there already, a link included.
    const std::string pattern = path__ + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Readable like a file opened for writing with the usual mask.
    bool written = fchmod(fd, 0644) == 0 && writeAll(fd, text);
    written = close(fd) == 0 && written;
    // rename() replaces a link under the name instead of following it.
    if (!written || std::rename(temporary.data(), path__.c_str()) != 0) {
        unlink(temporary.data());
        return false;
    }
    return true;
}

} // namespace railroadcontrol
} // namespace norvane
