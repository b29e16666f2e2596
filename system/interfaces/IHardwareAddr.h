#ifndef NORVANE_SYSTEM_INTERFACES_IHARDWAREADDR_H
#define NORVANE_SYSTEM_INTERFACES_IHARDWAREADDR_H

#include "system/interfaces/IInterface.h"

namespace norvane {
namespace interfaces {

// The address of a device on a channel.
class IHardwareAddr {
public:
    virtual ~IHardwareAddr() {}
    // The kind of channel the address belongs to.
    virtual interface_type_t type() = 0;

protected:
    IHardwareAddr() {}
};

} // namespace interfaces
} // namespace norvane

#endif
