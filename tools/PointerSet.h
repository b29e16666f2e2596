#ifndef NORVANE_TOOLS_POINTERSET_H
#define NORVANE_TOOLS_POINTERSET_H

#include <set>

#include "tools/PointerComparator.h"

namespace norvane {
namespace tools {

// A set of pointers, unique and ordered by the pointed-to objects. It does not
// own them: destroying the set leaves them alone.
template <class T>
class PointerSet : public std::set<T*, PointerComparator<T>> {
public:
    using std::set<T*, PointerComparator<T>>::set;

    virtual ~PointerSet() {}
};

} // namespace tools
} // namespace norvane

#endif
