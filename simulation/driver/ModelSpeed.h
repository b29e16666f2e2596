#ifndef NORVANE_SIMULATION_DRIVER_MODELSPEED_H
#define NORVANE_SIMULATION_DRIVER_MODELSPEED_H

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
class Train;
} // namespace trackplan
} // namespace railroadcontrol

namespace simulation {

// How fast a train runs on the layout at the PWM its speed gives the track
// supply. The PWM is turned back into the nominal speed it stands for (the
// inverse of the train's PWM scale), and the nominal speed into the speed on
// the model by the train's calibration: the line through its measured speeds
// at 1 km/h and at its top speed, which the train's kinematics follow too.
class ModelSpeed {
public:
    // In mm/s; 0 while the PWM is 0. Asks the train for its present PWM.
    static double of(railroadcontrol::trackplan::Train& train);
    // In mm/s at the given PWM (0 to 1000), whatever the train's own.
    static double atPwm(const railroadcontrol::trackplan::Train& train, int pwm);
};

} // namespace simulation
} // namespace norvane

#endif
