// One turn of the tracker controller's task with 20 trains on a layout of
// about 1000 blocks, against the plainest work the plan manager does in the
// same turn: the trackplan's own task (every block debounces its occupancy).
// The layout is 999 ovals of 12 elements stacked in rows, each joined to the
// next by a crossover block, with two isolators per oval. The trains stand
// just placed ("standing": each looks at the blocks around it every turn) or
// drive off after placing ("driving": each holds the block ahead). The run
// prints the time of one turn as a fraction of the plan manager's 1 ms cycle
// and the ratio against the trackplan's task.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "physics/siDerived/Velocity.h"
#include "tools/CLogger.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/RecordingTrackplanManager.h"
#include "trackplan/tests/support/ReferenceLayout.h"
#include "trackplan/traintracker/TrackerController.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::bench::RunTimesReporter;
using testsupport::AnalysedTrackplan;
using testsupport::RecordingTrackplanManager;
using testsupport::ReferenceLayout;
namespace physics = norvane::physics;

namespace {

const int OVALS = 999;
const int OVAL_WIDTH = 6;
const int TRAINS = 20;

// The analysed layout with a tracker for every train, each train placed on
// a block of its own, spread over the layout.
struct TrackedLayout {
    explicit TrackedLayout(bool driving) : layout(ReferenceLayout::ovalsJoinedByCrossovers(OVALS, OVAL_WIDTH))
    {
        layout->fill(plan);
        plan.save();
        const Blocknet::block_set_t blockSet = plan.segments().front()->blocknet->blocks();
        blocks.assign(blockSet.begin(), blockSet.end());
        controller.init(&plan, &manager);
        for (Block* block : blocks) {
            block->registerObserver(&controller);
        }
        const physics::Velocity speed(20.0, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
        for (int i = 0; i < TRAINS; ++i) {
            trains.emplace_back(new Train());
            Train& train = *trains.back();
            train.setId(i + 1);
            train.setDecType(DECODER_TYPE_DCC_TRAIN);
            controller.addTrain(&train);
            blocks[i * blocks.size() / TRAINS]->placeTrain(train.getId());
            if (driving) {
                train.setSpeedTarget(speed);
                train.hardSetSpeed(speed);
                train.raiseEventPositionUpdated();
            }
        }
    }

    std::unique_ptr<ReferenceLayout> layout;
    AnalysedTrackplan plan;
    std::vector<Block*> blocks;
    std::vector<std::unique_ptr<Train>> trains;
    RecordingTrackplanManager manager;
    TrackerController controller;
};

void trackerTask(benchmark::State& state)
{
    TrackedLayout tracked(state.range(0) != 0);
    state.counters["blocks"] = static_cast<double>(tracked.blocks.size());
    for (auto _ : state) {
        tracked.controller.task();
    }
}

void trackplanTask(benchmark::State& state)
{
    TrackedLayout tracked(false);
    for (auto _ : state) {
        tracked.plan.task();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The trackers log every step; the benchmark times the steps.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    benchmark::RegisterBenchmark("tracker/standing", trackerTask)->Arg(0)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("tracker/driving", trackerTask)->Arg(1)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("trackplan", trackplanTask)->Unit(benchmark::kMicrosecond);
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }

    for (const char* kind : {"tracker/standing/0", "tracker/driving/1"}) {
        double microseconds = 0.0;
        if (reporter.median(kind, &microseconds)) {
            std::printf("%s: one turn with %d trains takes %.2f us, %.1f %% of the 1 ms cycle\n", kind, TRAINS,
                        microseconds, microseconds / 10.0);
        }
        reporter.printMedianRatio(std::string("tracker task ") + kind,
                                  "one turn, 20 trains, 1000 blocks: tracker controller / trackplan task", kind,
                                  "trackplan");
    }
    return 0;
}
