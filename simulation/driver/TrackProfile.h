#ifndef NORVANE_SIMULATION_DRIVER_TRACKPROFILE_H
#define NORVANE_SIMULATION_DRIVER_TRACKPROFILE_H

#include <vector>

#include "trackplan/position/TrackplanDirection.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
class Track;
class TrackPoint;
} // namespace trackplan
} // namespace railroadcontrol

namespace simulation {

// The points of one track in walking order, each with its distance in
// millimetres from where the walk enters the track. A track segment is as
// long as the layout model counts it (its element length) times the
// standard element length, so the driver's distances are the ones the
// trackers learn and count in.
class TrackProfile {
public:
    struct point_t {
        railroadcontrol::trackplan::TrackPoint* point;
        double at;
    };

    TrackProfile(railroadcontrol::trackplan::Track* track,
                 const railroadcontrol::trackplan::TrackplanDirection& direction, double elementLengthMm);

    double length() const;
    // The points with from < at <= to, or from <= at <= to when the start
    // counts, in walking order.
    std::vector<point_t> pointsWithin(double from, double to, bool withStart) const;
    // The distance of the point, or -1 when it is not on the track.
    double distanceOf(const railroadcontrol::trackplan::TrackPoint* point) const;

private:
    std::vector<point_t> points__;
    double length__;
};

} // namespace simulation
} // namespace norvane

#endif
