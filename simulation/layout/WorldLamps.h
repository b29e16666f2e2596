#ifndef NORVANE_SIMULATION_LAYOUT_WORLDLAMPS_H
#define NORVANE_SIMULATION_LAYOUT_WORLDLAMPS_H

#include <set>

#include "simulation/layout/BrickLines.h"

namespace norvane {
namespace simulation {

class CChainBrick;

// Lamps of the simulated world on outputs of a brick, lit and put out only
// by the charlieplexed lines the brick gets while it runs its charlieplexed
// outputs: "charlie pwm <output> <brightness> <current>", "charlie blink 0
// <output> ..." (lit while it blinks) and the end state of "charlie fade 0
// <outputs> <level> <ms> false <wait ms> <outputs> <level> <ms> <current>",
// which takes a first list of outputs to its level and then a second one to
// its own ("0" for none).
class WorldLamps {
public:
    // All dark at first. The brick must outlive the lamps.
    WorldLamps(const CChainBrick& brick, const std::set<int>& lamps);

    // Takes the lines the brick got since the last call.
    void follow();
    const std::set<int>& lit() const;

private:
    void light__(int output, bool on);
    void light__(const std::string& outputs, bool on);

    BrickLines lines__;
    std::set<int> lamps__;
    std::set<int> lit__;
};

} // namespace simulation
} // namespace norvane

#endif
