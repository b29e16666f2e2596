// The base manager's run turn and its sends over a simulated chain.
//
// BM_RunTurn: one run turn, without its sleep, over 4 bases with 16 idle
// bricks each, against the bus time its polls need: every brick is polled
// once, and an idle poll is the read of a packet header and its address
// byte (counted as the detection benchmark counts), 9 bit times per byte at
// 100 kHz.
//
// BM_UnacknowledgedLine: one command line to a brick that never
// acknowledges, tried 102 times with the bus endpoint's own three attempts
// and its waits, against one acknowledged line. The waits are counted, not
// slept: the time the manager's thread is blocked is the measured time plus
// the waits.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "board/pru/CSimulatedPruDriver.h"
#include "hardware/brain/BoardBus.h"
#include "hardware/brain/Brain.h"
#include "railroad/hardware/brick/BrickWM.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "tools/CLogger.h"

namespace norvane {
namespace {

using Clock = std::chrono::steady_clock;

const double BUS_HZ = 100000.0;
const double BITS_PER_BYTE = 9.0;
const long HEADER = 6;
const long ADDRESS_BYTE = 1;

std::string chainJson(int bases, int ports)
{
    std::string json = "{\"bases\": [";
    for (int b = 0; b < bases; ++b) {
        json += b == 0 ? "{\"bricks\": [" : ", {\"bricks\": [";
        for (int p = 1; p <= ports; ++p) {
            char serial[32];
            std::snprintf(serial, sizeof(serial), "RB%02d%012d", b, p);
            json += std::string(p == 1 ? "" : ", ") + "{\"port\": " + std::to_string(p) + ", \"serial\": \"" + serial +
                    "\"}";
        }
        json += "]}";
    }
    return json + "]}";
}

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// A simulated board of its own with a detected chain; the waits of the
// process are counted in `waitedUs` instead of slept.
struct Board {
    Board(int bases, int ports) : instant([this](long us) { waitedUs += us; }), chain(std::make_shared<testsupport::ManualClock>())
    {
        folder.write("sync.bin", "sync");
        folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path +
                         "/board\npru_firmware = " + folder.path + "/sync.bin\nmsgqueue_key_source = " + folder.path +
                         "/\n");
        hardware::CSimulatedPruDriver::getInstance()->setClock(&pruClock);
        tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
        chain.parse(chainJson(bases, ports));
        hardware::BoardBus::getInstance()->replace(&chain.bus());
        brain.reset(new hardware::Brain());
        brain->detectBases();
        brain->detectBricks();
    }
    ~Board()
    {
        brain.reset();
        hardware::BoardBus::getInstance()->replace(nullptr);
        hardware::CSimulatedPruDriver::getInstance()->setClock(nullptr);
    }

    testsupport::TempFolder folder;
    long waitedUs = 0;
    testsupport::InstantDelay instant;
    testsupport::ManualClock pruClock;
    simulation::CSimulatedChain chain;
    std::unique_ptr<hardware::Brain> brain;
};

void BM_RunTurn(benchmark::State& state)
{
    Board board(4, 16);
    railroadcontrol::BaseManager manager(board.brain.get());
    railroadcontrol::BaseManagerAccess access(manager);
    access.setState(railroadcontrol::BaseManager::BASE_MANAGER_STATE_RUN);
    board.chain.bus().resetStatistics();
    Clock::duration spent = Clock::duration::zero();
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        manager.task();
        spent += Clock::now() - start;
    }
    const double turns = static_cast<double>(state.iterations());
    const double bricks = static_cast<double>(board.brain->bricks->elements.size());
    simulation::CSimulatedBus::statistics_t bus = board.chain.bus().statistics();
    const double turnS = seconds(spent) / turns;
    const double busS = BITS_PER_BYTE * static_cast<double>(bus.bytesRead + bus.bytesWritten + bus.reads + bus.writes) /
                        BUS_HZ / turns;
    const double pollsS = BITS_PER_BYTE * bricks * static_cast<double>(HEADER + ADDRESS_BYTE) / BUS_HZ;
    state.counters["bricks"] = bricks;
    state.counters["turn_us"] = turnS * 1e6;
    state.counters["bus_us_at_100kHz"] = busS * 1e6;
    state.counters["polls_us_at_100kHz"] = pollsS * 1e6;
    state.counters["ratio_turn_to_polls"] = turnS / pollsS;
}

void BM_UnacknowledgedLine(benchmark::State& state)
{
    Board board(1, 1);
    hardware::BrickWM mode(board.brain->bricks->elements.at(0), hardware::BRICK_WORKING_MODE_DUMMY);
    simulation::DeviceFaults& faults = board.chain.base(0).brick(1)->faults();
    double acknowledgedS = 0.0;
    double blockedS = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        mode.processAsciiMessageToBrick("%s", "reg on");
        Clock::time_point acknowledged = Clock::now();
        faults.noAcknowledge.set(simulation::FaultSwitch::ALWAYS);
        board.waitedUs = 0;
        mode.processAsciiMessageToBrick("%s", "reg on");
        Clock::time_point refused = Clock::now();
        faults.noAcknowledge.off();
        acknowledgedS += seconds(acknowledged - start);
        blockedS += seconds(refused - acknowledged) + static_cast<double>(board.waitedUs) * 1e-6;
    }
    const double lines = static_cast<double>(state.iterations());
    state.counters["acknowledged_us"] = acknowledgedS / lines * 1e6;
    state.counters["blocked_ms"] = blockedS / lines * 1e3;
    state.counters["ratio_blocked_to_acknowledged"] = blockedS / acknowledgedS;
}

BENCHMARK(BM_RunTurn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnacknowledgedLine)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace norvane

BENCHMARK_MAIN();
