#ifndef NORVANE_HARDWARE_BASE_BASE_H
#define NORVANE_HARDWARE_BASE_BASE_H

#include <cstdint>

#include "hardware/common/Hardware.h"
#include "hardware/common/I2cHost.h"

// Where a base answers before it has been given its working address.
#define BASE_I2CHOST_STD_ADDRESS 0x7e

namespace norvane {
namespace hardware {

// A base of the chain: powers and resets the bricks on its 16 ports and
// switches on the next base.
class Base : public Hardware, public I2cHost {
public:
    explicit Base(protocols::CCom* communicator);
    virtual ~Base();

    // Bases report no serial of their own: the fixed text "basebasebasebase".
    int readSerial() override;

    // (17 * base + 1) mod 256.
    static uint8_t calculateBaseAddress(uint8_t base);

    // Starts (value false) or holds (value true) the brick on port `cnt`
    // (1 to 16); throws the error text for any other port.
    int resetBrick(int cnt, bool value);
    // 0, or -1 when the command could not be sent.
    int setRelais(int relais, bool value);
    // 0 when the base answered, -1 when the command could not be sent or no answer came.
    int setServiceIO(int pin, bool value);

private:
    // Sends one command to this base: true when it went out.
    bool sendCommand__(protocols::IApplicationMsg* msg);
    // Reads every waiting reply, logs it when asked to, deletes it; the number read.
    int drainReplies__(bool log);
};

} // namespace hardware
} // namespace norvane

#endif
