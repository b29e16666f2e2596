// The plan manager applying its stored measurements after a build (the turn
// of INIT_MEASURE) against filing the same records straight into the
// trackplan. The layouts: ovals of 20 elements stacked in rows, each joined
// to the next by a crossover block, 500 and 2000 elements; one stored
// measurement per pair of delimiters of every block. The product's turn
// looks up both ends of every measurement in the store and files it; the
// plain way calls Trackplan::addLineDistanceProperties_ with the micro
// elements at hand. The run prints the time per measurement of both, how
// each grows from 500 to 2000 elements, and the ratio of the two.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/ManagerBenchBoard.h"
#include "bench/RunTimesReporter.h"
#include "comm/commands/CCommand.h"
#include "comm/message/CManagerMessage.h"
#include "comm/postbox/CInbox.h"
#include "comm/postbox/COutbox.h"
#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/railroadobjects/TRailroadCatalogueFactory.h"
#include "railroad/railroadobjects/catalogues/TrackElementCatalogue.h"
#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/railroadobjects/views/MeasureView.h"
#include "railroad/tests/LayoutViews.h"
#include "testsupport/InstantDelay.h"
#include "tools/CLogger.h"
#include "trackplan/abstractelements/LineDistanceProperties.h"

using namespace norvane::railroadcontrol;
using norvane::bench::ManagerBenchBoard;
using norvane::bench::RunTimesReporter;
using norvane::railroadcontrol::testviews::LayoutViews;
using trackplan::testsupport::ReferenceLayout;

namespace {

// An oval counts 2 * 10 = 20 elements, so a layout size should be a multiple of 20; layoutOf's
// integer division drops any remainder.
const int OVAL_WIDTH = 10;
const double MEASURED_MM = 500.0;

// Measurements per layout size, as the runs found them.
std::map<int, size_t> measurementsOf;

// Turns an element count into a number of ovals: 500 / 20 gives 25 ovals, 2000 / 20 gives 100.
// Product and plain both build from here, so equal sizes mean equal layouts.
std::unique_ptr<ReferenceLayout> layoutOf(int elements)
{
    return ReferenceLayout::ovalsJoinedByCrossovers(elements / (2 * OVAL_WIDTH), OVAL_WIDTH);
}

// Both benchmarks take their element catalogue from here. The static flag has the standard rows
// filled in on the first call only, which counts on the factory handing out the same catalogue for
// this type every time.
TrackElementCatalogue* sharedElementCatalogue()
{
    TrackElementCatalogue* elements = dynamic_cast<TrackElementCatalogue*>(
        norvane::TRailroadCatalogueFactory<ITrackplanObject*>::getInstance()->getObject(
            CATALOGUE_TYPE_TRACKPLANELEMENTTYPES));
    static bool filled = false;
    if (!filled) {
        testviews::fillWithStandardRows(*elements);
        filled = true;
    }
    return elements;
}

// Every pair of delimiters of the blocks that the views stand for.
std::vector<std::pair<trackplan::MicroElement*, trackplan::MicroElement*>> delimiterPairs(
    const std::vector<BlockView*>& blocks)
{
    std::vector<std::pair<trackplan::MicroElement*, trackplan::MicroElement*>> pairs;
    for (BlockView* block : blocks) {
        // A block view without a model object has no delimiters to ask for, so it adds no pairs.
        if (block->viewObjectModel() == nullptr) {
            continue;
        }
        for (const auto& combination : block->viewObjectModel()->getDelimiterCombinations()) {
            pairs.emplace_back(combination.first, combination.second);
        }
    }
    // The pairs are bare pointers into the blocks' model and own nothing; they may be used only
    // while the trackplan they were read from stands.
    return pairs;
}

// Opens the manager's protected step and trackplan to the benchmark. turn() runs a single loop
// turn on the caller's thread, which lets one chosen turn be timed alone.
class BenchPlanManager : public TrackplanManager {
public:
    explicit BenchPlanManager(norvane::hardware::Brain* brain) : TrackplanManager(brain) {}
    void turn() { loopTurn_(); }
    using TrackplanManager::processTrackplan_;
    using TrackplanManager::trackplan_;
};

// The plan manager over its queues, through its start-up with the layout's
// views in its store; the other managers answer and are drained.
struct PlanWithMeasurements {
    explicit PlanWithMeasurements(int elements) : board(), delay(), com("com"), plan("plan"), manager(board.brain.get())
    {
        std::unique_ptr<ReferenceLayout> layout = layoutOf(elements);
        // The views need a trackplan to be made against, but the manager builds its own; this one
        // goes away with the views at the end of the constructor.
        ATrackplan scratch;
        LayoutViews views(*layout, scratch);
        for (std::unique_ptr<ElementView>& view : views.elements) {
            // release() hands the view over to the store, so the layout's views must not free it
            // as well.
            manager.objectstorage.objects->add(view.release());
        }
        for (std::unique_ptr<MicroElementView>& view : views.microElements) {
            manager.objectstorage.objects->add(view.release());
        }
        // Only emptied pointers are left in these vectors after the hand-over.
        views.elements.clear();
        views.microElements.clear();
        // Runs through the catalogue types by number, both ends included, and so relies on the
        // enum values between them being contiguous.
        for (int type = CATALOGUE_TYPE_TURNOUTTYPES; type <= CATALOGUE_TYPE_TRACKPLANELEMENTTYPES; ++type) {
            manager.objectstorage.catalogues->add(
                norvane::TRailroadCatalogueFactory<ITrackplanObject*>::getInstance()->getObject(
                    static_cast<uint8_t>(type)));
        }
        manager.trackplan_.setTrackplanElementCatalogue(sharedElementCatalogue());
        // From here the benchmark plays the database and base managers: ready, catalogues
        // finished, objects finished, base ready, plugs finished. The turns between the steps let
        // the manager work on one step's messages before the next arrive.
        send(MANAGER_TYPE_DATABASE, CMD_TYPE_READY, 0, norvane::parameter::CONTAINER_TYPE_NDEF);
        turns(2);
        for (int type = 1; type <= 4; ++type) {
            send(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, type, norvane::parameter::CONTAINER_TYPE_CATALOGUE);
        }
        turns(2);
        for (int type : {8, 19, 1, 3, 16, 4, 15, 5, 6, 12, 11}) {
            send(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, type, norvane::parameter::CONTAINER_TYPE_ALL);
        }
        turns(2);
        send(MANAGER_TYPE_BASE, CMD_TYPE_READY, 0, norvane::parameter::CONTAINER_TYPE_NDEF);
        turns(2);
        send(MANAGER_TYPE_BASE, CMD_TYPE_FINISHED, OBJECT_TYPE_PLUG, norvane::parameter::CONTAINER_TYPE_ALL);
        untilState(TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);

        // Stored with an element count, so that the turn counts no elements.
        std::vector<BlockView*> blocks;
        // The blocks are gathered before any measurement is added, because the loop below grows
        // the same store.
        for (ITrackplanObject* object : manager.objectstorage.objects->elements) {
            if (BlockView* block = dynamic_cast<BlockView*>(object)) {
                blocks.push_back(block);
            }
        }
        // Incremented before use, so the first measurement gets 1000001, the next 1000002, and no
        // two share an id.
        int id = 1000000;
        for (const auto& pair : delimiterPairs(blocks)) {
            MeasureView* measure = new MeasureView();
            measure->setParValue("id", ++id);
            // The ends are stored as ids, not pointers, so the records still fit after
            // processTrackplan_ has the plan built again. They enter the store after the start-up,
            // so the first turn to meet them is one in product().
            measure->setParValue("startElem", pair.first->getId());
            measure->setParValue("endElem", pair.second->getId());
            measure->getValueP("manLength")->set(MEASURED_MM);
            measure->getValueP("numElems")->set(1.0);
            manager.objectstorage.objects->add(measure);
            ++measurements;
        }
    }

    void send(manager_type_t sender, command_type_t type, int subject, container_type_t selector)
    {
        CCommand command(type, static_cast<command_subject_t>(subject), selector);
        const norvane::hardware::Serial serial(norvane::bench::BENCH_BOARD);
        CManagerMessage message(Address(serial, sender), Address(serial, MANAGER_TYPE_PLAN), &command);
        // Connects on the first send, and again whenever the connection is found down.
        if (plan.connectionState() != COutbox::CONNECTED) {
            plan.connect();
        }
        plan.send(&message);
    }

    void turns(int count)
    {
        for (int i = 0; i < count; ++i) {
            manager.turn();
            drain();
        }
    }

    // Looks at the state before each turn and stops as soon as it matches, so the work of the
    // awaited state itself has not run yet. Gives up after 1000 turns and returns false.
    bool untilState(TrackplanManager::trackplan_manager_states_t state)
    {
        for (int i = 0; i < 1000 && manager.state() != state; ++i) {
            turns(1);
        }
        return manager.state() == state;
    }

    void drain()
    {
        // Each received message belongs to the caller; the temporary pointer frees it, and a null
        // one ends the loop.
        while (std::unique_ptr<IMessage>(com.receive()) != nullptr) {
        }
    }

    // Declared before the manager, which is built on this board's brain and must be destroyed
    // before it.
    ManagerBenchBoard board;
    norvane::testsupport::InstantDelay delay;
    CInbox com;
    COutbox plan;
    BenchPlanManager manager;
    size_t measurements = 0;
};

// Times exactly one turn per iteration. The rebuild up to INIT_MEASURE and the way back to RUN
// happen with the timer paused.
void product(benchmark::State& state)
{
    const int elements = static_cast<int>(state.range(0));
    PlanWithMeasurements running(elements);
    measurementsOf[elements] = running.measurements;
    for (auto _ : state) {
        state.PauseTiming();
        running.manager.processTrackplan_();
        // untilState returns with INIT_MEASURE reached but not yet worked, which leaves that turn
        // for the timed call below.
        const bool built = running.untilState(TrackplanManager::TRACKPLAN_MANAGER_STATE_INIT_MEASURE);
        state.ResumeTiming();
        running.manager.turn();
        state.PauseTiming();
        // Without this check a turn that filed nothing would pass as a very fast one. Reaching RUN
        // also readies the manager for the next iteration's rebuild.
        if (!built || !running.untilState(TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN) ||
            !running.manager.trackplan_.hasAnyBlockLineDistPropsStored()) {
            state.SkipWithError("the measurements were not applied");
            break;
        }
        state.ResumeTiming();
    }
}

// The layout, the build and the pair search all stay outside the loop, so only the filing is
// timed, with no lookup of the ends.
void plain(benchmark::State& state)
{
    const std::unique_ptr<ReferenceLayout> layout = layoutOf(static_cast<int>(state.range(0)));
    ATrackplan plan;
    plan.setTrackplanElementCatalogue(sharedElementCatalogue());
    LayoutViews views(*layout, plan);
    if (views.build() != 0) {
        state.SkipWithError("save() failed");
        return;
    }
    const std::vector<BlockView*> blocks(views.blockViews.made.begin(), views.blockViews.made.end());
    const auto pairs = delimiterPairs(blocks);
    trackplan::LineDistanceProperties record;
    // The same length and element count as the stored measurements carry, so both ways file like
    // records.
    record.manualLength = norvane::physics::Length(MEASURED_MM, norvane::physics::LENGTH_UNIT_MILLIMETER);
    record.numberOfElements = 1.0;
    for (auto _ : state) {
        for (const auto& pair : pairs) {
            benchmark::DoNotOptimize(plan.addLineDistanceProperties_(pair.first, pair.second, record));
        }
    }
}

// Divides each size's median time by its measurement count. The total is in milliseconds: 2 ms for
// 400 measurements is 0.005 ms, printed as 5.000 us.
void printPerMeasurement(const RunTimesReporter& reporter, const char* kind, const std::vector<int>& sizes)
{
    std::vector<double> perMeasurement;
    for (int size : sizes) {
        double total = 0.0;
        // Only product() fills in the counts; they hold for plain too, as both take the pairs of
        // the same layout. If product did not run, the count is 0 and nothing is printed for that
        // size.
        const size_t count = measurementsOf[size];
        if (!reporter.median(RunTimesReporter::sizedName(kind, size), &total) || count == 0) {
            return;
        }
        perMeasurement.push_back(total / static_cast<double>(count));
        std::printf("measurements %s: %d elements, %zu measurements in %.3f ms, %.3f us per measurement\n", kind,
                    size, count, total, perMeasurement.back() * 1e3);
    }
    // Last size over first: 0.006 ms against 0.005 ms prints 1.2. A value near 1 means the total
    // time grows in step with the number of measurements.
    RunTimesReporter::printRatio(std::string("measurements growth ") + kind,
                                 "time per measurement, " + std::to_string(sizes.back()) + " elements / " +
                                     std::to_string(sizes.front()) + " elements",
                                 perMeasurement.back() / perMeasurement.front());
}

} // namespace

int main(int argc, char** argv)
{
    // Building and filing log every step; the benchmark times the work.
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_OFF);
    // Smallest first, since the growth ratio divides the last entry by the first. The closing
    // ratio names 2000 itself, so that size has to stay in the list.
    const std::vector<int> sizes = {500, 2000};
    RunTimesReporter::registerProductAndPlain(product, plain, sizes);
    RunTimesReporter reporter(RunTimesReporter::TIME_CPU);
    if (!reporter.run(argc, argv)) {
        return 1;
    }
    for (const char* kind : {"product", "plain"}) {
        printPerMeasurement(reporter, kind, sizes);
    }
    // Compares whole medians, not times per measurement; both sides handle the same number of
    // measurements, so the count would cancel out.
    reporter.printMedianRatio("measurements", "2000 elements: applied at INIT_MEASURE / addLineDistanceProperties_",
                              RunTimesReporter::sizedName("product", 2000), RunTimesReporter::sizedName("plain", 2000));
    return 0;
}
