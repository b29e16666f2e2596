#ifndef NORVANE_BOARD_PRU_CSIMULATEDPRUDRIVER_H
#define NORVANE_BOARD_PRU_CSIMULATEDPRUDRIVER_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "board/pru/IPruDriver.h"
#include "tools/IMonotonicClock.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace hardware {

// The PRU of the simulated board. Whatever image a core is given, it runs
// the layout's time base: the first word of the core's data memory counts
// sync pulses down from 49940 to 0, one pulse per 100 µs of the monotonic
// clock, and starts over: the 50 pulses of one board time stamp last the
// 5 ms the trackers count per stamp. The data memories are shared with every process
// forked later. No process keeps the counter running: the monotonic clock is
// the same in every process, so each reader computes what the core shows
// now from it and the start, which every process forked later knows.
class CSimulatedPruDriver : public IPruDriver, public TSingleton<CSimulatedPruDriver> {
public:
    static constexpr uint32_t PULSES_PER_CYCLE = 49940;
    static constexpr uint64_t PULSE_PERIOD_NS = 100000;
    // Pulses per board time stamp: the board reads (49940 - counter) / 50.
    static constexpr uint32_t PULSES_PER_TIME_STAMP = 50;
    static constexpr size_t DATA_RAM_SIZE = 0x2000;
    static constexpr int CORE_COUNT = 2;

    // The counter after `elapsedNs` of running.
    static uint32_t counterAt(uint64_t elapsedNs);

    // Replaces the monotonic clock; null restores it. With a replaced clock
    // the board reads the counter that `update` wrote last.
    // The clock is not owned and must outlive its use here.
    void setClock(const tools::IMonotonicClock* clock);
    // Writes the counter of every running core from the clock now.
    void update();
    bool isRunning(int prunum) const;
    // The first word of a core's data memory at `memory` as the board reads
    // it now: the counter on the monotonic clock while the core runs, else
    // what the memory holds.
    uint32_t firstDataWord(unsigned int prunum, const volatile unsigned int* memory) override;
    // The board time stamp (0 to 998, as the board reads it) that core 0's
    // time base showed `agoNs` before now; -1 while it does not run and for
    // a moment before it started. The simulated devices and world read it,
    // as real devices follow the board's sync pulses.
    int timeStamp(uint64_t agoNs = 0) const;
    // How long from now until core 0's time base next begins to show
    // `stamp`; 0 while it shows it or does not run.
    uint64_t nsUntil(int stamp) const;

    int init() override;
    int open(unsigned int hostInterrupt) override;
    int pruintcInit(const tpruss_intc_initdata* data) override;
    int mapPrumem(unsigned int ramId, void** address) override;
    int execProgram(int prunum, const char* filename) override;
    int pruClearEvent(unsigned int hostInterrupt, unsigned int sysevent) override;
    int pruDisable(unsigned int prunum) override;
    int exit() override;

    virtual ~CSimulatedPruDriver();

private:
    friend class TSingleton<CSimulatedPruDriver>;
    CSimulatedPruDriver();

    static uint64_t monotonicNs__();
    uint64_t now__() const;
    // Core 0's pulse within its cycle (0 to 49940) that long after its start.
    static uint64_t pulseAt__(uint64_t elapsedNs);
    volatile uint32_t* counter__(int prunum) const;

    char* memory__;
    bool opened__;
    bool running__[CORE_COUNT];
    uint64_t started__[CORE_COUNT];
    pid_t owner__;
    const tools::IMonotonicClock* clock__;
};

} // namespace hardware
} // namespace norvane

#endif
