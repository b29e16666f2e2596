/*
 * Checks the 3D position apart from rotation: construction and access, order, arithmetic, text
 * forms and planar norms. The order is tested both directly, over all pairs of a sorted list, and
 * through a std::map, which relies on operator<. The norm tests fix that z takes no part in the
 * planar length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "grid/threeDGrid/C3DGridPosition.h"

using namespace norvane::grid;

TEST(Grid3DPosition, ConstructionAccessAndSet)
{
    C3DGridPosition origin;
    EXPECT_EQ(GRID_TYPE_3D, origin.type());
    EXPECT_EQ(C3DGridPosition(0, 0, 0), origin);

    C3DGridPosition p(C1DGridPosition(1), C1DGridPosition(2), C1DGridPosition(3));
    EXPECT_EQ(1, p.x()->value());
    EXPECT_EQ(2, p.y()->value());
    EXPECT_EQ(3, p.z()->value());
    EXPECT_EQ(C2DGridPosition(1, 2), *p.xy());
    // Pointers are compared here, not values: x() and xy()->x() must lead to the same stored
    // coordinate, so that a write through one is seen through the other.
    EXPECT_EQ(p.xy()->x(), p.x());
    EXPECT_EQ(p.xy()->y(), p.y());

    p.set(-5, 6, -7);
    EXPECT_EQ(C3DGridPosition(-5, 6, -7), p);
    p.z()->set(0);
    // Two accessors deep, the write still reaches p itself: x goes from -5 to 1 while y stays 6.
    p.xy()->x()->set(1);
    EXPECT_EQ(C3DGridPosition(1, 6, 0), p);

    C3DGridPosition copy(p);
    copy.set(0, 0, 0);
    EXPECT_EQ(C3DGridPosition(1, 6, 0), p);
    copy = p;
    EXPECT_EQ(p, copy);
    EXPECT_EQ(GRID_TYPE_3D, copy.type());
}

TEST(Grid3DPosition, OrderedByZThenYThenX)
{
    // Listed in ascending order.
    const std::vector<C3DGridPosition> ascending = {
        C3DGridPosition(5, 0, -1), C3DGridPosition(-9, -9, 0), C3DGridPosition(5, 0, 0),
        C3DGridPosition(6, 0, 0),  C3DGridPosition(0, 1, 0),   C3DGridPosition(0, 0, 1),
    };
    // The list is strictly ascending, so the indexes predict each result. The pairs with i == j
    // check that a position is neither below nor above itself.
    for (size_t i = 0; i < ascending.size(); ++i) {
        for (size_t j = 0; j < ascending.size(); ++j) {
            SCOPED_TRACE(ascending[i].printStr() + " against " + ascending[j].printStr());
            EXPECT_EQ(i < j, ascending[i] < ascending[j]);
            EXPECT_EQ(i < j, ascending[i] < &ascending[j]);
            EXPECT_EQ(i > j, ascending[i] > ascending[j]);
            EXPECT_EQ(i > j, ascending[i] > &ascending[j]);
            EXPECT_EQ(i == j, ascending[i] == ascending[j]);
            EXPECT_EQ(i == j, ascending[i] == &ascending[j]);
            EXPECT_EQ(i != j, ascending[i] != ascending[j]);
            EXPECT_EQ(i != j, ascending[i] != &ascending[j]);
        }
    }

    // Containers keyed by position follow the same order.
    std::map<C3DGridPosition, int> byPosition;
    // Inserted from the largest down, so an ascending walk later on can only come from the map's
    // own ordering. The condition tests i before lowering it, which lets the unsigned index end at
    // 0.
    for (size_t i = ascending.size(); i-- > 0;) {
        byPosition[ascending[i]] = static_cast<int>(i);
    }
    // This key is already present at index 3, so the entry is overwritten with the same value and
    // the size must not grow.
    byPosition[C3DGridPosition(6, 0, 0)] = 3;
    ASSERT_EQ(ascending.size(), byPosition.size());
    int expected = 0;
    for (const auto& entry : byPosition) {
        EXPECT_EQ(expected++, entry.second);
    }
}

TEST(Grid3DPosition, ArithmeticIsComponentWise)
{
    const C3DGridPosition a(1, 2, 3);
    const C3DGridPosition ones(1, 1, 1);
    const C3DGridPosition minusA(-1, -2, -3);
    EXPECT_EQ(C3DGridPosition(0, 1, 2), a - ones);
    EXPECT_EQ(C3DGridPosition(0, 1, 2), a - &ones);
    EXPECT_EQ(C3DGridPosition(0, 0, 0), a + minusA);
    EXPECT_EQ(C3DGridPosition(0, 0, 0), a + &minusA);
    EXPECT_EQ(GRID_TYPE_3D, (a + ones).type());
    EXPECT_EQ(C3DGridPosition(1, 2, 3), a);
}

TEST(Grid3DPosition, TextForms)
{
    const C3DGridPosition p(3, -1, 0);
    EXPECT_EQ("(3 -1 0)", p.printStr());
    EXPECT_EQ("3D-Position: 3 -1 0", p.print());
    // The planar length of (3, 4) is 5, giving 3/5 and 4/5; z is printed undivided.
    EXPECT_EQ("(0.6 0.8 9)", C3DGridPosition(3, 4, 9).printStrNorm());
    // The length is the square root of 5, about 2.236, and the stream's default of six significant
    // digits gives 0.447214 and -0.894427.
    EXPECT_EQ("(0.447214 -0.894427 -2)", C3DGridPosition(1, -2, -2).printStrNorm());
}

TEST(Grid3DPosition, PlanarNorms)
{
    const C3DGridPosition p(3, 4, 9);
    EXPECT_DOUBLE_EQ(0.6, p.xNorm());
    EXPECT_DOUBLE_EQ(0.8, p.yNorm());
    EXPECT_DOUBLE_EQ(-1.0, C3DGridPosition(-7, 0, 1).xNorm());
    EXPECT_DOUBLE_EQ(0.0, C3DGridPosition(-7, 0, 1).yNorm());
    // Coordinates whose squares overflow a long still give a unit vector.
    EXPECT_DOUBLE_EQ(std::sqrt(0.5), C3DGridPosition(3000000000L, 3000000000L, 0).xNorm());

    const C3DGridPosition origin(0, 0, 5);
    // Both the coordinate and the planar length are 0, and 0.0 / 0.0 is not a number. The z of 5
    // does not help.
    EXPECT_TRUE(std::isnan(origin.xNorm()));
    EXPECT_TRUE(std::isnan(origin.yNorm()));
}
