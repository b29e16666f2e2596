/*
 * Ties a place inside a track to the track itself, so that valid() fails when either the track or
 * the segment is missing.
 */
#include "trackplan/nets/RailnetPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

RailnetPosition::RailnetPosition() : track__(nullptr), trackPosition__() {}

RailnetPosition::RailnetPosition(Track* track, TrackSegment* segment, const physics::Length& length)
    : track__(track), trackPosition__(segment, length)
{
}

RailnetPosition::~RailnetPosition() {}

Track* RailnetPosition::track() const
{
    return track__;
}

TrackPosition RailnetPosition::trackPosition() const
{
    return trackPosition__;
}

bool RailnetPosition::valid() const
{
    // Nothing here checks that the segment belongs to track__: whoever makes the position must
    // pass a matching pair.
    return track__ != nullptr && trackPosition__.valid();
}

bool RailnetPosition::operator==(const RailnetPosition& other) const
{
    return track__ == other.track__ && trackPosition__ == other.trackPosition__;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
