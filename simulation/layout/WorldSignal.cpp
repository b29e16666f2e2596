#include "simulation/layout/WorldSignal.h"

namespace norvane {
namespace simulation {

WorldSignal::WorldSignal(const CChainBrick& brick, const std::map<int, std::set<int>>& aspects)
    : aspects__(aspects), lamps__(brick, lampsOf__(aspects))
{
}

void WorldSignal::follow()
{
    lamps__.follow();
}

int WorldSignal::aspect() const
{
    for (const auto& aspect : aspects__) {
        if (aspect.second == lamps__.lit()) {
            return aspect.first;
        }
    }
    return -1;
}

const std::set<int>& WorldSignal::lit() const
{
    return lamps__.lit();
}

std::set<int> WorldSignal::lampsOf__(const std::map<int, std::set<int>>& aspects)
{
    std::set<int> lamps;
    for (const auto& aspect : aspects) {
        lamps.insert(aspect.second.begin(), aspect.second.end());
    }
    return lamps;
}

} // namespace simulation
} // namespace norvane
