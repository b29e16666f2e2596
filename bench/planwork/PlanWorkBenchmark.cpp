// What the plan manager runs after it analysed a plan, against the analysis
// alone: Trackplan::save(), then every signal finds its next signal and the
// block it protects, then the elements of every line between two delimiters
// or a signal and a delimiter of a block are counted ("whole/<elements>"),
// against save() alone ("save/<elements>"). The plans are ovals of ten
// columns stacked in rows, each joined to the next by a crossover block,
// with an isolator and a signal every four elements (five per oval): 500,
// 1000 and 2000 elements. The same at 2000 elements with two and with ten
// signals per oval shows that the ratio does not hang on the signals'
// spacing. The run prints the time per element of the whole, how it grows
// from 500 to 2000 elements, and the ratios against save().

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "tools/CLogger.h"
#include "trackplan/tests/support/ReferenceLayout.h"
#include "trackplan/tests/support/SignalledPlan.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::bench::RunTimesReporter;
using testsupport::ReferenceLayout;
using testsupport::SignalledPlan;

namespace {

const int ELEMENTS_PER_OVAL = 20;
const int SIGNALS_PER_OVAL = 5;

std::unique_ptr<ReferenceLayout> layoutOf(const benchmark::State& state, int signalsPerOval)
{
    return ReferenceLayout::signalledOvals(static_cast<int>(state.range(0)) / ELEMENTS_PER_OVAL, signalsPerOval);
}

void whole(benchmark::State& state, int signalsPerOval)
{
    SignalledPlan signalled(layoutOf(state, signalsPerOval));
    for (auto _ : state) {
        if (!signalled.save()) {
            state.SkipWithError("save() failed");
            break;
        }
        signalled.setUpSignals();
        if (signalled.counted().requested.empty()) {
            state.SkipWithError("no line was counted");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void saveAlone(benchmark::State& state, int signalsPerOval)
{
    SignalledPlan signalled(layoutOf(state, signalsPerOval));
    for (auto _ : state) {
        if (!signalled.save()) {
            state.SkipWithError("save() failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The name of a run at 2000 elements with another number of signals per
// oval, as registered below.
std::string shapeName(const char* kind, int signals)
{
    return std::string(kind) + "/" + std::to_string(signals) + "signals/2000";
}

void registerRun(const std::string& name, void (*run)(benchmark::State&, int), int elements, int signals)
{
    benchmark::RegisterBenchmark(name.c_str(), run, signals)->Arg(elements)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    // The analysis and the walks log every step; the benchmark times them.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    const std::vector<int> sizes = {500, 1000, 2000};
    for (int n : sizes) {
        registerRun("whole/" + std::to_string(n), whole, n, SIGNALS_PER_OVAL);
        registerRun("plain/" + std::to_string(n), saveAlone, n, SIGNALS_PER_OVAL);
    }
    const std::vector<int> shapes = {2, 10};
    for (int signals : shapes) {
        registerRun("whole/" + std::to_string(signals) + "signals", whole, 2000, signals);
        registerRun("plain/" + std::to_string(signals) + "signals", saveAlone, 2000, signals);
    }
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }

    reporter.printPerElement("plan work", "plan work growth", "whole", sizes);
    for (int n : sizes) {
        reporter.printMedianRatio("plan work",
                                  std::to_string(n) + " elements, 5 signals per oval: save, signal set-up and "
                                                      "line counting / save()",
                                  RunTimesReporter::sizedName("whole", n), RunTimesReporter::sizedName("plain", n));
    }
    for (int signals : shapes) {
        reporter.printMedianRatio("plan work",
                                  "2000 elements, " + std::to_string(signals) +
                                      " signals per oval: save, signal set-up and line counting / save()",
                                  shapeName("whole", signals), shapeName("plain", signals));
    }
    return 0;
}
