/*
 * Checks the unit conversions of the four quantities against known factors, in both directions. A
 * value goes in with a unit, is held in SI, and is read back through getSi() or get() with a unit.
 * The length and velocity tests walk tables of units, and the last test fixes what happens when a
 * number outside the unit enum is cast to it. Exact comparison is used where the result must be
 * the very double that the literal gives, a tolerance elsewhere.
 */
#include <gtest/gtest.h>

#include "physics/si/Length.h"
#include "physics/si/Time.h"
#include "physics/siDerived/Acceleration.h"
#include "physics/siDerived/Velocity.h"

using namespace norvane::physics;

namespace {

// The factor multiplies towards SI: 7 kilometres times 1e3 are 7000 metres.
struct LengthCase {
    length_unit_t unit;
    double metresPerUnit;
};

struct VelocityCase {
    velocity_unit_t unit;
    double unitsPerMetrePerSecond;
};

} // namespace

TEST(PhysicsUnits, LengthConvertsEveryUnitBothWays)
{
    const LengthCase cases[] = {
        {LENGTH_UNIT_KILOMETER, 1e3},   {LENGTH_UNIT_METER, 1.0},      {LENGTH_UNIT_DECIMETER, 1e-1},
        {LENGTH_UNIT_CENTIMETER, 1e-2}, {LENGTH_UNIT_MILLIMETER, 1e-3}, {LENGTH_UNIT_MICROMETER, 1e-6},
        {LENGTH_UNIT_NANOMETER, 1e-9},
    };
    for (const LengthCase& c : cases) {
        // Names the unit in a failure message, since the checks in the loop share the same source
        // lines.
        SCOPED_TRACE(c.unit);
        Length l(7.0, c.unit);
        EXPECT_TRUE(l.isValid());
        EXPECT_DOUBLE_EQ(7.0 * c.metresPerUnit, l.getSi());
        EXPECT_DOUBLE_EQ(7.0, l.get(c.unit));
        // The static conversion must agree with the way through an object, or the two paths could
        // drift apart.
        EXPECT_DOUBLE_EQ(l.get(LENGTH_UNIT_MILLIMETER),
                         Length::transformUnit(7.0, c.unit, LENGTH_UNIT_MILLIMETER));
    }
}

TEST(PhysicsUnits, TimeAndLengthExamples)
{
    Length l(1.5, LENGTH_UNIT_KILOMETER);
    EXPECT_EQ(1500.0, l.getSi());
    EXPECT_EQ(1500000.0, l.get(LENGTH_UNIT_MILLIMETER));

    // Decimal fractions come out exactly as written, not one rounding step off.
    EXPECT_EQ(0.25, Time(250, TIME_UNIT_MILLISECONDS).getSi());
    // Dividing 36 by 1000 gives the double nearest to 0.036, while multiplying by an inexact 0.001
    // may miss it by a rounding step; hence the exact comparison.
    EXPECT_EQ(0.036, Length(36, LENGTH_UNIT_MILLIMETER).getSi());
    EXPECT_EQ(3.0, Time(3e9, TIME_UNIT_NANOSECONDS).get(TIME_UNIT_SECONDS));
    EXPECT_EQ(2500.0, Time(2.5, TIME_UNIT_SECONDS).get(TIME_UNIT_MILLISECONDS));
    EXPECT_EQ(1500.0, Time::transformUnit(1.5, TIME_UNIT_MILLISECONDS, TIME_UNIT_MICROSECONDS));
    EXPECT_EQ(0.0015, Time::transformUnit(1.5, TIME_UNIT_MILLISECONDS, TIME_UNIT_SECONDS));

    Time t;
    EXPECT_FALSE(t.isValid());
    // Setting a value returns 0 here and turns the invalid default object into a valid one.
    EXPECT_EQ(0, t.set(4, TIME_UNIT_MICROSECONDS));
    EXPECT_TRUE(t.isValid());
    EXPECT_DOUBLE_EQ(4e-6, t.getSi());
    Length m;
    EXPECT_EQ(0, m.set(2, LENGTH_UNIT_CENTIMETER));
    EXPECT_TRUE(m.isValid());
}

TEST(PhysicsUnits, VelocityConvertsEveryUnitBothWays)
{
    const VelocityCase cases[] = {
        {VELOCITY_UNIT_METER_PER_SECOND, 1.0},
        {VELOCITY_UNIT_MILLIMETER_PER_SECOND, 1000.0},
        {VELOCITY_UNIT_KILOMETER_PER_HOUR, 3.6},
        {VELOCITY_UNIT_MILES_PER_HOUR, 2.2369362920544},
        {VELOCITY_UNIT_FOOT_PER_SECOND, 3.2808398950131},
    };
    for (const VelocityCase& c : cases) {
        SCOPED_TRACE(c.unit);
        // factor() gives units per metre per second, the same direction as the table; the
        // tolerance absorbs the cut decimals of the mile and foot entries.
        EXPECT_NEAR(c.unitsPerMetrePerSecond, Velocity::factor(c.unit), 1e-12);
        Velocity v(5.0, c.unit);
        EXPECT_TRUE(v.isValid());
        EXPECT_NEAR(5.0 / c.unitsPerMetrePerSecond, v.getSi(), 1e-12);
        EXPECT_DOUBLE_EQ(5.0, v.get(c.unit));
    }

    Velocity v(36, VELOCITY_UNIT_KILOMETER_PER_HOUR);
    EXPECT_DOUBLE_EQ(10.0, v.getSi());
    EXPECT_DOUBLE_EQ(10000.0, v.get(VELOCITY_UNIT_MILLIMETER_PER_SECOND));
    EXPECT_DOUBLE_EQ(4.4704, Velocity(10, VELOCITY_UNIT_MILES_PER_HOUR).getSi());
    EXPECT_NEAR(3.28084, Velocity(1, VELOCITY_UNIT_METER_PER_SECOND).get(VELOCITY_UNIT_FOOT_PER_SECOND), 1e-5);
}

TEST(PhysicsUnits, AccelerationConvertsEveryUnitBothWays)
{
    // 3.6 km/h gained in each second are 1 m/s gained in each second, so the km/h factor applies
    // here too.
    Acceleration a(3.6, ACCELERATION_UNIT_KILOMETER_PER_HOUR_PER_SECOND);
    EXPECT_TRUE(a.isValid());
    EXPECT_DOUBLE_EQ(1.0, a.getSi());
    EXPECT_DOUBLE_EQ(1000.0, a.get(ACCELERATION_UNIT_MILLIMETER_PER_SECOND_SQUARED));
    EXPECT_DOUBLE_EQ(1.0, a.get(ACCELERATION_UNIT_METER_PER_SECOND_SQUARED));
    EXPECT_DOUBLE_EQ(0.25, Acceleration(250, ACCELERATION_UNIT_MILLIMETER_PER_SECOND_SQUARED).getSi());
}

TEST(PhysicsUnits, UnknownDerivedUnitReadsZeroAndSetsNoInfinity)
{
    Velocity v(2, VELOCITY_UNIT_METER_PER_SECOND);
    EXPECT_EQ(0.0, v.get(static_cast<velocity_unit_t>(9)));
    // An unknown unit has factor 0, which is why reading in that unit gives 0.
    EXPECT_EQ(0.0, Velocity::factor(static_cast<velocity_unit_t>(9)));

    // Dividing 5 by the factor 0 would store infinity. The setter must instead leave an invalid
    // zero, also replacing the valid 2 held before.
    v.set(5, static_cast<velocity_unit_t>(9));
    EXPECT_FALSE(v.isValid());
    EXPECT_EQ(0.0, v.getSi());
    EXPECT_FALSE(Velocity(5, static_cast<velocity_unit_t>(-1)).isValid());

    Acceleration a(1, ACCELERATION_UNIT_METER_PER_SECOND_SQUARED);
    EXPECT_EQ(0.0, a.get(static_cast<acceleration_unit_t>(3)));
    a.set(5, static_cast<acceleration_unit_t>(3));
    EXPECT_FALSE(a.isValid());
    EXPECT_EQ(0.0, a.getSi());
}
