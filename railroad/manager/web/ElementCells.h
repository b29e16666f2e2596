#ifndef NORVANE_RAILROAD_MANAGER_WEB_ELEMENTCELLS_H
#define NORVANE_RAILROAD_MANAGER_WEB_ELEMENTCELLS_H

#include <map>
#include <tuple>
#include <vector>

#include "comm/TRuvoObjectContainer.h"
#include "railroad/manager/IWebObject.h"

namespace norvane {
namespace railroadcontrol {

// The track elements of the web manager's store by cell ("x1", "y1",
// "layer"), each cell's in store order. They are made by one walk of the
// store when first asked, so that a poll of many new elements does not walk
// the store once for each. They follow no change of the store but the
// removals they are told of: whoever may move or remove elements otherwise
// forgets them.
class ElementCells {
public:
    ElementCells();

    // The first element on the cell whose id is not `exceptId`; null when none.
    IWebObject* first(TRuvoObjectContainer<IWebObject*>& store, int x, int y, int layer, int exceptId);
    // Lets an element go before the store deletes it; null is ignored.
    void drop(IWebObject* element);
    // The next question walks the store again.
    void forget();

private:
    typedef std::tuple<int, int, int> cell_t;

    static cell_t cellOf__(IWebObject* element);

    std::map<cell_t, std::vector<IWebObject*>> cells__;
    bool made__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
