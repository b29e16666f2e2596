/*
 * Pins down how Movement integrates its two tracks and when a track turns invalid. Each test
 * builds its own Movement, sets accelerations or start values, calls step() and reads the results
 * back through the getters. The numbers are small binary fractions, so the checks can compare
 * exactly instead of within a tolerance.
 */
#include <gtest/gtest.h>

#include "physics/states/Movement.h"

using namespace norvane::physics;

namespace {

const Acceleration ONE_MPS2(1, ACCELERATION_UNIT_METER_PER_SECOND_SQUARED);
const Time TWO_SECONDS(2, TIME_UNIT_SECONDS);

} // namespace

TEST(PhysicsMovement, StartsAtValidZeroOnBothTracks)
{
    // A new track must be a valid zero, not an invalid one, because an invalid velocity or length
    // would stay invalid through later steps.
    Movement m;
    for (double si : {m.getAccelerationAT().getSi(), m.getVelocityAT().getSi(), m.getAccelerationMRwS().getSi(),
                      m.getLineLengthMRwS().getSi(), m.getVelocityMRwS().getSi()}) {
        EXPECT_EQ(0.0, si);
    }
    EXPECT_TRUE(m.getAccelerationAT().isValid());
    EXPECT_TRUE(m.getVelocityAT().isValid());
    EXPECT_TRUE(m.getAccelerationMRwS().isValid());
    EXPECT_TRUE(m.getLineLengthMRwS().isValid());
    EXPECT_TRUE(m.getVelocityMRwS().isValid());
    EXPECT_TRUE(m.isVelocityATZero());
    EXPECT_FALSE(m.isVelocityATNotZero());
    EXPECT_FALSE(m.isAccelerationATNotZero());
}

TEST(PhysicsMovement, StepIntegratesBothTracksWithTheUpdatedVelocity)
{
    Movement m;
    m.setAccelerationAT(ONE_MPS2);
    m.setAccelerationMRwS(ONE_MPS2);
    EXPECT_TRUE(m.isAccelerationATNotZero());

    // Velocity becomes 0 + 1 * 2 = 2 and the length 0 + 2 * 2 = 4; integrating with the velocity
    // before the step would leave the length at 0.
    m.step(TWO_SECONDS);
    EXPECT_EQ(2.0, m.getVelocityAT().getSi());
    EXPECT_EQ(2.0, m.getVelocityMRwS().getSi());
    EXPECT_EQ(4.0, m.getLineLengthMRwS().getSi());
    EXPECT_TRUE(m.isVelocityATNotZero());

    // The tracks are independent: braking one leaves the other alone.
    m.setAccelerationAT(Acceleration(-0.5, ACCELERATION_UNIT_METER_PER_SECOND_SQUARED));
    m.setAccelerationMRwS(Acceleration(0, ACCELERATION_UNIT_METER_PER_SECOND_SQUARED));
    // The AT velocity drops to 2 - 0.5 * 1 = 1.5, while the other track keeps 2 and its length
    // grows from 4 to 4 + 2 * 1 = 6.
    m.step(Time(1, TIME_UNIT_SECONDS));
    EXPECT_EQ(1.5, m.getVelocityAT().getSi());
    EXPECT_EQ(2.0, m.getVelocityMRwS().getSi());
    EXPECT_EQ(6.0, m.getLineLengthMRwS().getSi());
}

TEST(PhysicsMovement, InvalidTimeChangesNothing)
{
    Movement m;
    m.setAccelerationAT(ONE_MPS2);
    m.setAccelerationMRwS(ONE_MPS2);
    m.setVelocityMRwS(Velocity(3, VELOCITY_UNIT_METER_PER_SECOND));
    // A default Time is invalid, so the velocity of 3 and the valid zero length must survive the
    // call.
    m.step(Time());
    EXPECT_EQ(0.0, m.getVelocityAT().getSi());
    EXPECT_EQ(3.0, m.getVelocityMRwS().getSi());
    EXPECT_EQ(0.0, m.getLineLengthMRwS().getSi());
    EXPECT_TRUE(m.getLineLengthMRwS().isValid());
}

TEST(PhysicsMovement, InvalidOperandMakesTheTrackInvalid)
{
    Movement m;
    m.setAccelerationAT(ONE_MPS2);
    m.setVelocityAT(Velocity());
    m.setAccelerationMRwS(Acceleration());
    m.step(TWO_SECONDS);
    EXPECT_FALSE(m.getVelocityAT().isValid());
    // An invalid acceleration still integrates to a valid (zero) velocity change.
    EXPECT_TRUE(m.getVelocityMRwS().isValid());
    EXPECT_EQ(0.0, m.getVelocityMRwS().getSi());

    m.setLineLengthMRwS(Length());
    m.setVelocityMRwS(Velocity(1, VELOCITY_UNIT_METER_PER_SECOND));
    // The velocity is valid again, but adding a valid distance to an invalid length does not
    // repair the length.
    m.step(TWO_SECONDS);
    EXPECT_FALSE(m.getLineLengthMRwS().isValid());

    // Getters hand out copies.
    Velocity v = m.getVelocityMRwS();
    v = v * 10;
    EXPECT_EQ(1.0, m.getVelocityMRwS().getSi());
}
