#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/IBlockTracker.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/RecordingTrackplanManager.h"
#include "trackplan/tests/support/ReferenceLayout.h"
#include "trackplan/traintracker/Tracker.h"
#include "trackplan/traintracker/tests/TrackedLayouts.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;

namespace {

// The tracker of another train, which only queues for blocks.
class OtherTracker : public IBlockTracker {
public:
    Train* train() const override { return train__.get(); }
    void processUpdate(Observable*) override {}

private:
    std::unique_ptr<Train> train__{new Train()};
};

// A tracker whose learnt segment times the test reads.
class OpenTracker : public Tracker {
public:
    OpenTracker(Train* train, Trackplan* plan, ITrackplanManager* manager)
        : TrackerBase(train, plan), Tracker(train, plan, manager)
    {
    }
    using TrackerBase::pwmTimes_;
};

double millimetres(const physics::Length& length)
{
    return length.get(physics::LENGTH_UNIT_MILLIMETER);
}

// One digital train on an analysed layout whose blocks are each fed by a
// supply of their own. The test moves the train from block to block by
// switching the supplies, on a clock it moves itself, and steps blocks and
// tracker as the plan manager does every turn. The train runs at constant
// speeds, so its PWM changes only when the test changes the speed.
class LayoutRun : public ::testing::Test {
protected:
    LayoutRun() : clock_(1000, 0)
    {
        train_.setId(1);
        train_.setDecType(DECODER_TYPE_DCC_TRAIN);
        train_.pwmMin = 100;
        train_.pwmMax = 900;
        train_.setTopSpeed(kmh(200));
        train_.setMaxAcceleration(50);
        train_.setMaxDeceleration(50);
    }
    ~LayoutRun() override { tracker_.reset(); }

    // Numbers the isolators from 1 in the order they were added.
    void analyse(std::unique_ptr<ReferenceLayout> layout)
    {
        layout_ = std::move(layout);
        analyseNumbered(*layout_, plan_);
        if (HasFatalFailure()) {
            return;
        }
        plugSupplies();
        tracker_.reset(new OpenTracker(&train_, &plan_, &manager_));
    }

    // As the plan manager does after an edit: every train taken off, the
    // plan analysed anew.
    void rebuild()
    {
        tracker_->remove();
        ASSERT_EQ(0, plan_.save());
        supplies_.clear();
        plugSupplies();
    }

    // A supply stands in a cell of its block, where a train put on the block
    // is placed.
    void plugSupplies()
    {
        segment_ = plan_.segments().front();
        for (Block* block : segment_->blocknet->blocks()) {
            for (Element* element : layout_->elements()) {
                if (block->hasElement(element)) {
                    supplies_[block].reset(new PowerSupply());
                    supplies_[block]->setPosition(element->position(), TrackplanMicroPosition(0, 0, 0));
                    block->plugIn(supplies_[block].get());
                    break;
                }
            }
        }
    }

    Block* blockAt(long x, long y) { return trackplan::testsupport::blockAt(segment_, TrackplanPosition(x, y, 0)); }

    // Turns of 10 ms, as the plan manager runs them.
    void run(double seconds)
    {
        const int turns = static_cast<int>(seconds * 100.0 + 0.5);
        for (int turn = 0; turn < turns; ++turn) {
            clock_.advanceMicroseconds(10000u);
            plan_.task();
            tracker_->task();
        }
    }
    void occupy(Block* block) { supplies_[block]->setConsumptionState(POWER_SUPPLY_CONSUMPTION_HIGH); }
    void leave(Block* block) { supplies_[block]->setConsumptionState(POWER_SUPPLY_CONSUMPTION_NONE); }
    // The brick's time stamp of the next report of the block.
    void stamp(Block* block, int timestamp)
    {
        supplies_[block]->setTimeStamp(timestamp);
        supplies_[block]->setTimeStampPresent(true);
    }

    // Puts the train on the block and lets it drive off.
    void placeAndDrive(Block* block, double speedKmh)
    {
        occupy(block);
        run(0.1);
        tracker_->placeOnBlock(block);
        // The train takes its time base standing.
        run(0.1);
        driveAt(speedKmh);
        run(0.5);
    }

    // At once, at a measured 2 mm/s per km/h; the train reports its
    // position as it moves.
    void driveAt(double speedKmh)
    {
        train_.hardSetSpeed(kmh(speedKmh));
        train_.setSpeedTarget(kmh(speedKmh));
        train_.setVTrainMRwS(2.0 * speedKmh, false);
    }
    void stop()
    {
        train_.hardSetSpeed(kmh(0));
        train_.setSpeedTarget(kmh(0));
    }

    // The head enters the block, the rear leaves the one before 0.1 s
    // later.
    void enter(Block* into, Block* from)
    {
        occupy(into);
        run(0.1);
        leave(from);
    }

    // Every track segment of the rail net.
    std::vector<TrackSegment*> trackSegments()
    {
        std::vector<TrackSegment*> all;
        for (Track* track : segment_->railnet->edges()) {
            for (TrackSegment* trackSegment : track->edges()) {
                all.push_back(trackSegment);
            }
        }
        return all;
    }

    InstalledClock clock_;
    LayoutSettings settings_;
    // The blocks unplug their supplies when the plan goes.
    std::map<Block*, std::unique_ptr<PowerSupply>> supplies_;
    // The turnout of a layout that has one; it outlives plan and tracker.
    Turnout turnout_;
    std::unique_ptr<ReferenceLayout> layout_;
    AnalysedTrackplan plan_;
    Segment* segment_ = nullptr;
    RecordingTrackplanManager manager_;
    // Goes before the layout: a train taken off is named by no supply.
    Train train_;
    std::unique_ptr<OpenTracker> tracker_;
};

// The oval of the reference layouts with two more isolators: isolators 1
// (1,0 left), 2 (2,1 right), 3 (2,0 right) and 4 (1,1 left) make four
// blocks, A (top left), B (right bend), C (bottom right) and D (left bend),
// as a train driving clockwise from A meets them.
class OvalRun : public LayoutRun {
protected:
    void SetUp() override
    {
        std::unique_ptr<ReferenceLayout> oval = ReferenceLayout::oval();
        oval->addIsolator(TrackplanPosition(2, 0, 0), TrackplanMicroPosition(110, 0, 0));
        oval->addIsolator(TrackplanPosition(1, 1, 0), TrackplanMicroPosition(-110, 0, 0));
        analyse(std::move(oval));
        nameBlocks();
    }

    void nameBlocks()
    {
        a_ = blockAt(1, 0);
        b_ = blockAt(3, 0);
        c_ = blockAt(2, 1);
        d_ = blockAt(0, 1);
    }

    void placeAndDrive() { LayoutRun::placeAndDrive(a_, 100.0); }

    // Placed in A, the train drives through B into C.
    void driveIntoC()
    {
        placeAndDrive();
        run(2.0);
        enter(b_, a_);
        run(2.0);
        enter(c_, b_);
    }

    // The line from isolator 3 to 2 through B has a manual length of
    // 500 mm, the line from 2 to 4 through C only its element count.
    void knowLines()
    {
        LineDistanceProperties manual;
        manual.manualLength = physics::Length(500.0, physics::LENGTH_UNIT_MILLIMETER);
        manual.numberOfElements = 3;
        b_->setLDPs(3, 2, manual);
        LineDistanceProperties unknown;
        unknown.numberOfElements = 1;
        c_->setLDPs(2, 4, unknown);
    }

    // The one length learnt: C's line, calculated from the speed learnt on
    // B's line.
    void expectLengthLearntForC(double calculatedMm)
    {
        ASSERT_EQ(1u, manager_.requested.size()) << "the manual line gets no other length";
        const LineDistanceProperties& learnt = manager_.requested.front();
        EXPECT_EQ(2, learnt.startID);
        EXPECT_EQ(4, learnt.endID);
        EXPECT_EQ(1.0, learnt.numberOfElements);
        EXPECT_NEAR(calculatedMm, millimetres(learnt.calculatedLength), 1e-6);
        EXPECT_EQ(0.0, millimetres(learnt.estimatedLength));
        EXPECT_EQ(0.0, millimetres(learnt.manualLength));
    }

    Block* a_ = nullptr;
    Block* b_ = nullptr;
    Block* c_ = nullptr;
    Block* d_ = nullptr;
};

} // namespace

TEST_F(OvalRun, FollowsTheTrainBlockByBlockAroundTheOval)
{
    placeAndDrive();
    ASSERT_EQ(TrackerBase::TRACKER_STATE_BLOCK, tracker_->state());
    EXPECT_TRUE(b_->isReservedFor(tracker_.get()));
    EXPECT_TRUE(d_->isReservedFor(tracker_.get()));

    const std::vector<TrackerBase::tracker_state_t> states = {
        TrackerBase::TRACKER_STATE_TRACK, TrackerBase::TRACKER_STATE_EXACT, TrackerBase::TRACKER_STATE_EXACT,
        TrackerBase::TRACKER_STATE_EXACT, TrackerBase::TRACKER_STATE_EXACT};
    const std::vector<Block*> route = {b_, c_, d_, a_, b_};
    const std::vector<Block*> ahead = {c_, d_, a_, b_, c_};
    Block* from = a_;
    for (size_t i = 0; i < route.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(route[i]->getLocalId()));
        run(2.0);
        enter(route[i], from);
        EXPECT_EQ(states[i], tracker_->state());
        EXPECT_EQ(route[i]->getLocalId(), train_.getLastBlockLocalID());
        EXPECT_TRUE(route[i]->occupiedBy(tracker_.get()));
        EXPECT_TRUE(ahead[i]->isReservedFor(tracker_.get())) << "the block ahead is reserved";
        run(1.5);
        EXPECT_FALSE(from->occupiedBy(tracker_.get())) << "the block left is released";
        EXPECT_FALSE(from->isReservedFor(tracker_.get()));
        from = route[i];
    }
    EXPECT_TRUE(manager_.trackerErrors.empty());
}

TEST_F(OvalRun, LearnsSegmentTimesFromTheRunBetweenTwoDelimiters)
{
    placeAndDrive();
    run(2.0);
    enter(b_, a_);
    run(2.4);
    // From isolator 3 to isolator 2 the train runs over one track segment of
    // four cells, three element lengths, in 2.5 s at PWM 500 (100 km/h of
    // 200 between PWM 100 and 900): 1.25 PWM-seconds. Without the last 0.5 s
    // that is 2.0 s x 0.5 / 3 = 1/3 per element.
    EXPECT_NEAR(2.5, train_.timeAfterPoint(), 1e-9);
    EXPECT_NEAR(1.25, train_.pwmAfterPoint(), 1e-9);
    occupy(c_);
    const double perElement = 1.0 / 3.0;
    EXPECT_NEAR(perElement, train_.getPWMPerElement(), 1e-9);
    EXPECT_EQ(TrackerBase::TRACKER_STATE_EXACT, tracker_->state());

    // The first learnt value estimates every segment of the rail net: its
    // five segments are three of one element, one of two and the one of
    // three run through.
    ASSERT_EQ(trackSegments().size(), tracker_->pwmTimes_.size());
    std::vector<double> times;
    for (const auto& time : tracker_->pwmTimes_) {
        times.push_back(time.second);
    }
    std::sort(times.begin(), times.end());
    const std::vector<double> expected = {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    ASSERT_EQ(expected.size(), times.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i], times[i], 1e-9) << i;
    }

    // A later run changes only the segments run through: isolator 2 to 4.
    const std::map<TrackSegment*, double> before = tracker_->pwmTimes_;
    run(0.1);
    leave(b_);
    driveAt(50.0);
    run(3.0);
    occupy(d_);
    ASSERT_NE(perElement, train_.getPWMPerElement());
    int changed = 0;
    for (const auto& time : tracker_->pwmTimes_) {
        changed += time.second != before.at(time.first) ? 1 : 0;
    }
    EXPECT_EQ(1, changed);
}

TEST_F(OvalRun, LearnsNothingFromARunShorterThanHalfASecond)
{
    placeAndDrive();
    run(2.0);
    enter(b_, a_);
    run(0.2);
    occupy(c_);
    // Half a second is not counted: shorter runs would give negative times.
    EXPECT_EQ(0.0, train_.getPWMPerElement());
    EXPECT_TRUE(tracker_->pwmTimes_.empty());
    EXPECT_EQ(TrackerBase::TRACKER_STATE_TRACK, tracker_->state()) << "no element-wise tracking without times";
    EXPECT_TRUE(manager_.trackerErrors.empty());

    run(0.1);
    leave(b_);
    run(2.0);
    occupy(d_);
    EXPECT_GT(train_.getPWMPerElement(), 0.0);
    EXPECT_EQ(TrackerBase::TRACKER_STATE_EXACT, tracker_->state());
}

TEST_F(OvalRun, AStandingTrainGivesUpItsReservationAheadAfterTwoSecondsAndTakesItAgainToDrive)
{
    placeAndDrive();
    run(2.0);
    enter(b_, a_);
    run(1.5);
    ASSERT_TRUE(c_->isReservedFor(tracker_.get()));

    stop();
    run(1.5);
    EXPECT_TRUE(c_->isReservedFor(tracker_.get())) << "kept for 2 s";
    run(1.0);
    EXPECT_FALSE(c_->isReservedFor(tracker_.get()));
    EXPECT_EQ(BLOCK_STATE_FREE, c_->getBlockState());

    driveAt(100.0);
    run(0.5);
    EXPECT_TRUE(c_->isReservedFor(tracker_.get()));
    EXPECT_TRUE(manager_.trackerErrors.empty());
}

TEST_F(OvalRun, WaitsWithAConflictLimitForAnOccupiedBlockAheadAndGoesOnWhenItFrees)
{
    placeAndDrive();
    occupy(c_);
    run(2.0);
    enter(b_, a_);
    EXPECT_TRUE(train_.isConflictCausingSpeedLimit());
    EXPECT_FALSE(c_->isReservedFor(tracker_.get()));

    leave(c_);
    run(1.5);
    EXPECT_TRUE(c_->isReservedFor(tracker_.get()));
    EXPECT_FALSE(train_.isConflictCausingSpeedLimit());

    run(1.0);
    enter(c_, b_);
    EXPECT_EQ(c_->getLocalId(), train_.getLastBlockLocalID());
    EXPECT_TRUE(d_->isReservedFor(tracker_.get()));
    EXPECT_TRUE(manager_.trackerErrors.empty());
}

TEST_F(OvalRun, ReversingTurnsTheTrackerRoundAndStopsTheTrainUntilItDrivesAgain)
{
    driveIntoC();
    run(1.5);
    ASSERT_EQ(TrackerBase::TRACKER_STATE_EXACT, tracker_->state());
    ASSERT_TRUE(d_->isReservedFor(tracker_.get()));

    train_.requestDrivingDirection(Train::DRIVING_DIRECTION_BACKWARD);
    EXPECT_TRUE(train_.getSpeedTarget().isZero());
    EXPECT_FALSE(d_->isReservedFor(tracker_.get()));
    EXPECT_EQ(c_->getLocalId(), train_.getLastBlockLocalID());
    EXPECT_TRUE(manager_.trackerErrors.empty());

    // Driving again, the train reserves the block behind it, and follows
    // into it.
    driveAt(100.0);
    run(0.5);
    EXPECT_TRUE(b_->isReservedFor(tracker_.get()));
    run(1.5);
    enter(b_, c_);
    EXPECT_EQ(b_->getLocalId(), train_.getLastBlockLocalID());
    EXPECT_TRUE(a_->isReservedFor(tracker_.get()));
    run(1.5);
    EXPECT_FALSE(c_->occupiedBy(tracker_.get()));
    EXPECT_TRUE(manager_.trackerErrors.empty());
}

TEST_F(OvalRun, KeepsTheBlockOfATrainStandingUndetectedAndReleasesItWhenTheTrainMovesOn)
{
    knowLines();
    placeAndDrive();
    run(2.0);
    enter(b_, a_);
    run(1.0);
    // Dirty wheels: B reports free while the train is still in it.
    leave(b_);
    run(1.5);
    EXPECT_TRUE(b_->isReservedFor(tracker_.get()));
    EXPECT_EQ(b_->getLocalId(), train_.getLastBlockLocalID());

    run(0.5);
    occupy(c_);
    EXPECT_EQ(c_->getLocalId(), train_.getLastBlockLocalID());
    EXPECT_FALSE(b_->isReservedFor(tracker_.get())) << "the block left is not kept";
    EXPECT_FALSE(b_->occupiedBy(tracker_.get()));
    EXPECT_EQ(BLOCK_STATE_FREE, b_->getBlockState());

    // The free report spoilt the run's timing: no speed, so no length.
    run(2.0);
    occupy(d_);
    EXPECT_TRUE(manager_.requested.empty());
    EXPECT_TRUE(manager_.trackerErrors.empty());
}

TEST_F(OvalRun, AnotherTrainEnteringTheBlockAheadDoesNotDisturbTheMeasuredRun)
{
    knowLines();
    OtherTracker other;
    c_->askForReservation(&other);
    // Shunting, the train is not stopped while it waits for C.
    train_.setShunt(true);
    LayoutRun::placeAndDrive(a_, 10.0);
    run(2.0);
    enter(b_, a_);
    run(0.9);
    occupy(c_);
    run(1.0);
    c_->releaseReservation(&other);
    leave(c_);
    run(1.5);
    ASSERT_TRUE(c_->isReservedFor(tracker_.get()));
    run(0.5);
    // The run from B's entry to C's took 4 s over B's manual 500 mm.
    enter(c_, b_);
    run(3.9);
    occupy(d_);
    expectLengthLearntForC(500.0 / 4.0 * 4.0);
    EXPECT_TRUE(manager_.trackerErrors.empty());
}

TEST_F(OvalRun, FollowsATrainPutOnTheLayoutAgainAfterItWasRebuilt)
{
    knowLines();
    driveIntoC();
    run(1.0);
    ASSERT_EQ(TrackerBase::TRACKER_STATE_EXACT, tracker_->state());

    rebuild();
    nameBlocks();
    knowLines();
    EXPECT_EQ(TrackerBase::TRACKER_STATE_OFFTRACK, tracker_->state());
    leave(a_);
    leave(b_);
    leave(c_);
    run(1.5);

    // Nothing of the run before counts; the first run after placing is
    // measured from B on.
    placeAndDrive();
    run(2.0);
    enter(b_, a_);
    EXPECT_EQ(TrackerBase::TRACKER_STATE_TRACK, tracker_->state());
    run(1.94);
    enter(c_, b_);
    EXPECT_EQ(TrackerBase::TRACKER_STATE_EXACT, tracker_->state());
    run(3.86);
    occupy(d_);
    expectLengthLearntForC(500.0 / 2.04 * 3.96);
    EXPECT_TRUE(manager_.trackerErrors.empty());
}

TEST_F(OvalRun, LogsWhatHappensNotEveryTurn)
{
    driveIntoC();
    run(1.0);
    ASSERT_EQ(TrackerBase::TRACKER_STATE_EXACT, tracker_->state());
    const std::string log = norvane::testsupport::capturedOutput([&] { run(5.0); });
    const long lines = std::count(log.begin(), log.end(), '\n');
    EXPECT_LT(lines, 50) << "500 turns:\n" << log;
}

// The oval driven digitally only: sensor switches delimit its four blocks
// A to D, at the places of the isolators above, and a pressed sensor switch
// stands in for the occupancy report of the block beyond it.
class SensorOvalRun : public LayoutRun {
protected:
    void SetUp() override
    {
        Settings::getInstance()->setPureDigital(true);
        analyse(contactOval(&sensors_));
        a_ = blockAt(1, 0);
        b_ = blockAt(3, 0);
        c_ = blockAt(2, 1);
    }

    // The train runs over sensor switch n (1 to 4).
    void press(int n)
    {
        sensors_.at(n - 1)->setPressed(SWITCH_PRESSED_FORWARD);
        sensors_.at(n - 1)->setPressed(SWITCH_PRESSED_OFF);
    }

    std::vector<SensorSwitch*> sensors_;
    Block* a_ = nullptr;
    Block* b_ = nullptr;
    Block* c_ = nullptr;
};

TEST_F(SensorOvalRun, APressedSensorSwitchMovesTheTrainIntoTheBlockBeyondIt)
{
    placeAndDrive(a_, 100.0);
    run(2.0);
    press(3);
    EXPECT_EQ(TrackerBase::TRACKER_STATE_TRACK, tracker_->state());
    EXPECT_EQ(b_->getLocalId(), train_.getLastBlockLocalID());
    EXPECT_TRUE(b_->occupiedBy(tracker_.get()));
    EXPECT_TRUE(c_->isReservedFor(tracker_.get()));
    run(1.5);
    EXPECT_FALSE(a_->occupiedBy(tracker_.get())) << "the block left is simulated free";

    run(1.0);
    press(2);
    EXPECT_EQ(TrackerBase::TRACKER_STATE_EXACT, tracker_->state());
    EXPECT_EQ(c_->getLocalId(), train_.getLastBlockLocalID());
    EXPECT_TRUE(manager_.trackerErrors.empty());
}

TEST_F(SensorOvalRun, TheSupplyOfTheBlockLeftNamesTheTrainNoMore)
{
    placeAndDrive(a_, 100.0);
    run(2.0);
    press(3);
    run(1.5);
    ASSERT_FALSE(a_->occupiedBy(tracker_.get()));
    EXPECT_EQ(nullptr, supplies_[a_]->getTrain());
    EXPECT_EQ(&train_, supplies_[b_]->getTrain());
    tracker_->remove();
    for (const auto& supply : supplies_) {
        EXPECT_EQ(nullptr, supply.second->getTrain()) << supply.first->getLocalId();
    }
}

// A line from a bumper into a turnout whose two branches end at bumpers:
// block X (0..2), the block Y of the turnout (3..7) and a block on each
// branch, S straight on (8,1), L to the left (8,0).
class BranchRun : public LayoutRun {
protected:
    void SetUp() override
    {
        std::unique_ptr<ReferenceLayout> line(new ReferenceLayout("branch"));
        line->placeAll({
            {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 1, 0}, 270},
            {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {1, 1, 0}, 90},
            {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {2, 1, 0}, 90},
            {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {3, 1, 0}, 90},
            {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {4, 1, 0}, 90},
            {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {5, 1, 0}, 90},
            {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {6, 1, 0}, 90},
            {TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, {7, 1, 0}, 90},
            {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, {8, 1, 0}, 90},
            {TRACKPLAN_ELEMENT_TYPE_BUMPER, {9, 1, 0}, 90},
            {TRACKPLAN_ELEMENT_TYPE_CURVE45, {8, 0, 0}, 45},
            {TRACKPLAN_ELEMENT_TYPE_BUMPER, {9, 0, 0}, 90},
        });
        line->addIsolator(TrackplanPosition(2, 1, 0), TrackplanMicroPosition(110, 0, 0));
        line->addIsolator(TrackplanPosition(8, 1, 0), TrackplanMicroPosition(-110, 0, 0));
        line->addIsolator(TrackplanPosition(8, 0, 0), TrackplanMicroPosition(-80, 80, 0));
        line->groupAt(TrackplanPosition(7, 1, 0))->setItemModel(&turnout_);
        turnout_.requestState(statemachine::State(STATE_STRAIGHT));
        analyse(std::move(line));
        x_ = blockAt(1, 1);
        y_ = blockAt(5, 1);
        s_ = blockAt(9, 1);
        l_ = blockAt(9, 0);
    }

    Block* x_ = nullptr;
    Block* y_ = nullptr;
    Block* s_ = nullptr;
    Block* l_ = nullptr;
};

TEST_F(BranchRun, ATurnoutThatChangesTheRouteAheadMovesTheReservationToTheOtherBranch)
{
    placeAndDrive(x_, 30.0);
    run(2.0);
    enter(y_, x_);
    run(1.5);
    ASSERT_EQ(TrackerBase::TRACKER_STATE_TRACK, tracker_->state());
    EXPECT_TRUE(s_->isReservedFor(tracker_.get()));
    EXPECT_FALSE(turnout_.locked()) << "still beyond the stop way";

    turnout_.requestState(statemachine::State(STATE_LEFT));
    EXPECT_FALSE(s_->isReservedFor(tracker_.get()));
    EXPECT_TRUE(l_->isReservedFor(tracker_.get()));

    // Beyond the siding there is only the bumper.
    run(2.0);
    enter(l_, y_);
    EXPECT_EQ(l_->getLocalId(), train_.getLastBlockLocalID());
    for (Block* block : {x_, y_, s_}) {
        EXPECT_FALSE(block->isReservedFor(tracker_.get()));
    }
    EXPECT_TRUE(manager_.trackerErrors.empty());
}

// An analog train put on the turnout block, whose direction is defined,
// takes the one delimiter ahead (into X) as its next and X as its next
// block. X ends at a bumper: once the train is in X, X must not stay its
// block ahead, or the stopping train would stop watching the block it is in.
TEST_F(BranchRun, AnAnalogTrainDrivingIntoADeadEndKeepsWatchingItsBlock)
{
    train_.setDecType(DECODER_TYPE_ANALOG_DC);
    ASSERT_EQ(0, y_->setPolarityInvert(false));
    placeAndDrive(y_, 30.0);
    run(1.0);
    ASSERT_TRUE(x_->isReservedFor(tracker_.get()));
    enter(x_, y_);
    ASSERT_EQ(x_->getLocalId(), train_.getLastBlockLocalID());

    stop();
    run(3.0);
    EXPECT_EQ(1u, x_->getObserver()->count(tracker_.get()));
    EXPECT_TRUE(x_->occupiedBy(tracker_.get()));
    EXPECT_TRUE(manager_.trackerErrors.empty());
}

// The head reaches C 2.04 s after B and D 3.96 s after C; C's report may
// carry a brick time stamp. The speed learnt on B's line, which has a
// manual length, gives C's line a calculated length.
struct DelayCase {
    const char* name;
    int boardTimestamp;
    int brickTimestamp;  // -1: the report has none
    double calculatedMm; // 0: no length learnt
};

void PrintTo(const DelayCase& delay, std::ostream* out)
{
    *out << delay.name;
}

class ReportDelay : public OvalRun, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(ReportDelay, CorrectsTheCrossingTimeByTheAgeOfTheReport)
{
    const DelayCase& delay = GetParam();
    knowLines();
    manager_.boardTimestamp = delay.boardTimestamp;

    placeAndDrive();
    run(2.0);
    enter(b_, a_);
    run(1.94);
    if (delay.brickTimestamp >= 0) {
        stamp(c_, delay.brickTimestamp);
    }
    enter(c_, b_);
    EXPECT_FALSE(train_.getSpeedMRwS().isLesserThenZero()) << "no negative speed from a negative run time";
    run(3.86);
    occupy(d_);

    if (delay.calculatedMm == 0.0) {
        EXPECT_TRUE(manager_.requested.empty());
        return;
    }
    expectLengthLearntForC(delay.calculatedMm);
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, ReportDelay,
    ::testing::Values(
        // 994 ticks read at board time 3: (3 - 994 + 999) x 5 ms = 40 ms,
        // so the runs took 2.0 s and 4.0 s: the board's stamps wrap after 998.
        DelayCase{"wrapped", 3, 994, 500.0 / 2.0 * 4.0},
        // 999 is no stamp of the board's time base: no age to subtract.
        DelayCase{"beyondTheCycle", 3, 999, 500.0 / 2.04 * 3.96},
        DelayCase{"noBrickStamp", 3, -1, 500.0 / 2.04 * 3.96},
        // Read in the 5 ms tick it was stamped in: no age to subtract.
        DelayCase{"readInItsOwnTick", 3, 3, 500.0 / 2.04 * 3.96},
        // -1: the board has no time base, so there is no age to subtract.
        DelayCase{"noTimeBase", -1, 995, 500.0 / 2.04 * 3.96},
        // A report older than the run itself gives no speed at all.
        DelayCase{"olderThanTheRun", 3, 4, 0.0}),
    [](const ::testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });
