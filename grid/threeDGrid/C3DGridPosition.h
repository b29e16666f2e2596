#ifndef NORVANE_GRID_THREEDGRID_C3DGRIDPOSITION_H
#define NORVANE_GRID_THREEDGRID_C3DGRIDPOSITION_H

#include <string>

#include "grid/TGridPosition.h"
#include "grid/oneDGrid/C1DGridPosition.h"
#include "grid/twoDGrid/C2DGridPosition.h"

namespace norvane {
namespace grid {

// A position of the trackplan grid. Ordered by z first, then y, then x: the
// order of every position-keyed container of the trackplan.
class C3DGridPosition : public TGridPosition<C3DGridPosition> {
public:
    C3DGridPosition();
    C3DGridPosition(long x, long y, long z);
    C3DGridPosition(const C1DGridPosition& x, const C1DGridPosition& y, const C1DGridPosition& z);
    C3DGridPosition(const C3DGridPosition& other);
    C3DGridPosition& operator=(const C3DGridPosition& other);
    virtual ~C3DGridPosition();

    C1DGridPosition* x();
    const C1DGridPosition* x() const;
    C1DGridPosition* y();
    const C1DGridPosition* y() const;
    C1DGridPosition* z();
    const C1DGridPosition* z() const;
    C2DGridPosition* xy();
    const C2DGridPosition* xy() const;

    void set(long x, long y, long z);

    bool operator==(const C3DGridPosition* other) const;
    bool operator==(const C3DGridPosition& other) const;
    bool operator!=(const C3DGridPosition* other) const;
    bool operator!=(const C3DGridPosition& other) const;
    bool operator<(const C3DGridPosition* other) const;
    bool operator<(const C3DGridPosition& other) const;
    bool operator>(const C3DGridPosition* other) const;
    bool operator>(const C3DGridPosition& other) const;

    C3DGridPosition operator+(const C3DGridPosition* other) const;
    C3DGridPosition operator+(const C3DGridPosition& other) const;
    C3DGridPosition operator-(const C3DGridPosition* other) const;
    C3DGridPosition operator-(const C3DGridPosition& other) const;

    // This position turned by deg degrees about the axis and rounded back to
    // the grid (halves away from zero); a positive angle about Z turns the
    // x axis towards -y. An unknown axis gives (0, 0, 0).
    C3DGridPosition rotate(double deg, grid_axis_t axis) const;

    // The planar part as a unit vector; not a number at x = y = 0.
    double xNorm() const;
    double yNorm() const;

    // "3D-Position: x y z"
    std::string print() const;
    // "(x y z)"
    std::string printStr() const;
    // "(x/n y/n z)" with n the planar length
    std::string printStrNorm() const;

private:
    C2DGridPosition xy__;
    C1DGridPosition z__;
};

} // namespace grid
} // namespace norvane

#endif
