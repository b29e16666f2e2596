/*
 * Takes its serial from the constructor; serial() ignores the failing read and returns that value,
 * or SERIAL_NULL if none was given.
 */
#include "hardware/pnp/Pnp.h"

namespace norvane {
namespace hardware {

Pnp::Pnp() {}

Pnp::Pnp(Serial serial)
{
    serial_ = serial;
}

Pnp::~Pnp() {}

int Pnp::readSerial()
{
    return -1;
}

} // namespace hardware
} // namespace norvane
