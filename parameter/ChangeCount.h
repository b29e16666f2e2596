#ifndef NORVANE_PARAMETER_CHANGECOUNT_H
#define NORVANE_PARAMETER_CHANGECOUNT_H

namespace norvane {
namespace parameter {

// How many parts of an owner are undeployed and how many hold a requested
// change, kept up to date by the parts themselves, so that the owner answers
// undeployed() and requested() without visiting each; the owner hears when
// either count leaves zero or comes back to it, and each time the value of a
// part changes.
class ChangeCount {
public:
    ChangeCount() : undeployed__(0), requested__(0) {}
    virtual ~ChangeCount() {}
    ChangeCount(const ChangeCount&) = delete;
    ChangeCount& operator=(const ChangeCount&) = delete;

    void addUndeployed(int delta)
    {
        bool before = undeployed__ > 0;
        undeployed__ += delta;
        if ((undeployed__ > 0) != before) {
            undeployedChanged_(undeployed__ > 0);
        }
    }

    void addRequested(int delta)
    {
        bool before = requested__ > 0;
        requested__ += delta;
        if ((requested__ > 0) != before) {
            requestedChanged_(requested__ > 0);
        }
    }

    bool anyUndeployed() const { return undeployed__ > 0; }
    int undeployed() const { return undeployed__; }
    bool anyRequested() const { return requested__ > 0; }

    void valueChanged() { valueChanged_(); }

protected:
    virtual void undeployedChanged_(bool) {}
    virtual void requestedChanged_(bool) {}
    virtual void valueChanged_() {}

private:
    int undeployed__;
    int requested__;
};

} // namespace parameter
} // namespace norvane

#endif
