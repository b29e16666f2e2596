/*
 * Walks the plan's segments to gather their blocks, and finds a block by comparing its connector
 * with a power supply. The list is built anew on each call, so a lookup follows the plan as it
 * stands.
 */
#include "simulation/layout/LayoutTrackplan.h"

#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/nets/blocknet/Blocknet.h"

namespace norvane {
namespace simulation {

using railroadcontrol::trackplan::Block;

std::vector<Block*> LayoutTrackplan::blocks() const
{
    std::vector<Block*> all;
    for (railroadcontrol::trackplan::Segment* segment : segments_) {
        if (segment->blocknet == nullptr) {
            continue;
        }
        for (Block* block : segment->blocknet->blocks()) {
            all.push_back(block);
        }
    }
    return all;
}

Block* LayoutTrackplan::blockOf(const railroadcontrol::trackplan::PowerSupply* supply) const
{
    for (Block* block : blocks()) {
        // A null supply must not match a block whose connector is null too.
        if (supply != nullptr && block->connector() == supply) {
            return block;
        }
    }
    return nullptr;
}

} // namespace simulation
} // namespace norvane
