/*
 * Tests the layers of the tracker from the bottom up: the common base that follows a train and
 * gives back turnouts, the block half that records occupied, reserved and desired blocks, and the
 * controller that keeps one tracker per train. They share an oval cut into two blocks with a power
 * supply each, and the train a supply reports shows who holds its block. Block states are set by
 * hand where a test needs a block to count as occupied. The controller tests register a controller
 * at the blocks, so that placing a train runs through the notification of the block to the tracker
 * of that train. The removal tests build up holdings first, then look at block, supply, sensor and
 * train for anything left behind.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/RecordingTrackplanManager.h"
#include "trackplan/tests/support/ReferenceLayout.h"
#include "trackplan/traintracker/BlockTracker.h"
#include "trackplan/traintracker/Tracker.h"
#include "trackplan/traintracker/TrackerController.h"
#include "trackplan/traintracker/tests/TrackedLayouts.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// The block-level half on its own, with its records open to the test.
class BareTracker : public BlockTracker {
public:
    // TrackerBase is a virtual base and is therefore initialised here, by the most derived class,
    // and not by BlockTracker.
    BareTracker(Train* train, Trackplan* plan) : TrackerBase(train, plan) {}

    // Notifications from blocks and sensors end here without effect, so records such as
    // occupiedBlocks_ change through the direct calls of a test.
    void processUpdate(Observable*) override {}
    void trainAskForBrakeAtSignal() override {}
    void trainAskForNextSignal(Signal*) override {}
    void trainGoes() override {}

    using BlockTracker::desiredBlock_;
    using BlockTracker::desiredBlocks_;
    using BlockTracker::occupiedBlocks_;
    using BlockTracker::reservedBlocks_;
    using TrackerBase::holdPoint_;
    using TrackerBase::internalSetTurnouts_;
    using TrackerBase::lastIsolator_;
    using TrackerBase::releasingInternalSetTurnouts_;
    using TrackerBase::state_;
};

// Watches a turnout and notes whether the tracker called the change its own.
class TurnoutProbe : public IObserver {
public:
    explicit TurnoutProbe(const BareTracker& tracker) : tracker__(tracker) {}
    // Runs inside the change of the turnout. The flag has to be read at that moment, as it is
    // false again once the release has returned.
    void processUpdate(Observable*) override { releasingSeen.push_back(tracker__.releasingInternalSetTurnouts_); }
    std::vector<bool> releasingSeen;

private:
    const BareTracker& tracker__;
};

// The oval of the reference layouts, analysed into two blocks A and B
// between isolators 1 and 2, each block with a power supply; trains 1 and
// 2; a clock the test moves.
class TrackedOval : public ::testing::Test {
protected:
    // The first two micro elements of the oval are its isolators, and analyseNumbered gives them
    // the ids 1 and 2. Checks in a constructor have to be EXPECT, since ASSERT returns from the
    // function and cannot be used here.
    TrackedOval() : clock_(100, 0), layout_(ReferenceLayout::oval())
    {
        train1_.setId(1);
        train2_.setId(2);
        const std::vector<MicroElement*> isolators = layout_->microElements();
        iso1_ = static_cast<Isolator*>(isolators.at(0));
        iso2_ = static_cast<Isolator*>(isolators.at(1));
        analyseNumbered(*layout_, plan_);
        segment_ = plan_.segments().front();
        const Blocknet::block_set_t blocks = segment_->blocknet->blocks();
        EXPECT_EQ(2u, blocks.size());
        // A and B are just the first and the last of the set. Both blocks lie between the same two
        // isolators, so the tests hold whichever side of the oval is A.
        a_ = *blocks.begin();
        b_ = *blocks.rbegin();
        a_->plugIn(&supplyA_);
        b_->plugIn(&supplyB_);
    }

    // Declared first, so clock and settings are in place before trains, layout and plan are made,
    // and go back after those are gone. The supplies likewise outlive the plan whose blocks they
    // are plugged into.
    InstalledClock clock_;
    LayoutSettings settings_;
    PowerSupply supplyA_;
    PowerSupply supplyB_;
    Train train1_;
    Train train2_;
    std::unique_ptr<ReferenceLayout> layout_;
    AnalysedTrackplan plan_;
    Segment* segment_ = nullptr;
    Isolator* iso1_ = nullptr;
    Isolator* iso2_ = nullptr;
    Block* a_ = nullptr;
    Block* b_ = nullptr;
};

} // namespace

// ---- TrackerBase ----

TEST_F(TrackedOval, TheBaseObservesItsTrainForItsLifetimeAndNeedsATrackplan)
{
    // What is thrown is a std::string, which a handler for std::exception would not catch. The
    // train must have no observer afterwards, as a pointer to the tracker that was not completed
    // would dangle.
    try {
        BareTracker orphan(&train1_, nullptr);
        FAIL() << "constructed without trackplan";
    } catch (const std::string& text) {
        EXPECT_EQ("NO TRACKPLAN GIVEN", text);
    }
    EXPECT_TRUE(train1_.getObserver()->empty());
    {
        BareTracker tracker(&train1_, &plan_);
        EXPECT_TRUE(observes(&train1_, &tracker));
        EXPECT_EQ(TrackerBase::TRACKER_STATE_UNKNOWN, tracker.state());
        EXPECT_EQ(nullptr, tracker.blocknet_());
        tracker.setSegment_(segment_);
        EXPECT_EQ(segment_->blocknet, tracker.blocknet_());
        EXPECT_EQ(segment_->railnet, tracker.railnet_());
    }
    EXPECT_TRUE(train1_.getObserver()->empty());
}

TEST_F(TrackedOval, TheBaseStepMovesTheTrainOnlyOnceItIsPlaced)
{
    struct Case {
        TrackerBase::tracker_state_t state;
        double seconds;
    };
    const Case cases[] = {
        {TrackerBase::TRACKER_STATE_UNKNOWN, 0.0}, {TrackerBase::TRACKER_STATE_OFFTRACK, 0.0},
        {TrackerBase::TRACKER_STATE_BLOCK, 1.0},   {TrackerBase::TRACKER_STATE_TRACK, 1.0},
        {TrackerBase::TRACKER_STATE_EXACT, 1.0},
    };
    for (const Case& c : cases) {
        Train train;
        BareTracker tracker(&train, &plan_);
        tracker.state_ = c.state;
        // Named with its class, the call runs the base step itself and not an override. The first
        // step takes the clock's 100 s as its start, and the second, one second later, gives a
        // placed train 1.0; the result shows that the first adds nothing.
        tracker.TrackerBase::task();
        clock_.advance(1, 0);
        tracker.TrackerBase::task();
        EXPECT_DOUBLE_EQ(c.seconds, train.timeAfterPoint()) << c.state;
    }
}

TEST_F(TrackedOval, ReleasingSetTurnoutsReleasesTheBlocksTurnoutsAndKeepsTheEntries)
{
    Settings::getInstance()->setAutoCorrectTurnouts(true);
    Turnout forA;
    Turnout forB;
    // The user state is straight and the induced state left. The turnout reads left until the
    // release, then straight shows again.
    for (Turnout* turnout : {&forA, &forB}) {
        turnout->setUserInducedState(statemachine::State(STATE_STRAIGHT));
        turnout->setInternalInducedState(statemachine::State(STATE_LEFT));
    }
    BareTracker tracker(&train1_, &plan_);
    TurnoutProbe probe(tracker);
    forA.registerObserver(&probe);
    // The record for A also holds a null turnout, which the release has to step over.
    tracker.internalSetTurnouts_[a_] = {{&forA, STATE_LEFT}, {nullptr, STATE_LEFT}};
    tracker.internalSetTurnouts_[b_] = {{&forB, STATE_LEFT}};

    tracker.releaseInternalSetTurnouts_(a_);
    EXPECT_EQ(STATE_STRAIGHT, forA.getState());
    EXPECT_EQ(STATE_LEFT, forB.getState());
    // One update, and it came while the flag was set. This lets a tracker that observes the
    // turnout tell its own change from one made by someone else.
    EXPECT_EQ(std::vector<bool>{true}, probe.releasingSeen);
    EXPECT_FALSE(tracker.releasingInternalSetTurnouts_);

    Block unknown;
    tracker.releaseInternalSetTurnouts_(&unknown);
    // Counted before the next line, because operator[] there would create the entry itself.
    EXPECT_EQ(1u, tracker.internalSetTurnouts_.count(&unknown));
    EXPECT_TRUE(tracker.internalSetTurnouts_[&unknown].empty());
    EXPECT_EQ(STATE_LEFT, forB.getState());

    // Null stands for all blocks. The three entries left are A, B and the unknown block, since a
    // release takes no key out of the map.
    tracker.releaseInternalSetTurnouts_(nullptr);
    EXPECT_EQ(STATE_STRAIGHT, forB.getState());
    EXPECT_EQ(3u, tracker.internalSetTurnouts_.size());
    // The probe is destroyed before forA, so it must be taken off first.
    forA.unregisterObserver(&probe);
}

TEST_F(TrackedOval, AReleaseLeavesATurnoutAsItIsWhereAnotherTrainMayNeedIt)
{
    Settings::getInstance()->setAutoCorrectTurnouts(true);
    typedef std::function<void(Turnout&, BareTracker&)> since_t;
    struct Case {
        const char* since;
        since_t happened;
        int stateAfterRelease;
    };
    // Train 1 set the turnout of block A to the left, over its straight user
    // state; then train 2 ...
    const Case cases[] = {
        {"did nothing", [](Turnout&, BareTracker&) {}, STATE_STRAIGHT},
        {"set it to the right",
         [](Turnout& turnout, BareTracker&) { turnout.setInternalInducedState(statemachine::State(STATE_RIGHT)); },
         STATE_RIGHT},
        {"reserved block A", [this](Turnout&, BareTracker& second) { a_->askForReservation(&second); }, STATE_LEFT},
        {"occupied block A", [this](Turnout&, BareTracker& second) { a_->occupy(&second); }, STATE_LEFT},
        {"locked it", [](Turnout& turnout, BareTracker&) { turnout.lock(true); }, STATE_LEFT},
    };
    // In the row set to the right, the turnout no longer has the left that train 1 recorded, so
    // there is nothing of its own to take back. In the last three rows it still reads left, but
    // train 2 has a claim on block A or the turnout is locked, and a change could move it under a
    // train.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since);
        // Made new for each row and declared before the trackers, so it outlives both.
        Turnout turnout;
        turnout.setUserInducedState(statemachine::State(STATE_STRAIGHT));
        BareTracker first(&train1_, &plan_);
        BareTracker second(&train2_, &plan_);
        turnout.setInternalInducedState(statemachine::State(STATE_LEFT));
        first.internalSetTurnouts_[a_] = {{&turnout, STATE_LEFT}};

        capturedOutput([&] { c.happened(turnout, second); });
        first.releaseInternalSetTurnouts_(a_);
        EXPECT_EQ(c.stateAfterRelease, turnout.getState());
        // The release of all blocks has to keep to the same rule as the release of one.
        first.releaseInternalSetTurnouts_(nullptr);
        EXPECT_EQ(c.stateAfterRelease, turnout.getState());
    }
}

// ---- BlockTracker ----

TEST_F(TrackedOval, OccupyingAppendsNewBlocksAndTheDirectionPicksAnEnd)
{
    BareTracker tracker(&train1_, &plan_);
    EXPECT_EQ(nullptr, tracker.getFirstBlock_(TRACKPLAN_DIRECTION_FORWARD));
    // A, A, B, A becomes A, B, A: a block that follows directly on itself is dropped, while a
    // return to it after another block is kept. On an oval a train can come back to a block that
    // its record still names.
    for (Block* block : {a_, a_, b_, a_}) {
        EXPECT_EQ(0, tracker.occupy_(block));
    }
    EXPECT_EQ(std::deque<Block*>({a_, b_, a_}), tracker.occupiedBlocks_);
    EXPECT_TRUE(a_->occupiedBy(&tracker));
    EXPECT_TRUE(observes(b_, &tracker));
    EXPECT_EQ(&train1_, supplyB_.getTrain());

    // With A at both ends the check could not tell front from back, so the record is written as A,
    // B. The back is the first block for FORWARD and UNDEFINED, the front for INVERSE.
    tracker.occupiedBlocks_ = {a_, b_};
    EXPECT_EQ(b_, tracker.getFirstBlock_(TRACKPLAN_DIRECTION_FORWARD));
    EXPECT_EQ(b_, tracker.getFirstBlock_(TRACKPLAN_DIRECTION_UNDEFINED));
    EXPECT_EQ(a_, tracker.getFirstBlock_(TRACKPLAN_DIRECTION_INVERSE));
    // The order of the record stays as it is, because the direction already picks the end.
    tracker.reverseOccupiedBlocksDirection_();
    EXPECT_EQ(std::deque<Block*>({a_, b_}), tracker.occupiedBlocks_);
}

TEST_F(TrackedOval, AReservationIsRecordedEvenWhenTheBlockOnlyQueuesAndReleasedExceptOne)
{
    BareTracker holder(&train2_, &plan_);
    holder.occupy_(b_);
    // With train 2 on B, reserving B for train 1 can do no more than queue. It is recorded all the
    // same, so that a later release finds the block and gives the reservation up.
    b_->setBlockState(BLOCK_STATE_OCCUPIED);
    BareTracker tracker(&train1_, &plan_);

    tracker.reserveBlock_(a_);
    tracker.reserveBlock_(b_);
    EXPECT_TRUE(tracker.isReserved_(b_));
    EXPECT_EQ(BLOCK_STATE_OCCUPIED, b_->getBlockState());
    EXPECT_EQ(BLOCK_STATE_RESERVED, a_->getBlockState());

    // The set passed in is the tracker's own record, which shrinks with the release, so the method
    // must not walk it while erasing from it. B loses reservation and observer, A keeps its
    // reservation.
    tracker.releaseReservationsExcept_(tracker.reservedBlocks_, a_);
    EXPECT_EQ(std::set<Block*>{a_}, tracker.reservedBlocks_);
    EXPECT_TRUE(a_->isReservedFor(&tracker));
    EXPECT_FALSE(b_->isReservedFor(&tracker));
    EXPECT_FALSE(observes(b_, &tracker));

    tracker.releaseReservation_(nullptr);
    tracker.releaseAllReservations_();
    EXPECT_TRUE(tracker.reservedBlocks_.empty());
    EXPECT_EQ(BLOCK_STATE_FREE, a_->getBlockState());
    EXPECT_EQ(nullptr, supplyA_.getTrain());
}

TEST_F(TrackedOval, TheNextDelimiterIsToldToTheTrainAndLeadsToTheNextBlock)
{
    BareTracker tracker(&train1_, &plan_);
    // Without a delimiter ahead there is no way out of A, so no next block is found.
    EXPECT_FALSE(tracker.findAndSetNextBlockFromCurrentBlock_(a_));
    EXPECT_EQ(nullptr, tracker.nextBlock_());

    // Coming from isolator 2 and heading for isolator 1, the train is told both ids. The way out
    // of A through isolator 1 leads into B, the other block at that delimiter.
    tracker.lastIsolator_ = iso2_;
    EXPECT_TRUE(tracker.setNextIsolator_(iso1_));
    EXPECT_EQ(1, train1_.getNextIsolatorId());
    EXPECT_EQ(2, train1_.getLastDelimiterId());
    EXPECT_TRUE(tracker.findAndSetNextBlockFromCurrentBlock_(a_));
    EXPECT_TRUE(tracker.isNextBlock_(b_));
    EXPECT_TRUE(tracker.isTracking_());

    // Clearing the next delimiter also sets the last id to 0, so the train does not keep half of a
    // pair.
    EXPECT_FALSE(tracker.setNextIsolator_(nullptr));
    EXPECT_EQ(0, train1_.getNextIsolatorId());
    EXPECT_EQ(0, train1_.getLastDelimiterId());
}

TEST_F(TrackedOval, OnlySensorSwitchesAreWatched)
{
    SensorSwitch sensor;
    BareTracker tracker(&train1_, &plan_);
    // A plain isolator may be the next delimiter, but watching it registers nothing.
    tracker.setNextIsolator_(iso1_);
    tracker.watchNextIsolator_();
    EXPECT_FALSE(observes(iso1_, &tracker));

    tracker.setNextIsolator_(&sensor);
    tracker.watchNextIsolator_();
    EXPECT_TRUE(observes(&sensor, &tracker));
    tracker.unwatchNextIsolator_();
    EXPECT_FALSE(observes(&sensor, &tracker));

    // Here the sensor is watched by a direct call and not as the next delimiter; the call for all
    // sensors lets go of it too.
    tracker.watchSensor_(&sensor);
    tracker.unwatchAllSensors_();
    EXPECT_FALSE(observes(&sensor, &tracker));
}

TEST_F(TrackedOval, RemovingLeavesNoBlockSensorOrLimitHoldingTheTrain)
{
    SensorSwitch sensor;
    TrackPoint* holdPoint = iso1_;
    BareTracker tracker(&train1_, &plan_);
    // The removal needs the blocknet of the segment to give the blocks back; without a segment it
    // logs, as the next test shows.
    tracker.setSegment_(segment_);
    tracker.occupy_(a_);
    a_->setBlockState(BLOCK_STATE_OCCUPIED);
    tracker.reserveBlock_(b_);
    tracker.watchSensor_(&sensor);
    tracker.setNextIsolator_(iso1_);
    tracker.setNextBlock_(b_);
    tracker.desiredBlock_ = b_;
    tracker.holdPoint_ = holdPoint;
    // A zero limit for a conflict would hold the train for good if it outlived the tracker that
    // has to lift it.
    train1_.setSpeedLimit(physics::Velocity(0.0, physics::VELOCITY_UNIT_METER_PER_SECOND),
                          TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    // Reserving has handed train 1 to the supply of B, so the null after the removal is a real
    // change.
    ASSERT_EQ(&train1_, supplyB_.getTrain());

    tracker.remove_();

    EXPECT_FALSE(tracker.isTracking_());
    for (Block* block : {a_, b_}) {
        EXPECT_FALSE(observes(block, &tracker));
        EXPECT_FALSE(block->occupiedBy(&tracker));
        EXPECT_FALSE(block->isReservedFor(&tracker));
    }
    EXPECT_EQ(nullptr, supplyA_.getTrain());
    EXPECT_EQ(nullptr, supplyB_.getTrain());
    EXPECT_EQ(BLOCK_STATE_FREE, b_->getBlockState());
    EXPECT_FALSE(observes(&sensor, &tracker));
    EXPECT_FALSE(train1_.isConflictCausingSpeedLimit());
    EXPECT_EQ(nullptr, tracker.holdPoint_);
}

TEST_F(TrackedOval, RemovingWithoutSegmentLogsAndStillForgetsTheBlocks)
{
    BareTracker tracker(&train1_, &plan_);
    tracker.occupy_(a_);
    // No setSegment_ was called, so there is no blocknet to work on. The removal reports this with
    // the id of the train and still empties the tracker's own records, which is what isTracking_
    // reflects.
    const std::string log = capturedOutput([&] { tracker.remove_(); });
    EXPECT_TRUE(contains(log, "Für Zug 1 ist kein Segment/Blocknet vorhanden")) << log;
    EXPECT_FALSE(tracker.isTracking_());
}

TEST_F(TrackedOval, RemovingReleasesAnOccupiedBlockWhoseReservationEndedTheObserving)
{
    BareTracker tracker(&train1_, &plan_);
    tracker.setSegment_(segment_);
    tracker.reserveBlock_(a_);
    tracker.occupy_(a_);
    a_->setBlockState(BLOCK_STATE_OCCUPIED);
    // The block is reserved and occupied at once, and giving up the reservation ends the observing
    // although the train still stands there. The removal therefore cannot go by the observers of a
    // block to find what it has to free; the three ASSERTs pin down this starting point.
    tracker.releaseReservation_(a_);
    ASSERT_FALSE(observes(a_, &tracker));
    ASSERT_TRUE(a_->occupiedBy(&tracker));
    ASSERT_EQ(&train1_, supplyA_.getTrain());

    tracker.remove_();

    EXPECT_FALSE(a_->occupiedBy(&tracker));
    EXPECT_EQ(nullptr, supplyA_.getTrain());
}

TEST_F(TrackedOval, RemovingATrainLeavesTheOtherTrainOnTheBlockItWaitedFor)
{
    BareTracker holder(&train1_, &plan_);
    holder.occupy_(a_);
    a_->setBlockState(BLOCK_STATE_OCCUPIED);
    // Waiting for a block held by another train: observed, recorded, not queued.
    BareTracker waiting(&train2_, &plan_);
    waiting.setSegment_(segment_);
    // The wait is put together by hand, without asking the block for a reservation, so train 2 is
    // no more than an observer to it. The removal has to end that without freeing the block or its
    // supply, which belong to train 1.
    a_->registerObserver(&waiting);
    waiting.confirmReservation_(a_);
    waiting.desiredBlocks_.insert(a_);

    waiting.remove_();

    EXPECT_FALSE(observes(a_, &waiting));
    EXPECT_TRUE(a_->occupiedBy(&holder));
    EXPECT_EQ(&train1_, supplyA_.getTrain());
    EXPECT_EQ(BLOCK_STATE_OCCUPIED, a_->getBlockState());
}

// ---- TrackerController ----

namespace {

// A controller over the analysed oval, as the plan manager holds it.
class ControlledOval : public TrackedOval {
protected:
    ControlledOval()
    {
        // The controller needs its plan before the first addTrain. Registering at the blocks is
        // what lets placeTrain on a block reach processUpdate of the controller.
        controller_.init(&plan_, &manager_);
        for (Block* block : segment_->blocknet->blocks()) {
            block->registerObserver(&controller_);
        }
    }
    // The controller is destroyed before the plan of the base fixture, so the blocks must forget
    // it here, while it still exists.
    ~ControlledOval() override
    {
        for (Block* block : segment_->blocknet->blocks()) {
            block->unregisterObserver(&controller_);
        }
    }

    RecordingTrackplanManager manager_;
    TrackerController controller_;
};

} // namespace

TEST_F(ControlledOval, ATrainHasOneTrackerFromAddingToRemoving)
{
    EXPECT_TRUE(contains(capturedOutput([&] { controller_.addTrain(nullptr); }), "Nullpointer"));
    controller_.addTrain(&train1_);
    Tracker* first = controller_.tracker(1);
    ASSERT_NE(nullptr, first);
    // A second add is logged and keeps the first tracker; replacing it would lose the records of
    // the blocks it holds.
    EXPECT_TRUE(contains(capturedOutput([&] { controller_.addTrain(&train1_); }), "Tracker existiert bereits"));
    EXPECT_EQ(first, controller_.tracker(1));

    controller_.removeTrain(&train1_);
    EXPECT_EQ(nullptr, controller_.tracker(1));
    EXPECT_TRUE(train1_.getObserver()->empty());
    EXPECT_TRUE(contains(capturedOutput([&] { controller_.removeTrain(&train1_); }),
                         "Tracker existiert bereits nicht mehr"));

    // Left in the map for the controller to delete.
    controller_.addTrain(&train2_);
}

TEST_F(ControlledOval, AddingBeforeInitThrowsAndStoresNothing)
{
    TrackerController uninitialised;
    try {
        // Building the tracker throws for want of a plan, and the throw passes through addTrain. A
        // map entry made before the tracker is built would stay behind as a null pointer under id
        // 1.
        uninitialised.addTrain(&train1_);
        FAIL() << "no throw";
    } catch (const std::string& text) {
        EXPECT_EQ("NO TRACKPLAN GIVEN", text);
    }
    EXPECT_EQ(nullptr, uninitialised.tracker(1));
    EXPECT_TRUE(train1_.getObserver()->empty());
    // No empty entry was left for the turns to step.
    uninitialised.task();
    uninitialised.reset();
}

TEST_F(ControlledOval, OnlyATrainPlacedEventOfABlockPlacesAndOnlyATrackedTrain)
{
    controller_.addTrain(&train1_);
    Tracker* tracker = controller_.tracker(1);

    // A train is observable too, but it is not a block, so the controller reports the update and
    // places nothing.
    EXPECT_TRUE(contains(capturedOutput([&] { controller_.processUpdate(&train1_); }), "Observable is not a Block"));
    // Id 7 has no tracker. The event is reported, and the tracker of train 1 keeps its state.
    const std::string unknown = capturedOutput([&] { a_->placeTrain(7); });
    EXPECT_TRUE(contains(unknown, "Tracker doesn't exist!")) << unknown;
    EXPECT_EQ(TrackerBase::TRACKER_STATE_UNKNOWN, tracker->state());

    // The same event with a known id travels from the block through the controller to tracker 1,
    // which then occupies the block.
    a_->placeTrain(1);
    EXPECT_EQ(TrackerBase::TRACKER_STATE_BLOCK, tracker->state());
    EXPECT_TRUE(a_->occupiedBy(tracker));

    // A reset takes the train off the track and frees the block but keeps the tracker object, so
    // the pointer fetched above stays valid.
    controller_.reset();
    EXPECT_EQ(tracker, controller_.tracker(1));
    EXPECT_EQ(TrackerBase::TRACKER_STATE_OFFTRACK, tracker->state());
    EXPECT_FALSE(a_->occupiedBy(tracker));
}
