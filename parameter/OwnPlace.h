#ifndef NORVANE_PARAMETER_OWNPLACE_H
#define NORVANE_PARAMETER_OWNPLACE_H

#include "parameter/SharedName.h"

namespace norvane {
namespace parameter {

class IPar;
class IProp;

// The place of a property that lives on its own (made by the property
// factory, or kept by value): it keeps its name and the parameter, if any,
// that counts its changes.
class OwnPlace {
public:
    // Whether the property counts for one parameter all its life.
    static const bool FIXED = false;

protected:
    // The name as a text or as a name shared already, which costs no look-up.
    template <typename Name>
    explicit OwnPlace(const Name& name) : counter__(nullptr), name__(name)
    {
    }
    // A copy counts for no parameter yet.
    OwnPlace(const OwnPlace& other) : counter__(nullptr), name__(other.name__) {}
    // An assigned property keeps counting for its own parameter.
    OwnPlace& operator=(const OwnPlace& other)
    {
        name__ = other.name__;
        return *this;
    }

    void rename_(const char* name) { name__ = SharedName(name); }

    const char* placeName_() const { return name__.get(); }
    IPar* counter_(const IProp*) const { return counter__; }
    void countIn_(IPar* counter) { counter__ = counter; }

private:
    IPar* counter__;
    SharedName name__;
};

} // namespace parameter
} // namespace norvane

#endif
