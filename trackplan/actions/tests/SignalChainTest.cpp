/*
 * Places signals on small track layouts, analyses them and checks which signal and block each one
 * links to, which aspect it then shows and how the links are dropped again. A test builds a
 * SignalLayout, mostly through threeBlockOval(), and sets the starting aspects. It then calls
 * analyse() and changes a next signal, a block or a turnout to see how the signal before it
 * reacts. Links exist only after analyse(), because initNextSignal() and initNextBlock() run
 * there. The block state setting lives in one shared Settings instance, so tests that change it
 * hold a BlockStateSetting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/ReferenceLayout.h"
#include "trackplan/tests/support/StandardElementTypes.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using namespace norvane::railroadcontrol::trackplan::testsupport;
using norvane::physics::VELOCITY_UNIT_KILOMETER_PER_HOUR;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// Switches the signals' reaction to the block ahead, put back after the test.
struct BlockStateSetting {
    // The value is read at construction, so the object has to exist before the first set().
    BlockStateSetting() : before(Settings::getInstance()->isSignalBlockStateNotificationEnabled()) {}
    // Restoring in the destructor also covers a test that a failed ASSERT leaves early.
    ~BlockStateSetting() { Settings::getInstance()->setSignalBlockStateNotification(before); }
    void set(bool on) { Settings::getInstance()->setSignalBlockStateNotification(on); }
    bool before;
};

// A layout with signals, analysed and initialised the way the plan manager
// does it; before the analysis goes, the signals let go of it, as the
// trackplan root has them do.
struct SignalLayout {
    explicit SignalLayout(std::unique_ptr<ReferenceLayout> built) : layout(std::move(built)) {}
    // The body runs before the members are destroyed, so signals, plan and layout all still exist
    // while the links are cut.
    ~SignalLayout() { resetSignals(); }

    Signal* addSignal(int type, const TrackplanPosition& cell, const TrackplanMicroPosition& point)
    {
        // The layout receives the signal through a unique_ptr; the cast back relies on add()
        // returning the very element it was given.
        Signal* signal = static_cast<Signal*>(layout->add(
            std::unique_ptr<MicroElement>(new Signal(static_cast<signal_type_t>(type))), cell, point));
        // The signal is not in the vector yet, so ids count from 1 in the order of adding: with
        // two signals present the next one gets 2 + 1 = 3.
        signal->setId(static_cast<int>(signals.size()) + 1);
        signals.push_back(signal);
        return signal;
    }

    // Fills the plan once from the layout and then links the signals. Signals have to be added
    // before this call; further analyses go through reanalyse(), which does not fill the plan
    // again.
    void analyse()
    {
        layout->fill(plan);
        reanalyse();
    }

    void reanalyse()
    {
        // Saving has to succeed before the signals can look for their neighbours. A failed ASSERT
        // leaves only this helper, so the calling test carries on with signals that were not
        // linked.
        ASSERT_EQ(0, plan.save());
        for (Signal* signal : signals) {
            signal->initNextSignal();
            signal->initNextBlock();
        }
    }

    // Runs at destruction, and is called directly by the test that looks at the signals between
    // two analyses.
    void resetSignals()
    {
        for (Signal* signal : signals) {
            signal->resetAnalysisLinks();
        }
    }

    // Declared first and so destroyed last: the plan that was filled from this layout goes before
    // it.
    std::unique_ptr<ReferenceLayout> layout;
    AnalysedTrackplan plan;
    // Plain pointers that own nothing, in the order of adding, so signals[0] is the one with id 1.
    std::vector<Signal*> signals;
};

// An oval of six columns, run clockwise by its signals, with three blocks:
// a on the top row, b from the top right round to the middle of the bottom
// row, c from there round to the top left. The first signal stands in a,
// the second in b, the third in c, each protecting the block after its own.
std::unique_ptr<SignalLayout> threeBlockOval(int firstType, int secondType = SIGNAL_TYPE_SIGNAL_6,
                                             int thirdType = SIGNAL_TYPE_SIGNAL_6)
{
    // Three cuts make the three blocks. The left edge of column 1 and the right edge of column 4
    // bound a on the top row; the right edge of column 2 on the bottom row parts b from c. The
    // lower signal at column 3 therefore stands in b and the one at column 1 in c.
    std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::ovalTrack("three block oval", 6);
    layout->addIsolator(TrackplanPosition(1, 0, 0), TrackplanMicroPosition(-110, 0, 0));
    layout->addIsolator(TrackplanPosition(4, 0, 0), TrackplanMicroPosition(110, 0, 0));
    layout->addIsolator(TrackplanPosition(2, 1, 0), TrackplanMicroPosition(110, 0, 0));
    std::unique_ptr<SignalLayout> rig(new SignalLayout(std::move(layout)));
    // Inside the oval: the right-hand side when running clockwise.
    rig->addSignal(firstType, TrackplanPosition(3, 0, 0), TrackplanMicroPosition(0, 60, 0));
    // The bottom row is run in the opposite direction, so the inside of the oval lies at y -60
    // here instead of 60.
    rig->addSignal(secondType, TrackplanPosition(3, 1, 0), TrackplanMicroPosition(0, -60, 0));
    rig->addSignal(thirdType, TrackplanPosition(1, 1, 0), TrackplanMicroPosition(0, -60, 0));
    return rig;
}

// Gives null for a null pointer as well as for an observable that is no block, so one ASSERT_NE
// covers both.
Block* blockOf(Observable* block) { return dynamic_cast<Block*>(block); }

// Asks the subject's own observer list, so a link is checked from the far side too. The subject
// must not be null.
bool observes(Observable* subject, Signal* signal) { return subject->getObserver()->count(signal) != 0; }

} // namespace

// Puts the type under test at the first place only; the other two stay SIGNAL_TYPE_SIGNAL_6, which
// looks for both a next signal and a next block. The two searches are independent: type 14 finds a
// signal but no block, type 15 a block but no signal.
TEST(SignalChainTest, SignalsFindTheirNextSignalAndBlockByType)
{
    const struct {
        int type;
        bool nextSignal;
        bool nextBlock;
    } cases[] = {
        {SIGNAL_TYPE_SIGNAL_1, false, true},  {SIGNAL_TYPE_SIGNAL_51, false, true},
        {SIGNAL_TYPE_SIGNAL_6, true, true},   {SIGNAL_TYPE_SIGNAL_7, true, true},
        {SIGNAL_TYPE_SIGNAL_84, true, true},  {SIGNAL_TYPE_SIGNAL_14, true, false},
        {SIGNAL_TYPE_SIGNAL_89, true, false}, {SIGNAL_TYPE_SIGNAL_15, false, true},
        {SIGNAL_TYPE_SIGNAL_25, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto rig = threeBlockOval(c.type);
        rig->analyse();
        Signal* first = rig->signals[0];
        Signal* second = rig->signals[1];
        Signal* third = rig->signals[2];

        ASSERT_NE(nullptr, blockOf(first->getMyBlock()));
        ASSERT_NE(nullptr, blockOf(second->getMyBlock()));
        // Without this check a failed cut that left both signals in one block could pass the
        // comparisons below.
        EXPECT_NE(first->getMyBlock(), second->getMyBlock());
        EXPECT_EQ(c.nextSignal ? second : nullptr, first->getNextSignal());
        // A link has three sides that must agree: the pointer to the next signal, the entry in
        // that signal's previous signals, and the registration as its observer.
        EXPECT_EQ(c.nextSignal, second->getPrevSignals()->count(first) == 1);
        EXPECT_EQ(c.nextSignal, observes(second, first));
        EXPECT_EQ(c.nextBlock ? second->getMyBlock() : nullptr, first->getNextBlock());
        EXPECT_EQ(c.nextBlock, observes(second->getMyBlock(), first));

        // The rest of the chain runs on round the oval.
        EXPECT_EQ(third, second->getNextSignal());
        EXPECT_EQ(third->getMyBlock(), second->getNextBlock());
        // Type 25 is not accepted as a next signal, so the third signal ends up with none. Its
        // next block is found all the same, as the following line checks.
        EXPECT_EQ(c.type == SIGNAL_TYPE_SIGNAL_25 ? nullptr : first, third->getNextSignal());
        EXPECT_EQ(first->getMyBlock(), third->getNextBlock());
    }
}

TEST(SignalChainTest, ASignFirstOrOnlyItselfAheadGivesNoNextSignal)
{
    // The sign joins as signals[3] at column 4, between the first signal at column 3 and the end
    // of block a. The search for a signal stops at it with no result, while the search for a block
    // goes on to b.
    auto withSign = threeBlockOval(SIGNAL_TYPE_SIGNAL_6);
    withSign->addSignal(SIGNAL_TYPE_SIGNAL_25, TrackplanPosition(4, 0, 0), TrackplanMicroPosition(0, 60, 0));
    withSign->analyse();
    EXPECT_EQ(nullptr, withSign->signals[0]->getNextSignal());
    EXPECT_EQ(withSign->signals[1]->getMyBlock(), withSign->signals[0]->getNextBlock());

    // With a single signal on the oval, the search runs round and meets the signal it started
    // from, which must not become its own next signal.
    std::unique_ptr<SignalLayout> alone(new SignalLayout(ReferenceLayout::oval()));
    Signal* signal =
        alone->addSignal(SIGNAL_TYPE_SIGNAL_6, TrackplanPosition(2, 0, 0), TrackplanMicroPosition(0, 60, 0));
    signal->setState(SIGNAL_STATE_HP1_FB1);
    // The search happens inside analyse(), so that is the call whose output has to be captured.
    const std::string log = capturedOutput([&] { alone->analyse(); });
    EXPECT_TRUE(contains(log, "can find only myself...:-( watched turnouts: 0")) << log;
    EXPECT_EQ(nullptr, signal->getNextSignal());
    EXPECT_TRUE(signal->getPrevSignals()->empty());
    // With no next signal to follow, the aspect set before the analysis stays.
    EXPECT_EQ(SIGNAL_STATE_HP1_FB1, signal->getSignalState());
}

TEST(SignalChainTest, ASignalFollowsItsNextSignalByType)
{
    // Marks "not set": as manual aspect it skips the setState() call below, and as shown or
    // advance aspect it expects that nothing was set.
    const signal_state_t U = SIGNAL_STATE_UNKNOWN;
    // Each row gives the aspect set by hand, the aspect of the next signal, and what results. In
    // the first row the user sets HP1_FB1 and the next signal shows HP0_FB0, so type 6 shows HP2
    // and has no advance aspect. Type 11 in the same situation keeps showing HP1_FB1 and carries
    // VR0 as a separate advance aspect.
    const struct {
        int type;
        signal_state_t manual;
        signal_state_t next;
        signal_state_t shown;
        signal_state_t advance;
    } cases[] = {
        {SIGNAL_TYPE_SIGNAL_6, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_HP0_FB0, SIGNAL_STATE_HP2, U},
        {SIGNAL_TYPE_SIGNAL_6, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_HL13, SIGNAL_STATE_HP2, U},
        {SIGNAL_TYPE_SIGNAL_6, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_HP2, SIGNAL_STATE_HP1_FB1, U},
        // A manual stop is kept whatever the next signal shows.
        {SIGNAL_TYPE_SIGNAL_6, SIGNAL_STATE_HP0_FB0, SIGNAL_STATE_HP0_FB0, SIGNAL_STATE_HP0_FB0, U},
        {SIGNAL_TYPE_SIGNAL_52, U, SIGNAL_STATE_SH0, SIGNAL_STATE_CH_FB2, U},
        {SIGNAL_TYPE_SIGNAL_54, U, SIGNAL_STATE_HP0_FB0, SIGNAL_STATE_CH_FB6, U},
        {SIGNAL_TYPE_SIGNAL_84, SIGNAL_STATE_HL1, SIGNAL_STATE_HL13, SIGNAL_STATE_HL10, U},
        {SIGNAL_TYPE_SIGNAL_84, SIGNAL_STATE_HL1, SIGNAL_STATE_HL2, SIGNAL_STATE_HL1, U},
        {SIGNAL_TYPE_SIGNAL_14, U, SIGNAL_STATE_HP0_SH1, SIGNAL_STATE_VR0, U},
        {SIGNAL_TYPE_SIGNAL_14, U, SIGNAL_STATE_HL4, SIGNAL_STATE_VR1, U},
        {SIGNAL_TYPE_SIGNAL_3, U, SIGNAL_STATE_HL9A, SIGNAL_STATE_VR2, U},
        {SIGNAL_TYPE_SIGNAL_14, U, SIGNAL_STATE_ON_SPEED_40, U, U},
        {SIGNAL_TYPE_SIGNAL_11, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_HP0_FB0, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_VR0},
        {SIGNAL_TYPE_SIGNAL_7, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_HP2, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_VR2},
        {SIGNAL_TYPE_SIGNAL_7, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_HL1, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_OFF},
        {SIGNAL_TYPE_SIGNAL_56, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_CH_FB3, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_CH_FB3},
        {SIGNAL_TYPE_SIGNAL_59, U, SIGNAL_STATE_ON_BLINK, SIGNAL_STATE_CH_WARNUNG, U},
        // HL13 is no stop for a Swiss distant signal.
        {SIGNAL_TYPE_SIGNAL_59, U, SIGNAL_STATE_HL13, U, U},
        {SIGNAL_TYPE_SIGNAL_59, U, SIGNAL_STATE_CH_FB5, SIGNAL_STATE_CH_V_FB1, U},
        {SIGNAL_TYPE_SIGNAL_59, U, SIGNAL_STATE_CH_FB6, SIGNAL_STATE_CH_V_FB2, U},
        {SIGNAL_TYPE_SIGNAL_89, U, SIGNAL_STATE_HL13, SIGNAL_STATE_HL10, U},
        {SIGNAL_TYPE_SIGNAL_89, U, SIGNAL_STATE_HL5, SIGNAL_STATE_HL1, U},
        // Signals that do not repeat the next one ignore it.
        {SIGNAL_TYPE_SIGNAL_1, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_HP0_FB0, SIGNAL_STATE_HP1_FB1, U},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " next " << c.next);
        // Type 1 does not repeat the signal after it, as the last row shows, so the second signal
        // displays exactly the aspect given by c.next.
        auto rig = threeBlockOval(c.type, SIGNAL_TYPE_SIGNAL_1, SIGNAL_TYPE_SIGNAL_1);
        Signal* signal = rig->signals[0];
        if (c.manual != U) {
            signal->setState(c.manual);
        }
        rig->analyse();
        // The aspect changes after linking, because it is this change, not the analysis, that
        // makes the first signal evaluate its neighbour.
        rig->signals[1]->setState(c.next);
        EXPECT_EQ(c.shown, signal->getSignalState());
        // Following the next signal changes what is shown but never the manual aspect, which is
        // the basis for the next evaluation.
        EXPECT_EQ(c.manual, signal->getManualState());
        EXPECT_EQ(c.advance, signal->getAdvanceState());
    }
}

// Type 11 keeps its own aspect and the advance aspect apart, so the test can see which of the two
// sets the speed limit.
TEST(SignalChainTest, AnAdvanceAspectControlsTheSpeedLimit)
{
    auto rig = threeBlockOval(SIGNAL_TYPE_SIGNAL_11, SIGNAL_TYPE_SIGNAL_1, SIGNAL_TYPE_SIGNAL_1);
    Signal* signal = rig->signals[0];
    signal->setState(SIGNAL_STATE_HP1_FB1);
    rig->analyse();
    EXPECT_DOUBLE_EQ(-1, signal->getSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR));

    // The signal goes on showing HP1_FB1, but the stop ahead gives it the advance aspect VR0, and
    // that brings the limit from -1 to 40.
    rig->signals[1]->setState(SIGNAL_STATE_HP0_FB0);
    EXPECT_EQ(SIGNAL_STATE_VR0, signal->getControllingState());
    EXPECT_DOUBLE_EQ(40, signal->getSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR));

    // A stop of its own controls, whatever the advance aspect.
    signal->setState(SIGNAL_STATE_HP0_FB0);
    EXPECT_EQ(SIGNAL_STATE_HP0_FB0, signal->getControllingState());
    EXPECT_DOUBLE_EQ(0, signal->getSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR));
}

TEST(SignalChainTest, AspectChangesTravelBackAlongTheChainOnce)
{
    // The third signal is of a type that ignores the signal after it, so the chain ends there
    // instead of running on round the oval.
    auto rig = threeBlockOval(SIGNAL_TYPE_SIGNAL_14, SIGNAL_TYPE_SIGNAL_6, SIGNAL_TYPE_SIGNAL_1);
    Signal* distant = rig->signals[0];
    Signal* main = rig->signals[1];
    Signal* last = rig->signals[2];
    main->setState(SIGNAL_STATE_HP1_FB1);
    rig->analyse();

    // One change reaches both signals behind: the main signal turns from HP1_FB1 to HP2, and that
    // change in turn makes the distant signal show VR2.
    last->setState(SIGNAL_STATE_HP0_FB0);
    EXPECT_EQ(SIGNAL_STATE_HP2, main->getSignalState());
    EXPECT_EQ(SIGNAL_STATE_VR2, distant->getSignalState());
    last->setState(SIGNAL_STATE_HP1_FB1);
    EXPECT_EQ(SIGNAL_STATE_HP1_FB1, main->getSignalState());
    EXPECT_EQ(SIGNAL_STATE_VR1, distant->getSignalState());

    // The same aspect reported again is not evaluated again: the user's
    // aspect stays.
    last->setState(SIGNAL_STATE_HP0_FB0);
    main->setState(SIGNAL_STATE_SH1);
    // Has to follow setState(), which sets the manual aspect too. With HP1_FB1 as manual aspect
    // and a stop ahead, a new evaluation would give HP2, so SH1 surviving proves that there was
    // none.
    main->setManualState(SIGNAL_STATE_HP1_FB1);
    // Changes something other than the aspect, so the last signal reports while still showing
    // HP0_FB0.
    last->setVoltage(12);
    EXPECT_EQ(SIGNAL_STATE_SH1, main->getSignalState());
}

TEST(SignalChainTest, SignalsFallToStopWhileTheBlockAheadIsOccupied)
{
    // Has to be created before the loop calls set(), or the value put back would be the test's
    // own.
    BlockStateSetting setting;
    const struct {
        int type;
        bool settingOn;
        signal_state_t occupied;
        signal_state_t freed;
    } cases[] = {
        {SIGNAL_TYPE_SIGNAL_8, true, SIGNAL_STATE_HP0_FB0, SIGNAL_STATE_HP1_FB1},
        {SIGNAL_TYPE_SIGNAL_4, true, SIGNAL_STATE_SH0, SIGNAL_STATE_HP1_FB1},
        {SIGNAL_TYPE_SIGNAL_88, true, SIGNAL_STATE_HL13, SIGNAL_STATE_HP1_FB1},
        // The next signal shows stop, so a freed block leaves the warning aspect.
        {SIGNAL_TYPE_SIGNAL_6, true, SIGNAL_STATE_HP0_FB0, SIGNAL_STATE_HP2},
        {SIGNAL_TYPE_SIGNAL_15, true, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_HP1_FB1},
        {SIGNAL_TYPE_SIGNAL_8, false, SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_HP1_FB1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.settingOn ? " on" : " off"));
        setting.set(c.settingOn);
        auto rig = threeBlockOval(c.type, SIGNAL_TYPE_SIGNAL_1, SIGNAL_TYPE_SIGNAL_1);
        Signal* signal = rig->signals[0];
        signal->setState(SIGNAL_STATE_HP1_FB1);
        rig->analyse();
        // Gives type 6 something to follow: it shows HP2 even before the block is occupied.
        rig->signals[1]->setState(SIGNAL_STATE_HP0_FB0);
        Block* ahead = blockOf(signal->getNextBlock());
        ASSERT_NE(nullptr, ahead);
        // Starts from a known state, so that the step to occupied below is a real change.
        ahead->setBlockState(BLOCK_STATE_FREE);

        const std::string log = capturedOutput([&] { ahead->setBlockState(BLOCK_STATE_OCCUPIED); });
        // Expected in every row, also with the setting off and for type 15: the signal hears of
        // the block either way, and only its reaction differs.
        EXPECT_TRUE(contains(log, "block update")) << log;
        EXPECT_EQ(c.occupied, signal->getSignalState());
        // Aspects of the next signal wait for the block.
        rig->signals[1]->setState(SIGNAL_STATE_HP2);
        // Ends on the stop the loop began with, since the freed column counts on it. Had type 6
        // followed these two changes, it would now show HP2 instead of HP0_FB0.
        rig->signals[1]->setState(SIGNAL_STATE_HP0_FB0);
        EXPECT_EQ(c.occupied, signal->getSignalState());

        ahead->setBlockState(BLOCK_STATE_FREE);
        EXPECT_EQ(c.freed, signal->getSignalState());
        // The stop for the occupied block leaves the manual aspect alone, which is what lets the
        // signal return once the block is free.
        EXPECT_EQ(SIGNAL_STATE_HP1_FB1, signal->getManualState());
    }
}

TEST(SignalChainTest, ATurnoutChangeReroutesTheSignal)
{
    // Declared before the rig and so destroyed after it: the layout is given this address, and the
    // entry signal is registered here as an observer.
    Turnout turnout;
    // Set before the analysis, so the first search from the entry signal leads along the straight
    // track.
    turnout.setUserInducedState(norvane::statemachine::State(STATE_STRAIGHT));
    std::unique_ptr<SignalLayout> rig(new SignalLayout(ReferenceLayout::yard()));
    // Connects the turnout to the track at column 2, just past the entry signal. From there the
    // route leads either to the signal in the same row or to the one in row 5.
    rig->layout->groupAt(TrackplanPosition(2, 6, 0))->setItemModel(&turnout);
    const TrackplanMicroPosition side(0, 60, 0);
    Signal* entry = rig->addSignal(SIGNAL_TYPE_SIGNAL_6, TrackplanPosition(1, 6, 0), side);
    Signal* straight = rig->addSignal(SIGNAL_TYPE_SIGNAL_1, TrackplanPosition(3, 6, 0), side);
    Signal* left = rig->addSignal(SIGNAL_TYPE_SIGNAL_1, TrackplanPosition(4, 5, 0), side);
    entry->setState(SIGNAL_STATE_HP1_FB1);
    straight->setState(SIGNAL_STATE_HP0_FB0);
    left->setState(SIGNAL_STATE_HP1_FB1);
    rig->analyse();
    // Everything below compares with this first link, so the test stops here if it is missing.
    ASSERT_EQ(straight, entry->getNextSignal());
    EXPECT_TRUE(observes(&turnout, entry));
    // Linking alone evaluates nothing.
    EXPECT_EQ(SIGNAL_STATE_HP1_FB1, entry->getSignalState());

    // The entry signal must move all of its links: the old next signal forgets it and the new one
    // lists it.
    turnout.setUserInducedState(norvane::statemachine::State(STATE_LEFT));
    EXPECT_EQ(left, entry->getNextSignal());
    EXPECT_TRUE(straight->getPrevSignals()->empty());
    EXPECT_EQ(1u, left->getPrevSignals()->count(entry));
    EXPECT_EQ(SIGNAL_STATE_HP1_FB1, entry->getSignalState());

    turnout.setUserInducedState(norvane::statemachine::State(STATE_STRAIGHT));
    EXPECT_EQ(straight, entry->getNextSignal());
    // The signal ahead has not changed its aspect since the start, but rerouting evaluates it,
    // unlike the first linking. Its HP0_FB0 now turns the entry signal's HP1_FB1 into HP2.
    EXPECT_EQ(SIGNAL_STATE_HP2, entry->getSignalState());
}

TEST(SignalChainTest, AResetLeavesNoLinkToTheEarlierAnalysis)
{
    auto rig = threeBlockOval(SIGNAL_TYPE_SIGNAL_6);
    rig->analyse();
    Signal* first = rig->signals[0];
    Signal* second = rig->signals[1];
    // Kept now because getNextBlock() gives null after the reset, while the block still has to be
    // asked for its observers.
    Observable* oldAhead = first->getNextBlock();
    first->setState(SIGNAL_STATE_HP1_FB1);
    second->setState(SIGNAL_STATE_HP0_FB0);
    // Makes the shown aspect differ from the manual one, so the reset has something to undo.
    ASSERT_EQ(SIGNAL_STATE_HP2, first->getSignalState());

    rig->resetSignals();
    for (Signal* signal : rig->signals) {
        EXPECT_EQ(nullptr, signal->getMyBlock());
        EXPECT_EQ(nullptr, signal->getNextBlock());
        EXPECT_EQ(nullptr, signal->getNextSignal());
        EXPECT_TRUE(signal->getPrevSignals()->empty());
    }
    EXPECT_FALSE(observes(oldAhead, first));
    EXPECT_FALSE(observes(second, first));
    // Without a next signal the shown aspect falls back from HP2 to the manual HP1_FB1.
    EXPECT_EQ(SIGNAL_STATE_HP1_FB1, first->getSignalState());
    // A search after the reset has no net to run on; it writes a log entry and sets no link.
    const std::string log = capturedOutput([&] { first->initNextSignal(); });
    EXPECT_TRUE(contains(log, "signal has no railnet")) << log;

    // A new analysis links the signals afresh.
    rig->reanalyse();
    EXPECT_EQ(second, first->getNextSignal());
    EXPECT_EQ(second->getMyBlock(), first->getNextBlock());
    EXPECT_TRUE(observes(first->getNextBlock(), first));
}

// No reset is called by hand here: reanalyse() goes straight to plan.save() while the signals
// still hold the links of the first analysis.
TEST(SignalChainTest, ASecondAnalysisLinksTheSignalsOnlyToItsOwnNets)
{
    auto rig = threeBlockOval(SIGNAL_TYPE_SIGNAL_6);
    rig->analyse();
    Signal* first = rig->signals[0];

    // The root resets its signals before it deletes the earlier segments, so
    // nothing here reaches a block that is gone.
    rig->reanalyse();
    EXPECT_EQ(rig->signals[1], first->getNextSignal());
    EXPECT_TRUE(observes(first->getNextBlock(), first));
}

TEST(SignalChainTest, ABlockReservedForTheTrainAtTheSignalReleasesIt)
{
    BlockStateSetting setting;
    setting.set(true);
    Train waiting;
    waiting.setId(5);
    Train other;
    other.setId(6);
    // The train waiting at the signal stays the same; the rows vary the train for which the block
    // ahead is reserved. The same train brings back the manual aspect, while another train or none
    // at all keeps the stop.
    const struct {
        Train* ahead;
        signal_state_t shown;
    } cases[] = {{&waiting, SIGNAL_STATE_HP1_FB1}, {&other, SIGNAL_STATE_HP0_FB0}, {nullptr, SIGNAL_STATE_HP0_FB0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ahead == nullptr ? 0 : c.ahead->getId());
        // Declared before the blocks they are plugged into.
        PowerSupply ownSupply;
        PowerSupply aheadSupply;
        auto rig = threeBlockOval(SIGNAL_TYPE_SIGNAL_8, SIGNAL_TYPE_SIGNAL_1, SIGNAL_TYPE_SIGNAL_1);
        Signal* signal = rig->signals[0];
        signal->setState(SIGNAL_STATE_HP1_FB1);
        rig->analyse();
        Block* own = blockOf(signal->getMyBlock());
        Block* ahead = blockOf(signal->getNextBlock());
        ASSERT_NE(nullptr, ahead);
        own->plugIn(&ownSupply);
        ahead->plugIn(&aheadSupply);
        // Puts the waiting train into the signal's own block, which is the side the reservation
        // ahead is compared with.
        ownSupply.setTrain(&waiting);
        if (c.ahead != nullptr) {
            aheadSupply.setTrain(c.ahead);
        }
        // Occupied comes first to force the stop, so that HP1_FB1 after the reservation is a real
        // release and not just the aspect from the start.
        ahead->setBlockState(BLOCK_STATE_OCCUPIED);
        ASSERT_EQ(SIGNAL_STATE_HP0_FB0, signal->getSignalState());

        ahead->setBlockState(BLOCK_STATE_RESERVED);
        EXPECT_EQ(c.shown, signal->getSignalState());
    }
}
