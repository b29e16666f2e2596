#ifndef NORVANE_TEMPLATE_OBSERVER_OBSERVABLE_H
#define NORVANE_TEMPLATE_OBSERVER_OBSERVABLE_H

#include <set>

#include "template/observer/IObserver.h"

namespace norvane {

typedef std::set<IObserver*> observable_container_t;

// Keeps the observers of an object, which it does not own, and calls each of
// them on notify(). Classes that are observable through several bases inherit
// it virtually so that they hold one observer set.
class Observable {
public:
    virtual ~Observable();

    void registerObserver(IObserver* observer);
    void unregisterObserver(IObserver* observer);
    void notify();

    // The live set, not a copy.
    observable_container_t* getObserver();

protected:
    Observable();

    observable_container_t observers_;
};

} // namespace norvane

#endif
