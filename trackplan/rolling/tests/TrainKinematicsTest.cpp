/*
 * Checks how a train turns its nominal speed in km/h into PWM, a measured speed in m/s and a
 * position, and how it brakes for signals and block conflicts. Time is simulated: a test sets up a
 * train, advances the manual clock and calls calculatePosition(), which integrates over the time
 * passed. Results are read from the train's getters, from the recorded events and from the fake
 * tracker that the train asks to brake or to pass a signal. Events pile up in the recorder until
 * take() hands them out, so setup events are drained before the part under test. The expected
 * numbers follow from the calibration in driveCalibrated().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "template/Settings.h"
#include "trackplan/rolling/tests/TrainFixture.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::test;
using norvane::physics::Length;
using norvane::physics::VELOCITY_UNIT_KILOMETER_PER_HOUR;

namespace {

class TrainKinematicsTest : public TrainFixture {};

TEST_F(TrainKinematicsTest, PwmFollowsTheNominalSpeed)
{
    // With these limits and a top speed of 200 km/h the PWM is linear: 200 + 800 * speed / top. 50
    // km/h gives 400 and 1 km/h gives 204. Below 1 km/h the result is 0 rather than pwmMin, and
    // beyond the top speed it stays at pwmMax.
    train.pwmMin = 200;
    train.pwmMax = 1000;
    const struct {
        double topKmh;
        double speedKmh;
        int pwm;
    } cases[] = {
        {200, 50, 400}, {200, 0.9, 0}, {200, 1, 204}, {200, 200, 1000}, {200, 250, 1000},
        // Without a positive top speed every speed lies beyond it.
        {0, 10, 1000}, {0, 0.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speedKmh);
        train.setTopSpeed(kmh(c.topKmh));
        train.hardSetSpeed(kmh(c.speedKmh));
        EXPECT_EQ(train.calculatePWM(), c.pwm);
    }
    // Limits from a record that span more than an int.
    train.pwmMin = INT_MIN;
    // The span of 2^32 - 1 does not fit an int, so the interpolation may not subtract the limits
    // as ints. Half speed lies at the midpoint, -0.5, and -1 is expected.
    train.pwmMax = INT_MAX;
    train.setTopSpeed(kmh(200));
    train.hardSetSpeed(kmh(100));
    EXPECT_EQ(train.calculatePWM(), -1);
    train.pwmMin = 200;
    train.pwmMax = 1000;

    train.setTopSpeed(kmh(200));
    train.hardSetSpeed(kmh(50));
    train.calculatePWM();
    // Reading the flag also clears it, so the second read is false. Calculating the same PWM of
    // 400 again does not set it anew.
    EXPECT_TRUE(train.hasPwmChanged());
    EXPECT_FALSE(train.hasPwmChanged());
    train.calculatePWM();
    EXPECT_FALSE(train.hasPwmChanged());
}

TEST_F(TrainKinematicsTest, TheTimeStepIntegratesThePwm)
{
    // 50 of 200 km/h gives PWM 400. The target equals the speed, so the PWM stays constant over
    // both steps and the integral is a plain product.
    train.pwmMin = 200;
    train.pwmMax = 1000;
    train.setTopSpeed(kmh(200));
    train.setSpeedLimit(kmh(200));
    train.hardSetSpeed(kmh(50));
    train.setSpeedTarget(kmh(50));
    step(0.5);
    step(0.5);
    // PWM 400 for one second, in PWM*s / 1000.
    EXPECT_NEAR(train.pwmAfterPoint(), 0.4, 1e-9);
    EXPECT_NEAR(train.pwmSinceLastSegment(), 0.4, 1e-9);
    EXPECT_NEAR(train.timeAfterPoint(), 1.0, 1e-9);
    // The PWM sum of the segment can be overwritten on its own, while the sum and the time counted
    // from the point are cleared together by setTrainPositionToZero().
    train.setPWMSinceLastSegment(0.1);
    EXPECT_NEAR(train.pwmSinceLastSegment(), 0.1, 1e-12);
    train.setTrainPositionToZero();
    EXPECT_EQ(train.pwmAfterPoint(), 0.0);
    EXPECT_EQ(train.timeAfterPoint(), 0.0);
}

TEST_F(TrainKinematicsTest, AStandingTrainPublishesOnceAfterItCameToRest)
{
    // The first step reports the standing state in full, although the train has not moved. Later
    // steps stay silent however much time passes, so a standing train does not flood its
    // observers.
    step(0.01);
    EXPECT_EQ(recorder.take(), (TrainEvents{TRAIN_EVENT_SPEED_CHANGED, TRAIN_EVENT_UPDATE_POS_DIST_TO_COVER_IN_ANY_CASE,
                                            TRAIN_EVENT_POSITION_UPDATED, TRAIN_EVENT_DIST_TO_COVER_BLK_CHANGED}));
    step(0.01);
    step(1.0);
    EXPECT_TRUE(recorder.take().empty());
    // Setting a target publishes the position from within the call, without a step, even when the
    // target is zero.
    train.setSpeedTarget(kmh(0));
    EXPECT_EQ(recorder.take(), TrainEvents{TRAIN_EVENT_POSITION_UPDATED});
}

TEST_F(TrainKinematicsTest, ATrainMovingFromItsFirstStepOnPublishesItsPositionEveryTenthOfASecond)
{
    driveCalibrated(DECODER_TYPE_DCC_TRAIN);
    // Drops the events of the calibration, which would otherwise be counted in the first round.
    recorder.take();
    int published = 0;
    // The sum passes 0.1 s at 0.12, 0.24 and 0.36 s. The tenth step begins the next interval and
    // publishes nothing.
    for (int i = 0; i < 10; ++i) {
        step(0.04);
        const TrainEvents events = recorder.take();
        published += static_cast<int>(std::count(events.begin(), events.end(), TRAIN_EVENT_POSITION_UPDATED));
    }
    // 0.4 s in steps of 0.04 s: once after each third step.
    EXPECT_EQ(3, published);
    EXPECT_TRUE(train.getMovement()->getLineLengthMRwS().isValid());
}

TEST_F(TrainKinematicsTest, TheTrainAcceleratesToTheLowerOfTargetAndLimit)
{
    // Both columns follow from two half-second steps and then twenty more. At 20 km/h per second
    // the first row gains 10 km/h per step, so it has 20 after one second and stops at the limit
    // of 40, below its target of 100. In the third row one step could add 50 km/h, more than the
    // 30 missing, so the speed lands on the target without overshooting. Zero acceleration keeps
    // the train at rest.
    const struct {
        double accelerationKmhPerS;
        double targetKmh;
        double limitKmh;
        double afterOneSecond;
        double atTheEnd;
    } cases[] = {
        {20, 100, 40, 20, 40},
        {20, 30, 200, 20, 30},
        // A difference below the acceleration of one step is reached at once.
        {100, 30, 200, 30, 30},
        {0, 100, 200, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.targetKmh);
        // A new train per row starts from speed zero, so no speed or limit is carried over from
        // the row before.
        Train t;
        t.setTopSpeed(kmh(200));
        t.setSpeedLimit(kmh(c.limitKmh));
        t.setMaxAcceleration(c.accelerationKmhPerS);
        t.setSpeedTarget(kmh(c.targetKmh));
        for (int i = 0; i < 2; ++i) {
            clock.advance(0, 500000000L);
            t.calculatePosition();
        }
        EXPECT_NEAR(t.speed().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), c.afterOneSecond, 1e-9);
        // Ten more seconds are ample: the slowest moving row needs 2 s to reach its final speed.
        // The value must then hold without creeping on.
        for (int i = 0; i < 20; ++i) {
            clock.advance(0, 500000000L);
            t.calculatePosition();
        }
        EXPECT_NEAR(t.speed().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), c.atTheEnd, 1e-9);
    }
}

TEST_F(TrainKinematicsTest, ACalibratedTrainStartsAtItsMeasuredSpeedOfOneKmh)
{
    // No calibration is set here, so the defaults apply: 65 mm/s at 1 km/h and 220 mm/s at top
    // speed, which is where the 0.155 m/s comes from.
    train.setTopSpeed(kmh(200));
    train.setSpeedLimit(kmh(200));
    train.setMaxAcceleration(10);
    train.setSpeedTarget(kmh(100));
    step(0.1);
    // Factor 0.155 m/s over 199 km/h; the nominal acceleration is capped.
    const double factor = 0.155 / (199 / 3.6);
    const double nominal = 10 / 3.6;
    EXPECT_NEAR(train.getMovement()->getAccelerationAT().getSi(), nominal, 1e-12);
    EXPECT_NEAR(train.getMovement()->getAccelerationMRwS().getSi(), nominal * factor, 1e-12);
    // The train does not start from zero but from 0.065 m/s, to which one step of the scaled
    // acceleration is added, about 0.0008 m/s. The distance is the speed at the end of the step
    // times the step, not the mean speed.
    EXPECT_NEAR(train.getSpeedMRwS().getSi(), 0.065 + nominal * factor * 0.1, 1e-12);
    EXPECT_NEAR(train.getMovement()->getLineLengthMRwS().getSi(), (0.065 + nominal * factor * 0.1) * 0.1, 1e-12);
}

TEST_F(TrainKinematicsTest, WithATopSpeedOfOneKmhTheTrainMovesInTheNominalWorldOnly)
{
    // The factor between the two worlds divides by the top speed less 1 km/h, which is zero here.
    // The measured speed and distance must then stay 0, and the deceleration must not become
    // infinite or NaN.
    train.setTopSpeed(kmh(1));
    train.setSpeedLimit(kmh(1));
    train.setMaxAcceleration(10);
    train.setMaxDeceleration(10);
    train.setSpeedTarget(kmh(1));
    step(0.5);
    EXPECT_NEAR(train.speed().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), 1.0, 1e-9);
    EXPECT_EQ(train.getSpeedMRwS().getSi(), 0.0);
    EXPECT_EQ(train.getMovement()->getLineLengthMRwS().getSi(), 0.0);
    EXPECT_TRUE(std::isfinite(train.getUsedDecelerationKmhPerSec()));
}

TEST_F(TrainKinematicsTest, TheStopWayCountsElementsAndIsNeverBelowTwo)
{
    train.pwmMin = 200;
    train.pwmMax = 1000;
    train.setTopSpeed(kmh(200));
    // In the worked row the 300 is half the present PWM of 600, and the 400 is the mean of the
    // present PWM and pwmMin, held for the 2 s that 100 km/h takes at 50 km/h per second. The 2.2
    // elements are rounded up to 3. A PWM per element of 0 gives the minimum of 2 instead of a
    // division by zero, and a standing train needs only 2 even with no deceleration. A result too
    // large for an int saturates.
    const struct {
        double speedKmh;
        double decelerationKmhPerS;
        double pwmPerElement;
        int way;
    } cases[] = {
        // PWM 600, 2 s to stop: (300 + 400 * 2) / 1000 / 0.5 = 2.2 elements.
        {100, 50, 0.5, 3},
        {100, 50, 0.0, 2},
        {100, 50, 100.0, 2},
        {0, 0, 0.5, 2},
        // A train that cannot brake needs all the way there is.
        {100, 0, 0.5, std::numeric_limits<int>::max()},
        {100, 50, 1e-300, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decelerationKmhPerS);
        train.hardSetSpeed(kmh(c.speedKmh));
        // The stop way rests on the present PWM, so it has to be calculated after the speed is set
        // and before the way is asked for.
        train.calculatePWM();
        train.setMaxDeceleration(c.decelerationKmhPerS);
        train.setPWMPerElement(c.pwmPerElement);
        EXPECT_EQ(train.getStopWayInElements(), c.way);
    }
    // Limits from a record that span more than an int: PWM INT_MAX, 4 s to
    // stop, (INT_MAX / 2 - 0.5 * 4) / 1000 / 0.5 elements.
    train.pwmMin = INT_MIN;
    train.pwmMax = INT_MAX;
    train.hardSetSpeed(kmh(200));
    train.calculatePWM();
    train.setMaxDeceleration(50);
    train.setPWMPerElement(0.5);
    // The mean of INT_MAX and INT_MIN is -0.5, which gives the second term. The quotient of about
    // 2147483.6 is rounded up.
    EXPECT_EQ(train.getStopWayInElements(), 2147484);
}

TEST_F(TrainKinematicsTest, ThePositionNeverPassesTheEndOfTheBlock)
{
    driveCalibrated(DECODER_TYPE_ANALOG_DC);
    train.setActualLineLengthBlock(metres(0.5));
    EXPECT_NEAR(train.getDistanceToCoverBlock().getSi(), 0.5, 1e-12);
    // At 0.2 m/s one second covers 0.2 m of the 0.5 m block, which leaves 0.3 m.
    step(1.0);
    EXPECT_NEAR(train.getDistanceToCoverBlock().getSi(), 0.3, 1e-12);
    step(2.0);
    // The travelled length runs on to 0.6 m, past the block, while the position is held at 0.5 m
    // and the distance to cover at zero instead of going negative.
    EXPECT_NEAR(train.getMovement()->getLineLengthMRwS().getSi(), 0.6, 1e-12);
    EXPECT_NEAR(train.getDistanceInDelimiterToTrainPositionMRwS().getSi(), 0.5, 1e-12);
    EXPECT_EQ(train.getDistanceToCoverBlock().getSi(), 0.0);

    // Reversing zeroes the travelled length but keeps the block length. 1.5 s at 0.2 m/s then
    // place the train 0.3 m into the block, so 0.2 m are left.
    train.setTrainPositionReversed();
    EXPECT_EQ(train.getMovement()->getLineLengthMRwS().getSi(), 0.0);
    train.setTrainPosAfterElapsedTime(norvane::physics::Time(1.5, norvane::physics::TIME_UNIT_SECONDS));
    EXPECT_NEAR(train.getDistanceToCoverBlock().getSi(), 0.2, 1e-12);

    train.resetDistToCoverAndLineLengths();
    // After the reset the distance is unknown, which is an invalid length and not zero; zero would
    // mean that the train is at the end of the block.
    EXPECT_FALSE(train.getDistanceToCoverBlock().isValid());
}

TEST_F(TrainKinematicsTest, TheTrainBrakesForItsSignalAtTheBrakingDistance)
{
    // From 0.2 m/s to 0.1 m/s at 0.05 m/s^2: 0.3 m plus the margin of one
    // second's run (0.2 m), or 1.25 s for a digital train (0.25 m).
    signal.setState(SIGNAL_STATE_HP2);
    // The rows straddle the threshold by 5 mm each. The step takes 0.02 m off the distance: 0.515
    // becomes 0.495, inside the 0.5 m of an analog train, and 0.525 becomes 0.505, still outside.
    // For the digital train the threshold is 0.55 m.
    const struct {
        decoder_type_t decoder;
        double metresToSignal;
        bool brakes;
    } cases[] = {
        {DECODER_TYPE_ANALOG_DC, 0.515, true},
        {DECODER_TYPE_ANALOG_DC, 0.525, false},
        {DECODER_TYPE_DCC_TRAIN, 0.565, true},
        {DECODER_TYPE_DCC_TRAIN, 0.575, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metresToSignal);
        // Each row needs its own train and tracker, since an activated brake and a counted request
        // would carry over into the next row.
        Train t;
        FakeTracker asked;
        t.setTracker(&asked);
        driveCalibrated(t, c.decoder);
        approach(t, c.metresToSignal);
        // 0.02 m in this step.
        step(t, 0.1);
        EXPECT_EQ(t.isNextSignalBrakeActivated(), c.brakes);
        EXPECT_EQ(asked.brakeRequests, c.brakes ? 1 : 0);
    }
}

TEST_F(TrainKinematicsTest, TooLittleRoomBeforeAStoppingSignalGivesAShortStop)
{
    // Stopping from 0.2 m/s at 0.05 m/s^2 would take 0.4 m plus the margin of 0.2 m, twice the 0.3
    // m that approach() grants below.
    driveCalibrated(DECODER_TYPE_ANALOG_DC);
    signal.setState(SIGNAL_STATE_HP1_FB1);
    approach(0.3);
    EXPECT_DOUBLE_EQ(train.getUsedDecelerationKmhPerSec(), 50.0);
    EXPECT_EQ(tracker.brakeRequests, 0);

    recorder.take();
    // The signal falls to stop: 0.04 / (2 * (0.3 m - 0.2 m margin)).
    signal.setState(SIGNAL_STATE_HP0_FB0);
    // The train reacts to the change of the signal itself, without a step. The measured 0.2 m/s^2
    // is divided by 0.0036, the 0.2 m/s per 200 km/h of the calibration, and comes to 200 km/h per
    // second, four times the usual 50.
    EXPECT_NEAR(train.getUsedDecelerationKmhPerSec(), 0.2 / 0.0036 * 3.6, 1e-6);
    EXPECT_TRUE(train.isNextSignalBrakeActivated());
    EXPECT_EQ(tracker.brakeRequests, 1);
    EXPECT_EQ(recorder.take(), (TrainEvents{TRAIN_EVENT_SHORT_BRAKE_DISTANCE_CHANGED,
                                            TRAIN_EVENT_SHORT_BRAKE_DISTANCE_CHANGED}));
}

TEST_F(TrainKinematicsTest, NoRoomAtAllStopsTheTrainInItsNextStep)
{
    driveCalibrated(DECODER_TYPE_ANALOG_DC);
    signal.setState(SIGNAL_STATE_HP0_FB0);
    // The rail tracker applies the signal's aspect once the train brakes.
    tracker.onBrake = [this] { train.setSpeedLimit(kmh(0), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL); };
    // 0.15 m is less than the margin of 0.2 m, so no braking distance is left and the train asks
    // for the brake within this call. onBrake has to be installed before, and setSpeedLimit() runs
    // while the train is still inside its request.
    approach(0.15);
    EXPECT_EQ(tracker.brakeRequests, 1);
    EXPECT_TRUE(train.isSpeedLimitZeroSetBySignal());
    const double used = train.getUsedDecelerationKmhPerSec();
    EXPECT_TRUE(std::isfinite(used));
    // The division by a room that is zero or negative must yield a large finite value. At 1e6 km/h
    // per second one step of a millisecond can take off 1000 km/h, more than the 140 the train
    // runs at.
    EXPECT_GT(used, 1e6);

    step(0.001);
    EXPECT_TRUE(train.isStopped());
    // A further step after the stop shows that the huge deceleration leaves no negative speed and
    // no NaN in the length.
    step(0.001);
    EXPECT_EQ(train.getSpeedMRwS().getSi(), 0.0);
    EXPECT_TRUE(std::isfinite(train.getMovement()->getLineLengthMRwS().getSi()));
}

TEST_F(TrainKinematicsTest, AReachedSignalIsPassedUnlessItHoldsTheTrain)
{
    const struct {
        signal_state_t aspect;
        bool shunting;
        bool passes;
    } cases[] = {
        {SIGNAL_STATE_HP1_FB1, false, true},
        {SIGNAL_STATE_HP2, false, true},
        {SIGNAL_STATE_HP0_FB0, false, false},
        {SIGNAL_STATE_HP0_FB0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aspect);
        Train t;
        FakeTracker asked;
        t.setTracker(&asked);
        driveCalibrated(t, DECODER_TYPE_ANALOG_DC);
        t.setShunt(c.shunting);
        // Speed and target are brought down to the shunting limit of 10 km/h, so the step does not
        // begin above it.
        if (c.shunting) {
            t.hardSetSpeed(kmh(10));
            t.setSpeedTarget(kmh(10));
        }
        signal.setState(c.aspect);
        approach(t, 0.2);
        // The signal is 0.2 m away, which is one second's run at 0.2 m/s. The tracker has no
        // onBrake, so a request to brake sets no limit and does not keep the train from reaching
        // the signal.
        step(t, 1.0);
        EXPECT_TRUE(t.isNextSignalPositionReached());
        // Reaching a signal and passing it are separate: at stop the signal counts as reached, but
        // the tracker is asked for the next one only when the train is shunting.
        EXPECT_EQ(asked.passedSignals, c.passes ? std::vector<Signal*>{&signal} : std::vector<Signal*>{});
    }
}

TEST_F(TrainKinematicsTest, ABlockConflictStopsTheTrainOneElementBeforeTheBlockEnds)
{
    // The track type decides the length of an element, 0.18 m in this test. The settings are one
    // shared instance, so a test that depends on the type sets it itself.
    norvane::Settings::getInstance()->setTrackType(norvane::TRACK_TYPE_H0);
    driveCalibrated(DECODER_TYPE_ANALOG_DC);
    // Asked for in the block before, whose length the train knows.
    train.setActualLineLengthBlock(metres(2.0));
    // The request is only remembered here. It concerns the end of the block that follows, so the
    // limit stays at 201 until a new block length arrives and the stop point comes near.
    train.setSpeedLimit(kmh(0), TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    EXPECT_DOUBLE_EQ(train.getSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), 201.0);

    // Stop point at 1.0 m - 0.18 m; braking distance 0.4 m + 0.2 m margin.
    train.setActualLineLengthBlock(metres(1.0));
    // Each step covers 0.1 m of the 0.82 m to the stop point. 0.72 and 0.62 m still exceed the 0.6
    // m needed; the third step leaves 0.52 m, and the limit of zero takes effect.
    for (int i = 0; i < 2; ++i) {
        step(0.5);
        EXPECT_FALSE(train.isConflictCausingSpeedLimit());
    }
    step(0.5);
    EXPECT_TRUE(train.isConflictCausingSpeedLimit());
    EXPECT_EQ(train.getSpeedLimit().getSi(), 0.0);
    // 0.04 / (2 * (0.52 m - 0.2 m)).
    EXPECT_NEAR(train.getUsedDecelerationKmhPerSec(), 0.04 / 0.64 / 0.0036 * 3.6, 1e-6);

    train.restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    EXPECT_FALSE(train.isConflictCausingSpeedLimit());
    EXPECT_DOUBLE_EQ(train.getSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), 201.0);
}

TEST_F(TrainKinematicsTest, AMovingTrainThatCannotTellWhereToStopForAConflictStopsAtOnce)
{
    norvane::Settings::getInstance()->setTrackType(norvane::TRACK_TYPE_H0);
    // Asked for in a block of unknown length, or in a block of known length
    // for the next one whose length is unknown.
    for (const bool lengthBefore : {false, true}) {
        SCOPED_TRACE(lengthBefore);
        driveCalibrated(DECODER_TYPE_ANALOG_DC);
        train.setActualLineLengthBlock(lengthBefore ? metres(2.0) : Length());
        train.setSpeedLimit(kmh(0), TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        // With no length at all the limit acts at once. With a known length it waits for the next
        // block, and takes effect there as soon as that length turns out to be invalid.
        EXPECT_EQ(!lengthBefore, train.isConflictCausingSpeedLimit());
        train.setActualLineLengthBlock(Length());
        EXPECT_TRUE(train.isConflictCausingSpeedLimit());
        EXPECT_EQ(train.getSpeedLimit().getSi(), 0.0);
        // Lifting the conflict lets the second round begin without the one of the first.
        train.restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    }
}

TEST_F(TrainKinematicsTest, TheTrackerPointerIsClearedWhicheverGoesFirst)
{
    driveCalibrated(DECODER_TYPE_ANALOG_DC);
    signal.setState(SIGNAL_STATE_HP0_FB0);
    {
        // The tracker dies before the train, which has to lose its pointer then. The fixture's
        // tracker was replaced by setTracker(), so it must not receive the request either.
        FakeTracker shortLived;
        train.setTracker(&shortLived);
    }
    // Braking would ask the tracker that has gone.
    approach(0.3);
    EXPECT_TRUE(train.isNextSignalBrakeActivated());
    EXPECT_EQ(tracker.brakeRequests, 0);

    FakeTracker outliving;
    {
        Train shortLived;
        // The tracker passes from this train to the fixture's, is released and comes back. The
        // inner train is then destroyed before its tracker. There is nothing to compare: both
        // destructors have to run without reaching for the other object after it has gone.
        shortLived.setTracker(&outliving);
        // The tracker follows one train at a time.
        train.setTracker(&outliving);
        train.setTracker(nullptr);
        shortLived.setTracker(&outliving);
    }
}

} // namespace
