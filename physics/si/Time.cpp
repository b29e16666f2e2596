/*
 * Stores time spans in seconds and converts them by using each unit's enum value as a power of
 * ten.
 */
#include "physics/si/Time.h"

#include "physics/si/PowerOfTen.h"

namespace norvane {
namespace physics {

Time::Time() {}

Time::Time(double value, time_unit_t unit)
{
    set(value, unit);
}

Time::~Time() {}

int Time::set(double value, time_unit_t unit)
{
    set_(timesPowerOfTen(value, unit));
    return 0;
}

double Time::get(time_unit_t unit) const
{
    // Negating undoes set: for milliseconds, 0.25 is multiplied by 10^3.
    return timesPowerOfTen(getSi(), -unit);
}

double Time::transformUnit(double value, time_unit_t fromUnit, time_unit_t toUnit)
{
    return timesPowerOfTen(value, fromUnit - toUnit);
}

} // namespace physics
} // namespace norvane
