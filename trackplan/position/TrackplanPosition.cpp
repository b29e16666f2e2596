#include "trackplan/position/TrackplanPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

TrackplanPosition::TrackplanPosition() : grid::C3DGridPosition(0, 0, 0) {}

TrackplanPosition::TrackplanPosition(long x, long y, long z) : grid::C3DGridPosition(x, y, z) {}

TrackplanPosition::TrackplanPosition(const grid::C3DGridPosition& other) : grid::C3DGridPosition(other) {}

TrackplanPosition::TrackplanPosition(const TrackplanPosition& other) : grid::C3DGridPosition(other) {}

TrackplanPosition& TrackplanPosition::operator=(const TrackplanPosition& other)
{
    grid::C3DGridPosition::operator=(other);
    return *this;
}

TrackplanPosition::~TrackplanPosition() {}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
