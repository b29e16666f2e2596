#include "parameter/ParameterHolders.h"

#include <algorithm>

namespace norvane {
namespace parameter {

void ParameterHolders::add(CParameterContainer* holder)
{
    if (more__ == nullptr) {
        for (CParameterContainer*& free : inline__) {
            if (free == nullptr) {
                free = holder;
                return;
            }
        }
        more__ = new std::vector<CParameterContainer*>(inline__, inline__ + INLINE);
        std::fill(inline__, inline__ + INLINE, nullptr);
    }
    more__->push_back(holder);
}

bool ParameterHolders::remove(CParameterContainer* holder)
{
    if (more__ != nullptr) {
        std::vector<CParameterContainer*>::iterator held = std::find(more__->begin(), more__->end(), holder);
        if (held == more__->end()) {
            return false;
        }
        more__->erase(held);
        return true;
    }
    CParameterContainer** end = inline__ + INLINE;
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
