// The base manager's start on a simulated chain of 4 bases with 16 bricks
// each, 12 of them per base with outdated firmware: detection, addressing and
// the updates in batches, all through the manager's step machine. The least
// any update can send is the firmware image itself, once per outdated brick;
// the run reports the bus bytes the start takes, the bus time both imply at
// 100 kHz (9 bit times per byte and one address byte per transfer), and the
// ratio of the two.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "board/pru/CSimulatedPruDriver.h"
#include "hardware/brain/BoardBus.h"
#include "hardware/brain/Brain.h"
#include "hardware/brain/firmwareVersion.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "simulation/bootloader/CFirmwareImageBuilder.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"

namespace norvane {
namespace {

const int BASES = 4;
const int PORTS = 16;
const int OUTDATED_PER_BASE = 12;
const uint32_t APPLICATION_BYTES = 16 * 1024;
const double BUS_HZ = 100000.0;
const double BITS_PER_BYTE = 9.0;
const long MAX_TURNS = 50000000;

std::string chainJson()
{
    std::string json = "{\"bases\": [";
    for (int b = 0; b < BASES; ++b) {
        json += b == 0 ? "{\"bricks\": [" : ", {\"bricks\": [";
        for (int p = 1; p <= PORTS; ++p) {
            char serial[17];
            std::snprintf(serial, sizeof(serial), "RB%02d%012d", b, p);
            json += std::string(p == 1 ? "" : ", ") + "{\"port\": " + std::to_string(p) + ", \"serial\": \"" + serial +
                    "\"" + (p <= OUTDATED_PER_BASE ? ", \"firmware\": 4120" : "") + "}";
        }
        json += "]}";
    }
    return json + "]}";
}

// A simulated board of its own whose waits cost no time but move the
// process clock, which the bootloader clients' time-outs read.
struct Board {
    Board() : delay([this](long us) { clock.advanceMicroseconds(static_cast<uint64_t>(us)); })
    {
        image = folder.path + "/brick.img";
        simulation::CFirmwareImageBuilder builder;
        builder.flashData(simulation::CFirmwareImageBuilder::sampleApplication(APPLICATION_BYTES, 3))
            .firmwareVersion(BRICK_LAST_FW_VERSION);
        imageBytes = static_cast<long>(builder.build().size());
        builder.write(image);
        folder.write("sync.bin", "sync");
        folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path +
                         "/board\npru_firmware = " + folder.path + "/sync.bin\nbrick_firmware_file = " + image + "\n");
        hardware::CSimulatedPruDriver::getInstance()->setClock(&pruClock);
        tools::ClockSource::getInstance()->replace(&clock);
        tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    }
    ~Board()
    {
        tools::ClockSource::getInstance()->replace(nullptr);
        hardware::CSimulatedPruDriver::getInstance()->setClock(nullptr);
    }

    testsupport::TempFolder folder;
    testsupport::ManualClock clock;
    testsupport::InstantDelay delay;
    testsupport::ManualClock pruClock;
    std::string image;
    long imageBytes = 0;
};

void BM_StartAndUpdate(benchmark::State& state)
{
    Board board;
    const std::string json = chainJson();
    simulation::CSimulatedBus::statistics_t bus;
    size_t bricks = 0;
    int updated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        simulation::CSimulatedChain chain(std::make_shared<testsupport::ManualClock>());
        chain.parse(json);
        hardware::BoardBus::getInstance()->replace(&chain.bus());
        std::unique_ptr<hardware::Brain> brain(new hardware::Brain());
        std::unique_ptr<railroadcontrol::BaseManager> manager(new railroadcontrol::BaseManager(brain.get(), true));
        railroadcontrol::BaseManagerAccess access(*manager);
        // The blink thread would wait through the instant delay and run the clock away.
        brain->stopBlink();
        chain.bus().resetStatistics();
        state.ResumeTiming();

        for (long turn = 0; turn < MAX_TURNS &&
                            (access.state() == railroadcontrol::BaseManager::BASE_MANAGER_STATE_POR ||
                             access.state() == railroadcontrol::BaseManager::BASE_MANAGER_STATE_INIT_HARDWARE);
             ++turn) {
            manager->task();
        }

        state.PauseTiming();
        bus = chain.bus().statistics();
        bricks = brain->bricks->elements.size();
        updated = 0;
        for (const std::shared_ptr<simulation::CChainBrick>& brick : chain.bricks()) {
            updated += brick->firmware() == BRICK_LAST_FW_VERSION && brick->description().firmware == 4120 ? 1 : 0;
        }
        manager.reset();
        brain.reset();
        hardware::BoardBus::getInstance()->replace(nullptr);
        state.ResumeTiming();
    }
    const long busBytes = bus.bytesWritten + bus.bytesRead;
    const long transfers = bus.writes + bus.reads;
    const long leastBytes = board.imageBytes * BASES * OUTDATED_PER_BASE;
    state.counters["bricks"] = static_cast<double>(bricks);
    state.counters["updated_bricks"] = static_cast<double>(updated);
    state.counters["image_bytes"] = static_cast<double>(board.imageBytes);
    state.counters["bus_bytes"] = static_cast<double>(busBytes);
    state.counters["bus_s_at_100kHz"] = BITS_PER_BYTE * static_cast<double>(busBytes + transfers) / BUS_HZ;
    state.counters["least_bytes"] = static_cast<double>(leastBytes);
    state.counters["least_s_at_100kHz"] = BITS_PER_BYTE * static_cast<double>(leastBytes) / BUS_HZ;
    state.counters["ratio"] = static_cast<double>(busBytes) / static_cast<double>(leastBytes);
}

BENCHMARK(BM_StartAndUpdate)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace norvane

BENCHMARK_MAIN();
