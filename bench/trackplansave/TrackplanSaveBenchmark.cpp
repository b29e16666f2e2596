// Analysing a plan with Trackplan::save() against the plainest walk over the
// same plan: every contact point of every element followed once to its
// neighbour, as a flood fill that finds the connected parts and nothing
// else. The plans are ovals of 20 elements stacked in rows, each joined to
// the next by a crossover block, with two isolators per oval: 500, 1000 and
// 2000 elements ("product/<elements>", "plain/<elements>"). The run prints
// the time per element, how it grows from 500 to 2000 elements, and the
// ratio against the plain walk.

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "tools/CLogger.h"
#include "trackplan/Trackplan.h"
#include "trackplan/tests/support/ReferenceLayout.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::bench::RunTimesReporter;
using testsupport::ReferenceLayout;

namespace {

const int OVAL_WIDTH = 10;

std::unique_ptr<ReferenceLayout> layoutOf(int elements)
{
    return ReferenceLayout::ovalsJoinedByCrossovers(elements / (2 * OVAL_WIDTH), OVAL_WIDTH);
}

void product(benchmark::State& state)
{
    const auto layout = layoutOf(static_cast<int>(state.range(0)));
    Trackplan plan;
    layout->fill(plan);
    for (auto _ : state) {
        if (plan.save() != 0) {
            state.SkipWithError("save() failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every element reached from the first one through its contact points.
size_t floodFill(Trackplan& plan, Element* first)
{
    std::set<Element*> reached{first};
    std::vector<Element*> open{first};
    while (!open.empty()) {
        Element* element = open.back();
        open.pop_back();
        for (ContactPoint* cp : element->geoModel()->contactPoints()) {
            const TrackplanMicroPosition onPlan(cp->position.rotate(element->rotation().get(), norvane::grid::GRID_AXIS_Z));
            Element* neighbour = std::get<0>(plan.getNeighbour(element, onPlan));
            if (neighbour != nullptr && reached.insert(neighbour).second) {
                open.push_back(neighbour);
            }
        }
    }
    return reached.size();
}

void plain(benchmark::State& state)
{
    const auto layout = layoutOf(static_cast<int>(state.range(0)));
    Trackplan plan;
    layout->fill(plan);
    Element* first = layout->elements().front();
    for (auto _ : state) {
        if (floodFill(plan, first) != static_cast<size_t>(state.range(0))) {
            state.SkipWithError("the plan is not connected");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

int main(int argc, char** argv)
{
    // The analysis logs every step; the benchmark times the analysis.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    const std::vector<int> sizes = {500, 1000, 2000};
    RunTimesReporter::registerProductAndPlain(product, plain, sizes);
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }

    reporter.printPerElement("trackplan save", "trackplan save growth", "product", sizes);
    reporter.printMedianRatio("trackplan save", "2000 elements: save() / flood fill of the plan",
                              RunTimesReporter::sizedName("product", 2000), RunTimesReporter::sizedName("plain", 2000));
    return 0;
}
