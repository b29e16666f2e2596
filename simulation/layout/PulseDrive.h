#ifndef NORVANE_SIMULATION_LAYOUT_PULSEDRIVE_H
#define NORVANE_SIMULATION_LAYOUT_PULSEDRIVE_H

#include <cstdint>
#include <map>

#include "simulation/layout/BrickLines.h"
#include "trackplan/elements/IItemModel.h"

namespace norvane {
namespace simulation {

class CChainBrick;

// A drive of the simulated world that coils move: a turnout's blades or a
// form signal's arm. It stands in one state and moves only when the brick
// it is wired to pulses one of its outputs ("charliePulse set <output> ..."
// while the brick runs its pulse outputs); it stands in the output's state
// once the pulse has lasted its length, and a later pulse before that takes
// over. As the item model of a turnout's element it is the state the trains
// cross the element in.
class PulseDrive : public railroadcontrol::trackplan::IItemModel {
public:
    // `outputs` maps the brick's output numbers, as the lines count them, to
    // the state each one throws. The brick must outlive the drive.
    PulseDrive(const CChainBrick& brick, const std::map<int, int>& outputs, int state);

    statemachine::State state() override;
    // Takes the lines the brick got since the last call; `nowNs` is the
    // world's time.
    void follow(uint64_t nowNs);
    // The state it stands in.
    int position() const;

private:
    void pulse__(int output, int durationMs, uint64_t nowNs);

    BrickLines lines__;
    std::map<int, int> outputs__;
    int position__;
    bool moving__;
    int target__;
    uint64_t arrivalNs__;
};

} // namespace simulation
} // namespace norvane

#endif
