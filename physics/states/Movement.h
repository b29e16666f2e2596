#ifndef NORVANE_PHYSICS_STATES_MOVEMENT_H
#define NORVANE_PHYSICS_STATES_MOVEMENT_H

#include "physics/si/Length.h"
#include "physics/si/Time.h"
#include "physics/siDerived/Acceleration.h"
#include "physics/siDerived/Velocity.h"

namespace norvane {
namespace physics {

// Two independent kinematic tracks that step together: the AT pair
// (acceleration and velocity) and the MRwS triple (acceleration, velocity
// and the line length covered). The trains give them their meaning.
class Movement {
public:
    Movement();
    virtual ~Movement();

    void setAccelerationAT(const Acceleration& a);
    void setVelocityAT(const Velocity& v);
    void setAccelerationMRwS(const Acceleration& a);
    void setLineLengthMRwS(const Length& l);
    void setVelocityMRwS(const Velocity& v);

    Acceleration getAccelerationAT() const;
    Velocity getVelocityAT() const;
    Acceleration getAccelerationMRwS() const;
    Length getLineLengthMRwS() const;
    Velocity getVelocityMRwS() const;

    bool isVelocityATZero() const;
    bool isVelocityATNotZero() const;
    bool isAccelerationATNotZero() const;

    // Advances both tracks by dt; an invalid dt changes nothing. The line
    // length grows with the velocity already advanced by this step.
    void step(const Time& dt);

private:
    Acceleration aAT__;
    Velocity vAT__;
    Acceleration accelMRwS__;
    Length lengthMRwS__;
    Velocity veloMRwS__;
};

} // namespace physics
} // namespace norvane

#endif
