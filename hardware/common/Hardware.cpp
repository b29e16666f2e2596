/*
 * Caches the serial behind serial(); calling readSerial() directly leaves the flag unset, so the
 * next serial() may read again.
 */
#include "hardware/common/Hardware.h"

namespace norvane {
namespace hardware {

Hardware::Hardware() : serial_(SERIAL_NULL), serialRead__(false) {}

Hardware::~Hardware() {}

Serial Hardware::serial()
{
    if (!serialRead__) {
        readSerial();
        serialRead__ = true;
    }
    return serial_;
}

} // namespace hardware
} // namespace norvane
