#ifndef NORVANE_PARAMETER_ITYPED_H
#define NORVANE_PARAMETER_ITYPED_H

namespace norvane {
namespace parameter {

class IPar;

// The type number is the integer reading of the "value" property of type().
class ITyped {
public:
    virtual ~ITyped() {}

    virtual IPar* type() = 0;

protected:
    ITyped() {}
};

} // namespace parameter
} // namespace norvane

#endif
