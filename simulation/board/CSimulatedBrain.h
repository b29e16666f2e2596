#ifndef NORVANE_SIMULATION_BOARD_CSIMULATEDBRAIN_H
#define NORVANE_SIMULATION_BOARD_CSIMULATEDBRAIN_H

#include <string>

#include "hardware/brain/Brain.h"
#include "simulation/board/CBoardChain.h"

namespace norvane {
namespace simulation {

// The controller board on the simulated board: the board object whose bus
// carries the simulated device chain of a chain file, in the layout of a
// layout file when one is named. The chain and its layout are made before
// the board object and go after it.
class CSimulatedBrain : private CBoardChain, public hardware::Brain {
public:
    CSimulatedBrain(const std::string& chainFile, const std::string& layoutFile);
    virtual ~CSimulatedBrain();

    // The device models, for fault switches and checks.
    using CBoardChain::chain;
    using CBoardChain::layout;
};

} // namespace simulation
} // namespace norvane

#endif
