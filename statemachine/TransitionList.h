#ifndef NORVANE_STATEMACHINE_TRANSITIONLIST_H
#define NORVANE_STATEMACHINE_TRANSITIONLIST_H

#include <map>

#include "statemachine/State.h"
#include "statemachine/TransitionKey.h"

namespace norvane {
namespace statemachine {

// Target state per (state, event).
class TransitionList : public std::map<TransitionKey, State*, TransitionKeyComparator> {
public:
    virtual ~TransitionList();
};

} // namespace statemachine
} // namespace norvane

#endif
