// How quickly RuvoBrain serves after its start, and how quickly it ends once
// one of its managers was killed, against its 100 ms supervision period; and
// how much of the processor each manager takes while the start-up waits and
// while the system runs idle. Every iteration runs the whole system on the
// simulated board in network and IPC namespaces of the benchmark's own.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "main/tests/SystemRun.h"

namespace {

using norvane::maintest::SystemRun;
using norvane::maintest::waitFor;
using Clock = std::chrono::steady_clock;

const double SUPERVISION_PERIOD_S = 0.1;
const int RUNS = 5;

const double IDLE_S = 2.0;
// The managers in their start order.
const char* const MANAGER_NAMES[] = {"base", "database", "train", "plan", "web", "communication"};
const size_t MANAGERS = 6;

std::vector<double> toServing;
std::vector<double> toExit;
// Per manager: the share of one processor from the start to serving, which
// the waiting states fill, and in an idle run.
std::vector<double> startingShare[MANAGERS];
std::vector<double> idleShare[MANAGERS];

// Processor seconds the process has used so far, user and system.
double processorSeconds(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long ticks = 0;
    // State is field 3; user and system time are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number >= 14) {
            ticks += std::stoull(field);
        }
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Seconds from `from` to the moment `done` holds, polled every millisecond.
double secondsUntil(Clock::time_point from, const std::function<bool()>& done, int patience)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(patience);
    while (!done() && Clock::now() < end) {
        usleep(1000);
    }
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void BM_StartAndManagerDeath(benchmark::State& state)
{
    for (auto _ : state) {
        SystemRun run;
        if (!run.error.empty() || !run.start()) {
            state.SkipWithError(("RuvoBrain not started: " + run.error).c_str());
            return;
        }
        const Clock::time_point started = Clock::now();
        double serving = secondsUntil(
            started, [&] { return run.printed().find("System started") != std::string::npos; }, 120);
        if (run.managers().size() != 6) {
            state.SkipWithError("not all six managers started");
            return;
        }
        toServing.push_back(serving);
        const std::vector<int> managers = run.managers();
        std::vector<double> atServing;
        for (size_t i = 0; i < MANAGERS; ++i) {
            atServing.push_back(processorSeconds(managers[i]));
            startingShare[i].push_back(atServing[i] / serving);
        }
        usleep(static_cast<useconds_t>(IDLE_S * 1e6));
        for (size_t i = 0; i < MANAGERS; ++i) {
            idleShare[i].push_back((processorSeconds(managers[i]) - atServing[i]) / IDLE_S);
        }
        kill(run.managers().back(), SIGKILL);
        const Clock::time_point killed = Clock::now();
        int status = -1;
        double ended = secondsUntil(killed, [&] { return (status = run.awaitEnd(0)) != -1; }, 60);
        toExit.push_back(ended);
        state.SetIterationTime(serving + ended);
    }
}
BENCHMARK(BM_StartAndManagerDeath)->Iterations(RUNS)->UseManualTime()->Unit(benchmark::kMillisecond);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (geteuid() != 0) {
        std::printf("startup: RuvoBrain raises the queue limits and needs namespaces: run as root; skipped\n");
        return 0;
    }
    std::string reason = norvane::maintest::enterOwnNamespaces();
    if (!reason.empty()) {
        std::printf("startup: %s; skipped\n", reason.c_str());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("start to serving browsers: median %.3f s; manager killed to supervisor's exit: median %.3f s\n",
                median(toServing), median(toExit));
    norvane::bench::RunTimesReporter::printRatio("startup", "start to serving / supervision period",
                                                 median(toServing) / SUPERVISION_PERIOD_S);
    norvane::bench::RunTimesReporter::printRatio("startup", "manager killed to exit / supervision period",
                                                 median(toExit) / SUPERVISION_PERIOD_S);
    for (size_t i = 0; i < MANAGERS; ++i) {
        std::printf("%s manager: processor share from start to serving (waiting states) median %.1f %%, "
                    "idle run median %.1f %%\n",
                    MANAGER_NAMES[i], 100.0 * median(startingShare[i]), 100.0 * median(idleShare[i]));
    }
    return 0;
}
