#ifndef NORVANE_SYSTEM_I2CBUSSES_DEVICECALLS_H
#define NORVANE_SYSTEM_I2CBUSSES_DEVICECALLS_H

#include <cstddef>

namespace norvane {
namespace interfaces {

// The system calls on device files (I2C buses, SPI). Every device access of
// the bus and board code goes through the active object, so a test can put a
// fake device behind the real code paths.
class DeviceCalls {
public:
    virtual ~DeviceCalls() {}

    virtual int open(const char* path, int flags);
    virtual int close(int fd);
    virtual int ioctl(int fd, unsigned long request, void* argument);
    virtual long read(int fd, void* buffer, size_t count);
    virtual long write(int fd, const void* data, size_t count);

    // The calls in use: the plain system calls unless a replacement is set.
    static DeviceCalls* active();
    // Sets the replacement (not owned); null returns to the system calls.
    static void setActive(DeviceCalls* calls);
};

} // namespace interfaces
} // namespace norvane

#endif
