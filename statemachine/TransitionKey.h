#ifndef NORVANE_STATEMACHINE_TRANSITIONKEY_H
#define NORVANE_STATEMACHINE_TRANSITIONKEY_H

#include <utility>

#include "statemachine/State.h"
#include "statemachine/StateEvent.h"

namespace norvane {
namespace statemachine {

// The (state, event) pair under which a transition's target is found.
class TransitionKey : public std::pair<State*, StateEvent*> {
public:
    TransitionKey(State* state, StateEvent* event);
    virtual ~TransitionKey();

    // By state id, then by event id.
    bool operator<(const TransitionKey& other) const;
};

class TransitionKeyComparator {
public:
    bool operator()(const TransitionKey& first, const TransitionKey& second) const;
};

} // namespace statemachine
} // namespace norvane

#endif
