/*
 * Presents light and form signals through one interface. The constructor used decides the kind for
 * good: exactly one of lamps__ and arm__ is set, and the methods branch on which. aspect()
 * reflects the lines taken by the last follow().
 */
#include "simulation/layout/WorldSignal.h"

namespace norvane {
namespace simulation {

namespace {

const std::set<int> NONE;

} // namespace

WorldSignal::WorldSignal(const CChainBrick& brick, const std::map<int, std::set<int>>& aspects)
    : aspects__(aspects), lamps__(new WorldLamps(brick, lampsOf__(aspects))), arm__()
{
}

WorldSignal::WorldSignal(const CChainBrick& brick, const std::map<int, int>& outputs, int aspect)
    : aspects__(), lamps__(), arm__(new PulseDrive(brick, outputs, aspect))
{
}

void WorldSignal::follow(uint64_t nowNs)
{
    if (arm__ != nullptr) {
        arm__->follow(nowNs);
    } else {
        lamps__->follow();
    }
}

int WorldSignal::aspect() const
{
    if (arm__ != nullptr) {
        return arm__->position();
    }
    // The sets must match exactly: with aspect 2 on lamp 1 and aspect 3 on lamps 1 and 3, lit {1,
    // 3} gives 3. Of aspects with equal sets, the lowest number wins.
    for (const auto& aspect : aspects__) {
        if (aspect.second == lamps__->lit()) {
            return aspect.first;
        }
    }
    return -1;
}

const std::set<int>& WorldSignal::lit() const
{
    return lamps__ != nullptr ? lamps__->lit() : NONE;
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
