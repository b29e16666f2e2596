/*
 * Orders transition keys by the ids behind their two pointers, which must not be null. The order
 * inherited from std::pair would go by address and miss a key built from other objects with the
 * same ids.
 */
#include "statemachine/TransitionKey.h"

namespace norvane {
namespace statemachine {

TransitionKey::TransitionKey(State* state, StateEvent* event) : std::pair<State*, StateEvent*>(state, event) {}

TransitionKey::~TransitionKey() {}

bool TransitionKey::operator<(const TransitionKey& other) const
{
    if (first->asInt() == other.first->asInt()) {
        return second->getId() < other.second->getId();
    }
    return first->asInt() < other.first->asInt();
}

bool TransitionKeyComparator::operator()(const TransitionKey& first, const TransitionKey& second) const
{
    return first < second;
}

} // namespace statemachine
} // namespace norvane
