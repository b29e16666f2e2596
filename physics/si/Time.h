#ifndef NORVANE_PHYSICS_SI_TIME_H
#define NORVANE_PHYSICS_SI_TIME_H

#include "physics/Value.h"

namespace norvane {
namespace physics {

// The exponent of ten of each unit relative to the second.
enum time_unit_t {
    TIME_UNIT_SECONDS = 0,
    TIME_UNIT_MILLISECONDS = -3,
    TIME_UNIT_MICROSECONDS = -6,
    TIME_UNIT_NANOSECONDS = -9
};

// A time span in seconds.
class Time : public Value<Time> {
public:
    Time();
    Time(double value, time_unit_t unit);
    virtual ~Time();

    int set(double value, time_unit_t unit);
    double get(time_unit_t unit) const;

    static double transformUnit(double value, time_unit_t fromUnit, time_unit_t toUnit);
};

} // namespace physics
} // namespace norvane

#endif
