/*
 * Checks the elapsed times of TimeStepper without waiting for real time. The fixture puts a
 * hand-moved clock into the process-wide ClockSource, so the steppers under test read it through
 * their normal path. Each test advances the clock and compares what step() returns.
 */
#include <gtest/gtest.h>

#include "physics/timing/TimeStepper.h"
#include "testsupport/ManualClock.h"
#include "tools/ClockSource.h"

using namespace norvane::physics;
using norvane::testsupport::ManualClock;
using norvane::tools::ClockSource;

namespace {

class PhysicsTimeStepper : public testing::Test {
protected:
    // The clock starts at 900000000 nanoseconds, so an advance of 0.5 s already crosses into the
    // next second.
    PhysicsTimeStepper() : clock_(1000, 900000000L) { ClockSource::getInstance()->replace(&clock_); }
    // ClockSource holds a pointer to a member of this fixture; it is taken out here, before clock_
    // is destroyed.
    ~PhysicsTimeStepper() override { ClockSource::getInstance()->replace(nullptr); }

    ManualClock clock_;
};

} // namespace

TEST_F(PhysicsTimeStepper, FirstStepOnlyTakesTheBase)
{
    TimeStepper stepper;
    // These 7 seconds pass before the first step and must not show up in any result, since the
    // base is not taken at construction.
    clock_.advance(7, 0);
    Time first = stepper.step(false);
    EXPECT_FALSE(first.isValid());
    EXPECT_EQ(0.0, first.getSi());

    clock_.advance(0, 500000000L);
    Time second = stepper.step(true);
    EXPECT_TRUE(second.isValid());
    EXPECT_DOUBLE_EQ(0.5, second.getSi());

    // With newBase the first call does the same.
    TimeStepper other;
    EXPECT_FALSE(other.step(true).isValid());
    EXPECT_EQ(0.0, other.step(true).getSi());
}

TEST_F(PhysicsTimeStepper, NewBaseDecidesWhetherTheBaseMoves)
{
    TimeStepper stepper;
    stepper.step(true);

    clock_.advance(1, 250000000L); // across a second boundary of the nanoseconds
    // From 1000.9 to 1002.15 the seconds differ by 2 and the nanoseconds by -750000000, which adds
    // up to 1.25.
    EXPECT_DOUBLE_EQ(1.25, stepper.step(false).getSi());
    clock_.advance(0, 500000000L);
    // The step before left the base alone, so both advances count: 1.25 + 0.5. This step moves the
    // base.
    EXPECT_DOUBLE_EQ(1.75, stepper.step(true).getSi());
    clock_.advance(2, 0);
    EXPECT_DOUBLE_EQ(2.0, stepper.step(false).getSi());
    EXPECT_DOUBLE_EQ(2.0, stepper.step(true).getSi());
    EXPECT_EQ(0.0, stepper.step(true).getSi());
}

TEST_F(PhysicsTimeStepper, SteppersKeepTheirOwnBase)
{
    TimeStepper early;
    early.step(true);
    clock_.advance(3, 0);
    TimeStepper late;
    late.step(true);
    clock_.advance(1, 0);
    EXPECT_DOUBLE_EQ(4.0, early.step(false).getSi());
    EXPECT_DOUBLE_EQ(1.0, late.step(false).getSi());
}
