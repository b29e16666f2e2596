/*
 * Checks the planar position: default and coordinate construction, access to its coordinates, its
 * order and its arithmetic. The pointer and reference forms of the operators are held to the same
 * results.
 */
#include <gtest/gtest.h>

#include "grid/twoDGrid/C2DGridPosition.h"

using namespace norvane::grid;

TEST(Grid2DPosition, ConstructionAndAccess)
{
    C2DGridPosition origin;
    EXPECT_EQ(GRID_TYPE_2D, origin.type());
    EXPECT_EQ(0, origin.x()->value());
    EXPECT_EQ(0, origin.y()->value());

    C2DGridPosition p(C1DGridPosition(3), C1DGridPosition(-2));
    EXPECT_EQ(3, p.x()->value());
    EXPECT_EQ(-2, p.y()->value());
    // The accessors reach the coordinates themselves.
    p.x()->set(8);
    EXPECT_EQ(8, p.x()->value());
    C2DGridPosition copy(p);
    copy.y()->set(0);
    EXPECT_EQ(-2, p.y()->value());
}

TEST(Grid2DPosition, OrderedByYThenX)
{
    // The larger x of a must not matter: its y of 0 is below the 1 of b, so a comes first. Only b
    // and c, with equal y, are decided by x.
    const C2DGridPosition a(9, 0);
    const C2DGridPosition b(0, 1);
    const C2DGridPosition c(1, 1);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a < &b);
    EXPECT_TRUE(b < c);
    EXPECT_TRUE(c > &a);
    EXPECT_TRUE(c > b);
    EXPECT_FALSE(b > c);
    const C2DGridPosition sameAsB(0, 1);
    EXPECT_TRUE(b == sameAsB);
    EXPECT_TRUE(b == &sameAsB);
    EXPECT_FALSE(b < sameAsB);
    EXPECT_FALSE(b > &sameAsB);
    EXPECT_TRUE(b != c);
    EXPECT_TRUE(b != &a);
    EXPECT_FALSE(b != &sameAsB);
}

TEST(Grid2DPosition, ArithmeticIsComponentWise)
{
    const C2DGridPosition a(4, -1);
    const C2DGridPosition b(1, 2);
    EXPECT_EQ(C2DGridPosition(5, 1), a + b);
    EXPECT_EQ(C2DGridPosition(5, 1), a + &b);
    // Each axis is subtracted on its own: 4 - 1 = 3 and -1 - 2 = -3.
    EXPECT_EQ(C2DGridPosition(3, -3), a - b);
    EXPECT_EQ(C2DGridPosition(3, -3), a - &b);
}
