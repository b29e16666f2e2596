#include "trackplan/rolling/Locomotive.h"

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

Locomotive::Locomotive()
    : Rolling(),
      Observable(),
      motorMap__(),
      acceleration__(),
      deceleration__(),
      speed__(0),
      emergency__(false)
{
}

Locomotive::~Locomotive() {}

physics::Acceleration Locomotive::acceleration() const { return acceleration__; }

void Locomotive::setAcceleration(const physics::Acceleration& acceleration) { acceleration__ = acceleration; }

physics::Acceleration Locomotive::deceleration() const { return deceleration__; }

void Locomotive::setDeceleration(const physics::Acceleration& deceleration) { deceleration__ = deceleration; }

void Locomotive::setEmergency(bool emergency)
{
    if (emergency == emergency__) {
        return;
    }
    LOGGER("", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    emergency__ = emergency;
    notify();
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
