// A 128 KiB firmware image flashed through the bus endpoint and the packet
// transport into the simulated bootloader. The plainest way to move the same
// work over the bus is the image's bytes themselves: every image byte needs
// at least one bus byte. The run reports the bus bytes the update takes per
// image byte and the bus time both imply at 100 kHz, and prints the ratio.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/bootloader/RuvoBL.h"
#include "simulation/CSimulatedBus.h"
#include "simulation/bootloader/CBootloaderSession.h"
#include "simulation/bootloader/CFirmwareImageBuilder.h"
#include "simulation/bootloader/CSimulatedBootloader.h"
#include "testsupport/ManualClock.h"
#include "tools/CLogger.h"

using namespace norvane;

namespace {

const uint32_t IMAGE_SIZE = 128 * 1024;
const int BOOTLOADER_ADDRESS = 127;
const uint64_t TURN_MICROSECONDS = 10000;
const long MAX_TURNS = 10000000;
// I2C at 100 kHz: nine clocks per byte (eight bits and the acknowledge);
// each transfer adds its address byte and about two clocks for start and stop.
const double BUS_CLOCK_HZ = 100000.0;
const double CLOCKS_PER_BYTE = 9.0;
const double CLOCKS_PER_TRANSFER = 9.0 + 2.0;

// An empty reply poll is one 6-byte header read of a device with nothing to say.
const long EMPTY_POLL_BYTES = 6;

struct measurement_t {
    long busBytes = 0;
    long transfers = 0;
    long emptyPolls = 0;
    double simulatedSeconds = 0.0;
    bool done = false;
};

measurement_t lastMeasurement;

std::string imagePath()
{
    static const std::string path = [] {
        std::string p = "/tmp/firmware-bench-" + std::to_string(getpid()) + ".bin";
        simulation::CFirmwareImageBuilder()
            .flashData(simulation::CFirmwareImageBuilder::sampleApplication(IMAGE_SIZE, 42))
            .write(p);
        return p;
    }();
    return path;
}

measurement_t flashOnce()
{
    auto clock = std::make_shared<testsupport::ManualClock>();
    auto* bus = new simulation::CSimulatedBus();
    auto device = std::make_shared<simulation::CSimulatedBootloader>(BOOTLOADER_ADDRESS, clock);
    bus->attach(device);
    protocols::CCom com(bus, protocols::CTransporterFactory::getInstance(protocols::TRANS_PROT_RUVO));
    com.setMode(interfaces::INTERFACE_SUBTYPE_MASTER);
    simulation::CBootloaderSession session(com, BOOTLOADER_ADDRESS, *clock,
                                           [&clock] { clock->advanceMicroseconds(TURN_MICROSECONDS); });
    CRuvoBL client(imagePath(), BOOTLOADER_ADDRESS);
    measurement_t m;
    m.done = session.run(client, MAX_TURNS) == 1 && device->model().applicationValid();
    m.busBytes = bus->statistics().bytesWritten + bus->statistics().bytesRead;
    m.transfers = bus->statistics().writes + bus->statistics().reads;
    // The loop polls once per turn; a turn that took no reply polled in vain.
    m.emptyPolls = session.statistics().turns - session.statistics().repliesTaken;
    m.simulatedSeconds = static_cast<double>(clock->microseconds()) / 1e6;
    return m;
}

double busSeconds(double bytes, double transfers)
{
    return (bytes * CLOCKS_PER_BYTE + transfers * CLOCKS_PER_TRANSFER) / BUS_CLOCK_HZ;
}

void BM_FlashImageThroughBootloader(benchmark::State& state)
{
    for (auto _ : state) {
        lastMeasurement = flashOnce();
        if (!lastMeasurement.done) {
            state.SkipWithError("the update did not end successfully");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * IMAGE_SIZE);
    state.counters["bus_bytes"] = static_cast<double>(lastMeasurement.busBytes);
    state.counters["bus_per_image_byte"] = static_cast<double>(lastMeasurement.busBytes) / IMAGE_SIZE;
    state.counters["bus_s_100kHz"] = busSeconds(lastMeasurement.busBytes, lastMeasurement.transfers);
}

BENCHMARK(BM_FlashImageThroughBootloader)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The update's own log lines would drown the table.
    tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(imagePath().c_str());

    if (!lastMeasurement.done) {
        return 1;
    }
    double perByte = static_cast<double>(lastMeasurement.busBytes) / IMAGE_SIZE;
    double updateSeconds = busSeconds(lastMeasurement.busBytes, lastMeasurement.transfers);
    double floorSeconds = busSeconds(IMAGE_SIZE, 0);
    printf("firmware flash of %u image bytes: %ld bus bytes in %ld transfers, %.2f bus bytes per image byte\n",
           IMAGE_SIZE, lastMeasurement.busBytes, lastMeasurement.transfers, perByte);
    printf("bus time at 100 kHz: update %.1f s, image bytes alone %.1f s; update/floor = %.2f\n", updateSeconds,
           floorSeconds, updateSeconds / floorSeconds);
    long busyBytes = lastMeasurement.busBytes - lastMeasurement.emptyPolls * EMPTY_POLL_BYTES;
    long busyTransfers = lastMeasurement.transfers - lastMeasurement.emptyPolls;
    double busySeconds = busSeconds(busyBytes, busyTransfers);
    printf("without the %ld empty reply polls of the 10 ms turns: %.2f bus bytes per image byte, %.1f s; "
           "update/floor = %.2f\n",
           lastMeasurement.emptyPolls, static_cast<double>(busyBytes) / IMAGE_SIZE, busySeconds,
           busySeconds / floorSeconds);
    printf("the client's fixed waits make the update last %.0f s of simulated time\n",
           lastMeasurement.simulatedSeconds);
    return 0;
}
