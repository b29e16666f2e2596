#ifndef NORVANE_TOOLS_POINTERCOMPARATOR_H
#define NORVANE_TOOLS_POINTERCOMPARATOR_H

namespace norvane {
namespace tools {

// Orders pointers by the objects they point to, through T's by-value operator<,
// so a derived type can redefine the order in one place.
template <class T>
class PointerComparator {
public:
    virtual ~PointerComparator() {}

    bool operator()(T* first, T* second) const
    {
        return *first < *second;
    }
};

} // namespace tools
} // namespace norvane

#endif
