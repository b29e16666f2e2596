#ifndef NORVANE_STATEMACHINE_TRANSITION_H
#define NORVANE_STATEMACHINE_TRANSITION_H

#include "statemachine/State.h"
#include "statemachine/StateEvent.h"

namespace norvane {
namespace statemachine {

// A move from a start state to a target state on an event. It does not own
// the three; comparisons use their ids and expect all three to be set.
class Transition {
public:
    Transition(State* start, State* target, StateEvent* event);
    virtual ~Transition();

    State* getStart() const;
    State* getTarget() const;
    StateEvent* getEvent() const;

    bool operator==(const Transition& other) const;
    bool operator==(const Transition* other) const;
    // Lexicographic by start id, then target id, then event id.
    bool operator<(const Transition& other) const;
    bool operator<(const Transition* other) const;

private:
    State* start__;
    State* target__;
    StateEvent* event__;
};

} // namespace statemachine
} // namespace norvane

#endif
