#ifndef NORVANE_PHYSICS_SIDERIVED_ACCELERATION_H
#define NORVANE_PHYSICS_SIDERIVED_ACCELERATION_H

#include "physics/TIntegratable.h"
#include "physics/si/Time.h"
#include "physics/siDerived/Velocity.h"

namespace norvane {
namespace physics {

enum acceleration_unit_t {
    ACCELERATION_UNIT_METER_PER_SECOND_SQUARED = 0,
    ACCELERATION_UNIT_MILLIMETER_PER_SECOND_SQUARED = 1,
    ACCELERATION_UNIT_KILOMETER_PER_HOUR_PER_SECOND = 2
};

// An acceleration in metres per second squared: over a time it gives a velocity.
class Acceleration : public virtual Value<Acceleration>, public TIntegratable<Acceleration, Time, Velocity> {
public:
    Acceleration();
    Acceleration(double value, acceleration_unit_t unit);
    virtual ~Acceleration();

    // An unknown unit is logged and leaves the acceleration invalid.
    void set(double value, acceleration_unit_t unit);
    // An unknown unit reads as 0.
    double get(acceleration_unit_t unit) const;

    // Units per metre per second squared; 0 for an unknown unit.
    static double factor(acceleration_unit_t unit);
};

} // namespace physics
} // namespace norvane

#endif
