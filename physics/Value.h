#ifndef NORVANE_PHYSICS_VALUE_H
#define NORVANE_PHYSICS_VALUE_H

#include <cmath>

namespace norvane {
namespace physics {

template <class R, class S, class T>
class TIntegratable;
template <class R, class S, class T>
class TDifferentiatable;

// A physical quantity in SI units with a validity flag. T is the quantity
// class itself, so arithmetic hands back the concrete quantity. Comparisons
// look at the SI values only; arithmetic yields an invalid T as soon as an
// operand is invalid, so an unknown value never passes for a measured one.
template <class T>
class Value {
public:
    virtual ~Value() {}

    virtual bool operator==(const Value<T>& other) const { return value__ == other.value__; }
    virtual bool operator!=(const Value<T>& other) const { return value__ != other.value__; }
    virtual bool operator>(const Value<T>& other) const { return value__ > other.value__; }
    virtual bool operator<(const Value<T>& other) const { return value__ < other.value__; }
    virtual bool operator>=(const Value<T>& other) const { return value__ >= other.value__; }
    virtual bool operator<=(const Value<T>& other) const { return value__ <= other.value__; }
    // Less-than, so that a quantity can order keys.
    virtual bool operator()(const Value<T>& other) const { return value__ < other.value__; }

    bool isValid() const { return initialized__; }
    double getSi() const { return value__; }

    bool isZero() const { return value__ == 0.0; }
    bool isNotZero() const { return value__ != 0.0; }
    bool isGreaterThenZero() const { return value__ > 0.0; }
    bool isLesserThenZero() const { return value__ < 0.0; }
    bool isGreaterThenOrEqualZero() const { return value__ >= 0.0; }
    bool isLesserThenOrEqualZero() const { return value__ <= 0.0; }

    T operator+(const Value<T>& other) const
    {
        T result;
        if (initialized__ && other.initialized__) {
            static_cast<Value<T>&>(result).set_(value__ + other.value__);
        }
        return result;
    }

    T operator-(const Value<T>& other) const
    {
        T result;
        if (initialized__ && other.initialized__) {
            static_cast<Value<T>&>(result).set_(value__ - other.value__);
        }
        return result;
    }

    T operator*(double factor) const
    {
        T result;
        if (initialized__) {
            static_cast<Value<T>&>(result).set_(value__ * factor);
        }
        return result;
    }

    T operator/(double divisor) const
    {
        T result;
        if (initialized__) {
            static_cast<Value<T>&>(result).set_(value__ / divisor);
        }
        return result;
    }

    int sign() const { return value__ < 0.0 ? -1 : 1; }

    T abs() const
    {
        T result;
        static_cast<Value<T>&>(result).set_(std::fabs(value__));
        return result;
    }

protected:
    Value() : value__(0.0), initialized__(false) {}

    void set_(double si)
    {
        value__ = si;
        initialized__ = true;
    }

private:
    template <class R, class S, class U>
    friend class TIntegratable;
    template <class R, class S, class U>
    friend class TDifferentiatable;

    double value__;
    bool initialized__;
};

} // namespace physics
} // namespace norvane

#endif
