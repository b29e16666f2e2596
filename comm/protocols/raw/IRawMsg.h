#ifndef NORVANE_COMM_PROTOCOLS_RAW_IRAWMSG_H
#define NORVANE_COMM_PROTOCOLS_RAW_IRAWMSG_H

#include "system/interfaces/IHardwareAddr.h"

namespace norvane {
namespace protocols {

// A block of bytes bound to a device address.
class IRawMsg {
public:
    virtual ~IRawMsg() {}
    virtual int serialize(char* buf, int len) = 0;
    virtual int deserialize(char* buf, int len) = 0;
    virtual int size() = 0;
    virtual interfaces::IHardwareAddr* address() = 0;
    virtual int address(interfaces::IHardwareAddr* addr) = 0;

protected:
    IRawMsg() {}
};

} // namespace protocols
} // namespace norvane

#endif
