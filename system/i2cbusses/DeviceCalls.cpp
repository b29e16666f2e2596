/*
 * Forwards device file operations to the system through one object that can be swapped for a
 * replacement. Callers ask active() for the object in use. Only a pointer is kept, so a
 * replacement has to live until setActive is given another value.
 */
#include "system/i2cbusses/DeviceCalls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace norvane {
namespace interfaces {

namespace {

DeviceCalls systemCalls;
DeviceCalls* replacement = nullptr;

} // namespace

int DeviceCalls::open(const char* path, int flags)
{
    // The :: prefix reaches the system function; without it the member would call itself. No mode
    // is passed, so flags must not request file creation.
    return ::open(path, flags);
}

int DeviceCalls::close(int fd)
{
    return ::close(fd);
}

int DeviceCalls::ioctl(int fd, unsigned long request, void* argument)
{
    return ::ioctl(fd, request, argument);
}

long DeviceCalls::read(int fd, void* buffer, size_t count)
{
    return ::read(fd, buffer, count);
}

long DeviceCalls::write(int fd, const void* data, size_t count)
{
    return ::write(fd, data, count);
}

DeviceCalls* DeviceCalls::active()
{
    return replacement != nullptr ? replacement : &systemCalls;
}

void DeviceCalls::setActive(DeviceCalls* calls)
{
    replacement = calls;
}

} // namespace interfaces
} // namespace norvane
