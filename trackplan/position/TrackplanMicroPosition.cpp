#include "trackplan/position/TrackplanMicroPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

TrackplanMicroPosition::TrackplanMicroPosition() : grid::C3DGridPosition(0, 0, 0) {}

TrackplanMicroPosition::TrackplanMicroPosition(long x, long y, long z) : grid::C3DGridPosition(x, y, z) {}

TrackplanMicroPosition::TrackplanMicroPosition(const grid::C3DGridPosition& other) : grid::C3DGridPosition(other) {}

TrackplanMicroPosition::TrackplanMicroPosition(const TrackplanMicroPosition& other) : grid::C3DGridPosition(other) {}

TrackplanMicroPosition& TrackplanMicroPosition::operator=(const TrackplanMicroPosition& other)
{
    grid::C3DGridPosition::operator=(other);
    return *this;
}

TrackplanMicroPosition::~TrackplanMicroPosition() {}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
