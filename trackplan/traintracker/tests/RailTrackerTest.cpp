/*
 * Drives a rail tracker by hand over two small analysed layouts, a closed oval of four blocks and
 * a yard line that ends at a bumper, and checks where it puts the train and what it tells it. The
 * fixture numbers and analyses the layout, then builds the tracker on the first segment of the
 * plan; a test places it at a track point with a direction before it calls a step or a search. No
 * real time runs: the tests write the learnt time of a track segment and the elapsed PWM of the
 * train, and task() weighs one against the other. Leaves to pass a signal or delimiter are written
 * directly as well, since the test tracker ignores its notifications.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "statemachine/State.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/LineDistanceProperties.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/elements/Element.h"
#include "trackplan/elements/ElementGroup.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/nets/railnet/Railnet.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/ReferenceLayout.h"
#include "trackplan/tests/support/StandardElementTypes.h"
#include "trackplan/traintracker/RailTracker.h"
#include "trackplan/traintracker/tests/TrackedLayouts.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

const TrackplanDirection FORWARD(TRACKPLAN_DIRECTION_FORWARD);
const TrackplanDirection INVERSE(TRACKPLAN_DIRECTION_INVERSE);
const TrackplanDirection UNDEFINED(TRACKPLAN_DIRECTION_UNDEFINED);

physics::Length mm(double value)
{
    return physics::Length(value, physics::LENGTH_UNIT_MILLIMETER);
}

double inMm(const physics::Length& length)
{
    return length.get(physics::LENGTH_UNIT_MILLIMETER);
}

// Counts matches that do not overlap, since the search goes on behind the whole match: "aaaa"
// holds "aa" twice, not three times. The part must not be empty, as the search would then find the
// same place for ever.
int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The rail tracker alone, with the tracker's own members opened to the test.
class TestRailTracker : public RailTracker {
public:
    // TrackerBase is a virtual base, so the most derived class has to construct it; arguments
    // passed on by a RailTracker constructor would be ignored here.
    TestRailTracker(Train* train, Trackplan* plan) : TrackerBase(train, plan) {}

    // The tracker registers itself at signals, turnouts and sensors, and their changes arrive
    // here. As nothing is done with them, a test has to call the matching method itself, for
    // example signalLogic_ after setState.
    void processUpdate(Observable*) override {}
    void trainAskForBrakeAtSignal() override {}
    void trainAskForNextSignal(Signal*) override {}
    void trainGoes() override {}

    using RailTracker::deadEndReached_;
    using RailTracker::elementsSinceLastIsolator_;
    using RailTracker::elementsToNextHoldPoint_;
    using RailTracker::elementsToNextSignal_;
    using RailTracker::elementsToNextTurnout_;
    using RailTracker::isolatorsPassed_;
    using RailTracker::nextSensor_;
    using RailTracker::nextSignal_;
    using RailTracker::nextTurnout_;
    using RailTracker::railnetPositionSet_;
    using RailTracker::signalPassed_;
    using RailTracker::watchedTurnouts_;
    using TrackerBase::holdPoint_;
    using TrackerBase::lastBlock_;
    using TrackerBase::lastIsolator_;
    using TrackerBase::nextIsolator_;
    using TrackerBase::pwmTimes_;
};

// An analysed plan with a train and its rail tracker placed in it.
class RailTrackerFixture : public ::testing::Test {
protected:
    // Micro elements must be in the layout before this call, as the plan is filled from it once.
    // The ASSERT leaves this helper but not its caller, so a SetUp that goes on to use the tracker
    // has to ask HasFatalFailure() first.
    void analyse()
    {
        // Elements count from 1, while the derived fixtures number their micro elements from 101,
        // which keeps the two kinds apart in the id pairs the tests compare.
        int id = 1;
        for (Element* element : layout->elements()) {
            element->setId(id++);
        }
        layout->fill(plan);
        ASSERT_EQ(0, plan.save());
        segment = plan.segments().front();
        train.setTopSpeed(kmh(100.0));
        tracker.reset(new TestRailTracker(&train, &plan));
        tracker->setSegment_(segment);
    }

    void TearDown() override
    {
        // Members of a derived fixture, such as the turnout of the yard, are destroyed before the
        // members of this one. The tracker is deleted here, while they still exist, because its
        // destructor unregisters from what it observes.
        tracker.reset();
        // The turnouts of the derived fixtures go before the train.
        train.setNextTurnout(nullptr);
        // The layout is declared before the plan and so outlives it; the signals in it drop their
        // analysis links while the plan is still there.
        for (Signal* signal : signals) {
            signal->resetAnalysisLinks();
        }
    }

    Isolator* isolator(int id, const TrackplanPosition& cell, const TrackplanMicroPosition& point)
    {
        Isolator* added = layout->addIsolator(cell, point);
        added->setId(id);
        return added;
    }

    Railnet* railnet() const { return segment->railnet; }

    // The tracker on the segment leaving the point in the direction.
    void placeAt(TrackPoint* point, const TrackplanDirection& direction)
    {
        // The same direction goes into both calls, because the tracker's own direction and the
        // segment that leaves the point have to agree. At a, INVERSE gives the segment towards the
        // signal and FORWARD the one towards the top left curve.
        tracker->setTrackDirection_(direction);
        tracker->setRailnetPosition_(railnet()->getRailnetPosition(point, direction));
        ASSERT_NE(nullptr, tracker->actualSegment_());
    }

    // Null when no single block lies between the two, as for a and c on the oval. Needs analyse()
    // first, which gives the tracker its segment.
    Block* blockWith(Isolator* a, Isolator* b) const { return tracker->getBlockWithStartEndDelimiter_(a, b); }

    std::unique_ptr<ReferenceLayout> layout;
    std::vector<Signal*> signals;
    AnalysedTrackplan plan;
    Segment* segment = nullptr;
    Train train;
    std::unique_ptr<TestRailTracker> tracker;
};

// An oval of six columns made of one track that runs, FORWARD, down the left
// side, along the bottom row to the right and back along the top row. Four
// blocks: top (a-b) with a signal facing trains that run INVERSE, i.e. left to
// right on the top row; right (b-c), bottom (c-d), left (d-a).
//
//   track points FORWARD: start | d | c | b | signal | a | end (start and end
//   at the top left curve), the segments covering 4, 4, 3, 2, 3 and 1 elements.
class RailTrackerOvalTest : public RailTrackerFixture {
protected:
    // Isolators and signal are placed before analyse(), which cuts the line at them. The track and
    // the blocks are looked up after it, since they come from the analysed segment.
    void SetUp() override
    {
        layout = ReferenceLayout::ovalTrack("four block oval", 6);
        a = isolator(101, TrackplanPosition(1, 0, 0), TrackplanMicroPosition(-110, 0, 0));
        b = isolator(102, TrackplanPosition(4, 0, 0), TrackplanMicroPosition(110, 0, 0));
        c = isolator(103, TrackplanPosition(4, 1, 0), TrackplanMicroPosition(110, 0, 0));
        d = isolator(104, TrackplanPosition(2, 1, 0), TrackplanMicroPosition(110, 0, 0));
        signal = static_cast<Signal*>(layout->add(std::unique_ptr<MicroElement>(new Signal(SIGNAL_TYPE_SIGNAL_6)),
                                                  TrackplanPosition(3, 0, 0), TrackplanMicroPosition(0, 60, 0)));
        signal->setId(201);
        // The layout owns the signal; this list lets the TearDown of the base fixture reach it.
        signals.push_back(signal);
        analyse();
        if (HasFatalFailure()) {
            return;
        }
        track = railnet()->getTrackOf(a);
        top = blockWith(a, b);
        right = blockWith(b, c);
        bottom = blockWith(c, d);
        left = blockWith(d, a);
    }

    // A manual length for the line between two micro elements of a block.
    static void measure(Block* block, int startId, int endId, double millimetres)
    {
        // The ids go into the entry itself as well as into the key it is stored under, so both
        // have to name the same pair.
        LineDistanceProperties p;
        p.startID = startId;
        p.endID = endId;
        p.manualLength = mm(millimetres);
        block->setLDPs(startId, endId, p);
    }

    // The train has entered the top block through a, running INVERSE, with
    // the lines of all four blocks and the distance from a to the signal known.
    void enterTopBlockThroughA()
    {
        measure(top, 101, 102, 900.0);
        // Stored from the signal to a, against the run of the train, and still read by the tests
        // as the 500 mm from a to the signal. The other 400 of the 900 mm lie between the signal
        // and b.
        measure(top, 201, 101, 500.0);
        measure(right, 102, 103, 400.0);
        measure(bottom, 103, 104, 800.0);
        measure(left, 104, 101, 700.0);
        // These block-level records are written by hand, because no block tracker runs beside the
        // rail tracker here. Last and next delimiter give the way through the block: in at a, out
        // at b.
        tracker->lastBlock_ = top;
        tracker->lastIsolator_ = a;
        tracker->nextIsolator_ = b;
        // The next delimiter comes first, then the last: 102 is b ahead, 101 is a behind.
        train.setNextLastIsolatorId(102, 101);
        placeAt(a, INVERSE);
    }

    TrackSegment* segmentLeaving(TrackPoint* point, const TrackplanDirection& direction)
    {
        return track->getSegment(point, direction);
    }

    Isolator* a = nullptr;
    Isolator* b = nullptr;
    Isolator* c = nullptr;
    Isolator* d = nullptr;
    Signal* signal = nullptr;
    Track* track = nullptr;
    Block* top = nullptr;
    Block* right = nullptr;
    Block* bottom = nullptr;
    Block* left = nullptr;
};

} // namespace

TEST_F(RailTrackerOvalTest, TheStepMovesElementByElementAndHoldsAtASignalFacingTheTrain)
{
    placeAt(a, INVERSE);
    train.setTrackplanPosition(TrackplanPosition(1, 0, 0), TrackplanMicroPosition(0, 0, 0));
    TrackSegment* beforeSignal = tracker->actualSegment_();
    ASSERT_EQ(3, beforeSignal->elementsSize());
    tracker->pwmTimes_[beforeSignal] = 3.0;
    tracker->pwmTimes_[segmentLeaving(signal, INVERSE)] = 2.0;

    // With 3.0 learnt for three elements, one element takes 1.0. At 1.0 the train is still shown
    // on (1,0), at 2.0 and 2.5 on (2,0). At 3.5 and even at 9.0 the time is used up, yet it stays
    // on (2,0), because the segment ends at a signal and no leave to pass it was given.
    const struct {
        double pwm;
        TrackplanPosition cell;
    } steps[] = {{1.0, {1, 0, 0}}, {2.0, {2, 0, 0}}, {2.5, {2, 0, 0}}, {3.5, {2, 0, 0}}, {9.0, {2, 0, 0}}};
    for (const auto& step : steps) {
        train.setPWMSinceLastSegment(step.pwm);
        tracker->task();
        EXPECT_EQ(beforeSignal, tracker->actualSegment_()) << step.pwm;
        EXPECT_EQ(step.cell.print(), train.position().print()) << step.pwm;
    }

    tracker->signalPassed_ = true;
    // The elapsed PWM is still 9.0 from the last step, so one turn is enough to change the
    // segment, and that turn uses up the leave.
    tracker->task();
    EXPECT_FALSE(tracker->signalPassed_);
    EXPECT_EQ(segmentLeaving(signal, INVERSE), tracker->actualSegment_());
    EXPECT_EQ(TrackplanPosition(3, 0, 0).print(), train.position().print());
    // The 9.0 is not carried over; the new segment starts with a small count of its own.
    EXPECT_DOUBLE_EQ(0.15, train.pwmSinceLastSegment());
}

TEST_F(RailTrackerOvalTest, AOneElementSegmentIsPassedAtOnceAndTheWayGoesOnRoundTheLoop)
{
    placeAt(a, FORWARD);
    TrackSegment* short_ = tracker->actualSegment_();
    ASSERT_EQ(1, short_->elementsSize());
    tracker->pwmTimes_[short_] = 5.0;
    // Nothing of the learnt 5.0 has elapsed, so a step that waited for the time would stay where
    // it is.
    train.setPWMSinceLastSegment(0.0);

    tracker->task();

    EXPECT_EQ(track, tracker->actualTrack_());
    // The track starts and ends at the same curve, so past its end the tracker goes on at the
    // start of the same track, with the direction unchanged.
    EXPECT_EQ(segmentLeaving(track->getVertex(EDGE_POINT_START), FORWARD), tracker->actualSegment_());
    EXPECT_EQ(FORWARD, tracker->trackDirection_());
    EXPECT_EQ(TrackplanPosition(0, 0, 0).print(), train.position().print());
    EXPECT_EQ(1, tracker->elementsSinceLastIsolator_);
}

TEST_F(RailTrackerOvalTest, ADelimiterStopsTheStepUntilTheTrackerLetsItPass)
{
    // b lies ahead, and 4.0 elapsed against 1.0 learnt would end the segment at once. The direct
    // call of pass_ answers -1, leaves the segment as it is and raises the count of delimiters to
    // 1.
    placeAt(signal, INVERSE);
    TrackSegment* beforeB = tracker->actualSegment_();
    tracker->pwmTimes_[beforeB] = 1.0;
    train.setPWMSinceLastSegment(4.0);

    EXPECT_EQ(-1, tracker->pass_(b, INVERSE));
    EXPECT_EQ(1, tracker->isolatorsPassed_);
    // While the count stands at 1, the turns neither move the train nor count b again.
    for (int turn = 0; turn < 3; ++turn) {
        tracker->task();
    }
    EXPECT_EQ(beforeB, tracker->actualSegment_());
    EXPECT_EQ(1, tracker->isolatorsPassed_);

    // On some notifications the tracker lets the next delimiter be passed.
    tracker->isolatorsPassed_ = -1;
    // From -1 the pass at b brings the count to 0 instead of 1, so it goes through. The train is
    // shown on (4,0), as b sits at the right edge of that cell.
    tracker->task();
    EXPECT_EQ(segmentLeaving(b, INVERSE), tracker->actualSegment_());
    EXPECT_EQ(0, tracker->isolatorsPassed_);
    EXPECT_EQ(1, tracker->elementsSinceLastIsolator_);
    EXPECT_EQ(TrackplanPosition(4, 0, 0).print(), train.position().print());
}

TEST_F(RailTrackerOvalTest, ASegmentWithoutLearntTimeIsReportedOncePerHundredTurnsAndPassedOnlyOnLeave)
{
    placeAt(a, INVERSE);
    // However large the elapsed PWM is, there is no learnt time to compare it with, so the segment
    // is not left. 202 turns hold two full hundreds, hence two reports and not one for each turn.
    train.setPWMSinceLastSegment(100.0);
    const std::string output = capturedOutput([&] {
        for (int turn = 0; turn < 202; ++turn) {
            tracker->task();
        }
    });
    EXPECT_EQ(2, occurrences(output, "pwmTime für das Segment existiert NICHT!!!"));
    EXPECT_EQ(2, occurrences(output, ">.<"));
    EXPECT_EQ(segmentLeaving(a, INVERSE), tracker->actualSegment_());

    // A leave to pass is used once: the train does not run on segment by
    // segment every turn after it.
    tracker->signalPassed_ = true;
    tracker->task();
    // This second turn finds the leave used up. The segment behind the signal has no learnt time
    // either, so the train stays there.
    tracker->task();
    EXPECT_EQ(segmentLeaving(signal, INVERSE), tracker->actualSegment_());
    EXPECT_FALSE(tracker->signalPassed_);
}

TEST_F(RailTrackerOvalTest, SettingThePositionHandsTheSegmentEndsToTheTrain)
{
    // Read from the layout, because analyse() numbers the elements in the order the layout lists
    // them.
    const int topLeftCurve = layout->elementAt(TrackplanPosition(0, 0, 0))->getId();
    const struct {
        TrackPoint* from;
        TrackplanDirection direction;
        std::pair<int, int> ids;
    } cases[] = {
        {a, INVERSE, {101, 201}},
        {signal, FORWARD, {201, 101}},
        // An intersection stands for its element.
        {a, FORWARD, {101, topLeftCurve}},
    };
    // c is the case here and hides the isolator c of the fixture.
    for (const auto& c : cases) {
        placeAt(c.from, c.direction);
        EXPECT_EQ(c.ids, train.getStartEndTrackSegmentElementIDs()) << c.direction.print();
        EXPECT_TRUE(tracker->railnetPositionSet_);
    }
    // The first two rows, from a INVERSE and from the signal FORWARD, lie on this one segment, so
    // the order of the ids comes from the direction alone. UNDEFINED gives the same order as
    // FORWARD.
    TrackSegment* beforeSignal = segmentLeaving(a, INVERSE);
    EXPECT_EQ(std::make_pair(201, 101), tracker->getElementIDsTrackSegmentStartEnd_(beforeSignal, UNDEFINED));
    EXPECT_EQ(std::make_pair(101, 201), tracker->getElementIDsTrackSegmentStartEnd_(beforeSignal, INVERSE));
}

TEST_F(RailTrackerOvalTest, TheLookAheadFindsTheSignalFacingTheTrainAndObservesIt)
{
    placeAt(a, INVERSE);
    // The search starts from the segment and direction of the placement. The signal stands on
    // (3,0), two elements on from (1,0).
    tracker->findAndSetNextPointsOfInterest_();
    EXPECT_EQ(signal, tracker->nextSignal_);
    EXPECT_EQ(2, tracker->elementsToNextSignal_);
    EXPECT_EQ(signal, train.getNextSignal());
    EXPECT_TRUE(observes(signal, tracker.get()));
    // No turnout on the oval, and no dead end either.
    EXPECT_EQ(nullptr, tracker->nextTurnout_);
    EXPECT_FALSE(tracker->deadEndReached_);

    // Running the other way the signal faces away: none is found.
    placeAt(a, FORWARD);
    // A second search also has to clear what the first one found: the signal loses its observer
    // and the train its next signal. Otherwise a signal behind the train could go on limiting it.
    tracker->findAndSetNextPointsOfInterest_();
    EXPECT_EQ(nullptr, tracker->nextSignal_);
    EXPECT_FALSE(observes(signal, tracker.get()));
    EXPECT_EQ(nullptr, train.getNextSignal());
}

TEST_F(RailTrackerOvalTest, TheSignalAspectBecomesTheTrainsLimitOnceItBrakesForTheSignal)
{
    enterTopBlockThroughA();
    train.hardSetSpeed(kmh(30.0));
    // The stop aspect is set first, so a limit missing at this point is due to the train not
    // braking yet and not to the aspect.
    ASSERT_EQ(0, signal->setState(SIGNAL_STATE_HP0_FB0));
    tracker->setNextSignal_(tracker->findNextSignal_());
    EXPECT_FALSE(train.isSignalCausingSpeedLimit()) << "not yet braking for the signal";

    // 900 mm is the whole top block, well past the signal at 500 mm, so the check finds the
    // position of the signal reached.
    train.setActualLineLengthBlock(mm(900.0));
    train.reachedEndOfBlockCheckSignal();
    ASSERT_TRUE(train.isNextSignalPositionReached());

    // The aspects are applied one after another, so the rows without a limit also show that an
    // earlier one is lifted: HP1 follows the 30 km/h of VR2, and the unknown aspect follows the 0
    // of the bumper. As 0 is a real limit, a missing one needs a negative mark.
    const struct {
        signal_state_t state;
        double limitKmh; // -1: no signal limit
    } cases[] = {
        {SIGNAL_STATE_HP0_FB0, 0.0},  {SIGNAL_STATE_HP2, 40.0},     {SIGNAL_STATE_VR2, 30.0},
        {SIGNAL_STATE_HP1_FB1, -1.0}, {SIGNAL_STATE_BUMPER, 0.0},   {SIGNAL_STATE_UNKNOWN, -1.0},
        {SIGNAL_STATE_SH1, 10.0},     {SIGNAL_STATE_ON_HORN, -1.0},
    };
    for (const auto& c : cases) {
        signal->setState(c.state);
        EXPECT_EQ(0, tracker->signalLogic_(signal)) << c.state;
        if (c.limitKmh < 0) {
            EXPECT_FALSE(train.isSignalCausingSpeedLimit()) << c.state;
        } else {
            EXPECT_TRUE(train.isSignalCausingSpeedLimit()) << c.state;
            EXPECT_NEAR(c.limitKmh, train.getSignalSpeedLimit().get(physics::VELOCITY_UNIT_KILOMETER_PER_HOUR), 1e-9)
                << c.state;
        }
    }

    // A signal other than the next one is turned down with -1, and so is null.
    Signal other(SIGNAL_TYPE_SIGNAL_6);
    EXPECT_EQ(-1, tracker->signalLogic_(&other));
    EXPECT_EQ(-1, tracker->signalLogic_(nullptr));
    // The last row left the train without a limit. The stop aspect puts one in place first, so
    // that its absence after clearing the signal means something. Without an argument signalLogic_
    // works on the next signal.
    signal->setState(SIGNAL_STATE_HP0_FB0);
    tracker->signalLogic_();
    tracker->setNextSignal_(nullptr);
    EXPECT_FALSE(train.isSignalCausingSpeedLimit()) << "no next signal, no signal limit";
}

TEST_F(RailTrackerOvalTest, LineLengthsToTheSignalAreCountedFromEveryEntryDelimiterOnTheWay)
{
    enterTopBlockThroughA();
    tracker->setNextSignal_(tracker->findNextSignal_());
    EXPECT_DOUBLE_EQ(500.0, inMm(train.getLineLengthFromInDelimiterToSignal()));

    // The train already stands beyond the signal in its block: the way goes
    // round the oval and meets a a second time.
    tracker->setNextSignal_(nullptr);
    // 600 mm into the block is past the signal at 500 mm, so the train meets it again a whole
    // round later.
    train.getMovement()->setLineLengthMRwS(mm(600.0));
    tracker->setNextSignal_(tracker->findNextSignal_());
    // 900 to b, 400 to c, 800 to d, 700 to a and again 500 to the signal make 3300 mm.
    EXPECT_DOUBLE_EQ(900.0 + 400.0 + 800.0 + 700.0 + 500.0, inMm(train.getLineLengthFromInDelimiterToSignal()));
    const struct {
        int entry;
        double millimetres;
    } entries[] = {{102, 400.0 + 800.0 + 700.0 + 500.0}, {103, 800.0 + 700.0 + 500.0}, {104, 700.0 + 500.0}};
    for (const auto& e : entries) {
        // Moving the last delimiter on stands for entering the next block: from b the way is 3300
        // - 900 = 2400 mm. The next id is made up, 105 in the last row, as the length depends on
        // the entry delimiter.
        train.setNextLastIsolatorId(e.entry + 1, e.entry);
        EXPECT_DOUBLE_EQ(e.millimetres, inMm(train.getLineLengthFromInDelimiterToSignal())) << e.entry;
    }
}

TEST_F(RailTrackerOvalTest, AWayThatNeverMeetsTheSignalEndsAfterItsEntryDelimiterWasUsedThreeTimes)
{
    enterTopBlockThroughA();
    // This signal has a cell outside the oval and was not analysed, so the walk from block to
    // block cannot meet it. On a closed loop there is no track end to stop at; counting the uses
    // of the entry delimiter ends the walk.
    Signal stray(SIGNAL_TYPE_SIGNAL_6);
    stray.setId(9);
    stray.setPosition(TrackplanPosition(9, 9, 0), TrackplanMicroPosition(0, 0, 0));
    const std::string output = capturedOutput([&] { tracker->setNextSignal_(&stray); });
    EXPECT_TRUE(contains(output, "Eingangs-Begrenzer zu oft verwendet, Länge zum Signal 9 nicht bestimmbar"));
    EXPECT_FALSE(train.getLineLengthFromInDelimiterToSignal().isValid());
    // The stray signal is destroyed with this test body, while tracker and train go later, so the
    // tracker lets go of it here.
    tracker->setNextSignal_(nullptr);
}

TEST_F(RailTrackerOvalTest, TheLineBetweenTwoDelimitersIsSummedOverTheBlocksBetweenThem)
{
    enterTopBlockThroughA();
    // No block lies between a and c, so a direct lookup gives nothing and the length is put
    // together from top and right: 1300 mm.
    EXPECT_EQ(nullptr, blockWith(a, c));
    EXPECT_DOUBLE_EQ(900.0 + 400.0, inMm(tracker->getLineLengthBetweenDelimiters_(a, c, top, 3)));
    EXPECT_DOUBLE_EQ(900.0, inMm(tracker->getLineLengthBetweenDelimiters_(a, b, top, 3)));
    // The last argument limits how far the walk may go on from the first block, which keeps it
    // from circling the oval. Failure gives an invalid length and not zero, so a caller has to ask
    // isValid().
    EXPECT_FALSE(tracker->getLineLengthBetweenDelimiters_(a, c, top, 0).isValid()) << "one block too few";
    EXPECT_FALSE(tracker->getLineLengthBetweenDelimiters_(a, c, top, -1).isValid());
    EXPECT_FALSE(tracker->getLineLengthBetweenDelimiters_(a, c, nullptr, 3).isValid());
    EXPECT_FALSE(tracker->getLineLengthBetweenDelimiters_(nullptr, c, top, 3).isValid());
    EXPECT_FALSE(tracker->getLineLengthBetweenDelimiters_(a, nullptr, top, 3).isValid());
}

TEST_F(RailTrackerOvalTest, TurningRoundKeepsTheTrainOnItsElement)
{
    placeAt(a, INVERSE);
    // Both are moved away from their resting values, so the checks below show that the turn clears
    // them. A dead end flag that was kept would hold the step although the train now faces the
    // other way.
    tracker->isolatorsPassed_ = 1;
    tracker->deadEndReached_ = true;
    ASSERT_EQ(TrackplanPosition(1, 0, 0), tracker->actualElement_()->position());

    tracker->reverseDirection_();

    EXPECT_EQ(FORWARD, tracker->trackDirection_());
    EXPECT_EQ(TrackplanPosition(1, 0, 0), tracker->actualElement_()->position());
    EXPECT_EQ(TrackplanPosition(1, 0, 0).print(), train.position().print());
    EXPECT_EQ(0, tracker->isolatorsPassed_);
    EXPECT_FALSE(tracker->deadEndReached_);
}

TEST_F(RailTrackerOvalTest, RemovingAndDeletingLetGoOfEverythingObservedOrReserved)
{
    Turnout turnout;
    Turnout watched;
    SensorSwitch sensor;
    // Deleting comes last, as no tracker is left after it for another round.
    for (bool deleteInstead : {false, true}) {
        placeAt(a, INVERSE);
        tracker->setNextSignal_(signal);
        // Zero elements away is inside the stop way, so setNextTurnout_ also locks the turnout and
        // there is a lock to give back.
        tracker->elementsToNextTurnout_ = 0;
        tracker->setNextTurnout_(&turnout);
        tracker->setNextSensor_(&sensor);
        tracker->watchedTurnouts_.insert(&watched);
        tracker->registerAtWatchedTurnouts_();
        ASSERT_TRUE(turnout.locked());
        ASSERT_TRUE(observes(&sensor, tracker.get()));
        // Taken while the tracker exists. After the deletion it is compared by address with the
        // registered observers and not followed.
        IObserver* gone = tracker.get();

        if (deleteInstead) {
            tracker.reset();
        } else {
            tracker->remove_();
            EXPECT_EQ(nullptr, tracker->nextSignal_);
            EXPECT_FALSE(tracker->railnetPositionSet_);
            EXPECT_EQ(nullptr, tracker->actualSegment_());
            EXPECT_TRUE(tracker->watchedTurnouts_.empty());
            EXPECT_EQ(nullptr, train.getNextSignal());
            EXPECT_EQ(nullptr, train.getNextTurnout());
        }
        EXPECT_FALSE(observes(signal, gone)) << deleteInstead;
        EXPECT_FALSE(observes(&turnout, gone)) << deleteInstead;
        EXPECT_FALSE(observes(&watched, gone)) << deleteInstead;
        EXPECT_FALSE(observes(&sensor, gone)) << deleteInstead;
        EXPECT_FALSE(turnout.locked()) << deleteInstead;
    }
    // The train goes after the turnout of this test.
    train.setNextTurnout(nullptr);
}

namespace {

// The yard: a line from a bumper over an isolator into a three-way turnout.
//   line track FORWARD: turnout | a | bumper, two segments of two elements.
class RailTrackerYardTest : public RailTrackerFixture {
protected:
    void SetUp() override
    {
        layout = ReferenceLayout::yard();
        turnout.setUserInducedState(statemachine::State(STATE_STRAIGHT));
        // Done before analyse(), so that the group already has its turnout model when the plan is
        // filled.
        layout->groupAt(TrackplanPosition(2, 6, 0))->setItemModel(&turnout);
        int id = 101;
        for (MicroElement* m : layout->microElements()) {
            m->setId(id++);
        }
        // The first micro element of the yard has to be the isolator, as the cast does not check
        // it. It carries the id 101.
        a = static_cast<Isolator*>(layout->microElements().front());
        analyse();
    }

    Turnout turnout;
    Isolator* a = nullptr;
};

} // namespace

TEST_F(RailTrackerYardTest, TheNextTurnoutIsLockedInsideTheStopWayUnlessTheTrainIsShunting)
{
    placeAt(a, INVERSE);
    // The rows below are chosen around this value, so a changed stop way is reported here first.
    // The turnout is 1 element away, less than 2, and is locked at once.
    ASSERT_EQ(2, tracker->getStopWay_());
    EXPECT_EQ(0, tracker->setNextTurnout_(tracker->findNextTurnout_()));
    EXPECT_EQ(&turnout, tracker->nextTurnout_);
    EXPECT_EQ(&turnout, train.getNextTurnout());
    EXPECT_EQ(1, tracker->elementsToNextTurnout_);
    EXPECT_TRUE(observes(&turnout, tracker.get()));
    EXPECT_TRUE(turnout.locked());

    // The turnout is locked when the rows begin, so the first one shows that turnoutLogic_ also
    // unlocks, here for shunting. Two elements with a stop way of two do not lock: the turnout has
    // to be nearer than the stop way.
    const struct {
        int elements;
        bool shunt;
        bool locked;
    } cases[] = {{1, true, false}, {2, false, false}, {0, false, true}};
    for (const auto& c : cases) {
        train.setShunt(c.shunt);
        tracker->elementsToNextTurnout_ = c.elements;
        tracker->turnoutLogic_();
        EXPECT_EQ(c.locked, turnout.locked()) << c.elements << " " << c.shunt;
    }
}

TEST_F(RailTrackerYardTest, TowardsTheBumperADeadEndIsFoundAndTheTrainIsStoppedAtTheTrackEnd)
{
    placeAt(a, FORWARD);
    // The search runs up to the bumper without meeting a turnout. The result is -1 and the dead
    // end flag, against 0 when a turnout is found.
    EXPECT_EQ(-1, tracker->setNextTurnout_(tracker->findNextTurnout_()));
    EXPECT_EQ(nullptr, tracker->nextTurnout_);
    EXPECT_TRUE(tracker->deadEndReached_);

    // A target is set first, so that the zero afterwards is the work of pass_. Its -2 at the track
    // end differs from the -1 it gives at a delimiter.
    train.setSpeedTarget(kmh(50.0));
    Track* line = tracker->actualTrack_();
    EXPECT_EQ(-2, tracker->pass_(line->getVertex(EDGE_POINT_END), FORWARD));
    EXPECT_TRUE(train.getSpeedTarget().isZero());
    EXPECT_TRUE(tracker->deadEndReached_);
    EXPECT_EQ(line, tracker->actualTrack_());

    // The step stands still at a dead end.
    tracker->pwmTimes_[tracker->actualSegment_()] = 0.1;
    // 5.0 elapsed against 0.1 learnt would otherwise end the segment; the dead end flag holds the
    // step.
    train.setPWMSinceLastSegment(5.0);
    tracker->task();
    EXPECT_EQ(line, tracker->actualTrack_());
}

TEST_F(RailTrackerYardTest, AHoldPointInsideTheStopWayStopsTheTrainAtOnceUnlessItIsShunting)
{
    placeAt(a, INVERSE);
    // The speed is set anew in each round, since a stop in one would hide the result of the next.
    // One element is inside the stop way of two, so without shunting the speed is zero as soon as
    // the call returns.
    for (bool shunt : {true, false}) {
        train.setShunt(shunt);
        train.hardSetSpeed(kmh(30.0));
        tracker->elementsToNextHoldPoint_ = 1;
        EXPECT_EQ(0, tracker->setNextHoldPoint_(a));
        EXPECT_EQ(!shunt, train.speed().isZero()) << shunt;
    }
    // Clearing the hold point counts as success and gives 0, unlike a missing turnout, which gives
    // -1.
    tracker->elementsToNextHoldPoint_ = 0;
    EXPECT_EQ(0, tracker->setNextHoldPoint_(nullptr));
    EXPECT_EQ(nullptr, tracker->holdPoint_);
}
