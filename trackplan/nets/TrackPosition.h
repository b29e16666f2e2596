#ifndef NORVANE_TRACKPLAN_NETS_TRACKPOSITION_H
#define NORVANE_TRACKPLAN_NETS_TRACKPOSITION_H

#include "physics/si/Length.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class TrackSegment;

// A place inside a track: a segment and an offset along it.
class TrackPosition {
public:
    TrackPosition();
    TrackPosition(TrackSegment* segment, const physics::Length& length);
    virtual ~TrackPosition();

    TrackSegment* trackSegment() const;
    physics::Length length() const;
    // A segment is set.
    bool valid() const;

    bool operator==(const TrackPosition& other) const;

private:
    TrackSegment* trackSegment__;
    physics::Length length__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
