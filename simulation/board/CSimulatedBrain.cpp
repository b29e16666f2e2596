/*
 * Base order matters: CBoardChain installs its bus before the hardware::Brain constructor runs.
 */
#include "simulation/board/CSimulatedBrain.h"

namespace norvane {
namespace simulation {

CSimulatedBrain::CSimulatedBrain(const std::string& chainFile, const std::string& layoutFile)
    : CBoardChain(chainFile, layoutFile), hardware::Brain()
{
}

CSimulatedBrain::~CSimulatedBrain() {}

} // namespace simulation
} // namespace norvane
