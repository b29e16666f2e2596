#ifndef NORVANE_TEMPLATE_EVENT_TEVENTGENERATOR_H
#define NORVANE_TEMPLATE_EVENT_TEVENTGENERATOR_H

#include "template/history/History.h"
#include "template/observer/Observable.h"
#include "tools/CLogger.h"

namespace norvane {

// Something that tells its observers what happened to it: each event is
// recorded in a short history and every observer is notified; the observer
// then reads the event back with getLastEvent(0). Observable is a virtual base
// so that a class which is observable through another base as well keeps one
// observer set.
template <class E, typename e_t>
class TEventGenerator : public virtual Observable {
public:
    ~TEventGenerator() override {}

    // The event idx places before the newest (0 = newest); an index beyond
    // the oldest, or a negative one, gives the oldest. Null when nothing
    // happened yet. Valid until the next event of this generator.
    E* getLastEvent(int idx)
    {
        if (eventHistory_.empty()) {
            tools::CLogger::getInstance()->warning("ATTENTION: eventHistory_ is empty, returning nullptr!!!",
                                                   tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return nullptr;
        }
        const std::size_t newest = eventHistory_.size() - 1;
        const std::size_t back = static_cast<unsigned int>(idx);
        return &eventHistory_[back <= newest ? newest - back : 0];
    }

protected:
    TEventGenerator() : eventHistory_() {}

    void raiseEvent_(e_t event)
    {
        eventHistory_.push_back(E(event));
        notify();
    }

    // Seeds an empty history without telling anybody.
    void initializeEventHistory_(e_t event)
    {
        if (eventHistory_.empty()) {
            eventHistory_.push_back(E(event));
        }
    }

    // Stores a new value and raises the event; an unchanged value raises nothing.
    template <typename T>
    void changeAndRaise_(T& member, T value, e_t event)
    {
        if (member != value) {
            member = value;
            raiseEvent_(event);
        }
    }

    History<E> eventHistory_;
};

} // namespace norvane

#endif
