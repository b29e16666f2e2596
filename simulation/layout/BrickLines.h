#ifndef NORVANE_SIMULATION_LAYOUT_BRICKLINES_H
#define NORVANE_SIMULATION_LAYOUT_BRICKLINES_H

#include <cstddef>
#include <string>
#include <vector>

namespace norvane {
namespace simulation {

class CChainBrick;

// The output lines a brick acts on, as an item of the world wired to it
// sees them: each line once, and only while the brick runs the system mode
// that drives such outputs.
class BrickLines {
public:
    // Lines the brick got before are not taken. The brick must outlive it.
    explicit BrickLines(const CChainBrick& brick);

    // The lines since the last call that met the brick in `systemMode`.
    std::vector<std::string> take(int systemMode);

private:
    const CChainBrick& brick__;
    // Lines the brick had received at the last look, counted from its start.
    size_t seen__;
};

} // namespace simulation
} // namespace norvane

#endif
