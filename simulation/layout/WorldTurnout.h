#ifndef NORVANE_SIMULATION_LAYOUT_WORLDTURNOUT_H
#define NORVANE_SIMULATION_LAYOUT_WORLDTURNOUT_H

#include <cstdint>
#include <map>

#include "simulation/layout/BrickLines.h"
#include "trackplan/elements/IItemModel.h"

namespace norvane {
namespace simulation {

class CChainBrick;

// A turnout of the simulated world: its blades lie in one switch state of
// its element and move only when the brick its drive is wired to pulses one
// of the drive's outputs ("charliePulse set <output> ..." while the brick
// runs its pulse outputs). They lie in the output's state once the pulse has
// lasted its length; a later pulse before that takes over. The trains cross
// the element as the blades lie.
class WorldTurnout : public railroadcontrol::trackplan::IItemModel {
public:
    // `outputs` maps the brick's output numbers, as the lines count them, to
    // the switch state each one throws. The brick must outlive the turnout.
    WorldTurnout(const CChainBrick& brick, const std::map<int, int>& outputs, int state);

    statemachine::State state() override;
    // Takes the lines the brick got since the last call; `nowNs` is the
    // world's time.
    void follow(uint64_t nowNs);
    // The state the blades lie in.
    int lying() const;

private:
    void pulse__(int output, int durationMs, uint64_t nowNs);

    BrickLines lines__;
    std::map<int, int> outputs__;
    int lying__;
    bool moving__;
    int target__;
    uint64_t arrivalNs__;
};

} // namespace simulation
} // namespace norvane

#endif
