#ifndef NORVANE_BOARD_GPIO_SIMULATEDGPIOFILE_H
#define NORVANE_BOARD_GPIO_SIMULATEDGPIOFILE_H

#include <cstdint>
#include <string>

#include "board/gpio/Beagle_GPIO.h"

// The register file of the simulated board: the control module and the four
// GPIO modules one after the other, each at the file offset `regionOffset`
// gives. Beagle_GPIO maps it in place of the processor's memory; device
// models and tests read the pins from it and set input levels in it. A
// symbolic link in its place is never followed.
class SimulatedGpioFile {
public:
    // Region 0 is the control module, regions 1 to 4 are GPIO modules 0 to 3.
    static constexpr int REGION_COUNT = 1 + Beagle_GPIO::GPIO_MODULE_COUNT;
    static unsigned long regionOffset(int region);
    static unsigned long fileSize();
    // Makes the file with its full size where it is missing or shorter; 0 or -1.
    static int prepare(const std::string& path);

    explicit SimulatedGpioFile(const std::string& path);

    uint32_t gpioRegister(int module, Beagle_GPIO::Beagle_GPIO_Registers reg) const;
    uint32_t padRegister(Beagle_GPIO::GPIO_Pins pin) const;
    bool isOutput(Beagle_GPIO::GPIO_Pins pin) const;
    // The level the pin drives (its output bit).
    int outputLevel(Beagle_GPIO::GPIO_Pins pin) const;
    // Sets the level the pin reads as input; 0 or -1.
    int setInputLevel(Beagle_GPIO::GPIO_Pins pin, int level);

private:
    uint32_t word__(unsigned long offset) const;
    int setWord__(unsigned long offset, uint32_t value);

    std::string path__;
};

#endif
