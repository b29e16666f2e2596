/*
 * Moves a current state along a table keyed by state and event id. States and events have to be
 * added first, since addTransition resolves a transition's parts to the registered objects and
 * refuses unknown ones. process then looks up the current state together with the given event and
 * stays where it is when nothing matches.
 */
#include "statemachine/Statemachine.h"

namespace norvane {
namespace statemachine {

Statemachine::Statemachine() : state__(nullptr), statelist__(), eventlist__(), transitionlist__() {}

Statemachine::~Statemachine() {}

void Statemachine::addState(State* s)
{
    if (s == nullptr) {
        return;
    }
    statelist__.insert(s);
    if (state__ == nullptr) {
        state__ = s;
    }
}

void Statemachine::addEvent(StateEvent* e)
{
    if (e != nullptr) {
        eventlist__.insert(e);
    }
}

int Statemachine::addTransition(Transition* t)
{
    if (t == nullptr || t->getStart() == nullptr || t->getTarget() == nullptr || t->getEvent() == nullptr) {
        return -1;
    }
    const auto start = statelist__.find(t->getStart());
    const auto target = statelist__.find(t->getTarget());
    const auto event = eventlist__.find(t->getEvent());
    if (start == statelist__.end() || target == statelist__.end() || event == eventlist__.end()) {
        return -1;
    }
    // The key and target are the machine's own state and event objects, so
    // the transition object and its copies of them may go away afterwards.
    const bool entered = transitionlist__.emplace(TransitionKey(*start, *event), *target).second;
    // emplace keeps an existing entry: after (1, 10) to 2, adding (1, 10) to 3 gives -1 and the
    // target stays 2.
    return entered ? 0 : -1;
}

void Statemachine::process(StateEvent* e)
{
    if (e == nullptr || state__ == nullptr) {
        return;
    }
    const auto event = eventlist__.find(e);
    if (event == eventlist__.end()) {
        return;
    }
    const auto transition = transitionlist__.find(TransitionKey(state__, *event));
    if (transition != transitionlist__.end()) {
        state__ = transition->second;
    }
}

State* Statemachine::getState() const
{
    return state__;
}

Statelist* Statemachine::statelist()
{
    // This is the live list: states inserted through it can serve in transitions but do not become
    // current, as the first one given to addState does.
    return &statelist__;
}

} // namespace statemachine
} // namespace norvane
