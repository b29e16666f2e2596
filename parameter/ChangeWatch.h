#ifndef NORVANE_PARAMETER_CHANGEWATCH_H
#define NORVANE_PARAMETER_CHANGEWATCH_H

namespace norvane {
namespace parameter {

// Hears when something watched that had nothing to pass on gets something:
// a requested or an undeployed change, or an action to carry out. A watcher
// of many things keeps a short list of those to visit instead of visiting
// all of them.
class ChangeWatch {
public:
    virtual ~ChangeWatch() {}

    // Called each time a count of changes of the watched thing leaves 0; the
    // watcher may know of the change already.
    virtual void changesBegan() = 0;

protected:
    ChangeWatch() {}
    ChangeWatch(const ChangeWatch&) = default;
    ChangeWatch& operator=(const ChangeWatch&) = default;
};

} // namespace parameter
} // namespace norvane

#endif
