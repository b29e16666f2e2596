/*
 * Declares a pair of 1D coordinates that is compared, added and subtracted as one value. It serves
 * on its own and as the planar part of the 3D position, which hands out pointers to it and to its
 * coordinates.
 */
#ifndef NORVANE_GRID_TWODGRID_C2DGRIDPOSITION_H
#define NORVANE_GRID_TWODGRID_C2DGRIDPOSITION_H

#include "grid/TGridPosition.h"
#include "grid/oneDGrid/C1DGridPosition.h"

namespace norvane {
namespace grid {

// A position in the plane, ordered by y first, then x.
class C2DGridPosition : public TGridPosition<C2DGridPosition> {
public:
    C2DGridPosition();
    C2DGridPosition(long x, long y);
    C2DGridPosition(const C1DGridPosition& x, const C1DGridPosition& y);
    C2DGridPosition(const C2DGridPosition& other);
    C2DGridPosition& operator=(const C2DGridPosition& other);
    virtual ~C2DGridPosition();

    // The const overload beside it returns a pointer to const, so a const position cannot be moved
    // through its accessors.
    C1DGridPosition* x();
    const C1DGridPosition* x() const;
    C1DGridPosition* y();
    const C1DGridPosition* y() const;

    bool operator==(const C2DGridPosition* other) const;
    bool operator==(const C2DGridPosition& other) const;
    bool operator!=(const C2DGridPosition* other) const;
    bool operator!=(const C2DGridPosition& other) const;
    bool operator<(const C2DGridPosition* other) const;
    bool operator<(const C2DGridPosition& other) const;
    bool operator>(const C2DGridPosition* other) const;
    bool operator>(const C2DGridPosition& other) const;

    C2DGridPosition operator+(const C2DGridPosition* other) const;
    C2DGridPosition operator+(const C2DGridPosition& other) const;
    C2DGridPosition operator-(const C2DGridPosition* other) const;
    C2DGridPosition operator-(const C2DGridPosition& other) const;

private:
    // Held by value: copying a position copies its coordinates, and pointers from the accessors
    // end with the position they came from.
    C1DGridPosition x__;
    C1DGridPosition y__;
};

} // namespace grid
} // namespace norvane

#endif
