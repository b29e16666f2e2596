#include "simulation/driver/ModelSpeed.h"

#include <algorithm>

#include "physics/siDerived/Velocity.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace simulation {

using physics::VELOCITY_UNIT_KILOMETER_PER_HOUR;
using physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND;

double ModelSpeed::of(railroadcontrol::trackplan::Train& train)
{
    return atPwm(train, train.calculatePWM());
}

double ModelSpeed::atPwm(const railroadcontrol::trackplan::Train& train, int pwm)
{
    if (pwm <= 0) {
        return 0.0;
    }
    const double topKmh = train.getTopSpeed(VELOCITY_UNIT_KILOMETER_PER_HOUR);
    const double atTop = train.getVTrainSpeedTopMRwS().get(VELOCITY_UNIT_MILLIMETER_PER_SECOND);
    if (topKmh <= 1.0) {
        // No calibration line to follow: the train's only speed is its top.
        return atTop;
    }
    const double range = static_cast<double>(train.pwmMax) - train.pwmMin;
    double nominalKmh = range > 0 ? topKmh * (pwm - static_cast<double>(train.pwmMin)) / range : topKmh;
    // A PWM above zero stands for at least 1 km/h.
    nominalKmh = std::max(nominalKmh, 1.0);
    const double at1kmh = train.getVTrain1kmhMRwS().get(VELOCITY_UNIT_MILLIMETER_PER_SECOND);
    return at1kmh + (atTop - at1kmh) * (nominalKmh - 1.0) / (topKmh - 1.0);
}

} // namespace simulation
} // namespace norvane
