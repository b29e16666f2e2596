/*
 * Checks the 3D grid as a registry of elements found by position: one element per cell, lookup and
 * removal by coordinates, and clearing. The elements are local variables, so the grid only refers
 * to them.
 */
#include <gtest/gtest.h>

#include "grid/T3DGrid.h"

using namespace norvane::grid;

namespace {

// The smallest element the grid can hold: its position is set at construction, before it is added.
class Tile : public T3DGridElement<Tile> {
public:
    Tile(long x, long y, long z)
    {
        setPosition(C3DGridPosition(x, y, z));
    }
};

} // namespace

TEST(T3DGridTest, OneElementPerCellFoundByPosition)
{
    T3DGrid<Tile> grid;
    EXPECT_EQ(nullptr, grid.get(C3DGridPosition(0, 0, 0)));
    EXPECT_EQ(-1, grid.remove(C3DGridPosition(0, 0, 0)));

    Tile a(1, 0, 0), b(0, 1, 0), c(5, 0, 1), clash(1, 0, 0);
    EXPECT_EQ(0, grid.add(&a));
    EXPECT_EQ(0, grid.add(&b));
    EXPECT_EQ(0, grid.add(&c));
    // Another object at the position of a is refused, and the later lookup must still find a.
    EXPECT_EQ(-3, grid.add(&clash));

    EXPECT_EQ(&a, grid.get(C3DGridPosition(1, 0, 0)));
    EXPECT_EQ(&b, grid.get(C3DGridPosition(0, 1, 0)));
    EXPECT_EQ(&c, grid.get(C3DGridPosition(5, 0, 1)));
    EXPECT_EQ(nullptr, grid.get(C3DGridPosition(5, 0, 0)));

    EXPECT_EQ(0, grid.remove(C3DGridPosition(0, 1, 0)));
    EXPECT_EQ(nullptr, grid.get(C3DGridPosition(0, 1, 0)));
    EXPECT_EQ(&a, grid.get(C3DGridPosition(1, 0, 0)));
}

TEST(T3DGridTest, ClearingEmptiesTheRegistryAndLeavesTheElements)
{
    T3DGrid<Tile> grid;
    EXPECT_EQ(0, grid.clear());

    Tile a(2, 2, 0), b(-1, 3, -2);
    grid.add(&a);
    grid.add(&b);
    EXPECT_EQ(0, grid.clear());
    EXPECT_EQ(nullptr, grid.get(C3DGridPosition(2, 2, 0)));
    EXPECT_EQ(0, grid.add(&a)) << "the cell is free again";

    EXPECT_EQ(0, grid.forceClear());
    EXPECT_EQ(nullptr, grid.get(C3DGridPosition(2, 2, 0)));
    // The element can still be read after the registry was emptied, with its position unchanged.
    EXPECT_EQ(C3DGridPosition(2, 2, 0), a.getPosition());
}
