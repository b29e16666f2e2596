#ifndef NORVANE_STATEMACHINE_STATEMACHINE_H
#define NORVANE_STATEMACHINE_STATEMACHINE_H

#include "tools/PointerSet.h"
#include "statemachine/State.h"
#include "statemachine/StateEvent.h"
#include "statemachine/Statelist.h"
#include "statemachine/Transition.h"
#include "statemachine/TransitionList.h"

namespace norvane {
namespace statemachine {

// States, events and transitions keyed by (state, event), with a current
// state. It owns none of the objects given to it; a copy refers to the same
// states and events.
class Statemachine {
public:
    Statemachine();
    virtual ~Statemachine();

    // The first state added becomes the current one.
    void addState(State* s);
    void addEvent(StateEvent* e);
    // 0 when entered; -1 when a state or the event is unknown, or when the
    // start state already has a transition for that event.
    int addTransition(Transition* t);
    // Follows the transition for e from the current state, if there is one.
    void process(StateEvent* e);

    State* getState() const;
    Statelist* statelist();

private:
    State* state__;
    Statelist statelist__;
    tools::PointerSet<StateEvent> eventlist__;
    TransitionList transitionlist__;
};

} // namespace statemachine
} // namespace norvane

#endif
