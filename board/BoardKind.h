#ifndef NORVANE_BOARD_BOARDKIND_H
#define NORVANE_BOARD_BOARDKIND_H

#include <string>

namespace norvane {
namespace hardware {

enum board_kind_t {
    BOARD_KIND_REAL = 0,
    BOARD_KIND_SIMULATED = 1
};

// Which board the process drives: the real one, or the simulated one whose
// devices are files below a folder of its own. The installation configuration
// chooses ("real", "simulated" or "auto"); "auto" takes the real board only
// where its model file names the board's processor.
class BoardKind {
public:
    static board_kind_t current();

    // The path of a device file named by a configuration key: as configured on
    // the real board, below the simulation folder on the simulated one (whose
    // missing folders are made on the way, for their owner only).
    static std::string devicePath(const char* key);
    static std::string simulationFolder();
    // Flags added to every open of a device file: on the simulated board its
    // files are plain files in a folder of ours, and a symbolic link planted
    // there is never followed.
    static int openFlags();
};

} // namespace hardware
} // namespace norvane

#endif
