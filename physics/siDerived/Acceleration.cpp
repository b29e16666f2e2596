/*
 * Stores an acceleration in metres per second squared. The factor of a unit tells how many of it
 * make up one metre per second squared, so set divides by it and get multiplies: 7.2 km/h per
 * second is stored as 2.
 */
#include "physics/siDerived/Acceleration.h"

#include "tools/CLogger.h"

namespace norvane {
namespace physics {

Acceleration::Acceleration() {}

Acceleration::Acceleration(double value, acceleration_unit_t unit)
{
    set(value, unit);
}

Acceleration::~Acceleration() {}

void Acceleration::set(double value, acceleration_unit_t unit)
{
    double f = factor(unit);
    if (f == 0.0) {
        // Dividing by the factor 0 would pass off infinity as a measured acceleration.
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "unknown acceleration unit %d, acceleration left invalid",
                                             static_cast<int>(unit));
        *this = Acceleration();
        // Going on to set_ would mark the reset object as valid again.
        return;
    }
    set_(value / f);
}

double Acceleration::get(acceleration_unit_t unit) const
{
    return getSi() * factor(unit);
}

double Acceleration::factor(acceleration_unit_t unit)
{
    switch (unit) {
    case ACCELERATION_UNIT_METER_PER_SECOND_SQUARED:
        return 1.0;
    case ACCELERATION_UNIT_MILLIMETER_PER_SECOND_SQUARED:
        return 1000.0;
    case ACCELERATION_UNIT_KILOMETER_PER_HOUR_PER_SECOND:
        return 3.6;
    }
    // Reached for a number outside the enum; set relies on 0 being no real factor.
    return 0.0;
}

} // namespace physics
} // namespace norvane
