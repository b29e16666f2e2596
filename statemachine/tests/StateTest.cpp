/*
 * Checks that states, events, transitions and transition keys compare by id, whichever objects
 * carry the ids. The objects live on the stack and are passed as values or as addresses to reach
 * the different overloads. The set test also shows that a redefined by-value comparison steers an
 * ordered set of pointers.
 */
#include "tools/PointerSet.h"
#include "statemachine/State.h"
#include "statemachine/StateEvent.h"
#include "statemachine/Transition.h"
#include "statemachine/TransitionKey.h"

#include <gtest/gtest.h>

#include <vector>

using namespace norvane::statemachine;
using norvane::tools::PointerSet;

namespace {

TEST(StateTest, ComparisonsGoByIdForValuesAndPointers)
{
    State a(1);
    State sameAsA(1);
    State b(2);

    EXPECT_TRUE(a == sameAsA);
    EXPECT_TRUE(a == &sameAsA);
    EXPECT_FALSE(a != &sameAsA);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a != &b);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a < &b);
    EXPECT_FALSE(b < &a);
    // The call operator is less-than, so a(a) is false: a comparator may not put an element before
    // itself.
    EXPECT_TRUE(a(b));
    EXPECT_TRUE(a(&b));
    EXPECT_FALSE(a(a));
    EXPECT_EQ(State().asInt(), 0);

    // A typed null selects the pointer overloads, which answer without dereferencing it.
    State* none = nullptr;
    EXPECT_FALSE(a == none);
    EXPECT_TRUE(a != none);
    EXPECT_FALSE(a < none);
    EXPECT_FALSE(a(none));

    StateEvent e1(1);
    StateEvent e2(2);
    StateEvent* noEvent = nullptr;
    EXPECT_TRUE(e1 == StateEvent(1));
    EXPECT_TRUE(e1 == &e1);
    EXPECT_FALSE(e1 == &e2);
    EXPECT_TRUE(e1 < &e2);
    EXPECT_FALSE(e2 < e1);
    EXPECT_FALSE(e1 == noEvent);
    EXPECT_FALSE(e1 < noEvent);
}

// Reverses the order by redefining the by-value comparison only.
class ReversedState : public State {
public:
    using State::State;
    using State::operator<;
    // The argument arrives as a plain State, but its id survives the copy and nothing else is
    // needed. Redefining one overload hides the inherited ones by name, hence the using line
    // above.
    bool operator<(State other) const override
    {
        return other.asInt() < asInt();
    }
};

TEST(StateTest, PointerSetOrdersThroughTheVirtualComparisonAndKeepsOneObjectPerId)
{
    ReversedState one(1);
    ReversedState two(2);
    ReversedState three(3);
    ReversedState otherTwo(2);

    PointerSet<State> set;
    set.insert(&two);
    set.insert(&one);
    set.insert(&three);
    // Both objects have id 2, so neither is below the other and the set keeps the first.
    EXPECT_FALSE(set.insert(&otherTwo).second);

    std::vector<int> order;
    for (State* s : set) {
        order.push_back(s->asInt());
    }
    EXPECT_EQ(order, std::vector<int>({3, 2, 1}));
    EXPECT_EQ(*set.find(&otherTwo), &two);
}

TEST(StateTest, TransitionsAndKeysCompareLexicographicallyById)
{
    State s1(1), s2(2), s3(3), anotherS1(1);
    StateEvent e0(0), e9(9), anotherE9(9);

    // As ids these are (1, 2, 9) and (1, 3, 0): the lower event of the second does not count once
    // the targets differ.
    const Transition low(&s1, &s2, &e9);
    const Transition high(&s1, &s3, &e0);
    EXPECT_TRUE(low < high);
    EXPECT_TRUE(low < &high);
    EXPECT_FALSE(high < low);
    EXPECT_TRUE(low == Transition(&anotherS1, &s2, &anotherE9));
    EXPECT_FALSE(low == &high);
    EXPECT_FALSE(low == static_cast<const Transition*>(nullptr));
    EXPECT_EQ(low.getStart(), &s1);
    EXPECT_EQ(low.getTarget(), &s2);
    EXPECT_EQ(low.getEvent(), &e9);

    struct Case {
        TransitionKey first;
        TransitionKey second;
        bool less;
    };
    // The state decides first, so (1, 9) is below (2, 0); with equal states the event decides. In
    // the last row neither key is below the other, which is how a map recognizes the same key.
    const Case cases[] = {
        {TransitionKey(&s1, &e9), TransitionKey(&s2, &e0), true},
        {TransitionKey(&s2, &e0), TransitionKey(&s1, &e9), false},
        {TransitionKey(&s1, &e0), TransitionKey(&anotherS1, &e9), true},
        {TransitionKey(&s1, &e9), TransitionKey(&anotherS1, &e0), false},
        {TransitionKey(&s1, &e9), TransitionKey(&anotherS1, &anotherE9), false},
    };
    const TransitionKeyComparator comparator;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].first < cases[i].second, cases[i].less);
        EXPECT_EQ(comparator(cases[i].first, cases[i].second), cases[i].less);
    }
}

} // namespace
