#ifndef NORVANE_PARAMETER_CHANGECOUNT_H
#define NORVANE_PARAMETER_CHANGECOUNT_H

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
        undeployed__ += delta;
        return (undeployed__ > 0) != before;
    }
    bool addRequested(int delta)
    {
        bool before = requested__ > 0;
        requested__ += delta;
        return (requested__ > 0) != before;
    }

    bool anyUndeployed() const { return undeployed__ > 0; }
    int undeployed() const { return undeployed__; }
    bool anyRequested() const { return requested__ > 0; }

private:
    int undeployed__;
    int requested__;
};

} // namespace parameter
} // namespace norvane

#endif
