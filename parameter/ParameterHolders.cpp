/*
 * Moves a parameter's holders between the two forms of held__: a plain pointer while there is at
 * most one, a marked list address from the second on. Both methods tell the forms apart through
 * list__() before they touch held__.
 */
#include "parameter/ParameterHolders.h"

#include <algorithm>

namespace norvane {
namespace parameter {

void ParameterHolders::add(CParameterContainer* holder)
{
    std::vector<CParameterContainer*>* list = list__();
    if (list == nullptr) {
        if (held__ == nullptr) {
            held__ = holder;
            return;
        }
        list = new std::vector<CParameterContainer*>{held__};
        held__ = reinterpret_cast<CParameterContainer*>(reinterpret_cast<uintptr_t>(list) | LIST);
    }
    list->push_back(holder);
}

bool ParameterHolders::remove(CParameterContainer* holder)
{
    std::vector<CParameterContainer*>* list = list__();
    if (list != nullptr) {
        std::vector<CParameterContainer*>::iterator held = std::find(list->begin(), list->end(), holder);
        if (held == list->end()) {
            return false;
        }
        list->erase(held);
        // A list thus has at least two entries between calls. Storing front() also clears the
        // mark, and it has to be read before the list is deleted.
        if (list->size() == 1) {
            // Back to one holder, as nearly every parameter has: the list goes.
            held__ = list->front();
            delete list;
        }
        return true;
    }
    if (holder == nullptr || held__ != holder) {
        return false;
    }
    held__ = nullptr;
    return true;
}

} // namespace parameter
} // namespace norvane
