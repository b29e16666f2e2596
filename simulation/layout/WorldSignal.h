#ifndef NORVANE_SIMULATION_LAYOUT_WORLDSIGNAL_H
#define NORVANE_SIMULATION_LAYOUT_WORLDSIGNAL_H

#include <map>
#include <set>

#include "simulation/layout/BrickLines.h"

namespace norvane {
namespace simulation {

class CChainBrick;

// A light signal head of the simulated world: lamps on outputs of the brick
// it is wired to, lit and put out only by the charlieplexed lines the brick
// gets while it runs its charlieplexed outputs ("charlie pwm <output>
// <brightness> <current>", and the end state of a "charlie fade"). It shows
// the aspect whose lamps are the ones lit.
class WorldSignal {
public:
    // Aspect to the lamps (output numbers, as the brick's lines count them)
    // it lights; the head's lamps are all of them, all dark at first. The
    // brick must outlive the head.
    WorldSignal(const CChainBrick& brick, const std::map<int, std::set<int>>& aspects);

    // Takes the lines the brick got since the last call.
    void follow();
    // The aspect shown; -1 while the lamps lit are no aspect's.
    int aspect() const;
    const std::set<int>& lit() const;

private:
    void light__(int output, bool on);

    BrickLines lines__;
    std::map<int, std::set<int>> aspects__;
    std::set<int> lamps__;
    std::set<int> lit__;
};

} // namespace simulation
} // namespace norvane

#endif
