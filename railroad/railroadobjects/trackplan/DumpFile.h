#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_TRACKPLAN_DUMPFILE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_TRACKPLAN_DUMPFILE_H

#include <string>

namespace norvane {
namespace railroadcontrol {

// One diagnostic dump file in the configured dump folder, written whole
// through a new file and a rename (tools::ReplacedFile).
class DumpFile {
public:
    explicit DumpFile(const std::string& name);

    const std::string& path() const;
    // False when the dump could not be written; the old one then stays.
    bool write(const std::string& text) const;

private:
    std::string path__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
