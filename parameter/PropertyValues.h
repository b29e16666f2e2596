#ifndef NORVANE_PARAMETER_PROPERTYVALUES_H
#define NORVANE_PARAMETER_PROPERTYVALUES_H

#include "parameter/IProp.h"
#include "parameter/TVal.h"

namespace norvane {
namespace parameter {

// What a property of the value type T holds wherever it lives: its value,
// the requested value and the states of the change cycle. A property's name
// and the parameter that counts its changes are its place's (TPropBase).
template <typename T>
class PropertyValues : public IProp {
public:
    norvane_prop_t propType() override { return type_; }

    bool requested() override { return requested_; }
    bool undeployed() override { return undeployed_; }

    void markAsIdentity() override { identity_ = true; }

protected:
    explicit PropertyValues(norvane_prop_t type)
        : value_(), requestValue_(), requested_(false), undeployed_(false), identity_(false), type_(type),
          readAsText_(false)
    {
    }
    // A copy takes values and flags; no container indexes it yet.
    PropertyValues(const PropertyValues& other)
        : IProp(other), value_(other.value_), requestValue_(other.requestValue_), requested_(other.requested_),
          undeployed_(other.undeployed_), identity_(false), type_(other.type_), readAsText_(false)
    {
    }
    PropertyValues& operator=(const PropertyValues&) = delete;

    // The value of another property of T, wherever that one lives.
    static const TVal<T>& valueOf_(IProp* property) { return static_cast<PropertyValues*>(property)->value_; }

    // What a change reads and writes, all in the property's first 32 bytes.
    TVal<T> value_;
    TVal<T> requestValue_;
    bool requested_;
    bool undeployed_;
    bool identity_;
    // A byte is enough for the few types, beside the flags.
    norvane_prop_t type_ : 8;
    // Whether a number or bool was read as text: its texts then wait beside it.
    bool readAsText_;
};

} // namespace parameter
} // namespace norvane

#endif
