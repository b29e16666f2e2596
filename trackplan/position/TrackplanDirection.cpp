#include "trackplan/position/TrackplanDirection.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

TrackplanDirection::TrackplanDirection(trackplan_direction_t value) : value__(value) {}

TrackplanDirection::TrackplanDirection(const TrackplanDirection& other) : value__(other.value__) {}

TrackplanDirection& TrackplanDirection::operator=(const TrackplanDirection& other)
{
    value__ = other.value__;
    return *this;
}

TrackplanDirection::~TrackplanDirection() {}

trackplan_direction_t TrackplanDirection::get() const
{
    return value__;
}

trackplan_direction_t TrackplanDirection::set(trackplan_direction_t value)
{
    value__ = value;
    return value__;
}

TrackplanDirection TrackplanDirection::inverse() const
{
    switch (value__) {
    case TRACKPLAN_DIRECTION_FORWARD:
        return TrackplanDirection(TRACKPLAN_DIRECTION_INVERSE);
    case TRACKPLAN_DIRECTION_INVERSE:
        return TrackplanDirection(TRACKPLAN_DIRECTION_FORWARD);
    default:
        return TrackplanDirection(TRACKPLAN_DIRECTION_UNDEFINED);
    }
}

bool TrackplanDirection::isForward() const
{
    return value__ == TRACKPLAN_DIRECTION_FORWARD;
}

bool TrackplanDirection::isInverse() const
{
    return value__ == TRACKPLAN_DIRECTION_INVERSE;
}

bool TrackplanDirection::operator==(const TrackplanDirection& other) const
{
    return value__ == other.value__;
}

bool TrackplanDirection::operator!=(const TrackplanDirection& other) const
{
    return value__ != other.value__;
}

std::string TrackplanDirection::print() const
{
    switch (value__) {
    case TRACKPLAN_DIRECTION_FORWARD:
        return "FORWARD";
    case TRACKPLAN_DIRECTION_INVERSE:
        return "INVERSE";
    default:
        return "UNDEFINED";
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
