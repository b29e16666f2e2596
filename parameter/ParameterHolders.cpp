#include "parameter/ParameterHolders.h"

#include <algorithm>

namespace norvane {
namespace parameter {

void ParameterHolders::add(CParameterContainer* holder)
{
    if (more__.empty() && count__ < INLINE) {
        inline__[count__++] = holder;
        return;
    }
    if (more__.empty()) {
        more__.assign(inline__, inline__ + count__);
        count__ = 0;
    }
    more__.push_back(holder);
}

bool ParameterHolders::remove(CParameterContainer* holder)
{
    if (!more__.empty()) {
        std::vector<CParameterContainer*>::iterator held = std::find(more__.begin(), more__.end(), holder);
        if (held == more__.end()) {
            return false;
        }
        more__.erase(held);
        return true;
    }
    CParameterContainer** end = inline__ + count__;
    CParameterContainer** held = std::find(inline__, end, holder);
    if (held == end) {
        return false;
    }
    std::copy(held + 1, end, held);
    --count__;
    return true;
}

} // namespace parameter
} // namespace norvane
