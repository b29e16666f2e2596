#include "trackplan/position/TrackplanRotation.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

TrackplanRotation::TrackplanRotation() : value__(0.0) {}

TrackplanRotation::TrackplanRotation(rotation_t degrees) : value__(degrees) {}

TrackplanRotation::TrackplanRotation(const TrackplanRotation& other) : value__(other.value__) {}

TrackplanRotation& TrackplanRotation::operator=(const TrackplanRotation& other)
{
    value__ = other.value__;
    return *this;
}

TrackplanRotation::~TrackplanRotation() {}

rotation_t TrackplanRotation::get() const
{
    return value__;
}

void TrackplanRotation::set(rotation_t degrees)
{
    value__ = degrees;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
