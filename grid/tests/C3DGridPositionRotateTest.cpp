/*
 * Checks rotation of 3D positions about the three axes, including the rounding back to whole
 * coordinates. A table of single turns fixes the direction and the rounding, and further tests
 * cover full turns, round trips and axis values outside the known ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "grid/threeDGrid/C3DGridPosition.h"

using namespace norvane::grid;

namespace {

struct RotationCase {
    C3DGridPosition from;
    double deg;
    grid_axis_t axis;
    C3DGridPosition to;
};

} // namespace

TEST(Grid3DRotate, TurnsAndRoundsBackToTheGrid)
{
    // A turn off the quarter steps rarely lands on the grid: (4, 0, 0) by 45 degrees gives about
    // (2.83, -2.83, 0), which rounds to (3, -3, 0), and (1, 1, 0) gives about (1.41, 0, 0), which
    // rounds to (1, 0, 0).
    const std::vector<RotationCase> cases = {
        // About Z a positive angle turns the x axis towards -y.
        {C3DGridPosition(1, 0, 0), 90, GRID_AXIS_Z, C3DGridPosition(0, -1, 0)},
        {C3DGridPosition(0, 1, 0), 90, GRID_AXIS_Z, C3DGridPosition(1, 0, 0)},
        {C3DGridPosition(2, 3, 4), 180, GRID_AXIS_Z, C3DGridPosition(-2, -3, 4)},
        {C3DGridPosition(1, 1, 0), 45, GRID_AXIS_Z, C3DGridPosition(1, 0, 0)},
        {C3DGridPosition(1, 0, 0), -90, GRID_AXIS_Z, C3DGridPosition(0, 1, 0)},
        {C3DGridPosition(4, 0, 0), 45, GRID_AXIS_Z, C3DGridPosition(3, -3, 0)},
        // About X: y towards z.
        {C3DGridPosition(5, 1, 0), 90, GRID_AXIS_X, C3DGridPosition(5, 0, -1)},
        {C3DGridPosition(5, 0, 1), 90, GRID_AXIS_X, C3DGridPosition(5, 1, 0)},
        // About Y: z towards -x, x towards z.
        {C3DGridPosition(1, 7, 0), 90, GRID_AXIS_Y, C3DGridPosition(0, 7, 1)},
        {C3DGridPosition(0, 7, 1), 90, GRID_AXIS_Y, C3DGridPosition(-1, 7, 0)},
        // Near-halves (3·cos 60° is a hair above 1.5) round symmetrically about zero.
        {C3DGridPosition(3, 0, 0), 60, GRID_AXIS_Z, C3DGridPosition(2, -3, 0)},
        {C3DGridPosition(-3, 0, 0), 60, GRID_AXIS_Z, C3DGridPosition(-2, 3, 0)},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.printStr() << " by " << c.deg << " about " << c.axis);
        // Comparing the printed forms makes a failure show coordinates that can be read.
        EXPECT_EQ(c.to.printStr(), c.from.rotate(c.deg, c.axis).printStr());
    }
}

TEST(Grid3DRotate, FullTurnKeepsThePositionAndTheOriginalStays)
{
    const C3DGridPosition p(7, -3, 12);
    for (grid_axis_t axis : {GRID_AXIS_X, GRID_AXIS_Y, GRID_AXIS_Z}) {
        SCOPED_TRACE(axis);
        EXPECT_EQ(p, p.rotate(360, axis));
        EXPECT_EQ(p, p.rotate(0, axis));
        // Returns exactly because a quarter turn maps whole coordinates to whole coordinates;
        // rounding removes the small error of the sine and cosine at each step.
        EXPECT_EQ(p, p.rotate(90, axis).rotate(-90, axis));
    }
    EXPECT_EQ(C3DGridPosition(7, -3, 12), p);
    EXPECT_EQ(GRID_TYPE_3D, p.rotate(90, GRID_AXIS_Z).type());
}

TEST(Grid3DRotate, UnknownAxisGivesOrigin)
{
    const C3DGridPosition p(7, -3, 12);
    EXPECT_EQ(C3DGridPosition(0, 0, 0), p.rotate(90, static_cast<grid_axis_t>(7)));
    // Even an angle of 0 gives the origin here, so it is the axis that decides, not the angle.
    EXPECT_EQ(C3DGridPosition(0, 0, 0), p.rotate(0, static_cast<grid_axis_t>(-1)));
}
