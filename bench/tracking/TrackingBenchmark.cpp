// Tracking at the size of a large club layout: trains driven by the virtual
// driver over 2000 elements, tracked by the tracker controller turn by turn
// as the plan manager runs it. One turn is the driver's step (the world,
// not timed), then the trackplan's task (the blocks debounce what the
// supplies report) and the tracker controller's task (timed together). The
// layout is 100 ovals of ten columns stacked in rows, each joined to the
// next by a crossover whose turnouts lie straight, with an isolator and a
// signal every four elements and a supply in every block; each train runs
// round an oval of its own. The run prints the time of one turn with 100
// trains against the plan manager's 1 ms turn, and how the time per train
// grows from 10 to 100 trains.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/RunTimesReporter.h"
#include "physics/siDerived/Velocity.h"
#include "simulation/driver/VirtualDriver.h"
#include "template/Settings.h"
#include "testsupport/ManualClock.h"
#include "tools/CLogger.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/tests/support/DrivenTrain.h"
#include "trackplan/tests/support/RecordingTrackplanManager.h"
#include "trackplan/tests/support/ReferenceLayout.h"
#include "trackplan/tests/support/SignalledPlan.h"
#include "trackplan/traintracker/TrackerController.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::Settings;
using norvane::bench::RunTimesReporter;
using norvane::simulation::VirtualDriver;
using norvane::testsupport::InstalledClock;
using testsupport::RecordingTrackplanManager;
using testsupport::ReferenceLayout;
using testsupport::SignalledPlan;
using testsupport::STATE_STRAIGHT;
namespace physics = norvane::physics;

namespace {

const int OVALS = 100;
const int OVAL_WIDTH = 10;
// Five isolators and five signals per oval, added first.
const int MICRO_ELEMENTS_PER_OVAL = 10;
const int TURN_US = 1000;
const std::vector<int> TRAIN_COUNTS = {10, 100};

physics::Velocity kmh(double value)
{
    return physics::Velocity(value, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
}

// The analysed layout with its trains placed, one in the top left block of
// every (OVALS / trains)th oval, driving clockwise.
class TrackedLayout {
public:
    explicit TrackedLayout(int trains) : clock__(100, 0), signalled__(ReferenceLayout::signalledOvals(OVALS))
    {
        Settings::getInstance()->setPureDigital(false);
        Settings::getInstance()->setMiddleRail(false);
        Settings::getInstance()->setAutoCorrectTurnouts(true);
        for (long oval = 0; oval + 1 < OVALS; ++oval) {
            turnouts__.emplace_back();
            turnouts__.back().requestState(norvane::statemachine::State(STATE_STRAIGHT));
            signalled__.layout->groupAt(TrackplanPosition(OVAL_WIDTH / 2 - 1, 2 * oval + 1, 0))
                ->setItemModel(&turnouts__.back());
        }
        analyse__();
        for (int i = 0; i < trains; ++i) {
            const long oval = i * OVALS / trains;
            trains__.emplace_back();
            Train& train = trains__.back();
            testsupport::makeDrivenTrain(train, i + 1);
            controller__.addTrain(&train);
            Isolator* entry = dynamic_cast<Isolator*>(signalled__.layout->microElements()[oval * MICRO_ELEMENTS_PER_OVAL]);
            if (driver__->place(&train, blockAt__(TrackplanPosition(2, 2 * oval, 0)), entry) != 0) {
                throw std::runtime_error("a train could not be placed");
            }
        }
        // The supplies report the trains, the user puts each on its block.
        for (int turn = 0; turn < 1000; ++turn) {
            turn__();
        }
        for (Train& train : trains__) {
            Block* block = driver__->blocksUnder(&train).front();
            block->placeTrain(train.getId());
            train.setSpeedTarget(kmh(100));
        }
    }

    ~TrackedLayout() { driver__.reset(); }

    // One turn; the time the trackplan's and the tracker controller's tasks
    // took in seconds.
    double turn()
    {
        clock__.advanceMicroseconds(TURN_US);
        driver__->step();
        manager__.boardTimestamp = driver__->timeStamp();
        const auto start = std::chrono::steady_clock::now();
        turn__();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The trains the trackers follow.
    int tracked() const
    {
        int count = 0;
        for (const Train& train : trains__) {
            count += train.isPlacedOnTrackplan() ? 1 : 0;
        }
        return count;
    }

private:
    void turn__()
    {
        signalled__.plan.task();
        controller__.task();
    }

    // Analyses the plan once to find its blocks, puts a supply in a cell of
    // each, analyses it again, sets up the signals and hands the plan
    // manager's line counts back.
    void analyse__()
    {
        save__();
        std::vector<TrackplanPosition> supplyCells;
        for (Block* block : signalled__.plan.segments().front()->blocknet->blocks()) {
            supplyCells.push_back(block->getCentralPosition());
        }
        int id = static_cast<int>(signalled__.layout->microElements().size());
        for (const TrackplanPosition& cell : supplyCells) {
            MicroElement* supply = signalled__.layout->add(std::unique_ptr<MicroElement>(new PowerSupply()), cell,
                                                           TrackplanMicroPosition(0, 0, 0));
            supply->setId(++id);
            signalled__.plan.add(supply);
        }
        save__();
        signalled__.setUpSignals();
        const std::vector<MicroElement*> microElements = signalled__.layout->microElements();
        for (const LineDistanceProperties& p : signalled__.counted().requested) {
            signalled__.plan.addLineDistanceProperties_(microElements[p.startID - 1], microElements[p.endID - 1], p);
        }
        controller__.init(&signalled__.plan, &manager__);
        for (Block* block : signalled__.plan.segments().front()->blocknet->blocks()) {
            block->registerObserver(&controller__);
        }
        driver__.reset(new VirtualDriver(signalled__.plan));
    }

    void save__()
    {
        if (!signalled__.save()) {
            throw std::runtime_error("the layout could not be analysed");
        }
    }

    Block* blockAt__(const TrackplanPosition& cell) const
    {
        for (Block* block : signalled__.plan.segments().front()->blocknet->blocks()) {
            if (block->hasElementAt(cell)) {
                return block;
            }
        }
        return nullptr;
    }

    // Made first and gone last: trains and blocks read it.
    InstalledClock clock__;
    std::deque<Turnout> turnouts__;
    SignalledPlan signalled__;
    RecordingTrackplanManager manager__;
    // The trackers of the controller hold their trains till they go.
    std::deque<Train> trains__;
    TrackerController controller__;
    std::unique_ptr<VirtualDriver> driver__;
};

void tracking(benchmark::State& state)
{
    TrackedLayout tracked(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.SetIterationTime(tracked.turn());
    }
    state.counters["tracked"] = tracked.tracked();
}

std::string runName(int trains)
{
    return "turn/" + std::to_string(trains) + "/manual_time";
}

} // namespace

int main(int argc, char** argv)
{
    // The trackers log every step; the benchmark times the steps.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    for (int trains : TRAIN_COUNTS) {
        benchmark::RegisterBenchmark("turn", tracking)->Arg(trains)->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
    RunTimesReporter reporter(RunTimesReporter::TIME_REAL);
    if (!reporter.run(argc, argv)) {
        return 1;
    }

    // The medians come in the runs' unit, microseconds.
    double perTrain[2] = {0.0, 0.0};
    for (size_t i = 0; i < TRAIN_COUNTS.size(); ++i) {
        double turnUs = 0.0;
        if (reporter.median(runName(TRAIN_COUNTS[i]), &turnUs)) {
            perTrain[i] = turnUs / TRAIN_COUNTS[i];
            std::printf("tracking: one turn with %d trains over 2000 elements takes %.1f us\n", TRAIN_COUNTS[i],
                        turnUs);
        }
    }
    double turnUs = 0.0;
    if (reporter.median(runName(TRAIN_COUNTS.back()), &turnUs)) {
        RunTimesReporter::printRatio("tracking", "100 trains, 2000 elements: one turn of trackplan and tracker "
                                                 "controller / the plan manager's 1 ms turn",
                                     turnUs / TURN_US);
    }
    if (perTrain[0] > 0.0 && perTrain[1] > 0.0) {
        RunTimesReporter::printRatio("tracking growth", "time per train, 100 trains / 10 trains",
                                     perTrain[1] / perTrain[0]);
    }
    return 0;
}
