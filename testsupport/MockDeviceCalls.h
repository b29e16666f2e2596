#ifndef NORVANE_TESTSUPPORT_MOCKDEVICECALLS_H
#define NORVANE_TESTSUPPORT_MOCKDEVICECALLS_H

#include <gmock/gmock.h>

#include "system/i2cbusses/DeviceCalls.h"

namespace norvane {
namespace testsupport {

// A device behind the real bus and board code: installed while it lives.
class MockDeviceCalls : public interfaces::DeviceCalls {
public:
    MockDeviceCalls() { setActive(this); }
    ~MockDeviceCalls() override { setActive(nullptr); }

    MOCK_METHOD(int, open, (const char* path, int flags), (override));
    MOCK_METHOD(int, close, (int fd), (override));
    MOCK_METHOD(int, ioctl, (int fd, unsigned long request, void* argument), (override));
    MOCK_METHOD(long, read, (int fd, void* buffer, size_t count), (override));
    MOCK_METHOD(long, write, (int fd, const void* data, size_t count), (override));
};

} // namespace testsupport
} // namespace norvane

#endif
