#ifndef NORVANE_GRID_TGRIDPOSITION_H
#define NORVANE_GRID_TGRIDPOSITION_H

#include "grid/CGridObject.h"

namespace norvane {
namespace grid {

// Common base of the grid positions; T is the position class itself.
template <class T>
class TGridPosition : public CGridObject {
public:
    virtual ~TGridPosition() {}

protected:
    TGridPosition() {}
    explicit TGridPosition(grid_type_t type) : CGridObject(type) {}
};

} // namespace grid
} // namespace norvane

#endif
