#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "simulation/driver/ModelSpeed.h"
#include "simulation/driver/VirtualDriver.h"
#include "template/Settings.h"
#include "testsupport/TickingClock.h"
#include "tools/ClockSource.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/DrivenTrain.h"
#include "trackplan/tests/support/RecordingTrackplanManager.h"
#include "trackplan/tests/support/ReferenceLayout.h"
#include "trackplan/traintracker/Tracker.h"
#include "trackplan/traintracker/TrackerController.h"
#include "trackplan/traintracker/tests/TrackedLayouts.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::simulation::ModelSpeed;
using norvane::simulation::VirtualDriver;

namespace {

// The blocks a train went through, in order, each once per stay, and how
// far it had run when it came into each.
class BlockSequence {
public:
    void see(int localId, double runMm = 0.0)
    {
        if (localId > 0 && (ids.empty() || ids.back() != localId)) {
            ids.push_back(localId);
            enteredAtMm.push_back(runMm);
        }
    }
    std::vector<int> ids;
    std::vector<double> enteredAtMm;
};

// A layout run by the virtual driver and tracked by the real tracker
// controller, turn by turn as the plan manager runs them: the driver moves
// the trains, the blocks debounce what it reports, the trackers follow.
class TrackingScenario : public ::testing::Test {
protected:
    static const int TURN_MS = 10;

    TrackingScenario() : clock_(100, 0) { Settings::getInstance()->setAutoCorrectTurnouts(true); }

    ~TrackingScenario() override
    {
        tools::ClockSource::getInstance()->replace(&clock_);
        driver_.reset();
        controller_.reset();
    }

    // Every micro element is numbered from 1 in the order it was added,
    // every element from 100, so that no id of 0 names one; a power supply
    // in each listed cell.
    void analyse(std::unique_ptr<ReferenceLayout> layout, const std::vector<TrackplanPosition>& supplyCells)
    {
        layout_ = std::move(layout);
        for (const TrackplanPosition& cell : supplyCells) {
            layout_->add(std::unique_ptr<MicroElement>(new PowerSupply()), cell, TrackplanMicroPosition(0, 0, 0));
        }
        int elementId = 100;
        for (Element* element : layout_->elements()) {
            element->setId(elementId++);
        }
        analyseNumbered(*layout_, plan_);
        controller_.reset(new TrackerController());
        controller_->init(&plan_, &manager_);
        for (Block* block : blocks()) {
            block->registerObserver(controller_.get());
        }
        driver_.reset(new VirtualDriver(plan_));
        countElements();
    }

    // The element counts of the lines come back from the plan manager as
    // measure records, as after a restart.
    void countElements()
    {
        std::list<Signal*> signals;
        std::list<Accessory*> uncouplingTracks;
        RecordingTrackplanManager counter;
        plan_.determineStoreNumOfElements_(signals, uncouplingTracks, &counter);
        for (const LineDistanceProperties& p : counter.requested) {
            plan_.addLineDistanceProperties_(microElement(p.startID), microElement(p.endID), p);
        }
    }

    MicroElement* microElement(int id) const
    {
        for (MicroElement* m : layout_->microElements()) {
            if (m->getId() == id) {
                return m;
            }
        }
        return nullptr;
    }
    Isolator* isolator(int id) const { return dynamic_cast<Isolator*>(microElement(id)); }

    std::vector<Block*> blocks() const
    {
        std::vector<Block*> all;
        for (Segment* segment : plan_.segments()) {
            for (Block* block : segment->blocknet->blocks()) {
                all.push_back(block);
            }
        }
        return all;
    }
    Block* blockWithId(int localId) const
    {
        for (Block* block : blocks()) {
            if (block->getLocalId() == localId) {
                return block;
            }
        }
        return nullptr;
    }
    Block* blockAt(const TrackplanPosition& cell) const
    {
        return trackplan::testsupport::blockAt(plan_.segments().front(), cell);
    }

    // A digital train of 100 mm that runs 209 mm/s at its top speed of
    // 200 km/h, heading forward.
    Train& addTrain(int id)
    {
        trains_.emplace_back();
        Train& train = trains_.back();
        makeDrivenTrain(train, id);
        controller_->addTrain(&train);
        return train;
    }
    Tracker* tracker(const Train& train) const { return controller_->tracker(train.getId()); }

    // The train stands in the block behind the delimiter; once the block
    // shows it, the user puts it there.
    void place(Train& train, Block* block, Isolator* behind)
    {
        ASSERT_EQ(0, driver_->place(&train, block, behind));
        if (Settings::getInstance()->isPureDigital()) {
            // No supply reports it: the user shows where the train stands.
            block->simulatePowerSupplyState(POWER_SUPPLY_POWER_STATE_OCCUPIED);
        }
        run(1.0);
        ASSERT_EQ(BLOCK_STATE_OCCUPIED, block->getBlockState());
        block->placeTrain(train.getId());
        ASSERT_EQ(TrackerBase::TRACKER_STATE_BLOCK, tracker(train)->state());
    }

    static void drive(Train& train, double speedKmh) { train.setSpeedTarget(kmh(speedKmh)); }

    // The line of the block between the two delimiters gets a manual
    // length: its elements times the standard element length, which is what
    // the driver runs on a line without a turnout in it.
    void measureByHand(Block* block, int startId, int endId)
    {
        LineDistanceProperties* line = block->getLDPs(startId, endId);
        ASSERT_NE(nullptr, line);
        line->manualLength = physics::Length(line->numberOfElements * elementMm(), physics::LENGTH_UNIT_MILLIMETER);
        measuredByHand_.push_back(*line);
    }
    static double elementMm() { return Settings::getInstance()->getStandardElementLengthInMm(); }

    // The lengths of the lines the trains ran through from end to end, by
    // their two delimiters, as far as one delimiter lies between each pair
    // of blocks.
    std::map<std::pair<int, int>, double> linesRun() const
    {
        Blocknet* blocknet = plan_.segments().front()->blocknet;
        const auto between = [&](int a, int b) {
            const std::set<Isolator*> delimiters = blocknet->getIsolatorsBetween(blockWithId(a), blockWithId(b));
            return delimiters.size() == 1 ? (*delimiters.begin())->getId() : 0;
        };
        std::map<std::pair<int, int>, double> lines;
        for (const auto& driven : driven_) {
            const BlockSequence& run = driven.second;
            for (size_t i = 1; i + 1 < run.ids.size(); ++i) {
                const int entry = between(run.ids[i - 1], run.ids[i]);
                const int exit = between(run.ids[i], run.ids[i + 1]);
                if (entry != 0 && exit != 0 && entry != exit) {
                    lines[std::make_pair(entry, exit)] = run.enteredAtMm[i + 1] - run.enteredAtMm[i];
                }
            }
        }
        return lines;
    }

    // Every length the trackers asked to store is the one the trains really
    // ran.
    void expectLearntLengthsTrue() const
    {
        const std::map<std::pair<int, int>, double> lines = linesRun();
        for (const LineDistanceProperties& measured : measuredByHand_) {
            const auto run = lines.find(std::make_pair(measured.startID, measured.endID));
            ASSERT_NE(lines.end(), run) << "a line measured by hand was not run through";
            ASSERT_NEAR(run->second, measured.manualLength.get(physics::LENGTH_UNIT_MILLIMETER), 0.01 * run->second)
                << "measured wrongly by hand";
        }
        ASSERT_FALSE(manager_.requested.empty());
        for (const LineDistanceProperties& learnt : manager_.requested) {
            SCOPED_TRACE(std::to_string(learnt.startID) + "-" + std::to_string(learnt.endID));
            const auto run = lines.find(std::make_pair(learnt.startID, learnt.endID));
            ASSERT_NE(lines.end(), run);
            EXPECT_NEAR(run->second, learnt.calculatedLength.get(physics::LENGTH_UNIT_MILLIMETER), 0.03 * run->second);
        }
    }

    // Turns for `seconds`, or until `done`; true when done.
    bool run(double seconds, const std::function<bool()>& done = nullptr)
    {
        const int turns = static_cast<int>(seconds * 1000.0 / TURN_MS + 0.5);
        for (int turn = 0; turn < turns; ++turn) {
            // The driver moves each train at this speed through the turn.
            for (Train& train : trains_) {
                if (!driver_->blocksUnder(&train).empty() && !driver_->isAtDeadEnd(&train)) {
                    runMm_[train.getId()] += ModelSpeed::of(train) * TURN_MS / 1000.0;
                }
            }
            clock_.advanceMicroseconds(TURN_MS * 1000u);
            driver_->step();
            // The reports reach the controller over the bus a turn after
            // the bricks stamped them: none is read as a full wrap old.
            manager_.boardTimestamp = (driver_->timeStamp() + TURN_MS / PowerSupply::TIME_STAMP_TICK_MS) %
                                      PowerSupply::TIME_STAMP_TICKS;
            plan_.task();
            controller_->task();
            for (Train& train : trains_) {
                const std::vector<Block*> under = driver_->blocksUnder(&train);
                if (!under.empty()) {
                    driven_[train.getId()].see(under.front()->getLocalId(), runMm_[train.getId()]);
                }
                if (train.isPlacedOnTrackplan()) {
                    tracked_[train.getId()].see(train.getLastBlockLocalID());
                }
            }
            if (done && done()) {
                return true;
            }
        }
        return false;
    }

    bool shareABlock(const Train& one, const Train& other) const
    {
        const std::vector<Block*> under = driver_->blocksUnder(&one);
        for (Block* block : driver_->blocksUnder(&other)) {
            if (std::find(under.begin(), under.end(), block) != under.end()) {
                return true;
            }
        }
        return false;
    }

    // Drives on until the head of the train has entered `count` more blocks.
    bool runBlocks(const Train& train, size_t count, double limitSeconds = 60.0)
    {
        const size_t until = driven_[train.getId()].ids.size() + count;
        return run(limitSeconds, [&]() { return driven_[train.getId()].ids.size() >= until; });
    }

    // From now on the clock moves a little at every reading, as the real
    // one does while the controller computes.
    void clockTicksWhileComputing() { tools::ClockSource::getInstance()->replace(&ticking_); }

    LayoutSettings settings_;
    QuietLog quietLog_;
    InstalledClock clock_;
    norvane::testsupport::TickingClock ticking_{clock_};
    // The item models of the layout's turnouts; trains know the next one.
    std::deque<Turnout> turnouts_;
    // The supplies of the plan's blocks name the trains in them.
    std::deque<Train> trains_;
    std::unique_ptr<ReferenceLayout> layout_;
    AnalysedTrackplan plan_;
    RecordingTrackplanManager manager_;
    std::unique_ptr<TrackerController> controller_;
    std::unique_ptr<VirtualDriver> driver_;
    std::map<int, BlockSequence> driven_;
    std::map<int, BlockSequence> tracked_;
    // How far each train has run.
    std::map<int, double> runMm_;
    std::vector<LineDistanceProperties> measuredByHand_;
};

// The oval of the reference layouts cut into four blocks by isolators 1
// (1,0 left), 2 (2,1 right), 3 (2,0 right) and 4 (1,1 left): A on top, B the
// right bend, C at the bottom, D the left bend; each fed by a supply.
class OvalScenario : public TrackingScenario {
protected:
    void SetUp() override
    {
        std::unique_ptr<ReferenceLayout> oval = ReferenceLayout::oval();
        oval->addIsolator(TrackplanPosition(2, 0, 0), TrackplanMicroPosition(110, 0, 0));
        oval->addIsolator(TrackplanPosition(1, 1, 0), TrackplanMicroPosition(-110, 0, 0));
        ASSERT_NO_FATAL_FAILURE(analyseOval(std::move(oval)));
    }

    void analyseOval(std::unique_ptr<ReferenceLayout> oval)
    {
        ASSERT_NO_FATAL_FAILURE(analyse(std::move(oval), {TrackplanPosition(1, 0, 0), TrackplanPosition(3, 0, 0),
                                                          TrackplanPosition(2, 1, 0), TrackplanPosition(0, 1, 0)}));
        a_ = blockAt(TrackplanPosition(1, 0, 0));
        b_ = blockAt(TrackplanPosition(3, 0, 0));
        c_ = blockAt(TrackplanPosition(2, 1, 0));
        d_ = blockAt(TrackplanPosition(0, 1, 0));
    }

    Block* a_ = nullptr;
    Block* b_ = nullptr;
    Block* c_ = nullptr;
    Block* d_ = nullptr;
};

} // namespace

TEST_F(OvalScenario, OneTrainIsTrackedRoundTheOvalLearnsAndReverses)
{
    // The line through B is measured by hand; the others only counted.
    measureByHand(b_, 3, 2);

    Train& train = addTrain(7);
    place(train, a_, isolator(1));
    drive(train, 100);
    ASSERT_TRUE(runBlocks(train, 5));
    EXPECT_EQ(driven_[7].ids, tracked_[7].ids);
    EXPECT_EQ((std::vector<int>{a_->getLocalId(), b_->getLocalId(), c_->getLocalId(), d_->getLocalId(),
                                a_->getLocalId(), b_->getLocalId()}),
              driven_[7].ids);
    EXPECT_EQ(TrackerBase::TRACKER_STATE_EXACT, tracker(train)->state());
    EXPECT_GT(train.getPWMPerElement(), 0.0);

    // Stopped and turned round, it is followed back the way it came.
    drive(train, 0);
    ASSERT_TRUE(run(10.0, [&]() { return train.isStopped(); }));
    run(0.5);
    train.requestDrivingDirection(Train::DRIVING_DIRECTION_BACKWARD);
    drive(train, 100);
    ASSERT_TRUE(runBlocks(train, 4));
    EXPECT_EQ(driven_[7].ids, tracked_[7].ids);
    EXPECT_EQ(TrackerBase::TRACKER_STATE_EXACT, tracker(train)->state());
    EXPECT_TRUE(manager_.trackerErrors.empty()) << manager_.trackerErrors.front();

    // The speed learnt on the measured line gives the counted lines the
    // lengths the train really ran.
    expectLearntLengthsTrue();
}

TEST_F(OvalScenario, ATrackerErrorIsReportedAndTheTrainTakenOffTillItIsPlacedAgain)
{
    Train& train = addTrain(7);
    // Saved in a cell of C before an edit of the layout renumbered the
    // blocks: the block the saved number names now is A.
    train.setSegmentID(a_->getSegmentId());
    train.setLastBlockLocalID(a_->getLocalId());
    train.setTrackplanPosition(TrackplanPosition(2, 1, 0), TrackplanMicroPosition(0, 0, 0));
    train.set(true);
    ASSERT_EQ(0, driver_->place(&train, a_, isolator(1)));
    run(1.0);
    a_->placeTrain(7);

    ASSERT_EQ(1u, manager_.trackerErrors.size());
    EXPECT_EQ(0u, manager_.trackerErrors.front().find("!!!! No Track and TrackSegment found !!!! Elem-Pos: "))
        << manager_.trackerErrors.front();
    EXPECT_EQ(TrackerBase::TRACKER_STATE_OFFTRACK, tracker(train)->state());
    EXPECT_FALSE(train.isPlacedOnTrackplan());
    EXPECT_FALSE(train.isSet());
    EXPECT_EQ(0, train.getLastBlockLocalID());
    for (Block* block : blocks()) {
        EXPECT_FALSE(block->occupiedBy(tracker(train))) << block->getLocalId();
        EXPECT_FALSE(block->isReservedFor(tracker(train))) << block->getLocalId();
    }

    // Its saved place forgotten, it is put on its block afresh.
    a_->placeTrain(7);
    ASSERT_EQ(TrackerBase::TRACKER_STATE_BLOCK, tracker(train)->state());
    drive(train, 100);
    ASSERT_TRUE(runBlocks(train, 3));
    EXPECT_EQ(driven_[7].ids, tracked_[7].ids);
    EXPECT_EQ(1u, manager_.trackerErrors.size());
}

TEST_F(OvalScenario, ATrainDeletedBeforeItsTrackerIsForgottenEverywhere)
{
    Train& train = addTrain(7);
    place(train, a_, isolator(1));
    drive(train, 100);
    ASSERT_TRUE(runBlocks(train, 2));
    Tracker* followed = tracker(train);
    ASSERT_EQ(&train, followed->train());

    // Lifted off the layout and deleted at once, before any block reported
    // it gone.
    ASSERT_EQ(0, driver_->remove(&train));
    trains_.pop_back();

    EXPECT_EQ(nullptr, followed->train());
    for (Block* block : blocks()) {
        SCOPED_TRACE(block->getLocalId());
        EXPECT_EQ(nullptr, block->connector()->getTrain());
        EXPECT_FALSE(block->occupiedBy(followed));
        EXPECT_FALSE(block->isReservedFor(followed));
        EXPECT_EQ(0u, block->getObserver()->count(static_cast<IObserver*>(followed)));
    }

    // The controller steps on and drops the tracker; a new train of the
    // same id is followed again.
    run(1.0);
    EXPECT_EQ(nullptr, controller_->tracker(7));
    Train& again = addTrain(7);
    place(again, a_, isolator(1));
    drive(again, 100);
    ASSERT_TRUE(runBlocks(again, 2));
    EXPECT_EQ(tracked_[7].ids.back(), driven_[7].ids.back());
}

// A driving train put on a block by hand, as a browser may at any moment, is
// placed there anew, standing. Time moves while the controller computes, as
// on the board: lifting and setting the train's limits on the way do not
// call each other without end.
TEST_F(OvalScenario, ADrivingTrainPutOnAnotherBlockIsPlacedThereStanding)
{
    clockTicksWhileComputing();
    Train& train = addTrain(7);
    place(train, a_, isolator(1));
    drive(train, 100);
    for (Block* block : {b_, c_, a_, d_}) {
        SCOPED_TRACE(block->getLocalId());
        ASSERT_TRUE(runBlocks(train, 1));
        block->placeTrain(7);
        EXPECT_EQ(TrackerBase::TRACKER_STATE_BLOCK, tracker(train)->state());
        EXPECT_TRUE(train.isPlacedOnTrackplan());
        EXPECT_TRUE(train.getSpeedTarget().isZero());
        EXPECT_EQ(block->getLocalId(), train.getLastBlockLocalID());
        run(0.5);
        drive(train, 100);
    }
    // Trains of every decoder put on blocks where none stands.
    for (decoder_type_t type : {DECODER_TYPE_ANALOG_DC, DECODER_TYPE_MM2_TRAIN, DECODER_TYPE_DCC_TRAIN}) {
        SCOPED_TRACE(type);
        Train& placed = addTrain(10 + type);
        placed.setDecType(type);
        for (Block* block : {d_, c_, b_}) {
            block->placeTrain(placed.getId());
            EXPECT_TRUE(placed.getSpeedTarget().isZero());
            EXPECT_EQ(block->getLocalId(), placed.getLastBlockLocalID());
            drive(placed, 60);
            run(0.5);
            EXPECT_TRUE(placed.isPlacedOnTrackplan());
        }
        controller_->removeTrain(&placed);
    }
    EXPECT_TRUE(manager_.trackerErrors.empty()) << manager_.trackerErrors.front();
}

// A train given its speed beside blocks that are not free is held at 0 by
// the conflict limit, with time moving while the controller computes: the
// limit and its lifting do not call each other, and the train does not move.
TEST_F(OvalScenario, ATrainBesideBlocksThatAreNotFreeIsHeldStanding)
{
    clockTicksWhileComputing();
    Train& standing = addTrain(7);
    place(standing, a_, isolator(1));
    Train& other = addTrain(8);
    place(other, c_, isolator(2));
    for (decoder_type_t type : {DECODER_TYPE_MM2_TRAIN, DECODER_TYPE_ANALOG_DC, DECODER_TYPE_DCC_TRAIN}) {
        SCOPED_TRACE(type);
        Train& held = addTrain(10 + type);
        held.setDecType(type);
        b_->placeTrain(held.getId());
        drive(held, 60);
        run(1.0);
        EXPECT_TRUE(held.isPlacedOnTrackplan());
        EXPECT_TRUE(held.speed().isZero());
        EXPECT_TRUE(held.getSpeedLimit().isZero());
        controller_->removeTrain(&held);
    }
    EXPECT_TRUE(manager_.trackerErrors.empty()) << manager_.trackerErrors.front();
}

TEST_F(OvalScenario, AnalysingAgainTakesTheTrainsOffBeforeTheBlocksGo)
{
    Train& train = addTrain(7);
    place(train, a_, isolator(1));
    drive(train, 100);
    ASSERT_TRUE(runBlocks(train, 2));
    ASSERT_EQ(TrackerBase::TRACKER_STATE_EXACT, tracker(train)->state());

    // The layout is analysed again without the tracker controller being
    // reset first. The train is lifted off and the driver, which holds the
    // old blocks, goes before.
    drive(train, 0);
    ASSERT_TRUE(run(10.0, [&]() { return train.isStopped(); }));
    ASSERT_EQ(0, driver_->remove(&train));
    driver_.reset();
    ASSERT_EQ(0, plan_.save());
    EXPECT_EQ(TrackerBase::TRACKER_STATE_OFFTRACK, tracker(train)->state());
    // Stepped before the train is placed again, the tracker reaches none of
    // the deleted blocks (the sanitizer sees every access).
    controller_->task();

    // Placed on the new blocks, it drives on and is followed.
    a_ = blockAt(TrackplanPosition(1, 0, 0));
    b_ = blockAt(TrackplanPosition(3, 0, 0));
    for (Block* block : blocks()) {
        block->registerObserver(controller_.get());
    }
    driver_.reset(new VirtualDriver(plan_));
    countElements();
    place(train, a_, isolator(1));
    driven_.clear();
    tracked_.clear();
    drive(train, 100);
    ASSERT_TRUE(runBlocks(train, 3));
    EXPECT_EQ(driven_[7].ids, tracked_[7].ids);
    EXPECT_EQ(b_->getLocalId(), driven_[7].ids[1]);
    EXPECT_TRUE(manager_.trackerErrors.empty()) << manager_.trackerErrors.front();
}

namespace {

// Two ovals of eight columns, one above the other, joined by a crossover
// whose two tracks make block X between isolators 5 and 6 on the upper oval
// and 7 and 8 on the lower one; its turnouts lie straight, so each train
// keeps to its oval but both run through X. Upper oval: T (top and right
// bend, from isolator 1 to 2), R (2 to 6), X, L (5 to 1); lower oval: S (3
// to 7), X, E (8 to 4), B (bottom and left bend, 4 to 3).
class CrossoverScenario : public TrackingScenario {
protected:
    void SetUp() override
    {
        std::unique_ptr<ReferenceLayout> ovals = ReferenceLayout::ovalsJoinedByCrossovers(2, 8);
        for (long row : {1, 2}) {
            ovals->addIsolator(TrackplanPosition(2, row, 0), TrackplanMicroPosition(110, 0, 0));
            ovals->addIsolator(TrackplanPosition(5, row, 0), TrackplanMicroPosition(-110, 0, 0));
        }
        turnouts_.emplace_back();
        turnouts_.back().requestState(statemachine::State(STATE_STRAIGHT));
        ovals->groupAt(TrackplanPosition(3, 1, 0))->setItemModel(&turnouts_.back());
        const std::vector<TrackplanPosition> supplies{
            TrackplanPosition(3, 0, 0), TrackplanPosition(6, 1, 0), TrackplanPosition(3, 1, 0),
            TrackplanPosition(0, 1, 0), TrackplanPosition(1, 2, 0), TrackplanPosition(7, 2, 0),
            TrackplanPosition(3, 3, 0)};
        ASSERT_NO_FATAL_FAILURE(analyse(std::move(ovals), supplies));
        t_ = blockAt(TrackplanPosition(3, 0, 0));
        x_ = blockAt(TrackplanPosition(3, 1, 0));
        b_ = blockAt(TrackplanPosition(3, 3, 0));
    }

    Block* t_ = nullptr;
    Block* x_ = nullptr;
    Block* b_ = nullptr;
};

} // namespace

TEST_F(CrossoverScenario, TwoTrainsAreTrackedAndKeptApartInTheSharedBlock)
{
    ASSERT_EQ(7u, blocks().size());
    ASSERT_EQ(x_, blockAt(TrackplanPosition(4, 2, 0)));
    // One line of each oval is measured by hand.
    measureByHand(t_, 1, 2);
    measureByHand(b_, 4, 3);
    Train& upper = addTrain(7);
    Train& lower = addTrain(8);
    place(upper, t_, isolator(1));
    place(lower, b_, isolator(4));
    drive(upper, 100);
    drive(lower, 60);

    bool together = false;
    bool waited = false;
    ASSERT_TRUE(run(120.0, [&]() {
        waited = waited || upper.isConflictCausingSpeedLimit() || lower.isConflictCausingSpeedLimit();
        together = together || shareABlock(upper, lower);
        return driven_[7].ids.size() > 9 && driven_[8].ids.size() > 9;
    }));
    EXPECT_TRUE(waited) << "the trains never met at the crossover";
    EXPECT_FALSE(together) << "two trains in one block";
    for (const Train* train : {&upper, &lower}) {
        SCOPED_TRACE(train->getId());
        EXPECT_EQ(driven_[train->getId()].ids, tracked_[train->getId()].ids);
        EXPECT_EQ(TrackerBase::TRACKER_STATE_EXACT, tracker(*train)->state());
    }
    // A run the other train held up learns no wrong length.
    expectLearntLengthsTrue();
    EXPECT_TRUE(manager_.trackerErrors.empty()) << manager_.trackerErrors.front();
}

namespace {

// The line with the reversing loop of the reference layouts, its line cut
// by isolator 3: block F from the bumper up to isolator 3, block L from
// there through the turnout up to isolators 1 (straight on) and 2 (left),
// and the loop P between them. A digital train on two rails: a block's
// polarity must match the block the train comes from, and where the loop
// closes the blocks face each other.
class ReversingLoopScenario : public TrackingScenario {
protected:
    void SetUp() override
    {
        std::unique_ptr<ReferenceLayout> line = ReferenceLayout::lineWithReversingLoop();
        line->addIsolator(TrackplanPosition(1, 3, 0), TrackplanMicroPosition(110, 0, 0));
        turnouts_.emplace_back();
        turnouts_.back().requestState(statemachine::State(STATE_LEFT));
        line->groupAt(TrackplanPosition(2, 3, 0))->setItemModel(&turnouts_.back());
        ASSERT_NO_FATAL_FAILURE(analyse(std::move(line), {TrackplanPosition(0, 3, 0), TrackplanPosition(2, 3, 0),
                                                          TrackplanPosition(4, 2, 0)}));
        front_ = blockAt(TrackplanPosition(0, 3, 0));
        line_ = blockAt(TrackplanPosition(2, 3, 0));
        loop_ = blockAt(TrackplanPosition(4, 2, 0));
    }

    static bool facing(Block* a, Block* b, Isolator* delimiter)
    {
        return a->blockDirectionIfStartsAt(delimiter) == b->blockDirectionIfStartsAt(delimiter);
    }
    static bool differ(Block* a, Block* b) { return a->connector()->getPolarity() != b->connector()->getPolarity(); }

    Block* front_ = nullptr;
    Block* line_ = nullptr;
    Block* loop_ = nullptr;
};

} // namespace

TEST_F(ReversingLoopScenario, TheLoopInvertsThePolarityOnceAndRestoresIt)
{
    ASSERT_EQ(3u, blocks().size());
    ASSERT_TRUE(facing(line_, loop_, isolator(2)) != facing(line_, loop_, isolator(1)));
    Train& train = addTrain(7);
    // To the bumper, and back: through the turnout's left branch into the
    // loop at isolator 2, round it, out at isolator 1 and back to the bumper.
    place(train, front_, isolator(3));
    drive(train, 100);
    ASSERT_TRUE(run(20.0, [&]() { return driver_->isAtDeadEnd(&train); }));
    drive(train, 0);
    ASSERT_TRUE(run(10.0, [&]() { return train.isStopped(); }));
    train.requestDrivingDirection(Train::DRIVING_DIRECTION_BACKWARD);
    drive(train, 100);

    // Whether the train crossed each delimiter without a short (the
    // polarities differ exactly where the blocks face each other) and how
    // the turnout lay then; and each change of the loop's polarity against
    // the line's.
    const std::vector<int> crossed{3, 2, 1, 3};
    std::vector<bool> withoutShort;
    std::vector<int> turnoutStates;
    std::vector<bool> loopInverted{false};
    bool straddled = false;
    ASSERT_TRUE(run(60.0, [&]() {
        const std::vector<Block*> under = driver_->blocksUnder(&train);
        if (under.size() == 2 && !straddled && withoutShort.size() < crossed.size()) {
            Isolator* delimiter = isolator(crossed[withoutShort.size()]);
            withoutShort.push_back(facing(under[0], under[1], delimiter) == differ(under[0], under[1]));
            turnoutStates.push_back(turnouts_.back().getState());
        }
        straddled = under.size() == 2;
        if (loopInverted.back() != differ(line_, loop_)) {
            loopInverted.push_back(differ(line_, loop_));
        }
        return driver_->isAtDeadEnd(&train);
    }));

    EXPECT_EQ(std::vector<bool>(crossed.size(), true), withoutShort);
    EXPECT_EQ((std::vector<bool>{false, true, false}), loopInverted);
    // The tracker set the turnout for the way out of the loop in time.
    EXPECT_EQ((std::vector<int>{STATE_LEFT, STATE_LEFT, STATE_STRAIGHT, STATE_STRAIGHT}), turnoutStates);
    const std::vector<int> route{front_->getLocalId(), line_->getLocalId(), loop_->getLocalId(), line_->getLocalId(),
                                 front_->getLocalId()};
    EXPECT_EQ(route, driven_[7].ids);
    EXPECT_EQ(driven_[7].ids, tracked_[7].ids);
    EXPECT_TRUE(manager_.trackerErrors.empty()) << manager_.trackerErrors.front();
}

// Each train starts with both neighbour blocks reserved or waited for:
// the first gets them, runs into B and stops there, the second waits in C
// for B; neither tracker takes the other train's moves for its own. Once
// the first has backed into A, the second gets both its neighbours and runs
// into D, up to A.
TEST_F(OvalScenario, TwoTrainsStartingTogetherAreEachFollowedAndNeverShareABlock)
{
    Train& first = addTrain(7);
    Train& second = addTrain(8);
    place(first, a_, isolator(1));
    place(second, c_, isolator(2));
    drive(first, 100);
    drive(second, 100);

    bool together = false;
    const auto apart = [&]() {
        together = together || shareABlock(first, second);
        return false;
    };
    run(30.0, apart);
    EXPECT_EQ((std::vector<int>{a_->getLocalId(), b_->getLocalId()}), driven_[7].ids);
    EXPECT_EQ(std::vector<int>{c_->getLocalId()}, driven_[8].ids);
    for (Train* train : {&first, &second}) {
        SCOPED_TRACE(train->getId());
        EXPECT_TRUE(train->isStopped());
        EXPECT_TRUE(train->isConflictCausingSpeedLimit());
        EXPECT_EQ(driven_[train->getId()].ids, tracked_[train->getId()].ids);
    }

    first.requestDrivingDirection(Train::DRIVING_DIRECTION_BACKWARD);
    drive(first, 20);
    ASSERT_TRUE(run(20.0, [&]() {
        apart();
        return driven_[7].ids.size() == 3 && driver_->blocksUnder(&first).size() == 1;
    }));
    drive(first, 0);
    run(60.0, apart);
    EXPECT_FALSE(together) << "two trains in one block";
    EXPECT_EQ((std::vector<int>{a_->getLocalId(), b_->getLocalId(), a_->getLocalId()}), driven_[7].ids);
    EXPECT_EQ((std::vector<int>{c_->getLocalId(), d_->getLocalId()}), driven_[8].ids);
    for (Train* train : {&first, &second}) {
        SCOPED_TRACE(train->getId());
        EXPECT_TRUE(train->isStopped());
        EXPECT_EQ(driven_[train->getId()].ids, tracked_[train->getId()].ids);
    }
    EXPECT_TRUE(manager_.trackerErrors.empty()) << manager_.trackerErrors.front();
}

namespace {

// The same oval driven digitally only: contacts 1 to 4 in place of the
// isolators delimit the same blocks.
class ContactOvalScenario : public OvalScenario {
protected:
    void SetUp() override
    {
        Settings::getInstance()->setPureDigital(true);
        ASSERT_NO_FATAL_FAILURE(analyseOval(contactOval()));
    }

    SensorSwitch* contact(int id) const { return dynamic_cast<SensorSwitch*>(microElement(id)); }
};

} // namespace

TEST_F(ContactOvalScenario, ATrainTurnedRoundOverAClosedContactIsFollowedBack)
{
    Train& train = addTrain(7);
    place(train, a_, contact(1));
    drive(train, 100);
    ASSERT_TRUE(runBlocks(train, 1));
    // Stopped with its head just past contact 3: the contact stays closed.
    drive(train, 0);
    ASSERT_TRUE(run(10.0, [&]() { return train.isStopped(); }));
    run(0.5);
    ASSERT_EQ((std::vector<int>{a_->getLocalId(), b_->getLocalId()}), tracked_[7].ids);
    ASSERT_NE(SWITCH_PRESSED_OFF, contact(3)->getPressed());

    train.requestDrivingDirection(Train::DRIVING_DIRECTION_BACKWARD);
    drive(train, 100);
    ASSERT_TRUE(runBlocks(train, 3));
    EXPECT_EQ((std::vector<int>{a_->getLocalId(), b_->getLocalId(), a_->getLocalId(), d_->getLocalId(),
                                c_->getLocalId()}),
              driven_[7].ids);
    EXPECT_EQ(driven_[7].ids, tracked_[7].ids);
    EXPECT_TRUE(manager_.trackerErrors.empty()) << manager_.trackerErrors.front();
}
