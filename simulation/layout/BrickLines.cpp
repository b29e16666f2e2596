#include "simulation/layout/BrickLines.h"

#include "simulation/chain/CChainBrick.h"

namespace norvane {
namespace simulation {

BrickLines::BrickLines(const CChainBrick& brick) : brick__(brick), seen__(brick.commands().size()) {}

std::vector<std::string> BrickLines::take(int systemMode)
{
    const std::vector<std::string>& lines = brick__.commands();
    std::vector<std::string> taken;
    // Each transfer carries one line and the world looks after each, so the
    // brick's mode now is the one the new lines met.
    if (brick__.systemMode() == systemMode) {
        taken.assign(lines.begin() + static_cast<std::ptrdiff_t>(seen__), lines.end());
    }
    seen__ = lines.size();
    return taken;
}

} // namespace simulation
} // namespace norvane
