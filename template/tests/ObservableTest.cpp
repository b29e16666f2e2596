#include "template/observer/Observable.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using norvane::IObserver;
using norvane::Observable;

namespace {

class Subject : public Observable {};

// Counts its calls and runs an optional action inside processUpdate.
class Probe : public IObserver {
public:
    void processUpdate(Observable* observable) override
    {
        ++calls;
        seen.push_back(observable);
        if (action) {
            action();
        }
    }

    int calls = 0;
    std::vector<Observable*> seen;
    std::function<void()> action;
};

TEST(ObservableTest, RegistrationIsASetWithoutDuplicatesOrNulls)
{
    Subject subject;
    Probe a;
    Probe stranger;

    subject.notify();
    subject.registerObserver(&a);
    subject.registerObserver(&a);
    subject.registerObserver(nullptr);
    subject.unregisterObserver(&stranger);
    EXPECT_EQ(subject.getObserver()->size(), 1u);

    subject.notify();
    EXPECT_EQ(a.calls, 1);
    ASSERT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(a.seen[0], &subject);
    EXPECT_EQ(stranger.calls, 0);

    subject.unregisterObserver(&a);
    subject.notify();
    EXPECT_EQ(a.calls, 1);
}

TEST(ObservableTest, GetObserverIsTheLiveSet)
{
    Subject subject;
    Probe a;
    norvane::observable_container_t* live = subject.getObserver();
    subject.registerObserver(&a);
    EXPECT_EQ(live->count(&a), 1u);
    live->erase(&a);
    subject.notify();
    EXPECT_EQ(a.calls, 0);
}

// The set walks in ascending pointer order; elements of one array are
// ordered by their index, which lets each case choose who comes first.
TEST(ObservableTest, AnObserverUnregisteredDuringTheWalkIsSkippedOnlyBeforeItsTurn)
{
    struct Case {
        int remover;
        int removed;
        int removedCalls;
    };
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remover);
        Subject subject;
        Probe probes[2];
        probes[c.remover].action = [&] { subject.unregisterObserver(&probes[c.removed]); };
        subject.registerObserver(&probes[0]);
        subject.registerObserver(&probes[1]);

        subject.notify();
        EXPECT_EQ(probes[c.remover].calls, 1);
        EXPECT_EQ(probes[c.removed].calls, c.removedCalls);

        subject.notify();
        EXPECT_EQ(probes[c.removed].calls, c.removedCalls);
    }
}

TEST(ObservableTest, ObserversMayUnregisterThemselvesAndRegisterOthersDuringTheWalk)
{
    Subject subject;
    Probe probes[3];
    // probes[0] leaves and brings in probes[2], which comes after probes[1]
    // in the order but must wait for the next notify.
    probes[0].action = [&] {
        subject.unregisterObserver(&probes[0]);
        subject.registerObserver(&probes[2]);
    };
    subject.registerObserver(&probes[0]);
    subject.registerObserver(&probes[1]);

    subject.notify();
    EXPECT_EQ(probes[0].calls, 1);
    EXPECT_EQ(probes[1].calls, 1);
    EXPECT_EQ(probes[2].calls, 0);

    subject.notify();
    EXPECT_EQ(probes[0].calls, 1);
    EXPECT_EQ(probes[1].calls, 2);
    EXPECT_EQ(probes[2].calls, 1);
}

TEST(ObservableTest, ALoneObserverChangingTheSetIsCalledOnceAndNewcomersWait)
{
    // A lone observer is called without a copy of the set; what it changes
    // must show only from the next notify on, as with several.
    struct Case {
        const char* what;
        bool leaves;
        bool bringsIn;
    };
    const Case cases[] = {
        {"leaves", true, false},
        {"brings in another", false, true},
        {"leaves and brings in another", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Subject subject;
        Probe lone;
        Probe newcomer;
        lone.action = [&] {
            if (c.leaves) {
                subject.unregisterObserver(&lone);
            }
            if (c.bringsIn) {
                subject.registerObserver(&newcomer);
            }
        };
        subject.registerObserver(&lone);

        subject.notify();
        EXPECT_EQ(lone.calls, 1);
        EXPECT_EQ(newcomer.calls, 0);

        lone.action = nullptr;
        subject.notify();
        EXPECT_EQ(lone.calls, c.leaves ? 1 : 2);
        EXPECT_EQ(newcomer.calls, c.bringsIn ? 1 : 0);
    }
}

TEST(ObservableTest, DestroyingTheObservableTellsNobody)
{
    Probe a;
    {
        Subject subject;
        subject.registerObserver(&a);
    }
    EXPECT_EQ(a.calls, 0);
}

// A class observable through two bases holds one observer set.
class FirstFacet : public virtual Observable {};
class SecondFacet : public virtual Observable {};
class BothFacets : public FirstFacet, public SecondFacet {};

TEST(ObservableTest, VirtualInheritanceSharesOneObserverSet)
{
    BothFacets both;
    Probe a;
    static_cast<FirstFacet&>(both).registerObserver(&a);
    static_cast<SecondFacet&>(both).notify();
    EXPECT_EQ(a.calls, 1);
    ASSERT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(a.seen[0], static_cast<Observable*>(&both));
}

} // namespace
