#include "board/pru/CSimulatedPruDriver.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>

namespace norvane {
namespace hardware {

namespace {

const size_t MEMORY_SIZE = CSimulatedPruDriver::DATA_RAM_SIZE * CSimulatedPruDriver::CORE_COUNT;
// How often the keeper process writes the counter: well below one time stamp (1 ms).
const long KEEPER_STEP_NS = 100000;
const unsigned int HOST_INTERRUPT_COUNT = 8;

} // namespace

CSimulatedPruDriver::CSimulatedPruDriver()
    : memory__(nullptr), opened__(false), running__{false, false}, started__{0, 0}, keeper__{-1, -1},
      owner__(getpid()), clock__(nullptr)
{
}

CSimulatedPruDriver::~CSimulatedPruDriver()
{
    // A process forked from the owner leaves the running cores alone when it
    // ends, as a process on the real board does.
    if (getpid() == owner__) {
        exit();
    } else if (memory__ != nullptr) {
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

uint64_t CSimulatedPruDriver::pulseNow__() const
{
    // With its process running, the core shows what that process wrote last,
    // as the board reads it; a loaded machine may leave it behind the clock.
    if (keeper__[0] > 0) {
        return PULSES_PER_CYCLE - *counter__(0);
    }
    return PULSES_PER_CYCLE - counterAt(now__() - started__[0]);
}

int CSimulatedPruDriver::timeStamp(uint64_t agoNs) const
{
    if (!running__[0] || now__() < started__[0] + agoNs) {
        return -1;
    }
    if (keeper__[0] <= 0) {
        return static_cast<int>((PULSES_PER_CYCLE - counterAt(now__() - agoNs - started__[0])) / PULSES_PER_TIME_STAMP);
    }
    const uint64_t cycle = PULSES_PER_CYCLE + 1;
    const uint64_t agoPulses = (agoNs + PULSE_PERIOD_NS - 1) / PULSE_PERIOD_NS;
    const uint64_t pulse = (pulseNow__() + cycle - agoPulses % cycle) % cycle;
    return static_cast<int>(pulse / PULSES_PER_TIME_STAMP);
}

uint64_t CSimulatedPruDriver::nsUntil(int stamp) const
{
    if (!running__[0] || stamp < 0 || timeStamp() == stamp) {
        return 0;
    }
    const uint64_t cycle = PULSES_PER_CYCLE + 1;
    const uint64_t first = static_cast<uint64_t>(stamp) * PULSES_PER_TIME_STAMP;
    const uint64_t pulsesAhead = (first + cycle - pulseNow__()) % cycle;
    // Within the present pulse only the clock tells how much of it is gone.
    const uint64_t intoPulse = keeper__[0] > 0 ? 0 : (now__() - started__[0]) % PULSE_PERIOD_NS;
    return pulsesAhead * PULSE_PERIOD_NS - intoPulse;
}

bool CSimulatedPruDriver::isRunning(int prunum) const
{
    return prunum >= 0 && prunum < CORE_COUNT && running__[prunum];
}

pid_t CSimulatedPruDriver::timeBaseProcess(int prunum) const
{
    return prunum >= 0 && prunum < CORE_COUNT ? keeper__[prunum] : -1;
}

int CSimulatedPruDriver::init()
{
    if (memory__ == nullptr) {
        void* memory = mmap(nullptr, MEMORY_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            return -1;
        }
        memory__ = static_cast<char*>(memory);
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
    if (!image || image.peek() == std::ifstream::traits_type::eof()) {
        return -1;
    }
    stopTimeBase__(prunum);
    started__[prunum] = now__();
    running__[prunum] = true;
    update();
    if (clock__ == nullptr) {
        startTimeBase__(prunum);
    }
    return 0;
}

void CSimulatedPruDriver::startTimeBase__(int prunum)
{
    pid_t parent = getpid();
    volatile uint32_t* counter = counter__(prunum);
    uint64_t started = started__[prunum];
    pid_t keeper = fork();
    if (keeper != 0) {
        keeper__[prunum] = keeper;
        return;
    }
    // The keeper only counts: it takes none of the handlers of the process it came from.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        sigaction(signal, &standard, nullptr);
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(0);
    }
    struct timespec step = {0, KEEPER_STEP_NS};
    for (;;) {
        *counter = counterAt(monotonicNs__() - started);
        nanosleep(&step, nullptr);
    }
}

void CSimulatedPruDriver::stopTimeBase__(int prunum)
{
    if (keeper__[prunum] > 0) {
        kill(keeper__[prunum], SIGKILL);
        // Only the process that made the keeper can collect it.
        if (getpid() == owner__) {
            waitpid(keeper__[prunum], nullptr, 0);
        }
    }
    keeper__[prunum] = -1;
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
    stopTimeBase__(static_cast<int>(prunum));
    running__[prunum] = false;
    return 0;
}

int CSimulatedPruDriver::exit()
{
    for (int core = 0; core < CORE_COUNT; ++core) {
        stopTimeBase__(core);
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
