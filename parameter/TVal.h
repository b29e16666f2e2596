#ifndef NORVANE_PARAMETER_TVAL_H
#define NORVANE_PARAMETER_TVAL_H

#include <cstddef>
#include <cstring>

#include "parameter/SharedText.h"

namespace norvane {
namespace parameter {

// Plain value holder; a new holder holds the zero of its type.
template <typename T>
class TVal {
public:
    TVal() : value__(T()) {}
    TVal(T value) : value__(value) {}

    T get() const { return value__; }
    void set(T value) { value__ = value; }

    bool operator==(T other) const { return value__ == other; }
    bool operator!=(T other) const { return !(value__ == other); }
    bool operator==(const TVal<T>& other) const { return value__ == other.value__; }
    bool operator!=(const TVal<T>& other) const { return !(value__ == other.value__); }
    bool operator<(const TVal<T>& other) const { return value__ < other.value__; }

private:
    T value__;
};

// The text holder keeps its own copy, so the caller's buffer may go away;
// copies of a holder share it. A text given with its length is kept whole,
// NUL bytes included.
template <>
class TVal<const char*> {
public:
    TVal() : value__() {}
    TVal(const char* value) : value__() { set(value); }
    TVal(const char* value, size_t length) : value__(value, length) {}

    const char* get() const { return value__.c_str(); }
    size_t length() const { return value__.size(); }

    // A null text leaves the held text unchanged.
    void set(const char* value)
    {
        if (value != nullptr) {
            value__.assign(value, std::strlen(value));
        }
    }
    void set(const char* value, size_t length) { value__.assign(value, length); }
    TVal<const char*>& operator=(const char* value)
    {
        set(value);
        return *this;
    }

    bool operator==(const char* other) const { return other != nullptr && value__.equals(other, std::strlen(other)); }
    bool operator!=(const char* other) const { return !(*this == other); }
    bool operator==(const TVal<const char*>& other) const { return value__ == other.value__; }
    bool operator!=(const TVal<const char*>& other) const { return value__ != other.value__; }
    bool operator<(const TVal<const char*>& other) const { return value__ < other.value__; }

private:
    SharedText value__;
};

} // namespace parameter
} // namespace norvane

#endif
