/*
 * Drives the state machine through registration, transitions and copying, with the states and
 * events held by the tests because the machine does not own them. The fixture registers states 1
 * to 3 and events 10 and 20, which makes state 1 current, and leaves the transitions to each test.
 */
#include "statemachine/Statemachine.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

using namespace norvane::statemachine;

namespace {

TEST(StatemachineTest, TheFirstStateIsCurrentAndTheListHoldsEachIdOnce)
{
    Statemachine machine;
    EXPECT_EQ(machine.getState(), nullptr);

    State three(3), one(1), otherThree(3);
    machine.addState(&three);
    machine.addState(&one);
    // Id 3 is taken, so the list keeps the first object, which also stays current although 1 sorts
    // before it.
    machine.addState(&otherThree);
    machine.addState(nullptr);
    EXPECT_EQ(machine.getState(), &three);
    EXPECT_EQ(machine.statelist()->size(), 2u);
    EXPECT_EQ(*machine.statelist()->rbegin(), &three);

    Json::Value json;
    machine.statelist()->ruvoize(json);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0].asInt(), 1);
    EXPECT_EQ(json[1].asInt(), 3);
}

class StatemachineTransitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.addState(&s1);
        machine.addState(&s2);
        machine.addState(&s3);
        machine.addEvent(&toggle);
        // Adding an event again changes nothing, since the set already holds its id.
        machine.addEvent(&toggle);
        machine.addEvent(&reset);
    }

    State s1{1}, s2{2}, s3{3}, stranger{9};
    StateEvent toggle{10}, reset{20}, unknownEvent{30};
    // Declared last, so it is destroyed before the states and events it points to.
    Statemachine machine;
};

TEST_F(StatemachineTransitionTest, TransitionsNeedKnownPartsAndOneTargetPerStateAndEvent)
{
    struct Case {
        State* start;
        State* target;
        StateEvent* event;
        int result;
    };
    // The rows run against one machine, so their order matters: once (1, 10) leads to 2, both
    // another target and the same one again give -1, while (1, 20) and (2, 10) are still free
    // keys.
    const Case cases[] = {
        {&s1, &stranger, &toggle, -1},
        {&stranger, &s1, &toggle, -1},
        {&s1, &s2, &unknownEvent, -1},
        {&s1, &s2, nullptr, -1},
        {&s1, &s2, &toggle, 0},
        {&s1, &s3, &toggle, -1},
        {&s1, &s2, &toggle, -1},
        {&s1, &s3, &reset, 0},
        {&s2, &s1, &toggle, 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        Transition transition(cases[i].start, cases[i].target, cases[i].event);
        EXPECT_EQ(machine.addTransition(&transition), cases[i].result);
    }
    EXPECT_EQ(machine.addTransition(nullptr), -1);
}

TEST_F(StatemachineTransitionTest, ProcessFollowsOnlyKnownEventsWithATransition)
{
    Transition toggleForth(&s1, &s2, &toggle);
    Transition toggleBack(&s2, &s1, &toggle);
    ASSERT_EQ(machine.addTransition(&toggleForth), 0);
    ASSERT_EQ(machine.addTransition(&toggleBack), 0);

    // None of these three calls moves the machine: event 30 is not registered, event 20 has no
    // transition from state 1, and null is ignored.
    machine.process(&unknownEvent);
    machine.process(&reset);
    machine.process(nullptr);
    EXPECT_EQ(machine.getState(), &s1);

    machine.process(&toggle);
    EXPECT_EQ(machine.getState(), &s2);
    // Events match by id, so another object with id 10 takes the machine from 2 back to 1.
    StateEvent sameAsToggle(10);
    machine.process(&sameAsToggle);
    EXPECT_EQ(machine.getState(), &s1);
}

// A transition built from stand-ins with the right ids leads to the
// machine's own states, and need not outlive addTransition.
TEST_F(StatemachineTransitionTest, TransitionsByIdOutliveTheirObjects)
{
    {
        auto start = std::make_unique<State>(1);
        auto target = std::make_unique<State>(3);
        auto event = std::make_unique<StateEvent>(20);
        auto transition = std::make_unique<Transition>(start.get(), target.get(), event.get());
        ASSERT_EQ(machine.addTransition(transition.get()), 0);
    }
    // The objects above are destroyed by now, so the move works only if the table refers to the
    // fixture's own states and events.
    machine.process(&reset);
    EXPECT_EQ(machine.getState(), &s3);
}

TEST_F(StatemachineTransitionTest, ACopyRefersToTheSameStatesAndMovesOnItsOwn)
{
    Transition toggleForth(&s1, &s2, &toggle);
    ASSERT_EQ(machine.addTransition(&toggleForth), 0);

    // The copy gets its own current-state pointer and tables, filled with the same addresses, so
    // its move from 1 to 2 leaves the original at 1.
    Statemachine copy(machine);
    copy.process(&toggle);
    EXPECT_EQ(copy.getState(), &s2);
    EXPECT_EQ(machine.getState(), &s1);
    EXPECT_EQ(*copy.statelist()->begin(), &s1);
}

} // namespace
