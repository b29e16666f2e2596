/*
 * Stores a velocity in metres per second, dividing by the unit's factor in set and multiplying by
 * it in get, so that 36 km/h is kept as 10. Rounding works on the stored value and returns a new
 * object.
 */
#include "physics/siDerived/Velocity.h"

#include <cmath>

#include "tools/CLogger.h"

namespace norvane {
namespace physics {

namespace {

// Both constants give metres per second for one unit, the inverse of what factor returns.
const double METER_PER_SECOND_PER_MILE_PER_HOUR = 0.44704;
const double METER_PER_SECOND_PER_FOOT_PER_SECOND = 0.3048;

} // namespace

Velocity::Velocity() {}

Velocity::Velocity(double value, velocity_unit_t unit)
{
    set(value, unit);
}

Velocity::~Velocity() {}

void Velocity::set(double value, velocity_unit_t unit)
{
    double f = factor(unit);
    if (f == 0.0) {
        // Dividing by the factor 0 would pass off infinity as a measured velocity.
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "unknown velocity unit %d, velocity left invalid",
                                             static_cast<int>(unit));
        *this = Velocity();
        // Leaving here keeps the reset object invalid.
        return;
    }
    set_(value / f);
}

double Velocity::get(velocity_unit_t unit) const
{
    return getSi() * factor(unit);
}

Velocity Velocity::round(unsigned decimals) const
{
    double p = std::pow(10.0, static_cast<double>(decimals));
    double x = getSi() * p;
    // A very large number of decimals makes p infinite, and a zero velocity then makes x NaN;
    // neither could be divided back.
    if (!std::isfinite(x) || !std::isfinite(p)) {
        // Nothing left to round at this precision.
        return Velocity(getSi(), VELOCITY_UNIT_METER_PER_SECOND);
    }
    // Truncation cuts towards zero, so the half is added with the sign of x: -1.25 at one decimal
    // gives -12.5, then -13, and finally -1.3.
    double k = std::trunc(x > 0.0 ? x + 0.5 : x - 0.5);
    return Velocity(k / p, VELOCITY_UNIT_METER_PER_SECOND);
}

double Velocity::factor(velocity_unit_t unit)
{
    switch (unit) {
    case VELOCITY_UNIT_METER_PER_SECOND:
        return 1.0;
    case VELOCITY_UNIT_MILLIMETER_PER_SECOND:
        return 1000.0;
    case VELOCITY_UNIT_KILOMETER_PER_HOUR:
        return 3.6;
    case VELOCITY_UNIT_MILES_PER_HOUR:
        return 1.0 / METER_PER_SECOND_PER_MILE_PER_HOUR;
    case VELOCITY_UNIT_FOOT_PER_SECOND:
        return 1.0 / METER_PER_SECOND_PER_FOOT_PER_SECOND;
    }
    return 0.0;
}

} // namespace physics
} // namespace norvane
