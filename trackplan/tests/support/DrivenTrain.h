#ifndef NORVANE_TRACKPLAN_TESTS_SUPPORT_DRIVENTRAIN_H
#define NORVANE_TRACKPLAN_TESTS_SUPPORT_DRIVENTRAIN_H

#include "physics/siDerived/Velocity.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace testsupport {

// Makes the train a digital train of 100 mm that runs 209 mm/s at its top
// speed of 200 km/h, heading forward: one the virtual driver can move.
inline void makeDrivenTrain(Train& train, int id)
{
    train.setId(id);
    train.setDecType(DECODER_TYPE_DCC_TRAIN);
    train.pwmMin = 200;
    train.pwmMax = 1000;
    train.setTopSpeed(physics::Velocity(200, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR));
    train.setVTrain1kmhMRwS(physics::Velocity(10, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND));
    train.setVTrainSpeedTopMRwS(physics::Velocity(209, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND));
    train.setMaxAcceleration(100);
    train.setMaxDeceleration(100);
    train.setLength(0.1);
    train.requestDrivingDirection(Train::DRIVING_DIRECTION_FORWARD);
}

} // namespace testsupport
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
