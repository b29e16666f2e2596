#ifndef NORVANE_PARAMETER_CHANGECOUNT_H
#define NORVANE_PARAMETER_CHANGECOUNT_H

#include <cstdint>

namespace norvane {
namespace parameter {

// How many parts of an owner are undeployed and how many hold a requested
// change, kept up to date by the parts themselves through their owner, so
// that the owner answers undeployed() and requested() without visiting each.
class ChangeCount {
public:
    ChangeCount() : undeployed__(0), requested__(0) {}

    // Each gives whether the count left zero or came back to it.
    bool addUndeployed(int delta)
    {
        bool before = undeployed__ > 0;
        undeployed__ = static_cast<int16_t>(undeployed__ + delta);
        return (undeployed__ > 0) != before;
    }
    bool addRequested(int delta)
    {
        bool before = requested__ > 0;
        requested__ = static_cast<int16_t>(requested__ + delta);
        return (requested__ > 0) != before;
    }

    bool anyUndeployed() const { return undeployed__ > 0; }
    int undeployed() const { return undeployed__; }
    bool anyRequested() const { return requested__ > 0; }

private:
    // A count per part of one owner, the properties of a parameter: a few.
    int16_t undeployed__;
    int16_t requested__;
};

} // namespace parameter
} // namespace norvane

#endif
