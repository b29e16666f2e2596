// Table-driven bus checksums against the plain bit-by-bit computation of the
// same checksum, over one packet and over a 64 KiB buffer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "tools/crc/CCrc16Calculator.h"
#include "tools/crc/CCrc8Calculator.h"

using norvane::bench::RunTimesReporter;
using norvane::common::crc::CCrc16Calculator;
using norvane::common::crc::CCrc8Calculator;

namespace {

// Equal to CRC8_CHUNK, so the packet case costs the 8-bit calculator a single call, while the 64
// KiB case needs 258.
const size_t PACKET_SIZE = 255;
const size_t BUFFER_SIZE = 64 * 1024;
// The 8-bit calculator takes at most this many bytes per call.
const size_t CRC8_CHUNK = 255;

// Filled on the first call and shared from then on. The fixed start value gives the same bytes in
// each run, and since resultsAgree() calls this first, the filling falls outside the measured
// loops.
const std::vector<uint8_t>& buffer()
{
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(BUFFER_SIZE);
        uint32_t state = 0x2545F491;
        for (uint8_t& b : d) {
            state = state * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator modulo 2^32 repeat
            // after short periods.
            b = static_cast<uint8_t>(state >> 24);
        }
        return d;
    }();
    return data;
}

uint16_t crc16Table(const CCrc16Calculator& calc, const uint8_t* data, size_t len)
{
    return calc.calculate(data, static_cast<uint32_t>(len));
}

// Works from the highest bit down with start value and final XOR 0xFFFF, so zero bytes give 0.
// These constants must match what CCrc16Calculator computes, or resultsAgree() stops the program.
uint16_t crc16Bitwise(const uint8_t* data, size_t len)
{
    uint16_t reg = 0xFFFF;
    for (size_t i = 0; i < len; ++i) {
        reg = static_cast<uint16_t>(reg ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit) {
            // The bit about to leave at the top decides whether the polynomial is applied; the
            // cast then drops bit 16. For example 0x8000 shifts to 0x10000, becomes 0x11021 and is
            // kept as 0x1021.
            reg = static_cast<uint16_t>((reg & 0x8000) != 0 ? (reg << 1) ^ 0x1021 : reg << 1);
        }
    }
    return static_cast<uint16_t>(reg ^ 0xFFFF);
}

// Splits the data into calls the calculator can take. The register travels between them through
// running, and the value of the last call is the checksum of the whole.
uint8_t crc8Table(const CCrc8Calculator& calc, const uint8_t* data, size_t len)
{
    uint8_t running = CRC8_INIT_VALUE;
    // Stands as the answer when len is 0 and the loop makes no call.
    uint8_t result = static_cast<uint8_t>(running ^ CRC8_XOR_VALUE);
    for (size_t pos = 0; pos < len; pos += CRC8_CHUNK) {
        // The chunk must fit the uint8_t length, as 256 would be cast to 0. For 65536 bytes there
        // are 257 chunks of 255 and a last one of 1 byte at position 65535.
        size_t chunk = std::min(CRC8_CHUNK, len - pos);
        result = calc.calculate(data + pos, static_cast<uint8_t>(chunk), &running);
    }
    return result;
}

// Unlike crc16Bitwise this shifts towards the low bit, so the byte enters unshifted and the
// polynomial 0x8C is in mirrored bit order. A register of 0x01 becomes 0x00 ^ 0x8C = 0x8C in one
// step.
uint8_t crc8Bitwise(const uint8_t* data, size_t len)
{
    uint8_t reg = 0xFF;
    for (size_t i = 0; i < len; ++i) {
        reg = static_cast<uint8_t>(reg ^ data[i]);
        for (int bit = 0; bit < 8; ++bit) {
            reg = static_cast<uint8_t>((reg & 0x01) != 0 ? (reg >> 1) ^ 0x8C : reg >> 1);
        }
    }
    return static_cast<uint8_t>(reg ^ 0xFF);
}

void BM_Crc16Table(benchmark::State& state)
{
    // Built ahead of the loop so that its construction is not timed.
    CCrc16Calculator calc;
    size_t len = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc16Table(calc, buffer().data(), len));
    }
    // Turns the times into bytes per second, which makes the two lengths comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * len));
}

void BM_Crc16Bitwise(benchmark::State& state)
{
    size_t len = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc16Bitwise(buffer().data(), len));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * len));
}

void BM_Crc8Table(benchmark::State& state)
{
    CCrc8Calculator calc;
    size_t len = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc8Table(calc, buffer().data(), len));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * len));
}

void BM_Crc8Bitwise(benchmark::State& state)
{
    size_t len = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc8Bitwise(buffer().data(), len));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * len));
}

// Each Arg becomes a suffix of the benchmark's name, such as "BM_Crc16Table/255"; main() puts the
// same names together to find the times.
BENCHMARK(BM_Crc16Table)->Arg(PACKET_SIZE)->Arg(BUFFER_SIZE);
BENCHMARK(BM_Crc16Bitwise)->Arg(PACKET_SIZE)->Arg(BUFFER_SIZE);
BENCHMARK(BM_Crc8Table)->Arg(PACKET_SIZE)->Arg(BUFFER_SIZE);
BENCHMARK(BM_Crc8Bitwise)->Arg(PACKET_SIZE)->Arg(BUFFER_SIZE);

void printRatio(const RunTimesReporter& reporter, const char* label, const std::string& table,
                const std::string& bitwise)
{
    double ratio = 0.0;
    // Prints nothing when the reporter has no ratio for the pair. A value below 1 means the table
    // is faster.
    if (reporter.ratio(table, bitwise, &ratio)) {
        printf("%s: table/bitwise = %.2f\n", label, ratio);
    }
}

// Both ways must agree before their times mean anything.
bool resultsAgree()
{
    CCrc16Calculator calc16;
    CCrc8Calculator calc8;
    const uint8_t* data = buffer().data();
    bool agree = true;
    // Goes on after a difference, so that each length that fails gets its own message.
    for (size_t len : {PACKET_SIZE, BUFFER_SIZE}) {
        if (crc16Table(calc16, data, len) != crc16Bitwise(data, len) ||
            crc8Table(calc8, data, len) != crc8Bitwise(data, len)) {
            fprintf(stderr, "table and bitwise checksums differ over %zu bytes\n", len);
            agree = false;
        }
    }
    return agree;
}

} // namespace

int main(int argc, char** argv)
{
    if (!resultsAgree()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // Initialize() has taken the library's own flags out of argv, so whatever is left is a mistake
    // on the command line.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RunTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const std::string packet = "/" + std::to_string(PACKET_SIZE);
    const std::string big = "/" + std::to_string(BUFFER_SIZE);
    printRatio(reporter, "crc16 255B", "BM_Crc16Table" + packet, "BM_Crc16Bitwise" + packet);
    printRatio(reporter, "crc16 64KiB", "BM_Crc16Table" + big, "BM_Crc16Bitwise" + big);
    printRatio(reporter, "crc8 255B", "BM_Crc8Table" + packet, "BM_Crc8Bitwise" + packet);
    printRatio(reporter, "crc8 64KiB", "BM_Crc8Table" + big, "BM_Crc8Bitwise" + big);
    return 0;
}
