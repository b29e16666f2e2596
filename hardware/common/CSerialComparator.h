#ifndef NORVANE_HARDWARE_COMMON_CSERIALCOMPARATOR_H
#define NORVANE_HARDWARE_COMMON_CSERIALCOMPARATOR_H

#include "hardware/common/Hardware.h"

namespace norvane {
namespace hardware {

// Finds a device by its serial number.
class CSerialComparator {
public:
    explicit CSerialComparator(const Serial& serial) : serial__(serial) {}

    bool operator()(Hardware* device) const { return device != nullptr && device->serial() == serial__; }

private:
    Serial serial__;
};

} // namespace hardware
} // namespace norvane

#endif
