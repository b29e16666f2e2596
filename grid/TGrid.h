#ifndef NORVANE_GRID_TGRID_H
#define NORVANE_GRID_TGRID_H

#include "grid/CGridObject.h"
#include "grid/TGridElementContainer.h"

namespace norvane {
namespace grid {

// The front of a grid of objects of type T, one per position. The grid finds
// objects by position; it never owns them.
template <class T, class E, class P>
class TGrid : public CGridObject {
public:
    virtual ~TGrid()
    {
        delete elements_;
        elements_ = nullptr;
    }

    TGrid(const TGrid&) = delete;
    TGrid& operator=(const TGrid&) = delete;

    // The object at the position, or null.
    T* get(const P& position)
    {
        TGridElement<T, P>* found = elements_->get(position);
        return found == nullptr ? nullptr : found->getObject();
    }

    // 0; -2 for an element of another grid type; -3 when the position is taken.
    int add(E* element)
    {
        if (element->type() != type()) {
            return -2;
        }
        return elements_->add(element);
    }

    // 0, or -1 when nothing is registered at the position.
    int remove(const P& position)
    {
        return elements_->remove(position);
    }

    int clear()
    {
        return elements_->clear();
    }

    int forceClear()
    {
        return elements_->forceClear();
    }

protected:
    TGrid() : elements_(nullptr) {}

    TGridElementContainer<T, E, P>* elements_;
};

} // namespace grid
} // namespace norvane

#endif
