/*
 * Fixes the rules that the physical quantities share: arithmetic, comparison, zero tests,
 * conversion into one another, copying and rounding. Velocity stands in for the others in much of
 * it, with Length, Time and Acceleration used where a second type matters. The thread through the
 * tests is the validity flag: addition, subtraction and scaling pass invalidity on, while
 * comparison, abs(), round(), integrate() and differentiate() work on the SI value alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "physics/si/Length.h"
#include "physics/si/Time.h"
#include "physics/siDerived/Acceleration.h"
#include "physics/siDerived/Velocity.h"

using namespace norvane::physics;

namespace {

Velocity mps(double v)
{
    return Velocity(v, VELOCITY_UNIT_METER_PER_SECOND);
}

} // namespace

TEST(PhysicsValue, ArithmeticPropagatesInvalidity)
{
    Velocity invalid;
    Velocity valid = mps(3);

    // One invalid operand on either side is enough, so both orders are tried.
    EXPECT_FALSE((invalid + valid).isValid());
    EXPECT_FALSE((valid + invalid).isValid());
    EXPECT_FALSE((valid - invalid).isValid());
    EXPECT_FALSE((invalid * 2).isValid());
    EXPECT_FALSE((invalid / 2).isValid());
    // The sum carries 0 and not the 3 of the valid operand, so code that ignores the flag does not
    // pick up a partial result.
    EXPECT_EQ(0.0, (invalid + valid).getSi());

    Velocity sum = valid + mps(1.5);
    EXPECT_TRUE(sum.isValid());
    EXPECT_EQ(4.5, sum.getSi());
    EXPECT_EQ(1.5, (valid - mps(1.5)).getSi());
    Velocity twice = valid * 2;
    EXPECT_TRUE(twice.isValid());
    EXPECT_EQ(6.0, twice.getSi());
    EXPECT_EQ(0.75, (valid / 4).getSi());

    // Operands given in different units add in SI: 2 m and 50 cm are 2.5 m.
    Length l = Length(2, LENGTH_UNIT_METER) + Length(50, LENGTH_UNIT_CENTIMETER);
    EXPECT_TRUE(l.isValid());
    EXPECT_EQ(2.5, l.getSi());
    EXPECT_FALSE((Time() - Time(1, TIME_UNIT_SECONDS)).isValid());
}

TEST(PhysicsValue, ComparisonsLookAtSiValuesOnly)
{
    Velocity invalidZero;
    Velocity validZero = mps(0);
    // A default velocity equals a real standstill here. Code that must tell them apart has to ask
    // isValid() as well.
    EXPECT_TRUE(invalidZero == validZero);
    EXPECT_FALSE(invalidZero != validZero);
    EXPECT_TRUE(invalidZero == Velocity());
    EXPECT_TRUE(invalidZero <= validZero);
    EXPECT_TRUE(invalidZero >= validZero);
    EXPECT_FALSE(invalidZero < validZero);
    EXPECT_FALSE(invalidZero > validZero);

    Velocity slow = mps(1);
    Velocity fast(36, VELOCITY_UNIT_KILOMETER_PER_HOUR);
    EXPECT_TRUE(slow < fast);
    EXPECT_TRUE(fast > slow);
    EXPECT_TRUE(slow <= fast);
    EXPECT_FALSE(slow >= fast);
    EXPECT_TRUE(slow != fast);
    // The call operator orders like less-than, so a quantity object can itself serve as a
    // comparator.
    EXPECT_TRUE(slow(fast));
    EXPECT_FALSE(fast(slow));
    // A strict order must be false for equal values, otherwise ordered containers would misbehave.
    EXPECT_FALSE(slow(slow));
}

TEST(PhysicsValue, VelocityOrdersMapKeys)
{
    std::map<Velocity, std::string> steps;
    steps[mps(2)] = "two";
    // 1000 mm/s and 1 m/s have the same SI value and are therefore one key; the next assignment
    // overwrites "one", leaving three entries out of four assignments.
    steps[Velocity(1000, VELOCITY_UNIT_MILLIMETER_PER_SECOND)] = "one";
    steps[mps(1)] = "one again";
    steps[mps(-1)] = "back";
    ASSERT_EQ(3u, steps.size());
    auto it = steps.begin();
    EXPECT_EQ("back", (it++)->second);
    EXPECT_EQ("one again", (it++)->second);
    EXPECT_EQ("two", it->second);
}

TEST(PhysicsValue, ZeroTestsSignAndAbs)
{
    struct Case {
        double si;
        bool zero, greater, lesser;
        int sign;
    };
    // Negative zero counts as zero, and the sign of zero is 1, not 0.
    const Case cases[] = {{0.0, true, false, false, 1}, {-0.0, true, false, false, 1},
                          {2.5, false, true, false, 1}, {-2.5, false, false, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.si);
        Length l(c.si, LENGTH_UNIT_METER);
        EXPECT_EQ(c.zero, l.isZero());
        EXPECT_EQ(!c.zero, l.isNotZero());
        EXPECT_EQ(c.greater, l.isGreaterThenZero());
        EXPECT_EQ(c.lesser, l.isLesserThenZero());
        EXPECT_EQ(!c.lesser, l.isGreaterThenOrEqualZero());
        EXPECT_EQ(!c.greater, l.isLesserThenOrEqualZero());
        EXPECT_EQ(c.sign, l.sign());
        Length a = l.abs();
        EXPECT_TRUE(a.isValid());
        // The sign times the value gives the magnitude, as in -1 * -2.5 = 2.5; abs() must match
        // it.
        EXPECT_EQ(c.sign * c.si, a.getSi());
    }
    // The zero tests and abs do not look at validity.
    EXPECT_TRUE(Time().isZero());
    EXPECT_TRUE(Time().abs().isValid());
}

TEST(PhysicsValue, IntegrationAndDifferentiationLinkTheQuantities)
{
    Time two(2, TIME_UNIT_SECONDS);

    Length l = mps(3).integrate(two);
    EXPECT_TRUE(l.isValid());
    EXPECT_EQ(6.0, l.getSi());

    Velocity v = Acceleration(1.5, ACCELERATION_UNIT_METER_PER_SECOND_SQUARED).integrate(two);
    EXPECT_TRUE(v.isValid());
    EXPECT_EQ(3.0, v.getSi());

    // Differentiating divides by the time in SI: 3 m/s over 0.5 s are 6 m/s².
    Acceleration a = mps(3).differentiate(Time(500, TIME_UNIT_MILLISECONDS));
    EXPECT_TRUE(a.isValid());
    EXPECT_EQ(6.0, a.getSi());

    // Validity of the operands is not looked at.
    EXPECT_TRUE(Velocity().integrate(two).isValid());
    EXPECT_TRUE(mps(3).integrate(Time()).isValid());
    EXPECT_EQ(0.0, mps(3).integrate(Time()).getSi());
}

TEST(PhysicsValue, QuantitiesCopyValueAndValidity)
{
    Velocity v = mps(4);
    Velocity copy(v);
    EXPECT_TRUE(copy.isValid());
    EXPECT_EQ(4.0, copy.getSi());
    // Assignment must carry the invalid flag over, and the object copied from must stay as it was.
    copy = Velocity();
    EXPECT_FALSE(copy.isValid());
    EXPECT_TRUE(v.isValid());
    Acceleration a(2, ACCELERATION_UNIT_METER_PER_SECOND_SQUARED);
    Acceleration b;
    b = a;
    EXPECT_TRUE(b.isValid());
    EXPECT_EQ(2.0, b.getSi());
}

TEST(PhysicsValue, RoundHalvesAwayFromZero)
{
    struct Case {
        double si;
        unsigned decimals;
        double rounded;
    };
    // The halves are exact in binary, so they test the rule itself: 1.25 to one decimal scales to
    // 12.5, goes to 13 and comes back as 1.3. The negative twin goes to -1.3, away from zero.
    const Case cases[] = {
        {1.25, 1, 1.3}, {-1.25, 1, -1.3}, {0.5, 0, 1.0},     {-0.5, 0, -1.0}, {0.0, 2, 0.0},
        {1.24, 1, 1.2}, {2.345, 0, 2.0},  {0.123456, 3, 0.123}, {-0.4, 0, 0.0},
        // Beyond the range of a 32-bit integer the rounding still holds.
        {3e9 + 0.5, 0, 3e9 + 1}, {-5e10, 2, -5e10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.si << " to " << c.decimals);
        Velocity r = mps(c.si).round(c.decimals);
        EXPECT_TRUE(r.isValid());
        EXPECT_DOUBLE_EQ(c.rounded, r.getSi());
    }
    // More decimals than a double holds leave the value as it is.
    EXPECT_EQ(1.25, mps(1.25).round(400).getSi());
    EXPECT_TRUE(Velocity().round(1).isValid());
}
