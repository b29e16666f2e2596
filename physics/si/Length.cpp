/*
 * Stores lengths in metres and converts them by using each unit's enum value as a power of ten.
 */
#include "physics/si/Length.h"

#include "physics/si/PowerOfTen.h"

namespace norvane {
namespace physics {

Length::Length() {}

Length::Length(double value, length_unit_t unit)
{
    set(value, unit);
}

Length::~Length() {}

int Length::set(double value, length_unit_t unit)
{
    set_(timesPowerOfTen(value, unit));
    return 0;
}

double Length::get(length_unit_t unit) const
{
    return timesPowerOfTen(getSi(), -unit);
}

double Length::transformUnit(double value, length_unit_t fromUnit, length_unit_t toUnit)
{
    // From kilometres to centimetres the exponent is 3 - (-2) = 5.
    return timesPowerOfTen(value, fromUnit - toUnit);
}

} // namespace physics
} // namespace norvane
