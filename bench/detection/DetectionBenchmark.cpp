// Detection and addressing of a simulated chain of 8 bases with 16 bricks
// each through the board object's complete detection routines, against the
// least bus bytes the same sequence of messages needs when every request is
// answered at the first poll: each message sent costs its packet and the
// read of its acknowledgement, each message received the header poll, the
// packet and the acknowledgement written back. Bus time is given for
// 100 kHz with 9 bit times per byte (8 bits and the acknowledge bit) and one
// address byte per transfer.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "board/pru/CSimulatedPruDriver.h"
#include "comm/protocols/CCom.h"
#include "hardware/brain/BoardBus.h"
#include "hardware/brain/Brain.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "tools/CLogger.h"

namespace norvane {
namespace {

const int BASES = 8;
const int PORTS = 16;
const double BUS_HZ = 100000.0;
const double BITS_PER_BYTE = 9.0;
// Header, CRC-16 behind the data, and the protocol byte in front of a message.
const long HEADER = 6;
const long DATA_CRC = 2;
const long PROTOCOL_BYTE = 1;
// A device status message of an init information, serial or hardware id.
const long INIT_INFO = 2 + 10;
const long SERIAL_REPLY = 2 + 16;
const long HWID_REPLY = 2 + 10;

std::string chainJson()
{
    std::string json = "{\"bases\": [";
    for (int b = 0; b < BASES; ++b) {
        json += b == 0 ? "{\"bricks\": [" : ", {\"bricks\": [";
        for (int p = 1; p <= PORTS; ++p) {
            char serial[17];
            std::snprintf(serial, sizeof(serial), "RB%02d%012d", b, p);
            json += std::string(p == 1 ? "" : ", ") + "{\"port\": " + std::to_string(p) + ", \"serial\": \"" + serial +
                    "\"}";
        }
        json += "]}";
    }
    return json + "]}";
}

long sent(const std::string& line)
{
    return HEADER + PROTOCOL_BYTE + static_cast<long>(line.size()) + DATA_CRC + HEADER;
}

long received(long messageBytes)
{
    return HEADER + HEADER + PROTOCOL_BYTE + messageBytes + DATA_CRC + HEADER;
}

// The bytes of the detection's messages, one try each.
long leastBytes(long* addressable)
{
    long bytes = 0;
    *addressable = 0;
    for (int b = 0; b < BASES; ++b) {
        int base = 17 * b + 1;
        bytes += received(INIT_INFO) + sent("i2cHost set " + std::to_string(base) + "\n") + sent("i2cHost rst\n");
        bytes += sent("rel 1 1\n") + received(std::string("rel 1 1 ok\n").size());
        bytes += sent("io 1 1\n") + received(std::string("io 1 1 ok\n").size());
        for (int p = 1; p <= PORTS; ++p) {
            int brick = base + p;
            bytes += sent("rst " + std::to_string(p - 1) + " 1\n") + received(INIT_INFO);
            if (brick >= 126) {
                bytes += sent("rst " + std::to_string(p - 1) + " 0\n");
                continue;
            }
            ++*addressable;
            bytes += sent("i2cHost set " + std::to_string(brick) + "\n") + sent("i2cHost rst\n");
            bytes += sent("blInfo ser\n") + received(SERIAL_REPLY);
        }
    }
    return bytes;
}

// A simulated board of its own for the run.
struct Board {
    Board()
    {
        folder.write("sync.bin", "sync");
        folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path +
                         "/board\npru_firmware = " + folder.path + "/sync.bin\n");
        hardware::CSimulatedPruDriver::getInstance()->setClock(&pruClock);
        tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    }
    ~Board() { hardware::CSimulatedPruDriver::getInstance()->setClock(nullptr); }
    testsupport::TempFolder folder;
    testsupport::InstantDelay instant;
    // The PRU time base stands still.
    testsupport::ManualClock pruClock;
};

void BM_DetectChain(benchmark::State& state)
{
    Board board;
    std::string json = chainJson();
    long addressable = 0;
    long least = leastBytes(&addressable);
    simulation::CSimulatedBus::statistics_t bus;
    size_t bricks = 0;
    size_t bases = 0;
    for (auto _ : state) {
        state.PauseTiming();
        simulation::CSimulatedChain chain(std::make_shared<testsupport::ManualClock>());
        chain.parse(json);
        hardware::BoardBus::getInstance()->replace(&chain.bus());
        hardware::Brain* brain = new hardware::Brain();
        chain.bus().resetStatistics();
        state.ResumeTiming();

        brain->detectBases();
        brain->detectBricks();

        state.PauseTiming();
        bus = chain.bus().statistics();
        bases = brain->bases->elements.size();
        bricks = brain->bricks->elements.size();
        delete brain;
        hardware::BoardBus::getInstance()->replace(nullptr);
        state.ResumeTiming();
    }
    long busBytes = bus.bytesWritten + bus.bytesRead;
    long transfers = bus.writes + bus.reads;
    state.counters["bases"] = static_cast<double>(bases);
    state.counters["bricks"] = static_cast<double>(bricks);
    state.counters["addressable_bricks"] = static_cast<double>(addressable);
    state.counters["bus_bytes"] = static_cast<double>(busBytes);
    state.counters["bus_transfers"] = static_cast<double>(transfers);
    state.counters["bus_s_at_100kHz"] = BITS_PER_BYTE * static_cast<double>(busBytes + transfers) / BUS_HZ;
    state.counters["least_bytes"] = static_cast<double>(least);
    state.counters["least_s_at_100kHz"] = BITS_PER_BYTE * static_cast<double>(least) / BUS_HZ;
    state.counters["ratio"] = static_cast<double>(busBytes) / static_cast<double>(least);
}

BENCHMARK(BM_DetectChain)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace norvane

BENCHMARK_MAIN();
