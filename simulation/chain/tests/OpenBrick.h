#ifndef NORVANE_SIMULATION_CHAIN_TESTS_OPENBRICK_H
#define NORVANE_SIMULATION_CHAIN_TESTS_OPENBRICK_H

#include <string>

#include "simulation/chain/CChainBrick.h"

namespace norvane {
namespace simulation {

// A chain brick whose lines the test hands over as its bus endpoint hands
// them.
template <typename Brick>
class OpenBrick : public Brick {
public:
    using Brick::Brick;
    using Brick::onAsciiCommand;
};

// A brick's description with that serial, every other member its default.
inline CChainBrick::description_t describedBrick(const std::string& serial)
{
    CChainBrick::description_t d;
    d.serial = serial;
    return d;
}

} // namespace simulation
} // namespace norvane

#endif
