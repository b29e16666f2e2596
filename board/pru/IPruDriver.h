#ifndef NORVANE_BOARD_PRU_IPRUDRIVER_H
#define NORVANE_BOARD_PRU_IPRUDRIVER_H

#include <cstdint>

#include "board/pru/prussdrv.h"

namespace norvane {
namespace hardware {

// One implementation of the PRU driver calls; results 0 (or more) for
// success, negative for failure.
class IPruDriver {
public:
    virtual ~IPruDriver() {}

    virtual int init() = 0;
    virtual int open(unsigned int hostInterrupt) = 0;
    virtual int pruintcInit(const tpruss_intc_initdata* data) = 0;
    virtual int mapPrumem(unsigned int ramId, void** address) = 0;
    // Loads the image file into the core's instruction memory and starts it.
    virtual int execProgram(int prunum, const char* filename) = 0;
    virtual int pruClearEvent(unsigned int hostInterrupt, unsigned int sysevent) = 0;
    virtual int pruDisable(unsigned int prunum) = 0;
    virtual int exit() = 0;
    // The first word of core `prunum`'s data memory, mapped at `memory`, as
    // a reader sees it now.
    virtual uint32_t firstDataWord(unsigned int, const volatile unsigned int* memory) { return memory[0]; }

    // The driver behind the prussdrv calls: the replacement when one is set,
    // else the one of the current board kind.
    static IPruDriver* active();
    // Sets a replacement (not owned); null returns to the board kind's driver.
    static void setActive(IPruDriver* driver);

protected:
    IPruDriver() {}
};

} // namespace hardware
} // namespace norvane

#endif
