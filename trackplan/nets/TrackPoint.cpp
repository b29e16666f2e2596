/*
 * Keeps the kind given to a track point at its making and joins it with the cell and the point
 * inside the cell into one text for logs.
 */
#include "trackplan/nets/TrackPoint.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

TrackPoint::TrackPoint(track_point_type_t type) : trackPointType_(type) {}

TrackPoint::~TrackPoint() {}

track_point_type_t TrackPoint::trackPointType() const
{
    return trackPointType_;
}

std::string TrackPoint::print() const
{
    return "pos:" + position().print() + " mPos:" + microPosition().print() +
           " type:" + std::to_string(static_cast<int>(trackPointType_));
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
