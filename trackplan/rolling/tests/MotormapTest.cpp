/*
 * Checks how learnt samples and the top speed become the motor step for a velocity. The tests feed
 * a map through update or setTopSpeed and read the step back through stepAt, and the last two
 * check InternalSpeed arithmetic and a locomotive's notifications. Each test builds its own
 * objects, so their order does not matter.
 */
#include "trackplan/rolling/Motormap.h"

#include <gtest/gtest.h>

#include <vector>

#include "testsupport/CapturedOutput.h"
#include "trackplan/rolling/Locomotive.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::physics::Velocity;
using norvane::physics::VELOCITY_UNIT_KILOMETER_PER_HOUR;
using norvane::physics::VELOCITY_UNIT_METER_PER_SECOND;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

Velocity ms(double value) { return Velocity(value, VELOCITY_UNIT_METER_PER_SECOND); }

unsigned int stepAt(const Motormap& map, double metresPerSecond) { return map.getSpeed(ms(metresPerSecond)).get(); }

TEST(MotormapTest, ANewMapIsTheLineUpToTheTopSpeed)
{
    Motormap map;
    EXPECT_DOUBLE_EQ(map.topSpeed().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), 200.0);
    // 100 km/h is 27.8 m/s and is looked up as 28: 28 / 55.56 of 1000 steps gives 504, not 500.
    // Likewise 0.4 m/s below falls to 0.
    EXPECT_EQ(map.getSpeed(Velocity(100.0, VELOCITY_UNIT_KILOMETER_PER_HOUR)).get(), 504u);
    EXPECT_EQ(stepAt(map, 0.4), 0u);

    map.setTopSpeed(ms(10.0));
    EXPECT_EQ(stepAt(map, 5.0), 500u);
    // A top speed that lies on the first point draws no line: nothing
    // divides by zero and the step is the first point's.
    map.setTopSpeed(ms(0.0));
    EXPECT_EQ(stepAt(map, 5.0), 0u);
}

TEST(MotormapTest, LearntPointsAreJoinedByLines)
{
    Motormap map;
    map.update(ms(10.0), InternalSpeed(400));
    map.update(ms(20.0), InternalSpeed(700));
    // The two points rise by 30 steps per m/s, so 25 m/s gives 700 + 5 * 30 = 850. Below 10 m/s
    // the line starts at the origin: 5 m/s gives 200.
    const struct {
        double velocity;
        unsigned int step;
    } cases[] = {
        {15.0, 550},
        {25.0, 850},  // beyond the last point: on from the last two
        {10.4, 400},  // the key of 10 m/s, the stored step
        {9.5, 400},
        {5.0, 200},
        {0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.velocity);
        EXPECT_EQ(stepAt(map, c.velocity), c.step);
    }
}

TEST(MotormapTest, EachKeyAnswersTheMedianOfItsLastTenSamples)
{
    const struct {
        std::vector<unsigned int> samples;
        unsigned int step;
    } cases[] = {
        {{300, 500, 400}, 400},
        {{300, 401}, 350},
        // The eleventh sample drops the first one (900).
        {{900, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5},
    };
    for (const auto& c : cases) {
        // A fresh map per case keeps samples from carrying over.
        Motormap map;
        for (unsigned int sample : c.samples) {
            map.update(ms(12.0), InternalSpeed(sample));
        }
        // 12.2 shares the key of 12.0. An even count takes the truncated mean of the middle two:
        // 300 and 401 give 350, and 1 to 10 give 5, where a kept 900 would make it 6.
        EXPECT_EQ(stepAt(map, 12.2), c.step);
    }
}

TEST(MotormapTest, FallingStepsAndVelocitiesBelowEveryPointGiveDefinedSteps)
{
    Motormap map;
    map.update(ms(10.0), InternalSpeed(700));
    map.update(ms(20.0), InternalSpeed(400));
    // The slope of a falling step is negative, not a wrapped unsigned one.
    EXPECT_EQ(stepAt(map, 15.0), 550u);
    // Extrapolated below zero: no negative step.
    EXPECT_EQ(stepAt(map, 60.0), 0u);

    // Starts at 1 so that the 0 expected below can only come from the call.
    unsigned int below = 1;
    const std::string out = capturedOutput([&] { below = stepAt(map, -3.0); });
    EXPECT_EQ(below, 0u);
    EXPECT_TRUE(contains(out, "Iterator steht am Anfang???"));
}

TEST(MotormapTest, InternalSpeedArithmeticIsUnsigned)
{
    EXPECT_EQ((InternalSpeed(300) + InternalSpeed(401)).get(), 701u);
    EXPECT_EQ((InternalSpeed(701) / 2).get(), 350u);
    // Wraps to the top of a 32-bit unsigned int, so a difference that may be negative needs a
    // signed type.
    EXPECT_EQ((InternalSpeed(1) - InternalSpeed(2)).get(), 4294967295u);
}

class NotificationCounter : public norvane::IObserver {
public:
    void processUpdate(norvane::Observable*) override { ++count; }
    int count = 0;
};

TEST(MotormapTest, ALocomotiveTellsAChangeOfItsEmergencyFlagOnce)
{
    Locomotive locomotive;
    NotificationCounter counter;
    locomotive.registerObserver(&counter);
    locomotive.setEmergency(true);
    locomotive.setEmergency(true);
    EXPECT_EQ(counter.count, 1);
    locomotive.setEmergency(false);
    EXPECT_EQ(counter.count, 2);
    EXPECT_FALSE(locomotive.length.isValid());
    EXPECT_FALSE(locomotive.deceleration().isValid());
    // The counter is destroyed before the locomotive, being declared later, so it is taken off the
    // observers first.
    locomotive.unregisterObserver(&counter);
}

} // namespace
