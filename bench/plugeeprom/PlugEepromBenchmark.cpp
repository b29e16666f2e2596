// The master data of 64 plugs, 4 in the slots of each of 16 simulated
// bricks, read from their EEPROMs through the base manager's run turns: the
// bus time of the whole exchange (requests, announcements, serials, headers,
// pieces, answers and the idle polls between them) at 100 kHz against the
// bus time of the tables' own bytes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/pru/CSimulatedPruDriver.h"
#include "hardware/brain/BoardBus.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "simulation/CSimulatedPlugEeprom.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "tools/CLogger.h"

namespace norvane {
namespace {

using simulation::CSimulatedPlugEeprom;

const double BUS_HZ = 100000.0;
// Eight data bits and the acknowledge bit.
const double BITS_PER_BYTE = 9.0;
const int BRICKS = 16;
const int PLUGS_PER_BRICK = 4;
// Limit of run turns for one round, so that a plug that is never read ends the round with an error
// instead of looping forever.
const int MAX_TURNS = 100000;

// Both numbers count from 1 and the result has 16 characters, which with the terminator fill the
// buffer: brick 3, slot 2 gives "PL03000000000002".
std::string serialOf(int brick, int slot)
{
    char serial[17];
    std::snprintf(serial, sizeof(serial), "PL%02d%012d", brick, slot);
    return serial;
}

// The plug serials come from serialOf(), which the benchmark also uses for its plug objects, so
// both sides name the same plug for a brick and slot.
std::string chainJson()
{
    std::string json = "{\"bases\": [{\"bricks\": [";
    for (int p = 1; p <= BRICKS; ++p) {
        char serial[17];
        std::snprintf(serial, sizeof(serial), "RB01%012d", p);
        json += std::string(p == 1 ? "" : ", ") + "{\"port\": " + std::to_string(p) + ", \"serial\": \"" + serial +
                "\", \"slots\": [";
        for (int s = 1; s <= PLUGS_PER_BRICK; ++s) {
            json += std::string(s == 1 ? "" : ", ") + "{\"place\": " + std::to_string(s) + ", \"plug\": \"" +
                    serialOf(p, s) +
                    "\", \"eeprom\": {\"master\": {\"itemType\": 8, \"model\": \"DAV\", \"description\": \"Gleis\"}}}";
        }
        json += "]}";
    }
    return json + "]}]}";
}

// A simulated board of its own with the detected chain; the process's waits
// cost no time.
struct Board {
    Board() : instant(), chain(std::make_shared<testsupport::ManualClock>())
    {
        folder.write("sync.bin", "sync");
        folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path +
                         "/board\npru_firmware = " + folder.path + "/sync.bin\nmsgqueue_key_source = " + folder.path +
                         "/\n");
        hardware::CSimulatedPruDriver::getInstance()->setClock(&pruClock);
        tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
        chain.parse(chainJson());
        // The simulated bus has to be in place before the detection below, which is to find the
        // bricks of the chain.
        hardware::BoardBus::getInstance()->replace(&chain.bus());
        brain.reset(new hardware::Brain());
        brain->detectBases();
        brain->detectBricks();
    }
    ~Board()
    {
        // The brain goes first, while the bus it was set up on is still installed. Then the
        // singletons let go of the bus and the clock, which are members here and end with this
        // object.
        brain.reset();
        hardware::BoardBus::getInstance()->replace(nullptr);
        hardware::CSimulatedPruDriver::getInstance()->setClock(nullptr);
    }

    // Members are destroyed in reverse order after the destructor's body, so the folder outlasts
    // the others.
    testsupport::TempFolder folder;
    testsupport::InstantDelay instant;
    testsupport::ManualClock pruClock;
    simulation::CSimulatedChain chain;
    std::unique_ptr<hardware::Brain> brain;
};

bool allRead(const std::vector<std::unique_ptr<railroadcontrol::trackplan::PlugView>>& plugs)
{
    for (const std::unique_ptr<railroadcontrol::trackplan::PlugView>& plug : plugs) {
        if (!plug->hasMasterData()) {
            return false;
        }
    }
    return true;
}

void BM_MasterDataOf64Plugs(benchmark::State& state)
{
    Board board;
    railroadcontrol::BaseManager manager(board.brain.get());
    railroadcontrol::BaseManagerAccess access(manager);
    access.setState(railroadcontrol::BaseManager::BASE_MANAGER_STATE_RUN);
    // Index b stands for brick b + 1 of the chain, so the detected order has to follow the ports
    // for the serials below to match.
    const auto& bricks = board.brain->bricks->elements;
    const hardware::Serial box("BX00000000000000");
    // Drops the traffic of the detection, so that the statistics hold the rounds alone.
    board.chain.bus().resetStatistics();
    double turns = 0;
    for (auto _ : state) {
        // Plug objects without master data, in a box the manager does not
        // drive, so that nothing but the EEPROM exchange goes to the bricks.
        std::vector<std::unique_ptr<railroadcontrol::trackplan::PlugView>> plugs;
        for (size_t b = 0; b < bricks.size(); ++b) {
            for (int slot = 1; slot <= PLUGS_PER_BRICK; ++slot) {
                const hardware::Serial serial(serialOf(static_cast<int>(b) + 1, slot));
                plugs.emplace_back(new railroadcontrol::trackplan::PlugView());
                plugs.back()->setSerialNumber(serial);
                plugs.back()->setParValue("channel", slot);
                access.objects().add(plugs.back().get());
                access.pnps()[serial] = bricks[b];
                // The serials are the same in every round, so this entry and the one in pnps()
                // replace those of the round before.
                access.boxes().insert_or_assign(serial, box);
                access.initHardware(plugs.back().get());
            }
        }
        // The limit holds for each round, while turns adds up over all rounds for the average
        // below.
        for (int turn = 0; turn < MAX_TURNS && !allRead(plugs); ++turn, ++turns) {
            manager.task();
        }
        if (!allRead(plugs)) {
            state.SkipWithError("not every plug was read");
        }
        // The vector owns the plugs and the manager was given bare pointers, so they are taken out
        // before the vector ends with the round, also after an error.
        for (std::unique_ptr<railroadcontrol::trackplan::PlugView>& plug : plugs) {
            access.objects().remove(plug.get());
        }
    }
    const double rounds = static_cast<double>(state.iterations());
    simulation::CSimulatedBus::statistics_t bus = board.chain.bus().statistics();
    // Every read and write adds one byte for the address. A write of 4 bytes and a read of 10
    // count as 16 bytes, 144 bits or 1.44 ms. Dividing by the rounds gives the time of one round.
    const double busS =
        BITS_PER_BYTE * static_cast<double>(bus.bytesRead + bus.bytesWritten + bus.reads + bus.writes) / BUS_HZ / rounds;
    // The 64 records without address bytes or requests, for one round: each byte of record size
    // adds 64 * 9 bits, 5.76 ms.
    const double tablesS =
        BITS_PER_BYTE * BRICKS * PLUGS_PER_BRICK * static_cast<double>(CSimulatedPlugEeprom::MASTER_RECORD_SIZE) / BUS_HZ;
    state.counters["plugs"] = BRICKS * PLUGS_PER_BRICK;
    state.counters["turns"] = turns / rounds;
    state.counters["bus_ms_at_100kHz"] = busS * 1e3;
    state.counters["tables_ms_at_100kHz"] = tablesS * 1e3;
    state.counters["ratio_bus_to_tables"] = busS / tablesS;
}

BENCHMARK(BM_MasterDataOf64Plugs)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvane

BENCHMARK_MAIN();
