#ifndef NORVANE_COMM_PROTOCOLS_RAW_HARDWAREADDRCOPY_H
#define NORVANE_COMM_PROTOCOLS_RAW_HARDWAREADDRCOPY_H

#include "system/interfaces/IHardwareAddr.h"

namespace norvane {
namespace protocols {

// Copies a device address, so that whatever holds the copy does not depend
// on the lifetime of the caller's address.
class HardwareAddrCopy {
public:
    // A new address owned by the caller; null for null or an unknown kind.
    static interfaces::IHardwareAddr* copy(interfaces::IHardwareAddr* addr);
};

} // namespace protocols
} // namespace norvane

#endif
