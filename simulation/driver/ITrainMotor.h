#ifndef NORVANE_SIMULATION_DRIVER_ITRAINMOTOR_H
#define NORVANE_SIMULATION_DRIVER_ITRAINMOTOR_H

#include "trackplan/rolling/Train.h"

namespace norvane {
namespace simulation {

// What makes a train on the simulated layout run: how fast and which way.
// Without one the driver runs each train at its own PWM and in its own
// driving direction; a simulated layout runs them at what the track supply
// under them applies.
class ITrainMotor {
public:
    virtual ~ITrainMotor() {}

    // In mm/s; 0 stands still.
    virtual double speed(railroadcontrol::trackplan::Train& train) = 0;
    // DRIVING_DIRECTION_UNKNOWN keeps the direction the train drives in.
    virtual railroadcontrol::trackplan::Train::driving_direction_t direction(
        railroadcontrol::trackplan::Train& train) = 0;
};

} // namespace simulation
} // namespace norvane

#endif
