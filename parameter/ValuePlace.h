#ifndef NORVANE_PARAMETER_VALUEPLACE_H
#define NORVANE_PARAMETER_VALUEPLACE_H

namespace norvane {
namespace parameter {

class IPar;
class IProp;

// The place of the "value" property that a parameter makes inside itself:
// the name is always "value" and the counting parameter is the one it lives
// in, so the property keeps neither (nearly every parameter has one, and
// both would add a quarter to its size).
class ValuePlace {
public:
    // Whether the property counts for one parameter all its life.
    static const bool FIXED = true;

protected:
    template <typename Name>
    explicit ValuePlace(const Name&)
    {
    }
    // It lives where its parameter made it, and only there.
    ValuePlace(const ValuePlace&) = delete;
    ValuePlace& operator=(const ValuePlace&) = delete;

    // Its name is its place's.
    void rename_(const char*) {}

    static const char* placeName_() { return "value"; }
    // The parameter that `property`, made in a parameter, lives in; defined
    // with the parameter.
    static inline IPar* counter_(const IProp* property);
};

} // namespace parameter
} // namespace norvane

#endif
