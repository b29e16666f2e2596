// One run turn of the plan manager, its sleep left out, against the tracker
// controller's task alone on the same layout. The layout: 25 ovals of 20
// elements stacked in rows, each joined to the next by a crossover block,
// 500 elements, each oval cut by 7 isolators with their signals, 151 blocks
// (the run prints their number); 20 trains are placed on blocks
// spread over it and drive off. The manager has gone through its start-up
// over its queues and built the plan from the views. The run prints one
// turn's time, typical and longest, as a fraction of the 1 ms turn, the SET
// messages per train and second (one turn being 1 ms) to the base and to
// the web manager, and the ratio of the turn against the tracker task.
//
// The idle turn: the same kind of layout at 500, 2000 and 10000 elements
// (25, 100 and 500 ovals, a block per 3.3 elements), no train, nothing
// changing; each printed as a ratio to the idle turn of an empty plan.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/ManagerBenchBoard.h"
#include "bench/RunTimesReporter.h"
#include "comm/commands/CCommand.h"
#include "comm/message/CManagerMessage.h"
#include "comm/postbox/CInbox.h"
#include "comm/postbox/COutbox.h"
#include "physics/siDerived/Velocity.h"
#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/railroadobjects/TRailroadCatalogueFactory.h"
#include "railroad/railroadobjects/catalogues/TrackElementCatalogue.h"
#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/tests/LayoutViews.h"
#include "testsupport/InstantDelay.h"
#include "tools/CLogger.h"
#include "trackplan/rolling/Train.h"

using namespace norvane::railroadcontrol;
using norvane::bench::ManagerBenchBoard;
using norvane::bench::RunTimesReporter;
using norvane::railroadcontrol::testviews::LayoutViews;
using trackplan::testsupport::ReferenceLayout;

namespace {

const int OVALS = 25;
// Isolators per oval; the block round each crossover is shared by two ovals.
const int ISOLATORS_PER_OVAL = 7;
const int TRAINS = 20;
const int ELEMENTS_PER_OVAL = 20;
// The idle plans, in elements.
const int IDLE_SIZES[] = {500, 2000, 10000};

class BenchPlanManager : public TrackplanManager {
public:
    explicit BenchPlanManager(norvane::hardware::Brain* brain) : TrackplanManager(brain) {}
    void turn() { loopTurn_(); }
    using TrackplanManager::processNew_;
    using TrackplanManager::trackerController_;
    using TrackplanManager::trackplan_;
};

// The other managers: they answer the start-up and count what reaches them.
struct Peers {
    Peers() : com("com"), plan("plan") {}

    void send(manager_type_t sender, command_type_t type, int subject, container_type_t selector)
    {
        CCommand command(type, static_cast<command_subject_t>(subject), selector);
        const norvane::hardware::Serial board(norvane::bench::BENCH_BOARD);
        CManagerMessage message(Address(board, sender), Address(board, MANAGER_TYPE_PLAN), &command);
        if (plan.connectionState() != COutbox::CONNECTED) {
            plan.connect();
        }
        plan.send(&message);
    }

    // Counts the messages, and the train SETs to the base and the web manager.
    void drain()
    {
        for (;;) {
            std::unique_ptr<IMessage> message(com.receive());
            if (message == nullptr) {
                return;
            }
            ++messages;
            std::unique_ptr<ICommand> command(message->cmd());
            if (command->type() != CMD_TYPE_SET || command->subject() != OBJECT_TYPE_TRAIN) {
                continue;
            }
            if (message->receiver().type() == MANAGER_TYPE_BASE) {
                ++toBase;
            } else if (message->receiver().type() == MANAGER_TYPE_WEB) {
                ++toWeb;
            }
        }
    }

    CInbox com;
    COutbox plan;
    long toBase = 0;
    long toWeb = 0;
    long messages = 0;
};

// The manager in RUN with the layout of `ovals` ovals built (none: an empty
// plan) and `trains` trains driving.
struct RunningPlan {
    RunningPlan(int ovals, int trains) : board(), delay(), peers(), manager(board.brain.get())
    {
        std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::signalledOvals(ovals, ISOLATORS_PER_OVAL);
        ATrackplan scratch;
        LayoutViews views(*layout, scratch);
        for (std::unique_ptr<ElementView>& view : views.elements) {
            manager.objectstorage.objects->add(view.release());
        }
        for (std::unique_ptr<MicroElementView>& view : views.microElements) {
            manager.objectstorage.objects->add(view.release());
        }
        views.elements.clear();
        views.microElements.clear();
        for (int type = CATALOGUE_TYPE_TURNOUTTYPES; type <= CATALOGUE_TYPE_TRACKPLANELEMENTTYPES; ++type) {
            ITrackplanObject* catalogue = norvane::TRailroadCatalogueFactory<ITrackplanObject*>::getInstance()->getObject(
                static_cast<uint8_t>(type));
            manager.objectstorage.catalogues->add(catalogue);
        }
        TrackElementCatalogue* elements = dynamic_cast<TrackElementCatalogue*>(
            norvane::TRailroadCatalogueFactory<ITrackplanObject*>::getInstance()->getObject(
                CATALOGUE_TYPE_TRACKPLANELEMENTTYPES));
        testviews::fillWithStandardRows(*elements);
        manager.trackplan_.setTrackplanElementCatalogue(elements);

        // Each answer after the turn that sent its request.
        peers.send(MANAGER_TYPE_DATABASE, CMD_TYPE_READY, 0, norvane::parameter::CONTAINER_TYPE_NDEF);
        turns(2);
        for (int type = 1; type <= 4; ++type) {
            peers.send(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, type, norvane::parameter::CONTAINER_TYPE_CATALOGUE);
        }
        turns(2);
        for (int type : {8, 19, 1, 3, 16, 4, 15, 5, 6, 12, 11}) {
            peers.send(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, type, norvane::parameter::CONTAINER_TYPE_ALL);
        }
        turns(2);
        peers.send(MANAGER_TYPE_BASE, CMD_TYPE_READY, 0, norvane::parameter::CONTAINER_TYPE_NDEF);
        turns(2);
        peers.send(MANAGER_TYPE_BASE, CMD_TYPE_FINISHED, OBJECT_TYPE_PLUG, norvane::parameter::CONTAINER_TYPE_ALL);
        for (int i = 0; i < 1000 && manager.state() != TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN; ++i) {
            turns(1);
        }

        std::vector<BlockView*> blocks;
        for (ITrackplanObject* object : manager.objectstorage.objects->elements) {
            if (BlockView* block = dynamic_cast<BlockView*>(object)) {
                blocks.push_back(block);
            }
        }
        blockCount = blocks.size();
        const norvane::physics::Velocity speed(20.0, norvane::physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
        for (int i = 0; i < trains && !blocks.empty(); ++i) {
            TrainView* train = new TrainView();
            train->setParValue("id", 1000 + i);
            manager.objectstorage.objects->add(train);
            manager.processNew_(train);
            BlockView* block = blocks[static_cast<size_t>(i) * blocks.size() / static_cast<size_t>(trains)];
            block->getPar("itemID")->getP("value")->request(1000 + i);
            block->updateViewObjectModel();
            trackplan::Train* model = train->viewObjectModel();
            model->setSpeedTarget(speed);
            model->hardSetSpeed(speed);
            model->raiseEventPositionUpdated();
        }
        peers.drain();
        peers.toBase = 0;
        peers.toWeb = 0;
    }

    void turns(int count)
    {
        for (int i = 0; i < count; ++i) {
            manager.turn();
            peers.drain();
        }
    }

    ManagerBenchBoard board;
    norvane::testsupport::InstantDelay delay;
    Peers peers;
    BenchPlanManager manager;
    size_t blockCount = 0;
};

// The longest single turn of every repetition, on the thread's processor
// time: a shared machine's preemptions are not the turn's. The first turn
// after the trains were placed passes every change of the placing on, so it
// is kept apart.
double longestTurnUs = 0.0;
double longestFirstTurnUs = 0.0;

double threadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void runTurn(benchmark::State& state)
{
    RunningPlan running(OVALS, TRAINS);
    if (running.manager.state() != TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN) {
        state.SkipWithError(("the plan manager stopped in state " + std::to_string(running.manager.state())).c_str());
        return;
    }
    long turns = 0;
    for (auto _ : state) {
        const double start = threadMicroseconds();
        running.manager.turn();
        double& longest = turns == 0 ? longestFirstTurnUs : longestTurnUs;
        longest = std::max(longest, threadMicroseconds() - start);
        // What the peers do with the messages is not the turn's work.
        if (++turns % 64 == 0) {
            state.PauseTiming();
            running.peers.drain();
            state.ResumeTiming();
        }
    }
    running.peers.drain();
    const double seconds = static_cast<double>(turns) / 1000.0;
    state.counters["blocks"] = static_cast<double>(running.blockCount);
    state.counters["base_sets_per_train_s"] = static_cast<double>(running.peers.toBase) / TRAINS / seconds;
    state.counters["web_sets_per_train_s"] = static_cast<double>(running.peers.toWeb) / TRAINS / seconds;
}

void trackerTask(benchmark::State& state)
{
    RunningPlan running(OVALS, TRAINS);
    for (auto _ : state) {
        running.manager.trackerController_.task();
    }
}

std::string idleName(int elements)
{
    return "plan idle/" + std::to_string(elements);
}

// One run turn of a plan that has settled: the start-up's changes are passed
// on in the turns before the timing.
void idleTurn(benchmark::State& state, int elements)
{
    RunningPlan running(elements / ELEMENTS_PER_OVAL, 0);
    if (running.manager.state() != TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN) {
        state.SkipWithError(("the plan manager stopped in state " + std::to_string(running.manager.state())).c_str());
        return;
    }
    // Until a whole cycle of sweeps sends nothing: of a large plan, what the
    // start-up passes on waits for room in the queue for many turns.
    for (int cycle = 0; cycle < 1000; ++cycle) {
        const long before = running.peers.messages;
        running.turns(static_cast<int>(TrackplanManager::UNDEPLOYED_CHECK_TURNS) + 1);
        if (running.peers.messages == before) {
            break;
        }
    }
    for (auto _ : state) {
        running.manager.turn();
    }
    running.peers.drain();
    state.counters["blocks"] = static_cast<double>(running.blockCount);
}

} // namespace

int main(int argc, char** argv)
{
    // The manager logs every step; the benchmark times the steps.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    benchmark::RegisterBenchmark("plan turn", runTurn)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("tracker task", trackerTask)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(idleName(0).c_str(), idleTurn, 0)->Unit(benchmark::kMicrosecond);
    for (int elements : IDLE_SIZES) {
        benchmark::RegisterBenchmark(idleName(elements).c_str(), idleTurn, elements)->Unit(benchmark::kMicrosecond);
    }
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    double microseconds = 0.0;
    if (reporter.median("plan turn", &microseconds)) {
        std::printf("plan turn: one run turn with %d trains takes %.2f us, %.1f %% of the 1 ms turn\n", TRAINS,
                    microseconds, microseconds / 10.0);
    }
    std::printf("plan turn: the longest single turn took %.2f us, %.1f %% of the 1 ms turn; the first turn after "
                "placing the trains up to %.2f us\n",
                longestTurnUs, longestTurnUs / 10.0, longestFirstTurnUs);
    reporter.printMedianRatio("plan turn", "one run turn, 20 trains, 500 elements, 150 blocks: plan manager / tracker task",
                              "plan turn", "tracker task");
    for (int elements : IDLE_SIZES) {
        reporter.printMedianRatio("plan idle " + std::to_string(elements),
                                  "one idle run turn, " + std::to_string(elements) + " elements / empty plan",
                                  idleName(elements), idleName(0));
    }
    return 0;
}
