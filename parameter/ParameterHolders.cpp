#include "parameter/ParameterHolders.h"

#include <algorithm>

namespace norvane {
namespace parameter {

void ParameterHolders::add(CParameterContainer* holder)
{
    std::vector<CParameterContainer*>* list = list__();
    if (list == nullptr) {
        for (CParameterContainer*& free : inline__) {
            if (free == nullptr) {
                free = holder;
                return;
            }
        }
        list = new std::vector<CParameterContainer*>(inline__, inline__ + 2);
        inline__[0] = nullptr;
        inline__[1] = reinterpret_cast<CParameterContainer*>(reinterpret_cast<uintptr_t>(list) | LIST);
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
        return true;
    }
    CParameterContainer** end = inline__ + 2;
    CParameterContainer** held = std::find(inline__, end, holder);
    if (held == end || holder == nullptr) {
        return false;
    }
    std::copy(held + 1, end, held);
    end[-1] = nullptr;
    return true;
}

} // namespace parameter
} // namespace norvane
