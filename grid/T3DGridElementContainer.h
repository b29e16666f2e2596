/*
 * Fixes the element type of TGridElementContainer to T3DGridElement<T>, leaving P open; T3DGrid
 * allocates one in its constructor and ~TGrid deletes it.
 */
#ifndef NORVANE_GRID_T3DGRIDELEMENTCONTAINER_H
#define NORVANE_GRID_T3DGRIDELEMENTCONTAINER_H

#include "grid/T3DGridElement.h"
#include "grid/TGridElementContainer.h"

namespace norvane {
namespace grid {

template <class T, class P>
class T3DGridElementContainer : public TGridElementContainer<T, T3DGridElement<T>, P> {
public:
    T3DGridElementContainer() {}
    virtual ~T3DGridElementContainer() {}
};

} // namespace grid
} // namespace norvane

#endif
