/*
 * Holds a transition's three pointers and compares transitions by the ids behind them, so distinct
 * objects with equal ids count as equal.
 */
#include "statemachine/Transition.h"

#include <tuple>

namespace norvane {
namespace statemachine {

namespace {

std::tuple<int, int, int> ids(const Transition& transition)
{
    // Tuple comparison stops at the first difference: (1, 2, 9) is below (1, 3, 0) because the
    // target is compared before the event. All three pointers are dereferenced, so none may be
    // null.
    return std::make_tuple(transition.getStart()->asInt(), transition.getTarget()->asInt(),
                           transition.getEvent()->getId());
}

} // namespace

Transition::Transition(State* start, State* target, StateEvent* event)
    : start__(start), target__(target), event__(event)
{
}

Transition::~Transition() {}

State* Transition::getStart() const
{
    return start__;
}

State* Transition::getTarget() const
{
    return target__;
}

StateEvent* Transition::getEvent() const
{
    return event__;
}

bool Transition::operator==(const Transition& other) const
{
    return ids(*this) == ids(other);
}

bool Transition::operator==(const Transition* other) const
{
    return other != nullptr && *this == *other;
}

bool Transition::operator<(const Transition& other) const
{
    return ids(*this) < ids(other);
}

bool Transition::operator<(const Transition* other) const
{
    return other != nullptr && *this < *other;
}

} // namespace statemachine
} // namespace norvane
