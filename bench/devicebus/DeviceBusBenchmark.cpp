// Messages of several sizes to a simulated brick through the bus endpoint
// and the packet transport. Reports the bus bytes each payload byte costs
// and the CPU time per packet against the time the same transfers take on a
// 100 kHz I2C bus, the physical limit of the real bus.
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <vector>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/transport/RuvoTrans/CRuvoTrans.h"
#include "simulation/CMonotonicClock.h"
#include "simulation/CSimulatedBrick.h"
#include "simulation/CSimulatedBus.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "testsupport/InstantDelay.h"

using namespace norvane;

namespace {

const int BRICK_ADDRESS = 18;
// One I2C bit at 100 kHz; a byte takes 9 bits with its acknowledge bit, and
// each transfer adds its address byte and about two bits for start and stop.
const double I2C_BIT_SECONDS = 1.0 / 100000.0;
const double BITS_PER_BYTE = 9.0;
const double BITS_PER_TRANSFER = BITS_PER_BYTE + 2.0;

double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long packetsFor(long payload)
{
    long transport = payload + 1;
    if (transport <= 255) {
        return 1;
    }
    return (transport + 250) / 251 + 2;
}

void BM_MessageToBrick(benchmark::State& state)
{
    const long payload = state.range(0);
    auto clock = std::make_shared<simulation::CMonotonicClock>();
    simulation::CSimulatedBus* bus = new simulation::CSimulatedBus();
    auto brick =
        std::make_shared<simulation::CSimulatedBrick>(BRICK_ADDRESS, clock, simulation::CSimulatedBrick::identity_t());
    bus->attach(brick);
    testsupport::InstantDelay instant;
    protocols::CCom com(bus, new protocols::CRuvoTrans());
    com.setMode(interfaces::INTERFACE_SUBTYPE_MASTER);
    interfaces::CI2cAddress address(BRICK_ADDRESS);

    std::vector<char> bytes(static_cast<size_t>(payload), 0x5A);
    bytes[0] = 0x01;
    protocols::CBinaryServiceMsg msg;
    msg.deserialize(bytes.data(), static_cast<int>(payload));

    bus->resetStatistics();
    long messages = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        double start = cpuSeconds();
        com.deliver(&msg, &address);
        if (com.send(1) != protocols::COM_STATE_OK) {
            state.SkipWithError("message not acknowledged");
            break;
        }
        cpu += cpuSeconds() - start;
        ++messages;
        // The brick's echo and its record are not part of the measurement.
        state.PauseTiming();
        brick->port().discardOutgoing();
        brick->clearReceived();
        state.ResumeTiming();
    }
    if (messages == 0) {
        return;
    }
    const simulation::CSimulatedBus::statistics_t& stats = bus->statistics();
    double busBytes = static_cast<double>(stats.bytesWritten + stats.bytesRead);
    double transfers = static_cast<double>(stats.writes + stats.reads);
    double packets = static_cast<double>(packetsFor(payload) * messages);
    double i2cSeconds = (busBytes * BITS_PER_BYTE + transfers * BITS_PER_TRANSFER) * I2C_BIT_SECONDS;
    state.counters["bus_bytes_per_payload_byte"] = busBytes / static_cast<double>(payload * messages);
    state.counters["cpu_us_per_packet"] = cpu / packets * 1e6;
    state.counters["i2c_us_per_packet"] = i2cSeconds / packets * 1e6;
    state.counters["cpu_to_i2c_ratio"] = cpu / i2cSeconds;
}

} // namespace

BENCHMARK(BM_MessageToBrick)->Arg(1)->Arg(64)->Arg(255)->Arg(600);

BENCHMARK_MAIN();
