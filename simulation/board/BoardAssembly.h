#ifndef NORVANE_SIMULATION_BOARD_BOARDASSEMBLY_H
#define NORVANE_SIMULATION_BOARD_BOARDASSEMBLY_H

#include <string>

#include "hardware/brain/Brain.h"

namespace norvane {
namespace simulation {

// Where the program is assembled: the controller board object for the board
// the installation configuration chooses. The hardware library knows nothing
// of the simulation; this is the one place that picks between the two.
class BoardAssembly {
public:
    // The real board object, or on the simulated board one whose bus carries
    // the device chain of the configured chain file, in the configured
    // layout. Owned by the caller.
    static hardware::Brain* buildBrain();
    // The configured chain file, or the example chain when none is configured.
    static std::string chainFile();
    // The configured layout file; empty for none.
    static std::string layoutFile();
};

} // namespace simulation
} // namespace norvane

#endif
