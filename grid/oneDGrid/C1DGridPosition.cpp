/*
 * Wraps a single long as a grid coordinate. The pointer overloads dereference their argument and
 * hand over to the reference overloads, which compare or combine the stored values, so both forms
 * give the same answer. Sums and differences come back as new positions and leave the operands
 * alone; a stored value changes through set() or assignment.
 */
#include "grid/oneDGrid/C1DGridPosition.h"

namespace norvane {
namespace grid {

C1DGridPosition::C1DGridPosition(long value) : TGridPosition<C1DGridPosition>(GRID_TYPE_1D), value__(value) {}

C1DGridPosition::C1DGridPosition(const C1DGridPosition& other) = default;

C1DGridPosition& C1DGridPosition::operator=(const C1DGridPosition& other) = default;

C1DGridPosition::~C1DGridPosition() {}

void C1DGridPosition::set(long value)
{
    value__ = value;
}

long C1DGridPosition::value() const
{
    return value__;
}

// The pointer is dereferenced without a check, here and in the other pointer overloads, so it must
// not be null.
bool C1DGridPosition::operator==(const C1DGridPosition* other) const
{
    return *this == *other;
}

bool C1DGridPosition::operator==(const C1DGridPosition& other) const
{
    return value__ == other.value__;
}

bool C1DGridPosition::operator!=(const C1DGridPosition* other) const
{
    return *this != *other;
}

bool C1DGridPosition::operator!=(const C1DGridPosition& other) const
{
    return value__ != other.value__;
}

bool C1DGridPosition::operator<(const C1DGridPosition* other) const
{
    return *this < *other;
}

bool C1DGridPosition::operator<(const C1DGridPosition& other) const
{
    return value__ < other.value__;
}

bool C1DGridPosition::operator>(const C1DGridPosition* other) const
{
    return *this > *other;
}

bool C1DGridPosition::operator>(const C1DGridPosition& other) const
{
    return value__ > other.value__;
}

bool C1DGridPosition::operator<(long number) const
{
    return value__ < number;
}

// Gives an int argument an exact match. Without this overload a literal 0 would convert equally
// well to long and to a null position pointer, and p < 0 would be ambiguous.
bool C1DGridPosition::operator<(int number) const
{
    return value__ < number;
}

bool C1DGridPosition::operator>(long number) const
{
    return value__ > number;
}

bool C1DGridPosition::operator>(int number) const
{
    return value__ > number;
}

C1DGridPosition C1DGridPosition::operator+(const C1DGridPosition* other) const
{
    return *this + *other;
}

// The result goes through the long constructor and so carries GRID_TYPE_1D. The sum must fit in a
// long: 7 + -3 gives 4.
C1DGridPosition C1DGridPosition::operator+(const C1DGridPosition& other) const
{
    return C1DGridPosition(value__ + other.value__);
}

C1DGridPosition C1DGridPosition::operator+(long number) const
{
    return C1DGridPosition(value__ + number);
}

C1DGridPosition C1DGridPosition::operator-(const C1DGridPosition* other) const
{
    return *this - *other;
}

C1DGridPosition C1DGridPosition::operator-(const C1DGridPosition& other) const
{
    return C1DGridPosition(value__ - other.value__);
}

C1DGridPosition C1DGridPosition::operator-(long number) const
{
    return C1DGridPosition(value__ - number);
}

} // namespace grid
} // namespace norvane
