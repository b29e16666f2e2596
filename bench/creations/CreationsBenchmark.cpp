// 1000 new locomotives asked for by one browser of the running system, from
// the first frame sent to the moment the browser has been shown every one of
// them: each goes from the web manager to the train manager, which has the
// database manager create it, and comes back the same way. Against the goal
// of 5 s. Every iteration runs the whole system on the simulated board in
// network and IPC namespaces of the benchmark's own; run as root.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "main/tests/BrowserFrames.h"
#include "main/tests/SystemBrowser.h"
#include "main/tests/SystemRun.h"

namespace {

using norvane::bench::RunTimesReporter;
using norvane::maintest::at;
using norvane::maintest::SystemBrowser;
using norvane::maintest::SystemRun;
using Clock = std::chrono::steady_clock;
namespace frames = norvane::maintest::frames;

const int LOCOMOTIVES = 1000;
const double GOAL_S = 5.0;
const int PATIENCE_S = 600;
const int RUNS = 3;

std::string nameOf(int locomotive)
{
    return "Lok " + std::to_string(locomotive);
}

void BM_NewLocomotivesFromOneBrowser(benchmark::State& state)
{
    for (auto _ : state) {
        SystemRun run;
        if (!run.error.empty() || !run.start()) {
            state.SkipWithError(("RuvoBrain not started: " + run.error).c_str());
            return;
        }
        SystemBrowser browser;
        if (!browser.connect() || norvane::maintest::initialState(browser).isNull()) {
            state.SkipWithError("the system did not serve the browser");
            return;
        }
        std::set<std::string> wanted;
        std::vector<std::string> texts;
        for (int l = 0; l < LOCOMOTIVES; ++l) {
            Json::Value loco;
            loco["name"] = nameOf(l);
            loco["type"] = 1;
            loco["length"] = 150;
            wanted.insert(nameOf(l));
            texts.push_back(frames::newItem("trainItem", loco));
        }
        const Clock::time_point start = Clock::now();
        for (const std::string& text : texts) {
            browser.send(text);
        }
        browser.await(
            [&](const Json::Value& frame) {
                wanted.erase(at(frame, {"parameter", "name", "value"}).asString());
                return wanted.empty();
            },
            PATIENCE_S);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!wanted.empty()) {
            state.SkipWithError((std::to_string(wanted.size()) + " locomotives not shown").c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}
// Each repetition starts the whole system anew.
BENCHMARK(BM_NewLocomotivesFromOneBrowser)
    ->Iterations(1)
    ->Repetitions(RUNS)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::string reason = norvane::maintest::enterSystemTestPlace();
    if (!reason.empty()) {
        std::printf("creations: %s; skipped\n", reason.c_str());
        return 0;
    }
    RunTimesReporter reporter;
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    double shown = 0.0;
    const std::vector<std::string> runs = reporter.names();
    if (runs.empty() || !reporter.median(runs.front(), &shown)) {
        return 0;
    }
    // The reporter keeps milliseconds.
    shown /= 1000.0;
    std::printf("GOAL\t%d new locomotives from one browser, all shown: median %.2f s, %s the goal of %.0f s\n",
                LOCOMOTIVES, shown, shown <= GOAL_S ? "within" : "beyond", GOAL_S);
    RunTimesReporter::printRatio("creations",
                                 std::to_string(LOCOMOTIVES) + " new locomotives all shown / the 5 s goal",
                                 shown / GOAL_S);
    return 0;
}
