/*
 * Models the cores by arithmetic on a clock instead of running their images. init maps the data
 * memories, execProgram notes when a core started, and the counter is worked out from the time
 * elapsed since then. Readers on the monotonic clock get it computed on the spot, while with a
 * replaced clock they get the word that update last stored. open needs init before it, and exit
 * undoes both and stops the cores.
 */
#include "board/pru/CSimulatedPruDriver.h"

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <fstream>

namespace norvane {
namespace hardware {

namespace {

// One mapping holds both data memories, core 1's at offset 0x2000.
const size_t MEMORY_SIZE = CSimulatedPruDriver::DATA_RAM_SIZE * CSimulatedPruDriver::CORE_COUNT;
const unsigned int HOST_INTERRUPT_COUNT = 8;

} // namespace

CSimulatedPruDriver::CSimulatedPruDriver()
    : memory__(nullptr), opened__(false), running__{false, false}, started__{0, 0}, owner__(getpid()),
      clock__(nullptr)
{
}

CSimulatedPruDriver::~CSimulatedPruDriver()
{
    // A process forked from the owner leaves the running cores alone when it
    // ends, as a process on the real board does.
    if (getpid() == owner__) {
        exit();
    } else if (memory__ != nullptr) {
        // This removes the mapping from the forked process only; the owner's stays.
        munmap(memory__, MEMORY_SIZE);
    }
}

uint64_t CSimulatedPruDriver::monotonicNs__()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint32_t CSimulatedPruDriver::counterAt(uint64_t elapsedNs)
{
    uint64_t pulses = elapsedNs / PULSE_PERIOD_NS;
    // The cycle has 49941 steps because both 49940 and 0 are shown. After 250 µs 2 pulses have
    // passed and the counter is 49938; after pulse 49940 it is 0, and the next pulse brings 49940
    // again.
    return PULSES_PER_CYCLE - static_cast<uint32_t>(pulses % (PULSES_PER_CYCLE + 1));
}

void CSimulatedPruDriver::setClock(const tools::IMonotonicClock* clock)
{
    clock__ = clock;
}

volatile uint32_t* CSimulatedPruDriver::counter__(int prunum) const
{
    return reinterpret_cast<volatile uint32_t*>(memory__ + prunum * DATA_RAM_SIZE);
}

uint64_t CSimulatedPruDriver::now__() const
{
    return clock__ != nullptr ? clock__->nanoseconds() : monotonicNs__();
}

void CSimulatedPruDriver::update()
{
    for (int core = 0; core < CORE_COUNT; ++core) {
        if (running__[core]) {
            *counter__(core) = counterAt(now__() - started__[core]);
        }
    }
}

uint32_t CSimulatedPruDriver::firstDataWord(unsigned int prunum, const volatile unsigned int* memory)
{
    // The range check comes first because it guards the index into running__.
    if (prunum < static_cast<unsigned int>(CORE_COUNT) && running__[prunum] && clock__ == nullptr) {
        return counterAt(now__() - started__[prunum]);
    }
    return memory[0];
}

uint64_t CSimulatedPruDriver::pulseAt__(uint64_t elapsedNs)
{
    return PULSES_PER_CYCLE - counterAt(elapsedNs);
}

int CSimulatedPruDriver::timeStamp(uint64_t agoNs) const
{
    // The sum is compared before anything is subtracted, since the times are unsigned and a moment
    // before the start would wrap to a huge value.
    if (!running__[0] || now__() < started__[0] + agoNs) {
        return -1;
    }
    // 12 ms after the start 120 pulses have passed, which gives stamp 120 / 50 = 2. The last
    // stamp, 998, covers only pulses 49900 to 49940, so it is shorter than the others.
    return static_cast<int>((PULSES_PER_CYCLE - counterAt(now__() - agoNs - started__[0])) / PULSES_PER_TIME_STAMP);
}

uint64_t CSimulatedPruDriver::nsUntil(int stamp) const
{
    if (!running__[0] || stamp < 0 || timeStamp() == stamp) {
        return 0;
    }
    // One reading of the clock for the pulse and the time into it.
    const uint64_t elapsed = now__() - started__[0];
    const uint64_t cycle = PULSES_PER_CYCLE + 1;
    const uint64_t first = static_cast<uint64_t>(stamp) * PULSES_PER_TIME_STAMP;
    // Adding a whole cycle keeps the unsigned difference from wrapping when the stamp lies in the
    // next cycle: from pulse 49900 to stamp 0 it is 49941 - 49900 = 41 pulses.
    const uint64_t pulsesAhead = (first + cycle - pulseAt__(elapsed)) % cycle;
    // The part of the current pulse already over is taken off. At 12.03 ms, pulse 120, stamp 4
    // begins at pulse 200: 80 pulses are 8 ms, less 30 µs leaves 7.97 ms.
    const uint64_t intoPulse = elapsed % PULSE_PERIOD_NS;
    return pulsesAhead * PULSE_PERIOD_NS - intoPulse;
}

bool CSimulatedPruDriver::isRunning(int prunum) const
{
    return prunum >= 0 && prunum < CORE_COUNT && running__[prunum];
}

int CSimulatedPruDriver::init()
{
    if (memory__ == nullptr) {
        void* memory = mmap(nullptr, MEMORY_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            return -1;
        }
        memory__ = static_cast<char*>(memory);
        // Whoever makes the mapping owns it, even when the object was built before a fork.
        owner__ = getpid();
    }
    return 0;
}

int CSimulatedPruDriver::open(unsigned int hostInterrupt)
{
    if (memory__ == nullptr || hostInterrupt >= HOST_INTERRUPT_COUNT) {
        return -1;
    }
    opened__ = true;
    return 0;
}

int CSimulatedPruDriver::pruintcInit(const tpruss_intc_initdata* data)
{
    return opened__ && data != nullptr ? 0 : -1;
}

int CSimulatedPruDriver::mapPrumem(unsigned int ramId, void** address)
{
    if (memory__ == nullptr || address == nullptr) {
        return -1;
    }
    // The two accepted ids are 0 and 1, so the id serves as the core number in the offset.
    if (ramId == PRUSS0_PRU0_DATARAM || ramId == PRUSS0_PRU1_DATARAM) {
        *address = memory__ + ramId * DATA_RAM_SIZE;
        return 0;
    }
    return -1;
}

int CSimulatedPruDriver::execProgram(int prunum, const char* filename)
{
    if (memory__ == nullptr || filename == nullptr || prunum < 0 || prunum >= CORE_COUNT) {
        return -1;
    }
    // The image is not run, but it must be there as on the real board.
    std::ifstream image(filename, std::ios::binary);
    // peek also turns down an image that exists but is empty.
    if (!image || image.peek() == std::ifstream::traits_type::eof()) {
        return -1;
    }
    started__[prunum] = now__();
    running__[prunum] = true;
    // Stores the first counter value at once, so that a reader of the memory need not wait for the
    // next update.
    update();
    return 0;
}

int CSimulatedPruDriver::pruClearEvent(unsigned int hostInterrupt, unsigned int)
{
    return opened__ && hostInterrupt < HOST_INTERRUPT_COUNT ? 0 : -1;
}

int CSimulatedPruDriver::pruDisable(unsigned int prunum)
{
    if (memory__ == nullptr || prunum >= static_cast<unsigned int>(CORE_COUNT)) {
        return -1;
    }
    // From now on firstDataWord returns what the memory holds, which is the value update stored
    // last and not the last one computed.
    running__[prunum] = false;
    return 0;
}

int CSimulatedPruDriver::exit()
{
    // The running flags are cleared before the memory goes, because update writes through memory__
    // for each running core.
    for (int core = 0; core < CORE_COUNT; ++core) {
        running__[core] = false;
    }
    if (memory__ != nullptr) {
        munmap(memory__, MEMORY_SIZE);
        memory__ = nullptr;
    }
    opened__ = false;
    return 0;
}

} // namespace hardware
} // namespace norvane
