#ifndef NORVANE_PARAMETER_CCONTAINER_H
#define NORVANE_PARAMETER_CCONTAINER_H

#include "parameter/IContainer.h"

namespace norvane {
namespace parameter {

// Tells what kind of object a manager object is.
class CContainer : public virtual IContainer {
public:
    container_type_t containerType() override { return containerType_; }

protected:
    explicit CContainer(container_type_t type) : containerType_(type) {}

    container_type_t containerType_;
};

} // namespace parameter
} // namespace norvane

#endif
