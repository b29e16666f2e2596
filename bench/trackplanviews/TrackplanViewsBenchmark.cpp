// Building the plan manager's trackplan from its views against analysing the
// same plan built directly in the trackplan library. The product clears the
// plan, adds every track and micro element view, analyses the plan with
// save() and makes the block views, as every rebuild of the plan manager
// does; the plain way runs save() on the plan filled once with the same
// elements. The plans are ovals of 20 elements stacked in rows, each joined
// to the next by a crossover block, with two isolators and a power feed per
// oval: 500, 1000 and 2000 elements ("product/<elements>",
// "plain/<elements>"). The run prints the time per element of both, how each
// grows from 500 to 2000 elements, and the ratio of the two.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/RunTimesReporter.h"
#include "railroad/railroadobjects/trackplan/ATrackplan.h"
#include "railroad/tests/LayoutViews.h"
#include "tools/CLogger.h"
#include "trackplan/microelements/specifications/PowerSupply.h"

using namespace norvane::railroadcontrol;
using norvane::bench::RunTimesReporter;
using norvane::railroadcontrol::testviews::LayoutViews;
using trackplan::testsupport::ReferenceLayout;

namespace {

const int OVAL_WIDTH = 10;

std::unique_ptr<ReferenceLayout> layoutOf(int elements)
{
    const int ovals = elements / (2 * OVAL_WIDTH);
    std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::ovalsJoinedByCrossovers(ovals, OVAL_WIDTH);
    for (long oval = 0; oval < ovals; ++oval) {
        layout->add(std::unique_ptr<trackplan::MicroElement>(new trackplan::PowerSupply()),
                    trackplan::TrackplanPosition(2, 2 * oval, 0), trackplan::TrackplanMicroPosition(0, 0, 0));
    }
    return layout;
}

void product(benchmark::State& state)
{
    const auto layout = layoutOf(static_cast<int>(state.range(0)));
    TrackElementCatalogue catalogue;
    testviews::fillWithStandardRows(catalogue);
    ATrackplan plan;
    plan.setTrackplanElementCatalogue(&catalogue);
    LayoutViews views(*layout, plan);
    for (auto _ : state) {
        if (views.build() != 0) {
            state.SkipWithError("save() failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void plain(benchmark::State& state)
{
    const auto layout = layoutOf(static_cast<int>(state.range(0)));
    trackplan::Trackplan plan;
    layout->fill(plan);
    for (auto _ : state) {
        if (plan.save() != 0) {
            state.SkipWithError("save() failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::string name(const char* kind, int elements)
{
    return std::string(kind) + "/" + std::to_string(elements) + "/" + std::to_string(elements);
}

} // namespace

int main(int argc, char** argv)
{
    // Building and analysing log every step; the benchmark times the work.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    const int sizes[] = {500, 1000, 2000};
    for (int elements : sizes) {
        for (const char* kind : {"product", "plain"}) {
            benchmark::RegisterBenchmark((std::string(kind) + "/" + std::to_string(elements)).c_str(),
                                         kind[1] == 'r' ? product : plain)
                ->Arg(elements)
                ->Unit(benchmark::kMillisecond);
        }
    }
    if (!RunTimesReporter::initialize(argc, argv)) {
        return 1;
    }
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const char* kind : {"product", "plain"}) {
        double perElement[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < 3; ++i) {
            double total = 0.0;
            if (reporter.median(name(kind, sizes[i]), &total)) {
                perElement[i] = total / sizes[i];
                std::printf("trackplan views %s: %d elements in %.2f ms, %.2f us per element\n", kind, sizes[i],
                            total, perElement[i] * 1e3);
            }
        }
        // Linear growth keeps the time per element.
        if (perElement[0] > 0.0 && perElement[2] > 0.0) {
            RunTimesReporter::printRatio(std::string("trackplan views growth ") + kind,
                                         "time per element, 2000 elements / 500 elements",
                                         perElement[2] / perElement[0]);
        }
    }
    double ratio = 0.0;
    if (reporter.ratio(name("product", 2000), name("plain", 2000), &ratio)) {
        RunTimesReporter::printRatio("trackplan views", "2000 elements: rebuild from the views / save()", ratio);
    }
    return 0;
}
