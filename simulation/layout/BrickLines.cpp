#include "simulation/layout/BrickLines.h"

#include <algorithm>

#include "simulation/chain/CChainBrick.h"

namespace norvane {
namespace simulation {

BrickLines::BrickLines(const CChainBrick& brick) : brick__(brick), seen__(brick.commandCount()) {}

std::vector<std::string> BrickLines::take(int systemMode)
{
    const std::vector<std::string>& lines = brick__.commands();
    const size_t count = brick__.commandCount();
    std::vector<std::string> taken;
    // Each transfer carries one line and the world looks after each, so the
    // brick's mode now is the one the new lines met, and the brick still
    // keeps every line since the last look.
    if (brick__.systemMode() == systemMode) {
        const size_t fresh = std::min(count - seen__, lines.size());
        taken.assign(lines.end() - static_cast<std::ptrdiff_t>(fresh), lines.end());
    }
    seen__ = count;
    return taken;
}

} // namespace simulation
} // namespace norvane
