#ifndef NORVANE_SIMULATION_BOARD_CBOARDCHAIN_H
#define NORVANE_SIMULATION_BOARD_CBOARDCHAIN_H

#include <string>

#include "simulation/chain/CSimulatedChain.h"

namespace norvane {
namespace simulation {

// The simulated device chain of a board, loaded from a chain file and put on
// the board's bus (hardware::BoardBus) for as long as it lives. A board
// object made while it lives talks to its devices.
class CBoardChain {
public:
    explicit CBoardChain(const std::string& chainFile);
    virtual ~CBoardChain();

    CSimulatedChain& chain();

    CBoardChain(const CBoardChain&) = delete;
    CBoardChain& operator=(const CBoardChain&) = delete;

private:
    CSimulatedChain chain__;
};

} // namespace simulation
} // namespace norvane

#endif
