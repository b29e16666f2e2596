#include "trackplan/position/TrackplanExactPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

TrackplanExactPosition::TrackplanExactPosition(const TrackplanPosition& position,
                                               const TrackplanMicroPosition& microPosition)
    : position__(position), microPosition__(microPosition)
{
}

TrackplanExactPosition::~TrackplanExactPosition() {}

TrackplanPosition TrackplanExactPosition::position() const
{
    return position__;
}

TrackplanMicroPosition TrackplanExactPosition::microPosition() const
{
    return microPosition__;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
