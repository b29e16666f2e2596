#ifndef NORVANE_SIMULATION_LAYOUT_LAYOUTTRACKPLAN_H
#define NORVANE_SIMULATION_LAYOUT_LAYOUTTRACKPLAN_H

#include <vector>

#include "railroad/railroadobjects/trackplan/ATrackplan.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
class Block;
class PowerSupply;
} // namespace trackplan
} // namespace railroadcontrol

namespace simulation {

// The trackplan of the simulated world, built from the views by the plan
// manager's own code, whose blocks the world looks up.
class LayoutTrackplan : public railroadcontrol::ATrackplan {
public:
    // Every block of every analysed segment.
    std::vector<railroadcontrol::trackplan::Block*> blocks() const;
    // The block the power supply feeds; null when it feeds none.
    railroadcontrol::trackplan::Block* blockOf(const railroadcontrol::trackplan::PowerSupply* supply) const;
};

} // namespace simulation
} // namespace norvane

#endif
