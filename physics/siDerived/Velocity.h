#ifndef NORVANE_PHYSICS_SIDERIVED_VELOCITY_H
#define NORVANE_PHYSICS_SIDERIVED_VELOCITY_H

#include "physics/TDifferentiatable.h"
#include "physics/TIntegratable.h"
#include "physics/si/Length.h"
#include "physics/si/Time.h"

namespace norvane {
namespace physics {

class Acceleration;

enum velocity_unit_t {
    VELOCITY_UNIT_METER_PER_SECOND = 0,
    VELOCITY_UNIT_MILLIMETER_PER_SECOND = 1,
    VELOCITY_UNIT_KILOMETER_PER_HOUR = 2,
    VELOCITY_UNIT_MILES_PER_HOUR = 3,
    VELOCITY_UNIT_FOOT_PER_SECOND = 4
};

// A velocity in metres per second: over a time it gives a length, by a time
// an acceleration.
class Velocity : public virtual Value<Velocity>,
                 public TDifferentiatable<Velocity, Time, Acceleration>,
                 public TIntegratable<Velocity, Time, Length> {
public:
    Velocity();
    Velocity(double value, velocity_unit_t unit);
    virtual ~Velocity();

    // An unknown unit is logged and leaves the velocity invalid.
    void set(double value, velocity_unit_t unit);
    // An unknown unit reads as 0.
    double get(velocity_unit_t unit) const;

    // Rounded to the given decimals of metres per second, halves away from zero.
    Velocity round(unsigned decimals) const;

    // Units per metre per second; 0 for an unknown unit.
    static double factor(velocity_unit_t unit);
};

} // namespace physics
} // namespace norvane

// Velocity and acceleration lead to each other; whoever includes one gets both complete.
#include "physics/siDerived/Acceleration.h"

#endif
