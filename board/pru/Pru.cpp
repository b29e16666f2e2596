/*
 * Brings one PRU core up and down through the prussdrv calls. start runs them in a fixed order,
 * driver, interrupts, data memory, program, and returns at the first failure. Only a complete
 * start sets running__, and without that flag stop does nothing.
 */
#include "board/pru/Pru.h"

#include <unistd.h>

#include <cstdio>

#include "board/BoardKind.h"
#include "board/pru/IPruDriver.h"
#include "board/pru/prussdrv.h"

namespace norvane {
namespace hardware {

Pru::Pru(uint8_t number) : pruDataMem_int(nullptr), pru_num__(number), pruDataMem__(nullptr), running__(false) {}

Pru::~Pru() {}

int Pru::start(const char* firmware)
{
    // Only the real board's driver needs root; the simulated core does not.
    if (BoardKind::current() == BOARD_KIND_REAL && geteuid() != 0) {
        std::fprintf(stderr, "%s must be run as root to use prussdrv\n", firmware != nullptr ? firmware : "(null)");
        return -1;
    }
    if (firmware == nullptr) {
        std::fprintf(stderr, "pru_setup(): path is nullptr\n");
        return -1;
    }
    if (prussdrv_init() != 0) {
        std::fprintf(stderr, "prussdrv_init() failed\n");
        return -1;
    }
    if (prussdrv_open(PRU_EVTOUT_0) != 0) {
        std::fprintf(stderr, "prussdrv_open() failed\n");
        return -1;
    }
    if (prussdrv_pruintc_init(&PRUSS_INTC_INITDATA) != 0) {
        std::fprintf(stderr, "prussdrv_pruintc_init() failed\n");
        return -1;
    }
    void* memory = nullptr;
    // Number 0 selects core 0's memory, and every other number core 1's.
    if (prussdrv_map_prumem(pru_num__ == 0 ? PRUSS0_PRU0_DATARAM : PRUSS0_PRU1_DATARAM, &memory) != 0) {
        std::fprintf(stderr, "prussdrv_map_prumem() failed\n");
        return -1;
    }
    pruDataMem__ = memory;
    pruDataMem_int = static_cast<unsigned int*>(memory);
    // Here only a negative result is a failure, while the calls above must return exactly 0.
    if (prussdrv_exec_program(pru_num__, firmware) < 0) {
        std::fprintf(stderr, "prussdrv_exec_program() failed\n");
        return -1;
    }
    running__ = true;
    return 0;
}

unsigned int Pru::firstDataWord() const
{
    // The driver is asked instead of the memory, because the simulated core's counter may be
    // computed and not stored.
    return IPruDriver::active()->firstDataWord(pru_num__, pruDataMem_int);
}

int Pru::stop()
{
    // A second stop, or one without a start, must not close the driver, which other Pru objects
    // may be using.
    if (!running__) {
        return 0;
    }
    int result = 0;
    // A failure here or in the disable below is only reported, so that the driver is still closed.
    // The result depends on prussdrv_exit alone.
    if (prussdrv_pru_clear_event(PRU_EVTOUT_0, PRU0_ARM_INTERRUPT) != 0) {
        std::fprintf(stderr, "prussdrv_pru_clear_event() failed\n");
    }
    if (prussdrv_pru_disable(pru_num__) != 0) {
        std::fprintf(stderr, "prussdrv_pru_disable() failed\n");
    }
    if (prussdrv_exit() != 0) {
        std::fprintf(stderr, "prussdrv_exit() failed\n");
        result = -1;
    }
    // The driver has released the mapping: readers see no memory rather than a stale address.
    pruDataMem__ = nullptr;
    pruDataMem_int = nullptr;
    running__ = false;
    return result;
}

} // namespace hardware
} // namespace norvane
