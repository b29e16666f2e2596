/*
 * Compares events by id: the pointer overloads return false for null and otherwise copy the event
 * and call the virtual by-value overload, so distinct objects with equal ids match.
 */
#include "statemachine/StateEvent.h"

namespace norvane {
namespace statemachine {

StateEvent::StateEvent(int id) : id__(id) {}

StateEvent::~StateEvent() {}

bool StateEvent::operator==(StateEvent other) const
{
    return id__ == other.id__;
}

bool StateEvent::operator==(StateEvent* other) const
{
    return other != nullptr && *this == StateEvent(*other);
}

bool StateEvent::operator<(StateEvent other) const
{
    return id__ < other.id__;
}

bool StateEvent::operator<(StateEvent* other) const
{
    return other != nullptr && *this < StateEvent(*other);
}

int StateEvent::getId() const
{
    return id__;
}

} // namespace statemachine
} // namespace norvane
