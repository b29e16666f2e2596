#ifndef NORVANE_GRID_CGRIDOBJECT_H
#define NORVANE_GRID_CGRIDOBJECT_H

namespace norvane {
namespace grid {

enum grid_type_t {
    GRID_TYPE_1D = 0,
    GRID_TYPE_2D = 1,
    GRID_TYPE_3D = 2,
    GRID_TYPE_UNKNOWN = 3
};

enum grid_axis_t {
    GRID_AXIS_X = 0,
    GRID_AXIS_Y = 1,
    GRID_AXIS_Z = 2
};

// Anything placed on the grid knows the dimension of its grid.
class CGridObject {
public:
    CGridObject();
    explicit CGridObject(grid_type_t type);
    CGridObject(const CGridObject& other);
    CGridObject& operator=(const CGridObject& other);
    virtual ~CGridObject();

    grid_type_t type() const;

private:
    grid_type_t type__;
};

} // namespace grid
} // namespace norvane

#endif
