#ifndef NORVANE_GRID_TGRIDELEMENTCONTAINER_H
#define NORVANE_GRID_TGRIDELEMENTCONTAINER_H

#include <set>

#include "grid/CGridObject.h"
#include "grid/TGridElement.h"

namespace norvane {
namespace grid {

// A registry of grid elements, at most one per position, ordered by position.
// It holds references only: it never creates or deletes a grid element. A
// registered element must keep its position until it is removed, since the
// position is its key.
template <class T, class E, class P>
class TGridElementContainer : public CGridObject {
public:
    typedef TGridElement<T, P> grid_element_t;

    struct ptr_less {
        bool operator()(const grid_element_t* a, const grid_element_t* b) const
        {
            return *a < *b;
        }
    };

    TGridElementContainer() : gridelements__() {}
    virtual ~TGridElementContainer() {}

    TGridElementContainer(const TGridElementContainer&) = delete;
    TGridElementContainer& operator=(const TGridElementContainer&) = delete;

    // 0, or -3 when the position is taken already.
    virtual int add(E* element)
    {
        return gridelements__.insert(element).second ? 0 : -3;
    }

    // The grid element registered at the position, or null.
    virtual grid_element_t* get(const P& position)
    {
        const auto found = find__(position);
        return found == gridelements__.end() ? nullptr : *found;
    }

    // 0, or -1 when nothing is registered at the position.
    int remove(const P& position)
    {
        const auto found = find__(position);
        if (found == gridelements__.end()) {
            return -1;
        }
        gridelements__.erase(found);
        return 0;
    }

    // Removes the entries one by one from the smallest position; 0 when the
    // registry is empty afterwards, -1 when a removal failed.
    int clear()
    {
        while (!gridelements__.empty()) {
            if (remove((*gridelements__.begin())->getPosition()) != 0) {
                return -1;
            }
        }
        return 0;
    }

    int forceClear()
    {
        gridelements__.clear();
        return 0;
    }

private:
    typedef std::set<grid_element_t*, ptr_less> container_t;

    typename container_t::iterator find__(const P& position)
    {
        grid_element_t probe;
        probe.setPosition(position);
        return gridelements__.find(&probe);
    }

    container_t gridelements__;
};

} // namespace grid
} // namespace norvane

#endif
