#ifndef NORVANE_HARDWARE_COMMON_I2CHOST_H
#define NORVANE_HARDWARE_COMMON_I2CHOST_H

#include <deque>

#include "system/interfaces/i2c/CI2cAddress.h"

#define I2CHOST_STD_ADDRESS 0x40

namespace norvane {
namespace protocols {
class CCom;
class IApplicationMsg;
} // namespace protocols

namespace hardware {

// The part of a bus device that knows its current I2C address and the bus
// endpoint it is reached through, and that can move it to another address.
class I2cHost {
public:
    virtual ~I2cHost();

    // The device's own address object: every request goes to it, every reply comes from it.
    interfaces::CI2cAddress* address();

    // Moves the device to `addr`: 0, or -1 when a command could not be sent
    // (the old address stays). With `storageForMsg`, plug-and-play
    // identifications that arrive meanwhile are kept there; every other reply is deleted.
    int changeHostAddress(interfaces::CI2cAddress addr, std::deque<protocols::IApplicationMsg*>* storageForMsg);

protected:
    explicit I2cHost(protocols::CCom* communicator);
    I2cHost(protocols::CCom* communicator, int address);

    protocols::CCom* communicator_;

private:
    void checkAndDeleteOrStoreMsg__(protocols::IApplicationMsg* reply,
                                    std::deque<protocols::IApplicationMsg*>* storageForMsg);

    interfaces::CI2cAddress address__;
};

} // namespace hardware
} // namespace norvane

#endif
