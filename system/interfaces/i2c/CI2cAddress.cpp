/*
 * Holds one I2C address that is stored unchecked and judged only when isValid is called. The
 * setters and both public tests share the same plain number.
 */
#include "system/interfaces/i2c/CI2cAddress.h"

namespace norvane {
namespace interfaces {

namespace {

const long HIGHEST_DEVICE_ADDRESS = 127;
const long ANY_DEVICE_ADDRESS = 255;

} // namespace

// Starts at -1, which isValid refuses, so an address never set can be told from the general call
// address 0.
CI2cAddress::CI2cAddress() : address__(-1) {}

CI2cAddress::CI2cAddress(long address) : address__(static_cast<int>(address)) {}

CI2cAddress::~CI2cAddress() {}

interface_type_t CI2cAddress::type()
{
    return INTERFACE_TYPE_I2C;
}

long CI2cAddress::i2c() const
{
    return address__;
}

int CI2cAddress::set(long address)
{
    address__ = static_cast<int>(address);
    return 0;
}

int CI2cAddress::set(IHardwareAddr* other)
{
    if (other == nullptr || other->type() != INTERFACE_TYPE_I2C) {
        return -1;
    }
    address__ = static_cast<int>(static_cast<CI2cAddress*>(other)->i2c());
    return 0;
}

bool CI2cAddress::isValid() const
{
    return isValid(static_cast<long>(address__));
}

bool CI2cAddress::isValid(int address)
{
    return isValid(static_cast<long>(address));
}

bool CI2cAddress::isValid(long address)
{
    // The range has a gap: 127 and 255 pass, while 128 to 254 and negative values fail.
    return (address >= 0 && address <= HIGHEST_DEVICE_ADDRESS) || address == ANY_DEVICE_ADDRESS;
}

} // namespace interfaces
} // namespace norvane
