#include <gtest/gtest.h>

#include "simulation/driver/ModelSpeed.h"
#include "trackplan/rolling/Train.h"

using namespace norvane;
using namespace norvane::railroadcontrol::trackplan;

namespace {

physics::Velocity kmh(double value)
{
    return physics::Velocity(value, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
}
physics::Velocity mms(double value)
{
    return physics::Velocity(value, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND);
}

} // namespace

TEST(ModelSpeedTest, ThePwmOfTheNominalSpeedRunsTheTrainOnItsCalibrationLine)
{
    struct Case {
        int pwmMin;
        int pwmMax;
        double speedKmh;
        double expectedMms;
    };
    // Top speed 200 km/h, 10 mm/s at 1 km/h and 209 mm/s at the top: one
    // km/h more is 1 mm/s faster.
    const Case cases[] = {
        {200, 1000, 0.0, 0.0},
        {200, 1000, 0.5, 0.0},    // below 1 km/h the PWM is 0
        {200, 1000, 1.0, 10.0},   // PWM 204
        {200, 1000, 100.0, 109.0}, // PWM 600
        {200, 1000, 200.0, 209.0},
        {0, 1000, 50.0, 59.0},    // PWM 250
        {500, 500, 50.0, 209.0},  // no PWM range: any PWM is the top
    };
    for (const Case& c : cases) {
        Train train;
        train.pwmMin = c.pwmMin;
        train.pwmMax = c.pwmMax;
        train.setTopSpeed(kmh(200));
        train.setVTrain1kmhMRwS(mms(10));
        train.setVTrainSpeedTopMRwS(mms(209));
        train.hardSetSpeed(kmh(c.speedKmh));
        EXPECT_NEAR(c.expectedMms, simulation::ModelSpeed::of(train), 1e-9) << c.speedKmh << " km/h";
    }
}
