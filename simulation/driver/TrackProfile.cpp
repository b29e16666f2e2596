/*
 * Lays the points of a track along a millimetre scale by summing the segments between them, then
 * answers queries from that list. With 100 mm elements, segments of element length 1 and 0.5 put
 * three points at 0, 100 and 150.
 */
#include "simulation/driver/TrackProfile.h"

#include "trackplan/TrackplanLog.h"
#include "trackplan/nets/railnet/track/Track.h"

namespace norvane {
namespace simulation {

using railroadcontrol::trackplan::Track;
using railroadcontrol::trackplan::TrackPoint;
using railroadcontrol::trackplan::TrackplanDirection;
using railroadcontrol::trackplan::TrackSegment;

TrackProfile::TrackProfile(Track* track, const TrackplanDirection& direction, double elementLengthMm)
    : points__(), length__(0.0)
{
    const Track::track_point_list_t points = track->getTrackPointList(direction);
    for (size_t i = 0; i < points.size(); ++i) {
        points__.push_back(point_t{points[i], length__});
        if (i + 1 == points.size()) {
            break;
        }
        TrackSegment* segment = track->getSegment(points[i], direction);
        // A missing segment adds no length, so the next point gets the same distance as this one.
        if (segment == nullptr) {
            TRACKPLAN_ERROR("track without segment after %s", points[i]->print().c_str());
            continue;
        }
        length__ += segment->elementLength() * elementLengthMm;
    }
}

double TrackProfile::length() const
{
    return length__;
}

std::vector<TrackProfile::point_t> TrackProfile::pointsWithin(double from, double to, bool withStart) const
{
    std::vector<point_t> within;
    for (const point_t& p : points__) {
        // Leaving out `from` keeps adjoining ranges from sharing a point: one at 50 belongs to
        // 0..50, not to 50..80.
        if ((p.at > from || (withStart && p.at == from)) && p.at <= to) {
            within.push_back(p);
        }
    }
    return within;
}

double TrackProfile::distanceOf(const TrackPoint* point) const
{
    for (const point_t& p : points__) {
        if (p.point == point) {
            return p.at;
        }
    }
    return -1.0;
}

} // namespace simulation
} // namespace norvane
