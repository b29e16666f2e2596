/*
 * Checks how a train combines speed limits of several causes into one effective limit, and which
 * events its setters raise. Limits are stored per cause; each change recalculates the effective
 * one, and observers hear of it only if it differs. Further tests cover the next signal and
 * turnout, the calibration pairs, and placing or restoring a train. Most compare the exact list of
 * events from the recorder, so both a missing and an additional event fail. take() empties that
 * list, which makes the order of calls and drains part of each test.
 */
#include <gtest/gtest.h>

#include "trackplan/actions/Turnout.h"
#include "trackplan/rolling/tests/TrainFixture.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::test;
using norvane::physics::Velocity;
using norvane::physics::VELOCITY_UNIT_KILOMETER_PER_HOUR;

namespace {

class TrainSpeedLimitTest : public TrainFixture {
protected:
    // Starts each test from an effective limit of 200 km/h with an empty recorder, so that only
    // events of the test itself are compared.
    TrainSpeedLimitTest()
    {
        train.setTopSpeed(kmh(200));
        train.setSpeedLimit(kmh(200));
        recorder.take();
    }

    double limitKmh() const { return train.getSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR); }
};

TEST_F(TrainSpeedLimitTest, TheSmallestLimitOfAllCausesActs)
{
    // The rows build on each other and cannot be reordered. The mux ids are kept apart: with 7 and
    // 8 both set, lifting 7 leaves the limit at 0, and lifting 8 brings back the signal's 40. A
    // limit of 300 is cut to the top speed of 200. Shunting replaces the signal's 0 by 10 but does
    // not override a sleeping block, and when it ends the signal's 0 acts again.
    const struct {
        const char* step;
        std::function<void(Train&)> action;
        double limit;
    } steps[] = {
        {"signal 40", [](Train& t) { t.setSpeedLimit(kmh(40), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL); }, 40},
        {"mux", [](Train& t) { t.setSpeedLimitMux(7); }, 0},
        {"second mux", [](Train& t) { t.setSpeedLimitMux(8); }, 0},
        {"one mux lifted", [](Train& t) { t.restoreSpeedLimitMux(7); }, 0},
        {"both lifted", [](Train& t) { t.restoreSpeedLimitMux(8); }, 40},
        {"signal above top", [](Train& t) { t.setSpeedLimit(kmh(300), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL); }, 200},
        {"signal 0", [](Train& t) { t.setSpeedLimit(kmh(0), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL); }, 0},
        {"shunting", [](Train& t) { t.setShunt(true); }, 10},
        {"shunting on a sleeping block", [](Train& t) { t.setSpeedLimitMux(7); }, 0},
        {"block awake", [](Train& t) { t.restoreSpeedLimitMux(7); }, 10},
        {"shunting ends", [](Train& t) { t.setShunt(false); }, 0},
        {"signal lifted", [](Train& t) { t.restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_SIGNAL); }, 200},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.action(train);
        EXPECT_DOUBLE_EQ(limitKmh(), s.limit);
    }
    EXPECT_FALSE(train.isSignalCausingSpeedLimit());
    // A value of -1 km/h stands for no limit by a signal, since 0 is a real limit that stops the
    // train.
    EXPECT_DOUBLE_EQ(train.getSignalSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), -1);
    // The signal's last limit before it was lifted was 0, and that is kept as the old value.
    EXPECT_TRUE(train.isOldSpeedLimitSetBySignalEqualZero());
}

TEST_F(TrainSpeedLimitTest, TheSignalLimitIsReportedOnItsOwn)
{
    // The limit falls from 200 to 40, so both the effective limit and the signal's own one have
    // changed, each with its event.
    train.setSpeedLimit(kmh(40), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
    EXPECT_EQ(recorder.take(), (TrainEvents{TRAIN_EVENT_SPEED_LIMIT_CHANGED, TRAIN_EVENT_SIGNAL_SPEED_LIMIT_CHANGED}));
    EXPECT_DOUBLE_EQ(train.getSignalSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), 40);
    train.setSpeedLimit(kmh(0), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
    EXPECT_TRUE(train.isSpeedLimitZeroSetBySignal());
    // The old value is still the 40 set before this 0.
    EXPECT_FALSE(train.isOldSpeedLimitSetBySignalEqualZero());
    // A limit of another cause also moves the signal's present value into the old one, so the old
    // value turns from 40 to 0 although the signal did not change.
    train.setSpeedLimit(kmh(30), TRAIN_SPEEDLIMIT_CAUSE_DIRVE_ON_SIGHT);
    EXPECT_TRUE(train.isOldSpeedLimitSetBySignalEqualZero());
    recorder.take();

    // The same effective limit again tells nothing.
    train.setSpeedLimit(kmh(0), TRAIN_SPEEDLIMIT_CAUSE_MUX_SLEEPING_BLOCK);
    EXPECT_TRUE(recorder.take().empty());
    // A default Velocity is invalid. It is refused with -1 and leaves the limits as they were,
    // whether a cause is given or not.
    EXPECT_EQ(train.setSpeedLimit(Velocity(), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL), -1);
    EXPECT_EQ(train.setSpeedLimit(Velocity()), -1);
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(TrainSpeedLimitTest, AConflictStopsAStandingTrainAtOnceAndOnlyOnce)
{
    // Moving in a block of known length, it stops later, at its stop point.
    train.hardSetSpeed(kmh(10));
    train.setActualLineLengthBlock(metres(1.0));
    recorder.take();
    // The 50 km/h given with a conflict is not used as a limit. The request either waits, as here,
    // or sets the limit to 0, as it does below for the standing train.
    train.setSpeedLimit(kmh(50), TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    EXPECT_DOUBLE_EQ(limitKmh(), 200);
    EXPECT_FALSE(train.isConflictCausingSpeedLimit());

    // A standing train has no way left to run to a stop point, so the repeated request acts
    // immediately.
    train.hardSetSpeed(kmh(0));
    recorder.take();
    train.setSpeedLimit(kmh(50), TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    EXPECT_DOUBLE_EQ(limitKmh(), 0);
    EXPECT_TRUE(train.isConflictCausingSpeedLimit());
    EXPECT_EQ(recorder.take(), TrainEvents{TRAIN_EVENT_SPEED_LIMIT_CHANGED});

    train.restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    // After the conflict is lifted the signal's 90 km/h is the effective limit, so the next
    // conflict makes a visible change from 90 to 0.
    train.setSpeedLimit(kmh(90), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
    recorder.take();
    // Lifted and requested anew, the conflict stops the train again.
    train.setSpeedLimit(kmh(0), TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    // The second request finds the conflict already acting and the limit at 0, and therefore
    // raises no event.
    train.setSpeedLimit(kmh(0), TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    EXPECT_DOUBLE_EQ(limitKmh(), 0);
    EXPECT_EQ(recorder.take(), TrainEvents{TRAIN_EVENT_SPEED_LIMIT_CHANGED});
}

TEST_F(TrainSpeedLimitTest, ANewLimitOnAPlacedTrainActsInTheSameCycle)
{
    // 200 is already the effective limit, so setting it again is silent.
    train.setSpeedLimit(kmh(200));
    EXPECT_TRUE(recorder.take().empty());
    train.setSpeedLimit(kmh(100));
    EXPECT_EQ(recorder.take(), TrainEvents{TRAIN_EVENT_SPEED_LIMIT_CHANGED});

    // Once placed, the train runs its position calculation inside setSpeedLimit(). The four events
    // after the limit's own are those a standing train raises in its first step, here without any
    // step by the test. An observer can thus be called with position events while a limit is being
    // set.
    train.setPlacedOnTrackplan(true);
    train.setSpeedLimit(kmh(90));
    EXPECT_EQ(recorder.take(), (TrainEvents{TRAIN_EVENT_SPEED_LIMIT_CHANGED, TRAIN_EVENT_SPEED_CHANGED,
                                            TRAIN_EVENT_UPDATE_POS_DIST_TO_COVER_IN_ANY_CASE,
                                            TRAIN_EVENT_POSITION_UPDATED, TRAIN_EVENT_DIST_TO_COVER_BLK_CHANGED}));
}

TEST_F(TrainSpeedLimitTest, InvalidSpeedsAreRefused)
{
    // Gives the train a target and a speed that differ from each other and from zero, so that a
    // refused call which still changed one of them would show up below.
    train.setSpeedTarget(kmh(50));
    train.hardSetSpeed(kmh(20));
    recorder.take();
    EXPECT_EQ(train.setTopSpeed(Velocity()), -1);
    EXPECT_EQ(train.setSpeedTarget(Velocity()), -1);
    EXPECT_EQ(train.hardSetSpeed(Velocity()), -1);
    // This setter returns nothing, so its refusal can only be seen from the missing event and the
    // unchanged target.
    train.setSpeedTargetAndRaiseEvent(Velocity());
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_DOUBLE_EQ(train.getTopSpeed(VELOCITY_UNIT_KILOMETER_PER_HOUR), 200);
    EXPECT_DOUBLE_EQ(train.getSpeedTarget().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), 50);
    EXPECT_DOUBLE_EQ(train.speed().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), 20);

    // With false the train keeps driving. With true both the speed and the target drop to zero, so
    // it does not start off again towards the old 50 km/h.
    train.emergencyStop(false);
    EXPECT_TRUE(train.isDriving());
    train.emergencyStop(true);
    EXPECT_TRUE(train.isStopped());
    EXPECT_TRUE(train.getSpeedTarget().isZero());
}

TEST_F(TrainSpeedLimitTest, AnAnalogTrainTakesItsFirstDirectionSilently)
{
    // In the first two rows the first request returns -1 and raises no event, yet the direction is
    // taken over, as the check of drivingDirection() shows. A caller cannot read that -1 as a
    // refusal. In the other two rows the same request returns 0 and is reported.
    const struct {
        decoder_type_t decoder;
        int firstResult;
        TrainEvents firstEvents;
    } cases[] = {
        {DECODER_TYPE_ANALOG_DC, -1, {}},
        {DECODER_TYPE_MM1_TRAIN, -1, {}},
        {DECODER_TYPE_DCC_TRAIN, 0, {TRAIN_EVENT_DIRECTION_CHANGED}},
        {DECODER_TYPE_MM2_TRAIN, 0, {TRAIN_EVENT_DIRECTION_CHANGED}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decoder);
        Train t;
        norvane::testsupport::EventRecorder<Train, train_event_t> events(t);
        t.setDecType(c.decoder);
        // Also drains the event of the decoder type, which would otherwise precede the direction
        // events compared next.
        EXPECT_EQ(events.take(), TrainEvents{TRAIN_EVENT_DECODER_TYPE_CHANGED});
        EXPECT_EQ(t.requestDrivingDirection(Train::DRIVING_DIRECTION_FORWARD), c.firstResult);
        EXPECT_EQ(events.take(), c.firstEvents);
        EXPECT_EQ(t.drivingDirection(), Train::DRIVING_DIRECTION_FORWARD);
        // Asking for the present direction again returns -1 for all four decoders, and only the
        // turn to backward raises an event.
        EXPECT_EQ(t.requestDrivingDirection(Train::DRIVING_DIRECTION_FORWARD), -1);
        EXPECT_EQ(t.requestDrivingDirection(Train::DRIVING_DIRECTION_BACKWARD), 0);
        EXPECT_EQ(events.take(), TrainEvents{TRAIN_EVENT_DIRECTION_CHANGED});
    }
}

TEST_F(TrainSpeedLimitTest, FlagsAndIdsRaiseTheirEventsOnAChange)
{
    // The pairs of equal calls show which setters suppress a repetition. The start and end ids of
    // the track segment are the exception: both calls report, although the ids are the same.
    // displace(false) and setShunt(false) raise nothing.
    train.set(true);
    train.set(true);
    train.displace(false);
    train.displace(true);
    train.setShunt(false);
    train.setSegmentID(4);
    train.setSegmentID(4);
    train.setLastBlockLocalID(2);
    train.setLastBlockLocalID(2);
    train.setStartEndTrackSegmentElementIDs({1, 2});
    train.setStartEndTrackSegmentElementIDs({1, 2});
    train.setNextLastIsolatorId(6, 5);
    train.setNextLastIsolatorId(6, 9);
    train.activate();
    train.deactivate();
    EXPECT_EQ(recorder.take(),
              (TrainEvents{TRAIN_EVENT_SET_STATE_CHANGED, TRAIN_EVENT_DISPLACE_REQUESTED, TRAIN_EVENT_SEGMENT_CHANGED,
                           TRAIN_EVENT_LAST_BLOCK_CHANGED, TRAIN_EVENT_TRACKSEGMENT_CHANGED,
                           TRAIN_EVENT_TRACKSEGMENT_CHANGED, TRAIN_EVENT_NEXT_ISOLATOR_CHANGED, TRAIN_EVENT_ACTIVE,
                           TRAIN_EVENT_INACTIVE}));
    // The second call had the same next isolator 6 and was dropped as a whole, so its 9 did not
    // replace the 5 as last delimiter.
    EXPECT_EQ(train.getLastDelimiterId(), 5);

    // The two predicates are not opposites: codes 0, 6 and 99 are neither digital nor DC analog,
    // so a caller may not infer one from the other.
    const struct {
        int decoder;
        bool digital;
        bool dc;
    } decoders[] = {{0, false, false}, {1, true, false}, {2, true, false}, {3, true, false},
                    {6, false, false}, {7, false, true},  {99, false, false}};
    for (const auto& d : decoders) {
        SCOPED_TRACE(d.decoder);
        train.setDecType(static_cast<decoder_type_t>(d.decoder));
        EXPECT_EQ(train.isDigital(), d.digital);
        EXPECT_EQ(train.isDCAnalog(), d.dc);
    }
}

TEST_F(TrainSpeedLimitTest, TheTrainFollowsItsNextSignalAndTurnout)
{
    // The turnout is local and is destroyed before the fixture's train, so the train has to stop
    // observing it by then.
    Turnout turnout;
    turnout.setID(12);
    signal.setID(21);
    train.setNextTurnout(&turnout);
    train.setNextTurnout(&turnout);
    // Makes 3 the last delimiter, the one for which approach() states the distance to the signal.
    train.setNextLastIsolatorId(5, 3);
    recorder.take();
    approach(0.4);
    // The signal is the same as in the call before, so its new distance is ignored: the length
    // stays at 0.4 m and only one event is raised.
    approach(0.9);
    EXPECT_EQ(recorder.take(), TrainEvents{TRAIN_EVENT_NEXT_CHANGED});
    EXPECT_EQ(train.getNextSignalID(), 21);
    EXPECT_EQ(train.getNextTurnoutID(), 12);
    EXPECT_NEAR(train.getLineLengthFromInDelimiterToSignal().getSi(), 0.4, 1e-12);
    EXPECT_FALSE(train.isLineLengthToNextSignalNotValid());

    // A turnout that switches is only logged.
    turnout.setUserInducedState(norvane::statemachine::State(1));
    EXPECT_TRUE(recorder.take().empty());

    train.setNextSignal(&signal);
    EXPECT_TRUE(recorder.take().empty());
    // Removing the signal also makes the stored distance invalid, so a distance can't outlive the
    // signal it belongs to. The ids read as 0 when there is no signal or turnout.
    train.setNextSignal(nullptr);
    train.setNextTurnout(nullptr);
    EXPECT_EQ(recorder.take(), (TrainEvents{TRAIN_EVENT_NEXT_CHANGED, TRAIN_EVENT_NEXT_CHANGED}));
    EXPECT_TRUE(train.isLineLengthToNextSignalNotValid());
    EXPECT_EQ(train.getNextSignalID(), 0);
    EXPECT_EQ(train.getNextTurnoutID(), 0);
    // The turnout was set twice but removed once. A count of zero shows that the repeated call
    // left no second registration behind.
    EXPECT_EQ(turnout.getObserver()->count(&train), 0u);
    EXPECT_EQ(signal.getObserver()->count(&train), 0u);
}

TEST_F(TrainSpeedLimitTest, CalibrationPairs)
{
    // Zero and negative speeds are ignored, so the defaults of 65 and 220 mm/s remain.
    train.setVTrain1kmhMRwS(mms(0));
    train.setVTrainSpeedTopMRwS(mms(-5));
    EXPECT_DOUBLE_EQ(train.getVTrain1kmhMRwS().get(norvane::physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND), 65);
    EXPECT_DOUBLE_EQ(train.getVTrainSpeedTopMRwS().get(norvane::physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND), 220);
    train.setPwmAtVTrain1kmhMRwS(80);
    train.setPwmAtVTrainSpeedTopMRwS(900);

    // A measured speed as reference recalibrates the pair of the present speed.
    train.hardSetSpeed(kmh(200));
    recorder.take();
    train.setVTrainMRwS(250, true);
    EXPECT_DOUBLE_EQ(train.getVTrainSpeedTopMRwS().get(norvane::physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND), 250);
    EXPECT_TRUE(train.isPwmCurrentEqualPwmAtVTrainSpeedTopMRwS());
    EXPECT_EQ(recorder.take(), TrainEvents{TRAIN_EVENT_VELO_PWM_AT_V1KMH_VTOP_CHANGED});

    // At 1 km/h the same call changes the lower pair instead.
    train.hardSetSpeed(kmh(1));
    train.setVTrainMRwS(70, true);
    EXPECT_DOUBLE_EQ(train.getVTrain1kmhMRwS().get(norvane::physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND), 70);

    // 50 km/h belongs to neither pair. Only the present measured speed becomes 120 mm/s, the
    // calibration is left alone and no event is raised.
    train.hardSetSpeed(kmh(50));
    recorder.take();
    train.setVTrainMRwS(120, true);
    EXPECT_DOUBLE_EQ(train.getSpeedMRwS().get(norvane::physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND), 120);
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(TrainSpeedLimitTest, PlacingOnABlockStartsAfresh)
{
    // Leaves the train with a next signal, a speed, a signal limit and a conflict, so that each of
    // them has something to be cleared.
    train.setNextLastIsolatorId(5, 3);
    approach(0.4);
    train.hardSetSpeed(kmh(30));
    train.setSpeedLimit(kmh(40), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
    train.setSpeedLimit(kmh(0), TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    recorder.take();

    train.initializeTrainAfterPlaceOnBlock();
    EXPECT_EQ(train.getNextSignal(), nullptr);
    EXPECT_TRUE(train.isStopped());
    EXPECT_TRUE(train.getSpeedTarget().isZero());
    EXPECT_FALSE(train.isSignalCausingSpeedLimit());
    EXPECT_DOUBLE_EQ(limitKmh(), 200);
    EXPECT_FALSE(train.isOldSpeedLimitSetBySignalEqualZero());
    // The lifted conflict does not come back when the train stands.
    train.setSpeedLimit(kmh(20), TRAIN_SPEEDLIMIT_CAUSE_DIRVE_ON_SIGHT);
    EXPECT_FALSE(train.isConflictCausingSpeedLimit());
}

TEST_F(TrainSpeedLimitTest, AStoredStateIsRestoredOnlyAtTheSameSpot)
{
    train.setInitialSegmentID(1);
    train.setInitialLastBlockLocalID(2);
    // Stores 0.25 m to cover for delimiter 3. The value is used only if the train is initialized
    // at that same delimiter: of the 1.0 m block 0.75 m then count as travelled.
    train.setInitialNextDelimIdDistToCover(3, metres(0.25));
    train.initializeLengthMRwSSetActLineLengthBlock(3, metres(1.0));
    EXPECT_NEAR(train.getDistanceToCoverBlock().getSi(), 0.25, 1e-12);
    EXPECT_NEAR(train.getDistanceInDelimiterToTrainPositionMRwS().getSi(), 0.75, 1e-12);

    train.setTrainPositionToZero();
    // Delimiter 4 does not match the stored 3, so the train starts at the beginning of the block
    // with the full 1.0 m ahead.
    train.initializeLengthMRwSSetActLineLengthBlock(4, metres(1.0));
    EXPECT_NEAR(train.getDistanceToCoverBlock().getSi(), 1.0, 1e-12);

    // Held by its signal when stored: held again, a millimetre before it.
    signal.setState(SIGNAL_STATE_HP0_FB0);
    train.setNextLastIsolatorId(3, 8);
    approach(0.6);
    train.setInitialSignalSpeedLimit(kmh(0));
    // Puts the train at 0.7 m, beyond the signal at 0.6 m. The initialization must move it back to
    // 0.599 m, where the signal is still ahead.
    train.getMovement()->setLineLengthMRwS(metres(0.7));
    train.initializeSignalSpeedLimit(true, 8, metres(0.6));
    EXPECT_TRUE(train.isSpeedLimitZeroSetBySignal());
    EXPECT_TRUE(train.isNextSignalBrakeActivated());
    EXPECT_NEAR(train.getDistanceInDelimiterToTrainPositionMRwS().getSi(), 0.599, 1e-12);

    // Without the stored values the same call no longer holds the train. It just reports the
    // signal's limit, which shows that the stored state is meant for one use after loading.
    train.resetInitialTrainValues();
    recorder.take();
    train.initializeSignalSpeedLimit(true, 8, metres(0.6));
    EXPECT_EQ(recorder.take(), TrainEvents{TRAIN_EVENT_SIGNAL_SPEED_LIMIT_CHANGED});
}

} // namespace
