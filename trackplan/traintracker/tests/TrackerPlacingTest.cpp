#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "physics/siDerived/Velocity.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "tools/CLogger.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/RecordingTrackplanManager.h"
#include "trackplan/tests/support/ReferenceLayout.h"
#include "trackplan/traintracker/Tracker.h"
#include "trackplan/traintracker/TrackerController.h"
#include "trackplan/traintracker/tests/TrackedLayouts.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
namespace physics = norvane::physics;

namespace {

// Trackers set turnouts that stand wrong for the way ahead while this lives.
struct AutoCorrectedTurnouts {
    AutoCorrectedTurnouts() : before(norvane::Settings::getInstance()->isAutoCorrectTurnouts())
    {
        norvane::Settings::getInstance()->setAutoCorrectTurnouts(true);
    }
    ~AutoCorrectedTurnouts() { norvane::Settings::getInstance()->setAutoCorrectTurnouts(before); }
    const bool before;
};

// The line with the reversing loop of the reference layouts: a line from a
// bumper through a two-way turnout (block "line") and isolators 1 (straight
// on) and 2 (left) into the loop (block "loop"), signal 11 just beyond
// isolator 1. Every block has a power supply; the plan is analysed and the
// tracker controller knows trains 7 and 8 and every block.
struct PlacingTest : ::testing::Test {
    PlacingTest() : clock(0, 0), layout(ReferenceLayout::lineWithReversingLoop())
    {
        int elementId = 100;
        for (Element* element : layout->elements()) {
            element->setId(elementId++);
        }
        const std::vector<MicroElement*> isolators = layout->microElements();
        for (size_t i = 0; i < isolators.size(); ++i) {
            isolators[i]->setId(static_cast<int>(i) + 1);
        }
        signal = static_cast<Signal*>(layout->add(std::unique_ptr<MicroElement>(new Signal(SIGNAL_TYPE_SIGNAL_6)),
                                                  TrackplanPosition(3, 3, 0), TrackplanMicroPosition(0, 60, 0)));
        signal->setId(11);
        turnout.setUserInducedState(norvane::statemachine::State(STATE_STRAIGHT));
        layout->groupAt(TrackplanPosition(2, 3, 0))->setItemModel(&turnout);
        layout->fill(plan);
        EXPECT_EQ(0, plan.save());
        line = blockAt(TrackplanPosition(1, 3, 0));
        loop = blockAt(TrackplanPosition(4, 2, 0));
        // A block stands for itself by the cell of its supply.
        supplies[0].setPosition(TrackplanPosition(1, 3, 0), TrackplanMicroPosition(0, 0, 0));
        supplies[1].setPosition(TrackplanPosition(4, 2, 0), TrackplanMicroPosition(0, 0, 0));
        line->plugIn(&supplies[0]);
        loop->plugIn(&supplies[1]);
        controller.init(&plan, &manager);
        for (Train* train : {&train7, &train8}) {
            train->setId(train == &train7 ? 7 : 8);
            train->setDecType(DECODER_TYPE_DCC_TRAIN);
            controller.addTrain(train);
        }
        for (Block* block : plan.segments().front()->blocknet->blocks()) {
            block->registerObserver(&controller);
        }
    }
    ~PlacingTest() override { signal->resetAnalysisLinks(); }

    Block* blockAt(const TrackplanPosition& cell) const
    {
        return trackplan::testsupport::blockAt(plan.segments().front(), cell);
    }

    // A train as the plan manager restores it after a restart: last seen in
    // a cell of a block, heading for an isolator, on the track segment
    // between two elements.
    static void save(Train* train, Block* block, const TrackplanPosition& cell, int nextIsolatorId,
                     const std::pair<int, int>& trackSegmentIds)
    {
        train->setSegmentID(block->getSegmentId());
        train->setLastBlockLocalID(block->getLocalId());
        train->setNextLastIsolatorId(nextIsolatorId, 0);
        train->setTrackplanPosition(cell, TrackplanMicroPosition(0, 0, 0));
        train->setStartEndTrackSegmentElementIDs(trackSegmentIds);
    }

    // Train 7 on the line at (1, 3), heading for isolator 1 and the loop, on
    // the track segment from the turnout (102) to the bumper (100).
    void saveTrain7OnTheLine() { save(&train7, line, TrackplanPosition(1, 3, 0), 1, std::make_pair(102, 100)); }

    // The trains' turns of the plan manager for the given time: the clock
    // moves in steps of 1 ms.
    void run(int milliseconds)
    {
        for (int i = 0; i < milliseconds; ++i) {
            clock.advanceMicroseconds(1000);
            plan.task();
            controller.task();
        }
    }

    // The train drives at the speed, or stops at 0, and tells its position.
    static void drive(Train* train, double kmh)
    {
        const physics::Velocity speed(kmh, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
        train->setSpeedTarget(speed);
        train->hardSetSpeed(speed);
        train->raiseEventPositionUpdated();
    }

    Tracker* tracker7() { return controller.tracker(7); }

    QuietLog quietLog;
    // The trains read it from their construction on.
    InstalledClock clock;
    std::unique_ptr<ReferenceLayout> layout;
    Turnout turnout;
    Signal* signal;
    PowerSupply supplies[2];
    AnalysedTrackplan plan;
    Block* line;
    Block* loop;
    Train train7;
    Train train8;
    RecordingTrackplanManager manager;
    TrackerController controller;
};

TEST_F(PlacingTest, ATrainPutOnItsSavedBlockStartsWhereItWasWithItsWayAhead)
{
    saveTrain7OnTheLine();
    line->placeTrain(7);

    EXPECT_EQ(TrackerBase::TRACKER_STATE_BLOCK, tracker7()->state());
    EXPECT_TRUE(manager.trackerErrors.empty());
    EXPECT_TRUE(train7.isPlacedOnTrackplan());
    EXPECT_EQ(TrackplanPosition(1, 3, 0), train7.position());
    // Ordered in the direction of travel, towards the turnout.
    EXPECT_EQ(std::make_pair(100, 102), train7.getStartEndTrackSegmentElementIDs());
    EXPECT_EQ(line->getLocalId(), train7.getLastBlockLocalID());
    EXPECT_TRUE(line->occupiedBy(tracker7()));
    EXPECT_EQ(&train7, supplies[0].getTrain());
    EXPECT_EQ(1, train7.getNextIsolatorId());
    EXPECT_EQ(signal, train7.getNextSignal());
    EXPECT_EQ(&turnout, train7.getNextTurnout());
    // Just placed, it holds nothing ahead until it drives.
    EXPECT_FALSE(loop->isReservedFor(tracker7()));
    EXPECT_FALSE(train7.isConflictCausingSpeedLimit());
}

TEST_F(PlacingTest, OnAnotherBlockATrainStartsInTheBlockCentreAndForgetsItsSavedWay)
{
    struct Case {
        decoder_type_t decoder;
        Train::driving_direction_t direction;
    };
    // Only decoders that report their direction keep it.
    const Case cases[] = {
        {DECODER_TYPE_DCC_TRAIN, Train::DRIVING_DIRECTION_FORWARD},
        {DECODER_TYPE_MM2_TRAIN, Train::DRIVING_DIRECTION_FORWARD},
        {DECODER_TYPE_MM1_TRAIN, Train::DRIVING_DIRECTION_UNKNOWN},
    };
    for (const Case& c : cases) {
        train7.setDecType(c.decoder);
        saveTrain7OnTheLine();
        line->placeTrain(7);
        ASSERT_TRUE(line->occupiedBy(tracker7()));
        train7.requestDrivingDirection(Train::DRIVING_DIRECTION_FORWARD);

        loop->placeTrain(7);

        EXPECT_EQ(c.direction, train7.drivingDirection()) << c.decoder;
        EXPECT_EQ(loop->getCentralPosition(), train7.position()) << c.decoder;
        EXPECT_EQ(0, train7.getNextIsolatorId()) << c.decoder;
        EXPECT_EQ(loop->getLocalId(), train7.getLastBlockLocalID()) << c.decoder;
        EXPECT_TRUE(loop->occupiedBy(tracker7())) << c.decoder;
        EXPECT_FALSE(line->occupiedBy(tracker7())) << "the earlier placing is let go; " << c.decoder;
        EXPECT_EQ(nullptr, supplies[0].getTrain()) << c.decoder;
        EXPECT_TRUE(train7.isPlacedOnTrackplan()) << c.decoder;
        tracker7()->remove();
        loop->setBlockState(BLOCK_STATE_FREE);
        line->setBlockState(BLOCK_STATE_FREE);
    }
    EXPECT_TRUE(manager.trackerErrors.empty());
}

TEST_F(PlacingTest, AnAnalogTrainInABlockOfKnownDirectionTakesTheOneIsolatorAheadAsItsNext)
{
    Isolator* isolator1 = static_cast<Isolator*>(layout->microElements()[0]);
    ASSERT_EQ(0, loop->defineBlockDirectionWithAnInpoint(isolator1));
    train7.setDecType(DECODER_TYPE_ANALOG_DC);

    loop->placeTrain(7);

    EXPECT_TRUE(manager.trackerErrors.empty());
    EXPECT_EQ(1, train7.getNextIsolatorId()) << "the loop's track runs from isolator 2 to isolator 1";
    EXPECT_FALSE(line->isReservedFor(tracker7())) << "just placed";
}

TEST_F(PlacingTest, ANextBlockHeldByAnotherTrainStopsTheStandingTrainUntilItIsFree)
{
    loop->placeTrain(8);
    ASSERT_TRUE(loop->occupiedBy(controller.tracker(8)));
    saveTrain7OnTheLine();
    line->placeTrain(7);
    EXPECT_TRUE(train7.isConflictCausingSpeedLimit());
    EXPECT_EQ(0.0, train7.getSpeedLimit().getSi());

    run(10);
    EXPECT_TRUE(train7.isConflictCausingSpeedLimit()) << "the loop is still occupied";

    controller.removeTrain(&train8);
    loop->setBlockState(BLOCK_STATE_FREE);
    run(1);
    EXPECT_FALSE(train7.isConflictCausingSpeedLimit());
    EXPECT_TRUE(manager.trackerErrors.empty());
}

TEST_F(PlacingTest, RemovingATrainLeavesNothingHoldingItsTracker)
{
    Tracker* tracker = tracker7();
    tracker->remove();
    EXPECT_EQ(TrackerBase::TRACKER_STATE_UNKNOWN, tracker->state()) << "never placed: nothing to remove";

    saveTrain7OnTheLine();
    line->placeTrain(7);
    ASSERT_EQ(&turnout, train7.getNextTurnout());
    tracker->remove();

    EXPECT_EQ(TrackerBase::TRACKER_STATE_OFFTRACK, tracker->state());
    EXPECT_EQ(nullptr, tracker->segment_());
    for (Block* block : {line, loop}) {
        EXPECT_FALSE(block->occupiedBy(tracker)) << block->getLocalId();
        EXPECT_FALSE(block->isReservedFor(tracker)) << block->getLocalId();
        EXPECT_FALSE(observes(block, tracker)) << block->getLocalId();
    }
    for (const PowerSupply& supply : supplies) {
        EXPECT_EQ(nullptr, supply.getTrain());
    }
    EXPECT_EQ(nullptr, train7.getNextSignal());
    EXPECT_EQ(nullptr, train7.getNextTurnout());
    EXPECT_FALSE(observes(signal, tracker));
    EXPECT_FALSE(observes(&turnout, tracker));
    EXPECT_FALSE(turnout.locked());
    EXPECT_TRUE(manager.trackerErrors.empty());
}

// Reads what a tracker has learnt and set for its train.
class InspectedTracker : public Tracker {
public:
    // The shared base is built by the most derived class.
    InspectedTracker(Train* train, Trackplan* plan, ITrackplanManager* manager)
        : TrackerBase(train, plan), Tracker(train, plan, manager)
    {
    }
    void learn(TrackSegment* segment, double pwmTime) { pwmTimes_[segment] = pwmTime; }
    void setForTrain(Block* block, Turnout* turnout) { internalSetTurnouts_[block][turnout] = turnout->getState(); }
    size_t learnt() const { return pwmTimes_.size(); }
    size_t setTurnoutBlocks() const { return internalSetTurnouts_.size(); }
};

TEST_F(PlacingTest, RemovingATrainForgetsTheObjectsOfItsRailNet)
{
    // The plan manager removes every train before it rebuilds the rail net,
    // which deletes the segments and blocks these tables point to.
    Train train;
    train.setId(9);
    InspectedTracker tracker(&train, &plan, &manager);
    tracker.placeOnBlock(loop);
    tracker.learn(plan.segments().front()->railnet->edges().front()->edges().front(), 1.5);
    tracker.setForTrain(loop, &turnout);

    tracker.remove();

    EXPECT_EQ(0u, tracker.learnt());
    EXPECT_EQ(0u, tracker.setTurnoutBlocks());
}

TEST_F(PlacingTest, ADeletedTrackerTakesItsTrainOffAndIsCalledByNoSignalTurnoutOrBlock)
{
    Train train;
    train.setId(9);
    train.setDecType(DECODER_TYPE_DCC_TRAIN);
    std::unique_ptr<Tracker> tracker(new Tracker(&train, &plan, &manager));
    save(&train, line, TrackplanPosition(1, 3, 0), 1, std::make_pair(102, 100));
    tracker->placeOnBlock(line);
    ASSERT_TRUE(observes(&turnout, tracker.get()));
    ASSERT_TRUE(observes(signal, tracker.get()));
    // Taken while it lives: reaching a base of a deleted object reads it.
    norvane::IObserver* const deletedObserver = tracker.get();
    IBlockTracker* const deletedBlockTracker = tracker.get();

    tracker.reset();

    EXPECT_FALSE(observes(&turnout, deletedObserver));
    EXPECT_FALSE(observes(signal, deletedObserver));
    EXPECT_FALSE(observes(line, deletedObserver));
    EXPECT_FALSE(line->occupiedBy(deletedBlockTracker));
    EXPECT_EQ(nullptr, supplies[0].getTrain()) << "the block's supply keeps no train of a deleted tracker";
    turnout.requestState(norvane::statemachine::State(STATE_LEFT));
    line->setBlockState(BLOCK_STATE_FREE);
}

TEST_F(PlacingTest, APlacingThatFailsIsReportedAndLeavesTheTrainOffTheLayout)
{
    Block outsideThePlan;
    struct Case {
        const char* what;
        Block* block;
        TrackplanPosition savedCell;
        std::string error;
        TrackerBase::tracker_state_t state;
    };
    const Case cases[] = {
        {"block of no segment", &outsideThePlan, TrackplanPosition(1, 3, 0), "NO SEGMENT GIVEN",
         TrackerBase::TRACKER_STATE_UNKNOWN},
        {"saved cell without element", line, TrackplanPosition(9, 9, 0), "!! No Element found !!",
         TrackerBase::TRACKER_STATE_OFFTRACK},
    };
    for (const Case& c : cases) {
        manager.trackerErrors.clear();
        save(&train7, line, c.savedCell, 1, std::make_pair(102, 100));

        tracker7()->placeOnBlock(c.block);

        EXPECT_EQ(std::vector<std::string>{c.error}, manager.trackerErrors) << c.what;
        EXPECT_EQ(c.state, tracker7()->state()) << c.what;
        EXPECT_EQ(nullptr, tracker7()->segment_()) << c.what;
        EXPECT_FALSE(line->occupiedBy(tracker7())) << c.what;
        EXPECT_FALSE(train7.isSet()) << c.what;
        EXPECT_FALSE(train7.isPlacedOnTrackplan()) << c.what;
        EXPECT_EQ(TrackplanPosition(0, 0, 0), train7.position()) << c.what;
        EXPECT_EQ(0, train7.getLastBlockLocalID()) << c.what;
    }
}

TEST_F(PlacingTest, DrivingOffReservesTheNextBlockSetsItsTurnoutsAndLocksTheOneInTheStopWay)
{
    const AutoCorrectedTurnouts autoCorrected;
    // Train 8 in the loop heading for isolator 2: its way into the line
    // comes through the turnout's left branch, which stands straight.
    save(&train8, loop, TrackplanPosition(4, 2, 0), 2, std::make_pair(0, 0));
    loop->placeTrain(8);
    Tracker* tracker8 = controller.tracker(8);
    ASSERT_EQ(2, train8.getNextIsolatorId());
    EXPECT_EQ(&turnout, train8.getNextTurnout());
    EXPECT_EQ(STATE_STRAIGHT, turnout.state().asInt()) << "not set while the train stands";

    drive(&train8, 20);

    EXPECT_TRUE(line->isReservedFor(tracker8));
    EXPECT_EQ(BLOCK_STATE_RESERVED, line->getBlockState());
    EXPECT_EQ(STATE_LEFT, turnout.state().asInt());
    // A train that cannot brake has the whole way as its stop way.
    train8.setPWMPerElement(0.01);
    train8.setMaxDeceleration(0.0);
    train8.setShunt(true);
    EXPECT_FALSE(turnout.locked()) << "shunting";
    train8.setShunt(false);
    EXPECT_TRUE(turnout.locked()) << "inside the stop way";

    controller.removeTrain(&train8);
    EXPECT_EQ(STATE_STRAIGHT, turnout.state().asInt()) << "released with the train";
    EXPECT_EQ(BLOCK_STATE_FREE, line->getBlockState());
    EXPECT_TRUE(manager.trackerErrors.empty());
}

TEST_F(PlacingTest, AStoppedTrainGivesUpItsReservationAheadTwoSecondsAfterItStopped)
{
    saveTrain7OnTheLine();
    line->placeTrain(7);
    drive(&train7, 20);
    ASSERT_TRUE(loop->isReservedFor(tracker7()));

    drive(&train7, 0);
    run(1900);
    EXPECT_TRUE(loop->isReservedFor(tracker7()));
    run(200);
    EXPECT_FALSE(loop->isReservedFor(tracker7()));
    EXPECT_EQ(BLOCK_STATE_FREE, loop->getBlockState());
    EXPECT_TRUE(line->occupiedBy(tracker7())) << "the train still stands in its block";
    EXPECT_TRUE(manager.trackerErrors.empty());
}

TEST_F(PlacingTest, RemovingATrainThatWaitedForABlockLeavesTheTrainInItAlone)
{
    loop->placeTrain(8);
    line->placeTrain(7);
    drive(&train7, 20);
    drive(&train7, 0);
    run(100);

    controller.removeTrain(&train7);

    EXPECT_EQ(&train8, supplies[1].getTrain());
    EXPECT_TRUE(loop->occupiedBy(controller.tracker(8)));
    EXPECT_EQ(BLOCK_STATE_OCCUPIED, loop->getBlockState());
}

TEST_F(PlacingTest, RemovingATrainUnlocksTheTurnoutsOfItsPlacingBlock)
{
    // Without a saved way the train does not know which isolator is ahead:
    // the turnouts of its block stay locked while it starts.
    line->placeTrain(7);
    drive(&train7, 20);
    ASSERT_TRUE(turnout.locked());

    controller.removeTrain(&train7);

    EXPECT_FALSE(turnout.locked());
}

TEST_F(PlacingTest, RemovingATrainDoesNotTakeItsBlockForAReappearedTrain)
{
    saveTrain7OnTheLine();
    line->placeTrain(7);
    ASSERT_EQ(BLOCK_STATE_OCCUPIED, line->getBlockState());
    norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_BASIC);

    const std::string log = capturedOutput([&] { tracker7()->remove(); });

    EXPECT_FALSE(contains(log, "block is mine")) << log;
    EXPECT_FALSE(contains(log, "train reappeared")) << log;
    EXPECT_FALSE(line->occupiedBy(tracker7()));
    EXPECT_EQ(nullptr, supplies[0].getTrain());
}

TEST_F(PlacingTest, PuttingATrackedTrainOnABlockAgainLetsGoWhatItsEarlierPlacingHeld)
{
    // Without a saved way the turnouts of the placing block are locked while
    // the train starts.
    line->placeTrain(7);
    drive(&train7, 20);
    ASSERT_TRUE(turnout.locked());

    line->placeTrain(7);

    EXPECT_FALSE(turnout.locked());
    EXPECT_TRUE(manager.trackerErrors.empty());
}

TEST_F(PlacingTest, ATrainPutOnItsBlockAgainKeepsTheReservationAheadItTookSince)
{
    saveTrain7OnTheLine();
    line->placeTrain(7);
    drive(&train7, 20);
    // Stopped, it would give up the reservation ahead two seconds later.
    drive(&train7, 0);
    run(1000);
    // Put on the same block again, it drives off at once.
    saveTrain7OnTheLine();
    line->placeTrain(7);
    drive(&train7, 20);
    ASSERT_TRUE(loop->isReservedFor(tracker7()));

    run(1500);

    EXPECT_TRUE(loop->isReservedFor(tracker7())) << "the stop before the placing gives nothing up";
    EXPECT_TRUE(manager.trackerErrors.empty());
}

TEST_F(PlacingTest, AShuntingTrainBrakingForAStopSignalKeepsDrivingOnSightWhenItsSpeedLimitChanges)
{
    signal->setState(SIGNAL_STATE_HP0_FB0);
    saveTrain7OnTheLine();
    line->placeTrain(7);
    train7.setShunt(true);
    // Calibrated, so that it moves on the layout: 20 mm/s.
    train7.setTopSpeed(kmh(200.0));
    train7.setVTrainSpeedTopMRwS(physics::Velocity(400.0, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND));
    train7.setMaxAcceleration(50);
    train7.setMaxDeceleration(50);
    drive(&train7, 10);
    train7.setVTrainMRwS(20.0, false);
    // Into the loop through isolator 1, with the signal 40 mm beyond it.
    supplies[1].setConsumptionState(POWER_SUPPLY_CONSUMPTION_HIGH);
    run(100);
    ASSERT_EQ(1, train7.getLastDelimiterId());
    ASSERT_EQ(signal, train7.getNextSignal());
    train7.setAllLineLengthsToNextSignal({{1, physics::Length(40.0, physics::LENGTH_UNIT_MILLIMETER)}},
                                         {Train::ID_LINE_LENGTH_2x_INDELIMITER_NEXT_SIGNAL, physics::Length()});
    for (int i = 0; i < 20 && !train7.isNextSignalBrakeActivated(); ++i) {
        run(100);
    }
    ASSERT_TRUE(train7.isNextSignalBrakeActivated());
    ASSERT_TRUE(train7.isSpeedLimitZeroSetBySignal());

    // A block falling asleep and waking again: each time the tracker lifts
    // the signal's limit and runs the signal logic anew.
    train7.setSpeedLimitMux(99);
    EXPECT_TRUE(train7.getSpeedLimit().isZero());
    train7.restoreSpeedLimitMux(99);

    EXPECT_EQ(kmh(10.0), train7.getSpeedLimit());
    run(1000);
    EXPECT_EQ(kmh(10.0), train7.getSpeedLimit());
    EXPECT_TRUE(manager.trackerErrors.empty());
}

TEST(StandingTrainTest, ATurnoutThrownTowardsAnOccupiedBlockStopsTheStandingTrainUntilThrownBack)
{
    // In the yard a train stands in the three-way turnout's block; the
    // turnout decides which siding lies beyond it.
    InstalledClock clock(0, 0);
    QuietLog quietLog;
    Turnout turnout;
    turnout.setUserInducedState(norvane::statemachine::State(STATE_LEFT));
    const std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::yard();
    layout->groupAt(TrackplanPosition(2, 6, 0))->setItemModel(&turnout);
    // The train is put on the turnout's cell.
    PowerSupply supply;
    supply.setPosition(TrackplanPosition(2, 6, 0), TrackplanMicroPosition(0, 0, 0));
    AnalysedTrackplan plan;
    layout->fill(plan);
    ASSERT_EQ(0, plan.save());
    Block* turnoutBlock = nullptr;
    Block* rightSiding = nullptr;
    for (Block* block : plan.segments().front()->blocknet->blocks()) {
        turnoutBlock = block->hasElementAt(TrackplanPosition(2, 6, 0)) ? block : turnoutBlock;
        rightSiding = block->hasElementAt(TrackplanPosition(4, 7, 0)) ? block : rightSiding;
    }
    ASSERT_NE(nullptr, turnoutBlock);
    ASSERT_NE(nullptr, rightSiding);
    turnoutBlock->plugIn(&supply);
    RecordingTrackplanManager manager;
    Train train;
    train.setId(7);
    train.setDecType(DECODER_TYPE_DCC_TRAIN);
    Tracker tracker(&train, &plan, &manager);
    tracker.placeOnBlock(turnoutBlock);
    rightSiding->setBlockState(BLOCK_STATE_OCCUPIED);

    tracker.task();
    EXPECT_FALSE(train.isConflictCausingSpeedLimit()) << "the turnout leads into the left siding";

    turnout.setUserInducedState(norvane::statemachine::State(STATE_RIGHT));
    tracker.task();
    EXPECT_TRUE(train.isConflictCausingSpeedLimit());

    turnout.setUserInducedState(norvane::statemachine::State(STATE_LEFT));
    tracker.task();
    EXPECT_FALSE(train.isConflictCausingSpeedLimit()) << "every block around it is free again";
    EXPECT_TRUE(manager.trackerErrors.empty());
}

} // namespace
