#ifndef NORVANE_TRACKPLAN_ROLLING_LOCOMOTIVE_H
#define NORVANE_TRACKPLAN_ROLLING_LOCOMOTIVE_H

#include "physics/siDerived/Acceleration.h"
#include "template/observer/Observable.h"
#include "trackplan/rolling/InternalSpeed.h"
#include "trackplan/rolling/Motormap.h"
#include "trackplan/rolling/Rolling.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Rolling stock with a motor: its motor map, its acceleration and
// deceleration and an emergency flag that its observers follow.
class Locomotive : public Rolling, public Observable {
public:
    Locomotive();
    ~Locomotive() override;

    physics::Acceleration acceleration() const;
    void setAcceleration(const physics::Acceleration& acceleration);
    physics::Acceleration deceleration() const;
    void setDeceleration(const physics::Acceleration& deceleration);

    // Observers are told of a change only.
    void setEmergency(bool emergency);

private:
    Motormap motorMap__;
    physics::Acceleration acceleration__;
    physics::Acceleration deceleration__;
    InternalSpeed speed__;
    bool emergency__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
