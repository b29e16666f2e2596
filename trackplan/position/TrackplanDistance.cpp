#include "trackplan/position/TrackplanDistance.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

TrackplanDistance::TrackplanDistance() : value__(-1.0) {}

TrackplanDistance::TrackplanDistance(const TrackplanDistance& other) : value__(other.value__) {}

TrackplanDistance& TrackplanDistance::operator=(const TrackplanDistance& other)
{
    value__ = other.value__;
    return *this;
}

TrackplanDistance::~TrackplanDistance() {}

double TrackplanDistance::get() const
{
    return value__;
}

int TrackplanDistance::set(double distance)
{
    // Written so that a NaN fails the test as well.
    if (!(distance >= 0.0)) {
        return -1;
    }
    value__ = distance;
    return 0;
}

bool TrackplanDistance::operator<(const TrackplanDistance& other) const
{
    return value__ < other.value__;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
