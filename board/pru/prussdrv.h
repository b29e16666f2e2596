#ifndef NORVANE_BOARD_PRU_PRUSSDRV_H
#define NORVANE_BOARD_PRU_PRUSSDRV_H

// The calls of the PRU user-space driver that the board code makes, served
// by the driver of the board kind in use: the kernel's uio interface on the
// real board, an in-process model with a running time base on the simulated one.

#define PRU_EVTOUT_0 0
#define PRUSS0_PRU0_DATARAM 0
#define PRUSS0_PRU1_DATARAM 1
#define PRUSS0_SHARED_DATARAM 4
#define PRU0_ARM_INTERRUPT 19

#define NUM_PRU_SYS_EVTS 64
#define NUM_PRU_CHANNELS 10

// Interrupt controller set-up: the enabled system events and the two maps
// end with an entry of -1.
struct tpruss_intc_initdata {
    short sysevts_enabled[NUM_PRU_SYS_EVTS];
    struct {
        short sysevt;
        short channel;
    } sysevt_to_channel_map[NUM_PRU_SYS_EVTS];
    struct {
        short channel;
        short host;
    } channel_to_host_map[NUM_PRU_CHANNELS];
    unsigned int host_enable_bitmask;
};

// The standard set-up: system events 17 to 22 on channels 1, 0, 2, 3, 0, 1,
// channels 0 to 3 on host interrupts 0 to 3, hosts 0 to 3 enabled.
extern const tpruss_intc_initdata PRUSS_INTC_INITDATA;

int prussdrv_init();
int prussdrv_open(unsigned int host_interrupt);
int prussdrv_pruintc_init(const tpruss_intc_initdata* prussintc_init_data);
int prussdrv_map_prumem(unsigned int pru_ram_id, void** address);
int prussdrv_exec_program(int prunum, const char* filename);
int prussdrv_pru_clear_event(unsigned int host_interrupt, unsigned int sysevent);
int prussdrv_pru_disable(unsigned int prunum);
int prussdrv_exit();

#endif
