/*
 * Builds a planar position from two 1D coordinates and composes its operators from theirs.
 * Equality needs both coordinates to match, and the order compares y before x. As in the 1D
 * position, pointer overloads dereference and forward to the reference overloads, so a null
 * argument is not allowed. The 3D position uses this order to settle positions of equal z.
 */
#include "grid/twoDGrid/C2DGridPosition.h"

namespace norvane {
namespace grid {

C2DGridPosition::C2DGridPosition() : C2DGridPosition(0, 0) {}

C2DGridPosition::C2DGridPosition(long x, long y)
    : TGridPosition<C2DGridPosition>(GRID_TYPE_2D), x__(x), y__(y)
{
}

C2DGridPosition::C2DGridPosition(const C1DGridPosition& x, const C1DGridPosition& y)
    : TGridPosition<C2DGridPosition>(GRID_TYPE_2D), x__(x), y__(y)
{
}

C2DGridPosition::C2DGridPosition(const C2DGridPosition& other) = default;

C2DGridPosition& C2DGridPosition::operator=(const C2DGridPosition& other) = default;

C2DGridPosition::~C2DGridPosition() {}

// Gives access to the stored coordinate, not a copy, so set() on the result moves this position.
C1DGridPosition* C2DGridPosition::x()
{
    return &x__;
}

const C1DGridPosition* C2DGridPosition::x() const
{
    return &x__;
}

C1DGridPosition* C2DGridPosition::y()
{
    return &y__;
}

const C1DGridPosition* C2DGridPosition::y() const
{
    return &y__;
}

bool C2DGridPosition::operator==(const C2DGridPosition* other) const
{
    return *this == *other;
}

bool C2DGridPosition::operator==(const C2DGridPosition& other) const
{
    return x__ == other.x__ && y__ == other.y__;
}

bool C2DGridPosition::operator!=(const C2DGridPosition* other) const
{
    return *this != *other;
}

bool C2DGridPosition::operator!=(const C2DGridPosition& other) const
{
    return !(*this == other);
}

bool C2DGridPosition::operator<(const C2DGridPosition* other) const
{
    return *this < *other;
}

// Rows come before columns: (9, 0) is below (0, 1) because 0 < 1 in y, and x decides only within
// one row, as for (0, 1) and (1, 1).
bool C2DGridPosition::operator<(const C2DGridPosition& other) const
{
    if (y__ != other.y__) {
        return y__ < other.y__;
    }
    return x__ < other.x__;
}

bool C2DGridPosition::operator>(const C2DGridPosition* other) const
{
    return *this > *other;
}

bool C2DGridPosition::operator>(const C2DGridPosition& other) const
{
    return other < *this;
}

C2DGridPosition C2DGridPosition::operator+(const C2DGridPosition* other) const
{
    return *this + *other;
}

C2DGridPosition C2DGridPosition::operator+(const C2DGridPosition& other) const
{
    // Each axis is added by the 1D operator, with no carry between them: (4, -1) + (1, 2) gives
    // (5, 1).
    return C2DGridPosition(x__ + other.x__, y__ + other.y__);
}

C2DGridPosition C2DGridPosition::operator-(const C2DGridPosition* other) const
{
    return *this - *other;
}

C2DGridPosition C2DGridPosition::operator-(const C2DGridPosition& other) const
{
    return C2DGridPosition(x__ - other.x__, y__ - other.y__);
}

} // namespace grid
} // namespace norvane
