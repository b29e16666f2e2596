/*
 * Drives one I2C bus through a CI2cbus, which holds the descriptor and the outcome of the last
 * selection. Transfers carry no address, so connect must choose the device before send or receive.
 */
#include "system/interfaces/i2c/CI2c.h"

#include "tools/CLogger.h"

namespace norvane {
namespace interfaces {

namespace {

const long GENERAL_CALL_ADDRESS = 0;
const long HIGHEST_DEVICE_ADDRESS = 127;

} // namespace

CI2c::CI2c(const char* bus) : CInterface(INTERFACE_TYPE_I2C), i2cbus__(nullptr)
{
    LOGGER("", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    broadcastAddress__.set(GENERAL_CALL_ADDRESS);
    i2cbus__ = new CI2cbus(bus);
    // Lists 1 to 127 without probing the bus; 0 is left out because it is the general call
    // address.
    for (long address = 1; address <= HIGHEST_DEVICE_ADDRESS; ++address) {
        addresses.push_back(address);
    }
    LOGGER("", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

CI2c::~CI2c()
{
    delete i2cbus__;
}

int CI2c::open(interface_connection_type_t)
{
    return i2cbus__->busOpen() < 0 ? -1 : 0;
}

int CI2c::close()
{
    return i2cbus__->busClose();
}

int CI2c::connect(IHardwareAddr* address)
{
    // The kind is tested before the cast below, which does no check of its own.
    if (address == nullptr || address->type() != INTERFACE_TYPE_I2C) {
        return -1;
    }
    long device = static_cast<CI2cAddress*>(address)->i2c();
    if (i2cbus__->setAddress(device) < 0) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "I2C bus %d: device 0x%02lx cannot be selected", i2cbus__->busNumber(),
                                             device);
        return -1;
    }
    return 0;
}

int CI2c::disconnect()
{
    // Leaves the selection as it is, so later transfers still reach the same device.
    return 0;
}

int CI2c::send(const char* data, int count)
{
    return i2cbus__->busWrite(data, count);
}

int CI2c::receive(char* buffer, int count)
{
    return i2cbus__->busRead(buffer, count);
}

int CI2c::broadcast(const char* data, int count)
{
    // The result can be ignored: after a failed selection the bus refuses the write, and send
    // returns -1.
    connect(&broadcastAddress__);
    return send(data, count);
}

} // namespace interfaces
} // namespace norvane
