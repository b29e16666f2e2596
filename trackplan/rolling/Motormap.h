#ifndef NORVANE_TRACKPLAN_ROLLING_MOTORMAP_H
#define NORVANE_TRACKPLAN_ROLLING_MOTORMAP_H

#include <map>

#include "physics/siDerived/Velocity.h"
#include "template/history/NumHistory.h"
#include "trackplan/rolling/InternalSpeed.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Learns which internal speed step makes a motor run at a velocity. Samples
// are kept per whole metre per second; each key answers the median of its
// last samples, and velocities between the keys lie on straight lines.
class Motormap {
public:
    // Knows the point 0 m/s -> 0 and a top speed of 200 km/h.
    Motormap();
    virtual ~Motormap();

    // Adds one sample; always 0.
    int update(const physics::Velocity& velocity, const InternalSpeed& speed);
    // With one point only, the step lies on the line up to the top speed at
    // INTERNAL_SPEED_MAX; below every point it is the first point's step.
    InternalSpeed getSpeed(const physics::Velocity& velocity) const;

    physics::Velocity topSpeed() const;
    void setTopSpeed(const physics::Velocity& topSpeed);

private:
    typedef std::map<physics::Velocity, InternalSpeed> speed_map_t;
    typedef speed_map_t::value_type point_t;

    static physics::Velocity key__(const physics::Velocity& velocity);
    InternalSpeed accumulate__(const NumHistory<InternalSpeed>& history) const;
    // The step on the line through both points at the velocity; the step of
    // p1 when both lie at one velocity.
    InternalSpeed interpolate__(const physics::Velocity& velocity, const point_t& p1, const point_t& p2) const;

    speed_map_t map__;
    std::map<physics::Velocity, NumHistory<InternalSpeed>> raw__;
    physics::Velocity topSpeed__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
