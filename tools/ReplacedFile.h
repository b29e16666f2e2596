#ifndef NORVANE_TOOLS_REPLACEDFILE_H
#define NORVANE_TOOLS_REPLACEDFILE_H

#include <sys/types.h>

#include <string>

namespace norvane {
namespace tools {

// Writes a file whole by putting the text into a new file of its own beside
// it, which then takes the file's name: a reader never sees half a file, and
// whatever stood under the name (a link too) is replaced, never written
// through.
class ReplacedFile {
public:
    // False when the file could not be written; the old one then stays.
    static bool write(const std::string& path, const std::string& text, mode_t mode);
};

} // namespace tools
} // namespace norvane

#endif
