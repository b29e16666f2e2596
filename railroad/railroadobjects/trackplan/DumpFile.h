#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_TRACKPLAN_DUMPFILE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_TRACKPLAN_DUMPFILE_H

#include <string>

namespace norvane {
namespace railroadcontrol {

// One diagnostic dump file in the configured dump folder. Writing puts the
// text into a new file of its own beside it, which then takes the dump's
// name: a reader never sees half a dump, and whatever stood under the name
// (a link too) is replaced, never written through.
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
