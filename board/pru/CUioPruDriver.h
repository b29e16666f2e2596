#ifndef NORVANE_BOARD_PRU_CUIOPRUDRIVER_H
#define NORVANE_BOARD_PRU_CUIOPRUDRIVER_H

#include <cstddef>
#include <cstdint>

#include "board/pru/IPruDriver.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace hardware {

// The PRU subsystem of the real board through the kernel's uio interface:
// the uio device of host interrupt 0 maps the whole PRU subsystem (data
// memories, interrupt controller, core control, instruction memories), whose
// size the device's sysfs map entry gives. Needs root.
class CUioPruDriver : public IPruDriver, public TSingleton<CUioPruDriver> {
public:
    // Offsets inside the PRU subsystem.
    static constexpr size_t DATARAM0 = 0x00000;
    static constexpr size_t DATARAM1 = 0x02000;
    static constexpr size_t SHARED_DATARAM = 0x10000;
    static constexpr size_t INTC = 0x20000;
    static constexpr size_t CONTROL0 = 0x22000;
    static constexpr size_t CONTROL1 = 0x24000;
    static constexpr size_t IRAM0 = 0x34000;
    static constexpr size_t IRAM1 = 0x38000;
    static constexpr size_t IRAM_SIZE = 0x2000;
    static constexpr size_t SUBSYSTEM_SIZE = 0x40000;

    int init() override;
    int open(unsigned int hostInterrupt) override;
    int pruintcInit(const tpruss_intc_initdata* data) override;
    int mapPrumem(unsigned int ramId, void** address) override;
    int execProgram(int prunum, const char* filename) override;
    int pruClearEvent(unsigned int hostInterrupt, unsigned int sysevent) override;
    int pruDisable(unsigned int prunum) override;
    int exit() override;

    virtual ~CUioPruDriver();

private:
    friend class TSingleton<CUioPruDriver>;
    CUioPruDriver();

    volatile uint32_t* word__(size_t offset) const;
    static size_t control__(int prunum);

    int fd__;
    void* base__;
    size_t size__;
};

} // namespace hardware
} // namespace norvane

#endif
