/*
 * Duplicates a device address by its run-time type: an I2C address is rebuilt from its i2c()
 * value, while any other kind is logged and refused.
 */
#include "comm/protocols/raw/HardwareAddrCopy.h"

#include "system/interfaces/i2c/CI2cAddress.h"
#include "tools/CLogger.h"

namespace norvane {
namespace protocols {

using interfaces::CI2cAddress;

interfaces::IHardwareAddr* HardwareAddrCopy::copy(interfaces::IHardwareAddr* addr)
{
    if (addr == nullptr) {
        return nullptr;
    }
    // An object of a class derived from CI2cAddress passes this cast too, but comes back as a
    // plain CI2cAddress.
    CI2cAddress* i2c = dynamic_cast<CI2cAddress*>(addr);
    if (i2c == nullptr) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "address of kind %d cannot be copied",
               static_cast<int>(addr->type()));
        return nullptr;
    }
    return new CI2cAddress(i2c->i2c());
}

} // namespace protocols
} // namespace norvane
