#ifndef NORVANE_HARDWARE_COMMON_HARDWARE_H
#define NORVANE_HARDWARE_COMMON_HARDWARE_H

#include "comm/Serial.h"

// Serial of a device that has not told its own yet.
#define SERIAL_NULL "0000000000000000"

namespace norvane {
namespace hardware {

// Common base of the controller board and of every bus device: a serial
// number read once from the device and cached afterwards.
class Hardware {
public:
    virtual ~Hardware();

    // Fills `serial_` from the device.
    virtual int readSerial() = 0;

    // Reads the serial on the first call only; later calls give the cached
    // value, also when that first read failed.
    Serial serial();

protected:
    Hardware();

    Serial serial_;

private:
    bool serialRead__;
};

} // namespace hardware
} // namespace norvane

#endif
