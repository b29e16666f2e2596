#ifndef NORVANE_TRACKPLAN_NETS_RAILNETPOSITION_H
#define NORVANE_TRACKPLAN_NETS_RAILNETPOSITION_H

#include "physics/si/Length.h"
#include "trackplan/nets/TrackPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Track;
class TrackSegment;

// A place on the rail net: a track and a place inside it. The segment fixes a
// track point and, with a walking direction, a heading.
class RailnetPosition {
public:
    RailnetPosition();
    RailnetPosition(Track* track, TrackSegment* segment, const physics::Length& length);
    virtual ~RailnetPosition();

    Track* track() const;
    TrackPosition trackPosition() const;
    // A track is set and the track position is valid.
    bool valid() const;

    bool operator==(const RailnetPosition& other) const;

private:
    Track* track__;
    TrackPosition trackPosition__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
