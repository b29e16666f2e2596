#include "trackplan/rolling/InternalSpeed.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

InternalSpeed::InternalSpeed(unsigned int value) : parameter::TVal<unsigned int>(value) {}

InternalSpeed::~InternalSpeed() {}

InternalSpeed InternalSpeed::operator+(const InternalSpeed& other) const { return InternalSpeed(get() + other.get()); }

InternalSpeed InternalSpeed::operator-(const InternalSpeed& other) const { return InternalSpeed(get() - other.get()); }

InternalSpeed InternalSpeed::operator/(int divisor) const
{
    return InternalSpeed(static_cast<unsigned int>(static_cast<long long>(get()) / divisor));
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
