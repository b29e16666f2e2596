// How quickly RuvoBrain serves after its start, and how quickly it ends once
// one of its managers was killed, against its 100 ms supervision period; and
// how much of the processor each manager takes while the start-up waits and
// while the system runs idle; and how long the train manager takes to see the
// plan manager's READY, which waits behind every settings object the plan
// manager sent it first, against the train manager's 100 ms turn. Every
// iteration runs the whole system on the simulated board in network and IPC
// namespaces of the benchmark's own.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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
const double TRAIN_TURN_S = 0.1;
const int RUNS = 5;

const double IDLE_S = 2.0;
// The managers in their start order.
const char* const MANAGER_NAMES[] = {"base", "database", "train", "plan", "web", "communication"};
const size_t MANAGERS = 6;

std::vector<double> toServing;
std::vector<double> toExit;
// From the plan manager's READY to the train manager's run state, as their
// own log lines tell it.
std::vector<double> readyDelay;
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

// Seconds from `from` to the first sight of each text in RuvoBrain's output,
// which it writes line by line; -1 for a text not seen within `patience`.
std::vector<double> secondsUntilPrinted(const SystemRun& run, Clock::time_point from,
                                        const std::vector<std::string>& texts, int patience)
{
    std::vector<double> seen(texts.size(), -1.0);
    secondsUntil(
        from,
        [&] {
            const std::string printed = run.printed();
            const double now = std::chrono::duration<double>(Clock::now() - from).count();
            bool all = true;
            for (size_t i = 0; i < texts.size(); ++i) {
                if (seen[i] < 0.0 && printed.find(texts[i]) != std::string::npos) {
                    seen[i] = now;
                }
                all = all && seen[i] >= 0.0;
            }
            return all;
        },
        patience);
    return seen;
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
        // The plan manager logs its run state right after it sent READY.
        const std::vector<double> seen = secondsUntilPrinted(
            run, started, {"System started", "Goto RUN state", "TrainManager goes to run state"}, 120);
        if (run.managers().size() != 6 || seen[0] < 0.0) {
            state.SkipWithError("not all six managers started");
            return;
        }
        if (seen[1] < 0.0 || seen[2] < 0.0) {
            state.SkipWithError("the train manager did not go to its run state");
            return;
        }
        const double serving = seen[0];
        toServing.push_back(serving);
        readyDelay.push_back(seen[2] - seen[1]);
        const std::vector<int> managers = run.managers();
        // Sampled once the last of the lines was seen, a little after serving.
        const double sampled = std::chrono::duration<double>(Clock::now() - started).count();
        std::vector<double> atServing;
        for (size_t i = 0; i < MANAGERS; ++i) {
            atServing.push_back(processorSeconds(managers[i]));
            startingShare[i].push_back(atServing[i] / sampled);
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
    std::printf("plan manager's READY to the train manager's run state: median %.3f s, longest %.3f s\n",
                median(readyDelay),
                readyDelay.empty() ? 0.0 : *std::max_element(readyDelay.begin(), readyDelay.end()));
    norvane::bench::RunTimesReporter::printRatio("startup", "READY to train manager's run state / its turn",
                                                 median(readyDelay) / TRAIN_TURN_S);
    for (size_t i = 0; i < MANAGERS; ++i) {
        std::printf("%s manager: processor share from start to serving (waiting states) median %.1f %%, "
                    "idle run median %.1f %%\n",
                    MANAGER_NAMES[i], 100.0 * median(startingShare[i]), 100.0 * median(idleShare[i]));
    }
    return 0;
}
