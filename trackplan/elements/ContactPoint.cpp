/*
 * A contact point is a value around one micro position, which copying takes over and which alone
 * decides comparison, so separate objects at the same place are equal whatever their addresses.
 */
#include "trackplan/elements/ContactPoint.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

ContactPoint::ContactPoint() : position() {}

ContactPoint::ContactPoint(const TrackplanMicroPosition& position) : position(position) {}

ContactPoint::ContactPoint(const ContactPoint& other) : position(other.position) {}

ContactPoint& ContactPoint::operator=(const ContactPoint& other)
{
    position = other.position;
    return *this;
}

ContactPoint::~ContactPoint() {}

bool ContactPoint::operator==(const ContactPoint& other) const
{
    return position == other.position;
}

// Null equals no contact point; otherwise both overloads give the same answer.
bool ContactPoint::operator==(const ContactPoint* other) const
{
    return other != nullptr && *this == *other;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
