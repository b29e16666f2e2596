#ifndef NORVANE_GRID_T3DGRIDELEMENT_H
#define NORVANE_GRID_T3DGRIDELEMENT_H

#include "grid/TGridElement.h"
#include "grid/threeDGrid/C3DGridPosition.h"

namespace norvane {
namespace grid {

// The part of an object of type T that sits on the three-dimensional grid.
template <class T>
class T3DGridElement : public TGridElement<T, C3DGridPosition> {
public:
    T3DGridElement() {}
    virtual ~T3DGridElement() {}
};

} // namespace grid
} // namespace norvane

#endif
