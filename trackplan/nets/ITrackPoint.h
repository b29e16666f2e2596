#ifndef NORVANE_TRACKPLAN_NETS_ITRACKPOINT_H
#define NORVANE_TRACKPLAN_NETS_ITRACKPOINT_H

#include "trackplan/position/TrackplanMicroPosition.h"
#include "trackplan/position/TrackplanPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// What a rail-net walk searches for on a track.
enum track_point_type_t : int {
    TRACK_POINT_TYPE_UNKNOWN = 0,
    TRACK_POINT_TYPE_SIGNAL = 1,
    TRACK_POINT_TYPE_INTERSECTION = 2,
    TRACK_POINT_TYPE_ISOLATOR = 3,
    TRACK_POINT_TYPE_CONTACT = 4,
    TRACK_POINT_TYPE_OTHERS = 5
};

// For which walking direction along its track a point counts: FORWARDS only
// for walks going FORWARD, BACKWARDS only for walks going INVERSE.
enum track_point_directional_validity_t : int {
    TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS = 0,
    TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS = 1,
    TRACK_POINT_DIRECTIONAL_VALIDITY_BOTH = 2,
    TRACK_POINT_DIRECTIONAL_VALIDITY_NONE = 3
};

// Anything a walk along a track can meet: a micro element or an intersection.
class ITrackPoint {
public:
    virtual ~ITrackPoint() {}

    virtual track_point_type_t trackPointType() const = 0;
    virtual track_point_directional_validity_t directionalValidity() const = 0;
    // The plan cell of the point and its place inside the cell.
    virtual TrackplanPosition position() const = 0;
    virtual TrackplanMicroPosition microPosition() const = 0;

protected:
    ITrackPoint() {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
