/*
 * Answers which track element lies on a cell, from a map that is filled on the first question.
 * first() builds the map and searches it, drop() takes single elements out, and forget() empties
 * it so that the next first() builds it again. The map holds bare pointers and owns nothing, so an
 * element must be dropped, or the map forgotten, before the element is deleted.
 */
#include "railroad/manager/web/ElementCells.h"

#include <algorithm>
#include <unordered_set>

#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/railroadobjects/ObjectTypes.h"

namespace norvane {
namespace railroadcontrol {

ElementCells::ElementCells() : cells__(), made__(false) {}

IWebObject* ElementCells::first(TRuvoObjectContainer<IWebObject*>& store, int x, int y, int layer, int exceptId)
{
    if (!made__) {
        // The store's index of kinds names the track elements; the store's
        // list gives their order.
        typedef TRuvoObjectContainer<IWebObject*> store_t;
        // The set only answers whether an element belongs in the map. Its own order is arbitrary,
        // which is why the store's list is walked afterwards to fill the cells.
        std::unordered_set<IWebObject*> elements;
        store.visitKind(OBJECT_TYPE_TRACKPLANELEMENT, store_t::UNFILED,
                        [&](const store_t::Kind& kind, const std::vector<store_t::Filed>& group) {
                            if (kind.type != OBJECT_TYPE_TRACKPLANELEMENT) {
                                return;
                            }
                            for (const store_t::Filed& filed : group) {
                                if (filed.hasId && filed.element->containerType() == parameter::CONTAINER_TYPE_SINGLE) {
                                    elements.insert(filed.element);
                                }
                            }
                        });
        for (IWebObject* element : store.elements) {
            if (elements.count(element) != 0) {
                cells__[cellOf__(element)].push_back(element);
            }
        }
        made__ = true;
    }
    std::map<cell_t, std::vector<IWebObject*>>::const_iterator cell = cells__.find(cell_t(x, y, layer));
    if (cell == cells__.end()) {
        return nullptr;
    }
    // With ids 5 and 8 on the cell in that order, an exceptId of 5 gives the element 8, and any
    // other exceptId gives the element 5. If 5 lies there alone and is excepted, the result is
    // null.
    for (IWebObject* element : cell->second) {
        if (WebObjectValues::idOf(element) != exceptId) {
            return element;
        }
    }
    return nullptr;
}

void ElementCells::drop(IWebObject* element)
{
    if (element == nullptr || !made__) {
        return;
    }
    // The cell is worked out from the element's present coordinates, so an element that has moved
    // since the map was built is not found under its old cell.
    std::map<cell_t, std::vector<IWebObject*>>::iterator cell = cells__.find(cellOf__(element));
    if (cell == cells__.end()) {
        return;
    }
    std::vector<IWebObject*>& elements = cell->second;
    elements.erase(std::remove(elements.begin(), elements.end(), element), elements.end());
}

void ElementCells::forget()
{
    cells__.clear();
    made__ = false;
}

ElementCells::cell_t ElementCells::cellOf__(IWebObject* element)
{
    return cell_t(WebObjectValues::intOf(element, "x1"), WebObjectValues::intOf(element, "y1"),
                  WebObjectValues::intOf(element, "layer"));
}

} // namespace railroadcontrol
} // namespace norvane
