#ifndef NORVANE_SIMULATION_BOARD_CBOARDCHAIN_H
#define NORVANE_SIMULATION_BOARD_CBOARDCHAIN_H

#include <memory>
#include <string>

#include "simulation/chain/CSimulatedChain.h"
#include "simulation/layout/SimulatedLayout.h"

namespace norvane {
namespace simulation {

// The simulated device chain of a board, loaded from a chain file and put on
// the board's bus (hardware::BoardBus) for as long as it lives, with the
// layout of a layout file around its devices when one is named. A board
// object made while it lives talks to its devices.
class CBoardChain {
public:
    // An empty `layoutFile`: no layout; the devices report no trains.
    CBoardChain(const std::string& chainFile, const std::string& layoutFile);
    virtual ~CBoardChain();

    CSimulatedChain& chain();
    // Null without a layout.
    SimulatedLayout* layout();

    CBoardChain(const CBoardChain&) = delete;
    CBoardChain& operator=(const CBoardChain&) = delete;

private:
    CSimulatedChain chain__;
    std::unique_ptr<SimulatedLayout> layout__;
};

} // namespace simulation
} // namespace norvane

#endif
