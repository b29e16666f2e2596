#ifndef NORVANE_SIMULATION_BOARD_CSIMULATEDBRAIN_H
#define NORVANE_SIMULATION_BOARD_CSIMULATEDBRAIN_H

#include <string>

#include "hardware/brain/Brain.h"
#include "simulation/board/CBoardChain.h"

namespace norvane {
namespace simulation {

// The controller board on the simulated board: the board object whose bus
// carries the simulated device chain of a chain file. The chain is made
// before the board object and goes after it.
class CSimulatedBrain : private CBoardChain, public hardware::Brain {
public:
    explicit CSimulatedBrain(const std::string& chainFile);
    virtual ~CSimulatedBrain();

    // The device models, for fault switches and checks.
    using CBoardChain::chain;
};

} // namespace simulation
} // namespace norvane

#endif
