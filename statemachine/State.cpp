/*
 * Compares states by id alone. The pointer overloads check for null, copy the other state into a
 * plain State and hand on to the virtual by-value overload, where a derived class's redefinition
 * takes effect.
 */
#include "statemachine/State.h"

namespace norvane {
namespace statemachine {

State::State() : id__(0) {}

State::State(int id) : id__(id) {}

State::~State() {}

bool State::operator==(State other) const
{
    return id__ == other.id__;
}

bool State::operator!=(State other) const
{
    // Compares the ids itself instead of negating ==, so a class that redefines == has to redefine
    // this too.
    return id__ != other.id__;
}

bool State::operator==(State* other) const
{
    return other != nullptr && *this == State(*other);
}

bool State::operator!=(State* other) const
{
    return other == nullptr || *this != State(*other);
}

bool State::operator<(State other) const
{
    return id__ < other.id__;
}

bool State::operator<(State* other) const
{
    return other != nullptr && *this < State(*other);
}

bool State::operator()(State other) const
{
    return *this < other;
}

bool State::operator()(State* other) const
{
    return other != nullptr && *this < State(*other);
}

int State::asInt() const
{
    return id__;
}

} // namespace statemachine
} // namespace norvane
