#include "tools/ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace norvane {
namespace tools {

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

bool ReplacedFile::write(const std::string& path, const std::string& text, mode_t mode)
{
    // mkostemp creates the new file exclusively: it never opens what is
    // there already, a link included.
    const std::string pattern = path + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool written = fchmod(fd, mode) == 0 && writeAll(fd, text);
    written = close(fd) == 0 && written;
    // rename() replaces a link under the name instead of following it.
    if (!written || std::rename(temporary.data(), path.c_str()) != 0) {
        unlink(temporary.data());
        return false;
    }
    return true;
}

} // namespace tools
} // namespace norvane
