#ifndef NORVANE_PARAMETER_IIDENTIFIABLE_H
#define NORVANE_PARAMETER_IIDENTIFIABLE_H

namespace norvane {
namespace parameter {

class IPar;

// The id number is the integer reading of the "value" property of id().
class IIdentifiable {
public:
    virtual ~IIdentifiable() {}

    virtual IPar* id() = 0;

protected:
    IIdentifiable() {}
};

} // namespace parameter
} // namespace norvane

#endif
