/*
 * Keeps the bus number, the open descriptor and whether the last selection failed. Opening comes
 * first, then setAddress, then reads and writes, which return -1 while the bus is closed or its
 * selection has failed.
 */
#include "system/interfaces/i2c/CI2cbus.h"

#include <linux/i2c-dev.h>

#include <cstdint>

#include "system/i2cbusses/DeviceCalls.h"
#include "system/i2cbusses/i2cbusses.h"

using norvane::interfaces::DeviceCalls;

CI2cbus::CI2cbus(const char* bus) : i2cbus__(lookup_i2c_bus(bus)), file__(-1), selectionFailed__(false) {}

CI2cbus::~CI2cbus()
{
    if (file__ >= 0) {
        busClose();
    }
}

int CI2cbus::busOpen()
{
    // Closing first keeps a second open from leaking the earlier descriptor.
    if (file__ >= 0) {
        busClose();
    }
    char filename[256];
    file__ = open_i2c_dev(i2cbus__, filename, sizeof(filename), 0);
    selectionFailed__ = false;
    return file__;
}

int CI2cbus::busClose()
{
    if (file__ >= 0) {
        DeviceCalls::active()->close(file__);
    }
    // The reset lets a repeated close, or the destructor after it, skip the system call.
    file__ = -1;
    return 0;
}

int CI2cbus::setAddress(long address)
{
    void* argument = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    if (file__ < 0 || address < 0 || DeviceCalls::active()->ioctl(file__, I2C_SLAVE, argument) < 0) {
        selectionFailed__ = true;
        return -1;
    }
    selectionFailed__ = false;
    return 0;
}

int CI2cbus::busWrite(const char* data, int count)
{
    // A refused selection leaves the previous address set on the descriptor, so without this flag
    // the bytes would go to the wrong device.
    if (file__ < 0 || selectionFailed__ || data == nullptr || count < 0) {
        return -1;
    }
    return static_cast<int>(DeviceCalls::active()->write(file__, data, static_cast<size_t>(count)));
}

int CI2cbus::busRead(char* data, int count)
{
    if (file__ < 0 || selectionFailed__ || data == nullptr || count < 0) {
        return -1;
    }
    return static_cast<int>(DeviceCalls::active()->read(file__, data, static_cast<size_t>(count)));
}

int CI2cbus::busNumber() const
{
    return i2cbus__;
}
