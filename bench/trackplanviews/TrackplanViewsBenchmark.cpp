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

#include <memory>
#include <string>
#include <vector>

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

} // namespace

int main(int argc, char** argv)
{
    // Building and analysing log every step; the benchmark times the work.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    const std::vector<int> sizes = {500, 1000, 2000};
    RunTimesReporter::registerProductAndPlain(product, plain, sizes);
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }

    for (const char* kind : {"product", "plain"}) {
        reporter.printPerElement(std::string("trackplan views ") + kind, std::string("trackplan views growth ") + kind,
                                 kind, sizes);
    }
    reporter.printMedianRatio("trackplan views", "2000 elements: rebuild from the views / save()",
                              RunTimesReporter::sizedName("product", 2000), RunTimesReporter::sizedName("plain", 2000));
    return 0;
}
