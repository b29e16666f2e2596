/*
 * Declares a coordinate that can be compared and combined with another coordinate, given by
 * pointer or by reference, or with a plain number. The 2D position stores two of these and the 3D
 * position adds a third, so the ordering and arithmetic of both rest on the operators declared
 * here.
 */
#ifndef NORVANE_GRID_ONEDGRID_C1DGRIDPOSITION_H
#define NORVANE_GRID_ONEDGRID_C1DGRIDPOSITION_H

#include "grid/TGridPosition.h"

namespace norvane {
namespace grid {

// One integer coordinate of the grid.
class C1DGridPosition : public TGridPosition<C1DGridPosition> {
public:
    // Not explicit, so a plain long can stand wherever a coordinate is expected by value or const
    // reference.
    C1DGridPosition(long value);
    C1DGridPosition(const C1DGridPosition& other);
    C1DGridPosition& operator=(const C1DGridPosition& other);
    virtual ~C1DGridPosition();

    void set(long value);
    long value() const;

    bool operator==(const C1DGridPosition* other) const;
    bool operator==(const C1DGridPosition& other) const;
    bool operator!=(const C1DGridPosition* other) const;
    bool operator!=(const C1DGridPosition& other) const;
    bool operator<(const C1DGridPosition* other) const;
    bool operator<(const C1DGridPosition& other) const;
    bool operator>(const C1DGridPosition* other) const;
    bool operator>(const C1DGridPosition& other) const;
    bool operator<(long number) const;
    bool operator<(int number) const;
    bool operator>(long number) const;
    bool operator>(int number) const;

    C1DGridPosition operator+(const C1DGridPosition* other) const;
    C1DGridPosition operator+(const C1DGridPosition& other) const;
    C1DGridPosition operator+(long number) const;
    C1DGridPosition operator-(const C1DGridPosition* other) const;
    C1DGridPosition operator-(const C1DGridPosition& other) const;
    C1DGridPosition operator-(long number) const;

private:
    // Comparisons look at this value alone, not at the grid type kept in the base.
    long value__;
};

} // namespace grid
} // namespace norvane

#endif
