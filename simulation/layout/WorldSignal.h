#ifndef NORVANE_SIMULATION_LAYOUT_WORLDSIGNAL_H
#define NORVANE_SIMULATION_LAYOUT_WORLDSIGNAL_H

#include <map>
#include <set>

#include "simulation/layout/WorldLamps.h"

namespace norvane {
namespace simulation {

class CChainBrick;

// A light signal head of the simulated world: its lamps (WorldLamps) on
// outputs of the brick it is wired to. It shows the aspect whose lamps are
// the ones lit.
class WorldSignal {
public:
    // Aspect to the lamps (output numbers, as the brick's lines count them)
    // it lights; the head's lamps are all of them. The brick must outlive
    // the head.
    WorldSignal(const CChainBrick& brick, const std::map<int, std::set<int>>& aspects);

    // Takes the lines the brick got since the last call.
    void follow();
    // The aspect shown; -1 while the lamps lit are no aspect's.
    int aspect() const;
    const std::set<int>& lit() const;

private:
    static std::set<int> lampsOf__(const std::map<int, std::set<int>>& aspects);

    std::map<int, std::set<int>> aspects__;
    WorldLamps lamps__;
};

} // namespace simulation
} // namespace norvane

#endif
