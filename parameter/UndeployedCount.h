#ifndef NORVANE_PARAMETER_UNDEPLOYEDCOUNT_H
#define NORVANE_PARAMETER_UNDEPLOYEDCOUNT_H

namespace norvane {
namespace parameter {

// How many parts of an owner are undeployed, kept up to date by the parts
// themselves, so that the owner answers undeployed() without visiting each;
// the owner hears when the count leaves zero or comes back to it, and each
// time the value of a part changes.
class UndeployedCount {
public:
    UndeployedCount() : count__(0) {}
    virtual ~UndeployedCount() {}
    UndeployedCount(const UndeployedCount&) = delete;
    UndeployedCount& operator=(const UndeployedCount&) = delete;

    void add(int delta)
    {
        bool before = count__ > 0;
        count__ += delta;
        if ((count__ > 0) != before) {
            undeployedChanged_(count__ > 0);
        }
    }

    bool any() const { return count__ > 0; }
    int count() const { return count__; }

    void valueChanged() { valueChanged_(); }

protected:
    virtual void undeployedChanged_(bool) {}
    virtual void valueChanged_() {}

private:
    int count__;
};

} // namespace parameter
} // namespace norvane

#endif
