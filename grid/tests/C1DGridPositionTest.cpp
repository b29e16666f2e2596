/*
 * Checks the one-coordinate position: the grid type it reports, its value, and its comparison and
 * arithmetic operators. Each operator taking a position is tried by pointer and by reference,
 * since callers may use either form.
 */
#include <gtest/gtest.h>

#include "grid/oneDGrid/C1DGridPosition.h"

using namespace norvane::grid;

TEST(Grid1DPosition, TypesAndValue)
{
    EXPECT_EQ(GRID_TYPE_UNKNOWN, CGridObject().type());
    EXPECT_EQ(GRID_TYPE_2D, CGridObject(GRID_TYPE_2D).type());
    C1DGridPosition p(-4);
    EXPECT_EQ(GRID_TYPE_1D, p.type());
    EXPECT_EQ(-4, p.value());
    p.set(9);
    EXPECT_EQ(9, p.value());
    // The copy is changed and the source read again, which shows that the two share no state.
    C1DGridPosition copy(p);
    copy.set(1);
    EXPECT_EQ(9, p.value());
    EXPECT_EQ(GRID_TYPE_1D, copy.type());
}

TEST(Grid1DPosition, ComparisonsByPointerAndReferenceAgree)
{
    const C1DGridPosition a(2);
    const C1DGridPosition b(5);
    const C1DGridPosition same(2);
    EXPECT_TRUE(a == same);
    EXPECT_TRUE(a == &same);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == &b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a != &b);
    EXPECT_FALSE(a != &same);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a < &b);
    EXPECT_FALSE(a < same);
    EXPECT_FALSE(a > same);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(b > &a);

    EXPECT_TRUE(a < 3);
    EXPECT_TRUE(a < 3L);
    EXPECT_FALSE(a < 2);
    EXPECT_TRUE(a > 1);
    EXPECT_TRUE(a > -1L);
    EXPECT_FALSE(a > 2L);
    // The literal 0 could also be a null pointer, so this line compiles only while an int overload
    // exists.
    EXPECT_TRUE(C1DGridPosition(-1) < 0);
}

TEST(Grid1DPosition, ArithmeticReturnsNewPositions)
{
    const C1DGridPosition a(7);
    const C1DGridPosition b(-3);
    EXPECT_EQ(4, (a + b).value());
    EXPECT_EQ(4, (a + &b).value());
    EXPECT_EQ(10, (a - b).value());
    EXPECT_EQ(10, (a - &b).value());
    EXPECT_EQ(9, (a + 2L).value());
    EXPECT_EQ(5, (a - 2L).value());
    EXPECT_EQ(7, a.value());
    EXPECT_EQ(GRID_TYPE_1D, (a + b).type());
}
