/*
 * Passes each call, with its arguments and result unchanged, to the driver active at that moment.
 * A sequence from init to exit therefore needs the same driver throughout, since each driver keeps
 * its own state.
 */
#include "board/pru/prussdrv.h"

#include "board/pru/IPruDriver.h"

using norvane::hardware::IPruDriver;

// The array elements not listed are 0, itself a valid event and channel number, so the -1 entries
// are needed to end the lists. Event 19, for example, goes over channel 2 to host 2.
const tpruss_intc_initdata PRUSS_INTC_INITDATA = {
    {17, 18, 19, 20, 21, 22, -1},
    {{17, 1}, {18, 0}, {19, 2}, {20, 3}, {21, 0}, {22, 1}, {-1, -1}},
    {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {-1, -1}},
    0x1u | 0x2u | 0x4u | 0x8u,
};

int prussdrv_init()
{
    return IPruDriver::active()->init();
}

int prussdrv_open(unsigned int host_interrupt)
{
    return IPruDriver::active()->open(host_interrupt);
}

int prussdrv_pruintc_init(const tpruss_intc_initdata* prussintc_init_data)
{
    return IPruDriver::active()->pruintcInit(prussintc_init_data);
}

int prussdrv_map_prumem(unsigned int pru_ram_id, void** address)
{
    return IPruDriver::active()->mapPrumem(pru_ram_id, address);
}

int prussdrv_exec_program(int prunum, const char* filename)
{
    return IPruDriver::active()->execProgram(prunum, filename);
}

int prussdrv_pru_clear_event(unsigned int host_interrupt, unsigned int sysevent)
{
    return IPruDriver::active()->pruClearEvent(host_interrupt, sysevent);
}

int prussdrv_pru_disable(unsigned int prunum)
{
    return IPruDriver::active()->pruDisable(prunum);
}

int prussdrv_exit()
{
    return IPruDriver::active()->exit();
}
