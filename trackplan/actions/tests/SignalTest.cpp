/*
 * Checks signals on their own, with no layout or analysis behind them: the state they start in,
 * how a set aspect carries the manual aspect and the speed limit with it, when the advance aspect
 * takes over, and what happens on destruction or on updates from subjects they are not linked to.
 * An EventRecorder collects the events of one signal, and take() hands over what came in since the
 * last call. Where a test needs links, it makes them by hand with addPrevSignal() and
 * setNextSignal().
 */
#include "trackplan/actions/Signal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/CapturedOutput.h"
#include "testsupport/EventRecorder.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/rolling/Train.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::physics::VELOCITY_UNIT_KILOMETER_PER_HOUR;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

typedef std::vector<acting_event_t> Events;

TEST(SignalTest, ConstructionByType)
{
    // Some types begin with an aspect of their own and are active at once, such as type 17 with a
    // limit of 10. Others begin as unknown, inactive and with a limit of -1, and the numbers 0 and
    // 32 have to end up the same way.
    const struct {
        int type;
        signal_state_t state;
        bool active;
        double limitKmh;
    } cases[] = {
        {SIGNAL_TYPE_SIGNAL_7, SIGNAL_STATE_UNKNOWN, false, -1},
        {SIGNAL_TYPE_SIGNAL_89, SIGNAL_STATE_UNKNOWN, false, -1},
        {SIGNAL_TYPE_SIGNAL_17, SIGNAL_STATE_ON_SPEED_10, true, 10},
        {SIGNAL_TYPE_SIGNAL_25, SIGNAL_STATE_ON_SPEED_90, true, 90},
        {SIGNAL_TYPE_SIGNAL_26, SIGNAL_STATE_HP1_FB1, true, -1},
        {SIGNAL_TYPE_SIGNAL_27, SIGNAL_STATE_ON_HORN, true, -1},
        {SIGNAL_TYPE_SIGNAL_30, SIGNAL_STATE_ON_SPEED_120, true, 120},
        {SIGNAL_TYPE_SIGNAL_31, SIGNAL_STATE_BUMPER, true, 0},
        // Types from outside that name no signal.
        {0, SIGNAL_STATE_UNKNOWN, false, -1},
        {32, SIGNAL_STATE_UNKNOWN, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Signal signal(static_cast<signal_type_t>(c.type));
        EXPECT_EQ(signal.type(), MICRO_ELEMENT_SIGNAL);
        EXPECT_EQ(signal.trackPointType(), TRACK_POINT_TYPE_SIGNAL);
        EXPECT_EQ(signal.getSignalType(), c.type);
        EXPECT_EQ(signal.getSignalState(), c.state);
        // The starting aspect counts as the manual one too, so there is always something to fall
        // back to.
        EXPECT_EQ(signal.getManualState(), c.state);
        EXPECT_EQ(signal.getActive(), c.active);
        EXPECT_DOUBLE_EQ(signal.getSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), c.limitKmh);
        // The general state stays 0 whichever aspect the type starts with; the aspect is read
        // through getSignalState().
        EXPECT_EQ(signal.state(), norvane::statemachine::State(0));
    }

    // The default constructor gives type 1, inactive until something sets it.
    Signal byView;
    EXPECT_EQ(byView.getType(), SIGNAL_TYPE_SIGNAL_1);
    EXPECT_FALSE(byView.getActive());
}

TEST(SignalTest, SettingTheAspectSetsTheManualAspectAndTheLimit)
{
    Signal signal(SIGNAL_TYPE_SIGNAL_7);
    norvane::testsupport::EventRecorder<Signal, acting_event_t> recorder(signal);

    // Unknown is refused with -1, and neither the aspect nor the recorder notices the attempt.
    EXPECT_EQ(signal.setState(SIGNAL_STATE_UNKNOWN), -1);
    EXPECT_TRUE(recorder.take().empty());

    const struct {
        int state;
        double limitKmh;
    } steps[] = {{SIGNAL_STATE_HP0_FB0, 0}, {SIGNAL_STATE_HP2, 40}, {SIGNAL_STATE_HL5, 100},
                 {SIGNAL_STATE_HP1_FB1, -1}, {99, -1}};
    // All steps run on one signal, so each limit has to replace the one before: after 100 for HL5,
    // HP1_FB1 must bring it back to -1. The bare number 99 is accepted and read back unchanged.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.state);
        EXPECT_EQ(signal.setState(static_cast<signal_state_t>(s.state)), 0);
        EXPECT_EQ(signal.getState(), s.state);
        EXPECT_EQ(signal.getManualState(), s.state);
        EXPECT_DOUBLE_EQ(signal.getSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR), s.limitKmh);
        EXPECT_EQ(recorder.take(), Events{ACTING_EVENT_STATE_CHANGED});
    }
}

} // namespace

TEST(SignalTest, AnAdvanceAspectControlsOnlyWhileTheSignalProceeds)
{
    const struct {
        signal_state_t state;
        signal_state_t advance;
        signal_state_t controlling;
        double limitKmh;
    } cases[] = {
        {SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_VR0, SIGNAL_STATE_VR0, 40},
        {SIGNAL_STATE_HL1, SIGNAL_STATE_VR0, SIGNAL_STATE_VR0, 40},
        {SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_UNKNOWN, SIGNAL_STATE_HP1_FB1, -1},
        {SIGNAL_STATE_HP0_FB0, SIGNAL_STATE_VR1, SIGNAL_STATE_HP0_FB0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.advance);
        Signal signal(SIGNAL_TYPE_SIGNAL_7);
        signal.setState(c.state);
        // Attached after setState(), so that only events of the advance aspect are recorded.
        norvane::testsupport::EventRecorder<Signal, acting_event_t> recorder(signal);
        EXPECT_EQ(0, signal.setAdvanceState(c.advance));
        // The repeated call succeeds but reports nothing. In the row with unknown, even the first
        // call changes nothing, so no event is expected at all.
        EXPECT_EQ(0, signal.setAdvanceState(c.advance));
        EXPECT_EQ(recorder.take(), c.advance == SIGNAL_STATE_UNKNOWN ? Events{}
                                                                     : Events{ACTING_EVENT_ADVANCE_STATE_CHANGED});
        // With HP1_FB1 and VR0 the advance aspect controls and the limit is 40; with HP0_FB0 and
        // VR1 the signal's own stop controls and the limit is 0.
        EXPECT_EQ(c.controlling, signal.getControllingState());
        EXPECT_DOUBLE_EQ(c.limitKmh, signal.getSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR));
    }
}

TEST(SignalTest, ADestroyedSignalIsForgottenByItsPreviousSignalsAndTrains)
{
    Signal main(SIGNAL_TYPE_SIGNAL_6);
    Signal distant(SIGNAL_TYPE_SIGNAL_14);
    main.setState(SIGNAL_STATE_HP2);
    // Must follow setState(), which would overwrite the manual aspect. The two now differ, so a
    // fall back from HP2 to HP1_FB1 can be seen.
    main.setManualState(SIGNAL_STATE_HP1_FB1);
    distant.setState(SIGNAL_STATE_VR0);
    Train train;
    {
        // Lives only in this inner scope, while both previous signals and the train outlive it and
        // must not keep a pointer to it.
        Signal next(SIGNAL_TYPE_SIGNAL_1);
        next.addPrevSignal(&main);
        next.addPrevSignal(&distant);
        train.setNextSignal(&next);
        next.removePrevSignal(&distant);
        // Removing a signal that is no longer listed has to do no harm. The next line adds it
        // again, so both previous signals are registered when the scope ends.
        next.removePrevSignal(&distant);
        next.addPrevSignal(&distant);
    }
    EXPECT_EQ(nullptr, train.getNextSignal());
    // Back to the manual aspect, except the distant signal.
    EXPECT_EQ(SIGNAL_STATE_HP1_FB1, main.getSignalState());
    EXPECT_EQ(SIGNAL_STATE_VR0, distant.getSignalState());
}

TEST(SignalTest, UpdatesFromOutsideTheSignalsLinks)
{
    Signal signal(SIGNAL_TYPE_SIGNAL_89);
    Signal stranger(SIGNAL_TYPE_SIGNAL_1);
    Turnout turnout;
    const std::string log = capturedOutput([&] {
        // A signal that is not the next one and a null subject leave only log entries. The turnout
        // further down does cause a new search, which finds no railnet, and after it an
        // evaluation.
        signal.processUpdate(&stranger);
        signal.processUpdate(nullptr);
        // Without a next signal a distant signal repeats a proceed aspect.
        signal.processUpdate(&turnout);
    });
    EXPECT_TRUE(contains(log, "not nextSignal, strange")) << log;
    EXPECT_TRUE(contains(log, "unknown observable")) << log;
    EXPECT_TRUE(contains(log, "signal has no railnet")) << log;
    EXPECT_EQ(SIGNAL_STATE_HL1, signal.getSignalState());
    // The evaluation set only the shown aspect; the manual one is still unknown.
    EXPECT_EQ(SIGNAL_STATE_UNKNOWN, signal.getManualState());
}
