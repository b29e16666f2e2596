/*
 * Holds two independent sets of motion values, AT and MRwS, which setters replace and step
 * advances in time. Only the MRwS set also sums up a length.
 */
#include "physics/states/Movement.h"

namespace norvane {
namespace physics {

// The explicit zeros are valid values. Default-constructed ones would be invalid, and since a sum
// with an invalid operand is invalid, step could never make them valid.
Movement::Movement()
    : aAT__(0.0, ACCELERATION_UNIT_METER_PER_SECOND_SQUARED),
      vAT__(0.0, VELOCITY_UNIT_METER_PER_SECOND),
      accelMRwS__(0.0, ACCELERATION_UNIT_METER_PER_SECOND_SQUARED),
      lengthMRwS__(0.0, LENGTH_UNIT_METER),
      veloMRwS__(0.0, VELOCITY_UNIT_METER_PER_SECOND)
{
}

Movement::~Movement() {}

void Movement::setAccelerationAT(const Acceleration& a)
{
    aAT__ = a;
}

void Movement::setVelocityAT(const Velocity& v)
{
    vAT__ = v;
}

void Movement::setAccelerationMRwS(const Acceleration& a)
{
    accelMRwS__ = a;
}

void Movement::setLineLengthMRwS(const Length& l)
{
    lengthMRwS__ = l;
}

void Movement::setVelocityMRwS(const Velocity& v)
{
    veloMRwS__ = v;
}

Acceleration Movement::getAccelerationAT() const
{
    return aAT__;
}

Velocity Movement::getVelocityAT() const
{
    return vAT__;
}

Acceleration Movement::getAccelerationMRwS() const
{
    return accelMRwS__;
}

Length Movement::getLineLengthMRwS() const
{
    return lengthMRwS__;
}

Velocity Movement::getVelocityMRwS() const
{
    return veloMRwS__;
}

bool Movement::isVelocityATZero() const
{
    return vAT__.isZero();
}

bool Movement::isVelocityATNotZero() const
{
    return vAT__.isNotZero();
}

bool Movement::isAccelerationATNotZero() const
{
    return aAT__.isNotZero();
}

void Movement::step(const Time& dt)
{
    // The check is needed here because integrate ignores validity and would return a valid result.
    if (!dt.isValid()) {
        return;
    }
    vAT__ = vAT__ + aAT__.integrate(dt);
    veloMRwS__ = veloMRwS__ + accelMRwS__.integrate(dt);
    // Uses the velocity just updated: from rest, 2 m/s² over 0.5 s gives 1 m/s and adds 0.5 m.
    lengthMRwS__ = lengthMRwS__ + veloMRwS__.integrate(dt);
}

} // namespace physics
} // namespace norvane
