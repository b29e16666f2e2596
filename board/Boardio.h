#ifndef NORVANE_BOARD_BOARDIO_H
#define NORVANE_BOARD_BOARDIO_H

#include "board/gpio/Beagle_GPIO.h"
#include "board/pru/Pru.h"
#include "system/interfaces/i2c/CI2c.h"

namespace norvane {
namespace hardware {

// The board's peripherals: the GPIO pins, PRU core 0 and the I2C buses
// "0", "1" and "2" (not opened). Made once before the manager processes are
// forked, so every process inherits the mappings and the running PRU.
class Boardio {
public:
    Boardio();
    virtual ~Boardio();

    // Hands a GPIO line to user space through the kernel's export file.
    void exportGPIO(int number);

    Beagle_GPIO gpio;
    Pru pru0;
    interfaces::CI2c i2c0;
    interfaces::CI2c i2c1;
    interfaces::CI2c i2c2;
};

} // namespace hardware
} // namespace norvane

#endif
