/*
 * Checks how a turnout arrives at its state from two sources, the user's requests and the
 * corrections imposed on it, and which steps are reported as events. The fixture gives every test
 * a new turnout with a recorder attached. Tests call take() between steps to drop events they do
 * not check. Corrections depend on a setting shared by the whole program, which TearDown()
 * switches off.
 */
#include "trackplan/actions/Turnout.h"

#include <gtest/gtest.h>

#include <vector>

#include "template/Settings.h"
#include "testsupport/EventRecorder.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::Settings;

namespace {

typedef norvane::testsupport::EventRecorder<Turnout, acting_event_t> Recorder;
typedef std::vector<acting_event_t> Events;
const Events changed{ACTING_EVENT_STATE_CHANGED};
const Events none;

class TurnoutTest : public ::testing::Test {
protected:
    void TearDown() override { Settings::getInstance()->setAutoCorrectTurnouts(false); }

    void autoCorrect(bool on) { Settings::getInstance()->setAutoCorrectTurnouts(on); }

    // Has to stand before the recorder, whose initialiser takes a reference to it.
    Turnout turnout;
    Recorder recorder{turnout};
};

TEST_F(TurnoutTest, AUserRequestBecomesCurrentAndIsReportedOnlyAsAChange)
{
    EXPECT_EQ(turnout.getState(), 0);
    // State 0 is already the current one, so the request succeeds without an event.
    EXPECT_EQ(turnout.requestState(0), 0);
    EXPECT_EQ(recorder.take(), none);

    EXPECT_EQ(turnout.requestState(1), 0);
    EXPECT_EQ(turnout.getState(), 1);
    EXPECT_EQ(turnout.state(), norvane::statemachine::State(1));
    EXPECT_EQ(recorder.take(), changed);

    turnout.requestState(1);
    EXPECT_EQ(recorder.take(), none);
}

TEST_F(TurnoutTest, ACorrectionHoldsUntilReleasedOrOverruledByTheUser)
{
    autoCorrect(true);
    turnout.requestState(1);
    recorder.take();

    // The correction covers the user's state 1 without replacing it, which is why the release can
    // bring 1 back.
    turnout.setInternalInducedState(2);
    EXPECT_EQ(turnout.getState(), 2);
    EXPECT_EQ(recorder.take(), changed);
    turnout.releaseInternalInducedState();
    EXPECT_EQ(turnout.getState(), 1);
    EXPECT_EQ(recorder.take(), changed);

    // A user request ends the correction: releasing it later changes nothing.
    turnout.setInternalInducedState(2);
    turnout.requestState(3);
    EXPECT_EQ(turnout.getState(), 3);
    recorder.take();
    turnout.releaseInternalInducedState();
    EXPECT_EQ(turnout.getState(), 3);
    EXPECT_EQ(recorder.take(), none);
}

TEST_F(TurnoutTest, WithoutAutomaticCorrectionAnImposedStateIsIgnored)
{
    // Relies on the setting being off, as TearDown() leaves it.
    turnout.requestState(1);
    recorder.take();
    turnout.setInternalInducedState(2);
    EXPECT_EQ(turnout.getState(), 1);
    EXPECT_EQ(recorder.take(), none);
}

TEST_F(TurnoutTest, ALockedTurnoutDropsUserRequestsButTakesCorrections)
{
    turnout.requestState(1);
    EXPECT_EQ(turnout.lock(true), 0);
    // Asking for the lock state that already holds is refused with -1.
    EXPECT_EQ(turnout.lock(true), -1);
    EXPECT_TRUE(turnout.locked());
    recorder.take();

    // The result is 0 although the request is dropped, so a caller has to read the state to learn
    // whether it took effect.
    EXPECT_EQ(turnout.requestState(2), 0);
    EXPECT_EQ(turnout.getState(), 1);
    EXPECT_EQ(recorder.take(), none);

    autoCorrect(true);
    turnout.setInternalInducedState(2);
    EXPECT_EQ(turnout.getState(), 2);
    turnout.releaseInternalInducedState();
    EXPECT_EQ(turnout.getState(), 1);
    recorder.take();

    EXPECT_EQ(turnout.lock(false), 0);
    EXPECT_EQ(turnout.lock(false), -1);
    // The request for 2 made under the lock is not carried out later.
    EXPECT_EQ(turnout.getState(), 1);
    // Two unlock calls, one event: the refused one reports nothing.
    EXPECT_EQ(recorder.take(), Events{ACTING_EVENT_LOCK_STATE_CHANGED});
}

TEST_F(TurnoutTest, TypeAndDriveParameters)
{
    turnout.setType(-1);
    EXPECT_EQ(recorder.take(), none);
    turnout.setType(3);
    turnout.setType(3);
    EXPECT_EQ(turnout.getType(), 3);
    // Setting the same type again is reported again, unlike the drive parameters below, and the
    // negative type is ignored.
    EXPECT_EQ(recorder.take(), Events(2, ACTING_EVENT_TYPE_CHANGED));

    const struct {
        const char* name;
        void (Turnout::*set)(int);
        int (Turnout::*get)() const;
    } onChange[] = {
        {"ac", &Turnout::setAC, &Turnout::getAC},
        {"pulsePercentage", &Turnout::setPulsePercentage, &Turnout::getPulsePercentage},
        {"pulseFrequency", &Turnout::setPulseFrequency, &Turnout::getPulseFrequency},
    };
    // Three calls yield a single event: 0 is the value from the start, the first 40 is a change,
    // and the second 40 repeats it.
    for (const auto& c : onChange) {
        SCOPED_TRACE(c.name);
        (turnout.*c.set)(0);
        (turnout.*c.set)(40);
        (turnout.*c.set)(40);
        EXPECT_EQ((turnout.*c.get)(), 40);
        EXPECT_EQ(recorder.take(), Events{ACTING_EVENT_HARDWARE_PARAMETER_CHANGED});
    }
}

} // namespace
