#ifndef NORVANE_GRID_T3DGRID_H
#define NORVANE_GRID_T3DGRID_H

#include "grid/T3DGridElement.h"
#include "grid/T3DGridElementContainer.h"
#include "grid/TGrid.h"
#include "grid/threeDGrid/C3DGridPosition.h"

namespace norvane {
namespace grid {

// A grid of objects of type T over three-dimensional positions.
template <class T>
class T3DGrid : public TGrid<T, T3DGridElement<T>, C3DGridPosition> {
public:
    T3DGrid()
    {
        this->elements_ = new T3DGridElementContainer<T, C3DGridPosition>();
    }
    virtual ~T3DGrid() {}
};

} // namespace grid
} // namespace norvane

#endif
