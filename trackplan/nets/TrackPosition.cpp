/*
 * Holds a segment pointer and an offset along it, where the segment alone decides whether the
 * position is valid.
 */
#include "trackplan/nets/TrackPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

TrackPosition::TrackPosition() : trackSegment__(nullptr), length__(0.0, physics::LENGTH_UNIT_METER) {}

TrackPosition::TrackPosition(TrackSegment* segment, const physics::Length& length)
    : trackSegment__(segment), length__(length)
{
}

TrackPosition::~TrackPosition() {}

TrackSegment* TrackPosition::trackSegment() const
{
    return trackSegment__;
}

physics::Length TrackPosition::length() const
{
    return length__;
}

bool TrackPosition::valid() const
{
    // The offset is not looked at: a negative one, or one beyond the segment's end, still counts
    // as valid.
    return trackSegment__ != nullptr;
}

bool TrackPosition::operator==(const TrackPosition& other) const
{
    return trackSegment__ == other.trackSegment__ && length__ == other.length__;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
