#ifndef NORVANE_SIMULATION_DRIVER_RAILSTRETCH_H
#define NORVANE_SIMULATION_DRIVER_RAILSTRETCH_H

#include "trackplan/position/TrackplanDirection.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
class Block;
class Track;
} // namespace trackplan
} // namespace railroadcontrol

namespace simulation {

// A piece of one track under a train inside one block, walked in the train's
// direction of travel. `from` and `to` are millimetres from where a walk in
// that direction enters the track; `from` is the end nearer the tail.
struct RailStretch {
    railroadcontrol::trackplan::Track* track;
    railroadcontrol::trackplan::TrackplanDirection direction;
    double from;
    double to;
    railroadcontrol::trackplan::Block* block;

    double length() const;
    // The same piece seen walking the other way along a track of that length.
    RailStretch reversed(double trackLength) const;
};

} // namespace simulation
} // namespace norvane

#endif
