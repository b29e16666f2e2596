#ifndef NORVANE_COMM_PROTOCOLS_CINTERFACECONTROLLER_H
#define NORVANE_COMM_PROTOCOLS_CINTERFACECONTROLLER_H

#include "comm/protocols/raw/IRawMsg.h"
#include "system/interfaces/IInterface.h"

namespace norvane {
namespace protocols {

// Moves one raw block of exact length to or from one device.
class CInterfaceController {
public:
    // 0 when the whole block went to the interface, -1 otherwise.
    static int send(IRawMsg* msg, interfaces::IInterface* interface);
    // A new block of exactly `len` bytes read from the device (owned by the
    // caller, address not set), or null.
    static IRawMsg* receive(int len, interfaces::IHardwareAddr* address, interfaces::IInterface* interface);
};

} // namespace protocols
} // namespace norvane

#endif
