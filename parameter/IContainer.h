#ifndef NORVANE_PARAMETER_ICONTAINER_H
#define NORVANE_PARAMETER_ICONTAINER_H

namespace norvane {
namespace parameter {

// The kind of a manager object, and the selector of a manager command.
enum container_type_t {
    CONTAINER_TYPE_NDEF = 0,
    CONTAINER_TYPE_SINGLE = 1,
    CONTAINER_TYPE_ALL = 2,
    CONTAINER_TYPE_CATALOGUE = 3
};

class IContainer {
public:
    virtual ~IContainer() {}

    virtual container_type_t containerType() = 0;

protected:
    IContainer() {}
};

} // namespace parameter
} // namespace norvane

#endif
