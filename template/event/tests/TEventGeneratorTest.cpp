/*
 * Drives an event generator with plain int events and checks its two halves: the bounded history
 * behind getLastEvent, and the notification of observers. A raise first records the event and then
 * calls the observers, which read it back from the generator. The later tests act from inside such
 * a callback, raising again or changing the observer set, to fix what the rest of the running pass
 * then sees.
 */
#include "template/event/TEventGenerator.h"
#include "template/event/TEvent.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "testsupport/CapturedOutput.h"

using norvane::IObserver;
using norvane::Observable;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

typedef norvane::TEvent<int> Event;

// Makes the protected raising and seeding methods callable from the tests.
class Generator : public norvane::TEventGenerator<Event, int> {
public:
    using TEventGenerator::initializeEventHistory_;
    using TEventGenerator::raiseEvent_;

    std::size_t historySize() const { return eventHistory_.size(); }
};

// Records the newest event at each call and runs an optional action.
class Listener : public IObserver {
public:
    void processUpdate(Observable* observable) override
    {
        Generator* generator = dynamic_cast<Generator*>(observable);
        // A failed ASSERT leaves only this callback; the raise that called it goes on.
        ASSERT_NE(generator, nullptr);
        // Never null during a raise, because the event is recorded before the observers are
        // called.
        seen.push_back(generator->getLastEvent(0)->get());
        if (action) {
            action();
        }
    }

    std::vector<int> seen;
    std::function<void()> action;
};

TEST(TEventGeneratorTest, KeepsTheLastTenEventsAndClampsLookupsToTheOldest)
{
    Generator generator;
    for (int event = 1; event <= 11; ++event) {
        generator.raiseEvent_(event);
    }
    EXPECT_EQ(generator.historySize(), 10u);

    // Of the events 1 to 11 the history holds 2 to 11 at positions 0 to 9. Index 8 reads position
    // 9 - 8 = 1, event 3. Index 10 lies beyond the oldest, and -1 turns into a huge unsigned
    // number, so both give event 2.
    const struct {
        int idx;
        int event;
    } cases[] = {{0, 11}, {1, 10}, {8, 3}, {9, 2}, {10, 2}, {1000, 2}, {-1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idx);
        ASSERT_NE(generator.getLastEvent(c.idx), nullptr);
        EXPECT_EQ(generator.getLastEvent(c.idx)->get(), c.event);
    }
}

TEST(TEventGeneratorTest, AnEmptyHistoryGivesNullWithAWarning)
{
    Generator generator;
    // Starting from a non-null pointer proves that the null comes from the call.
    Event sentinel(0);
    Event* last = &sentinel;
    const std::string out = capturedOutput([&] { last = generator.getLastEvent(0); });
    EXPECT_EQ(last, nullptr);
    EXPECT_TRUE(contains(out, "ATTENTION: eventHistory_ is empty, returning nullptr!!!"));
}

TEST(TEventGeneratorTest, InitializingSeedsOnlyAnEmptyHistoryAndNotifiesNobody)
{
    Generator generator;
    Listener listener;
    generator.registerObserver(&listener);

    generator.initializeEventHistory_(7);
    generator.initializeEventHistory_(8);
    EXPECT_EQ(generator.historySize(), 1u);
    EXPECT_EQ(generator.getLastEvent(0)->get(), 7);

    generator.raiseEvent_(1);
    generator.initializeEventHistory_(9);
    EXPECT_EQ(generator.historySize(), 2u);
    EXPECT_EQ(generator.getLastEvent(0)->get(), 1);
    // The listener was registered before the seeding, so a notification for 7 would show up here.
    EXPECT_EQ(listener.seen, std::vector<int>{1});
}

// The observer set walks in ascending address order, so the elements of one
// array are called by their index.
TEST(TEventGeneratorTest, ObserversAfterANestedRaiseReadTheNewerEvent)
{
    Generator generator;
    std::array<Listener, 3> listeners;
    for (Listener& listener : listeners) {
        generator.registerObserver(&listener);
    }
    listeners[1].action = [&] {
        listeners[1].action = nullptr;
        generator.raiseEvent_(2);
    };

    generator.raiseEvent_(1);

    // The nested raise runs a full pass of its own inside the outer one.
    EXPECT_EQ(listeners[0].seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(listeners[1].seen, (std::vector<int>{1, 2}));
    // The nested pass reaches this listener first and the outer pass second. Both times event 2 is
    // already the newest, so event 1 is never seen at index 0.
    EXPECT_EQ(listeners[2].seen, (std::vector<int>{2, 2}));
}

TEST(TEventGeneratorTest, ObserversChangedDuringANotificationTakeEffectAtOnce)
{
    Generator generator;
    std::array<Listener, 3> listeners;
    generator.registerObserver(&listeners[0]);
    generator.registerObserver(&listeners[1]);
    listeners[0].action = [&] {
        generator.unregisterObserver(&listeners[0]);
        generator.unregisterObserver(&listeners[1]);
        generator.registerObserver(&listeners[2]);
    };

    generator.raiseEvent_(1);
    EXPECT_EQ(listeners[0].seen, std::vector<int>{1});
    // Removed before its turn, this listener is skipped in the running pass; the one added
    // meanwhile is first called by the next raise.
    EXPECT_TRUE(listeners[1].seen.empty());
    EXPECT_TRUE(listeners[2].seen.empty());

    generator.raiseEvent_(2);
    EXPECT_EQ(listeners[0].seen, std::vector<int>{1});
    EXPECT_EQ(listeners[2].seen, std::vector<int>{2});
}

TEST(TEventGeneratorTest, ARecordKeepsItsStampWhenCopied)
{
    Event original(4);
    const time_t stamp = original.getTime();
    EXPECT_GT(stamp, 0);
    Event copy(5);
    copy = original;
    EXPECT_EQ(copy.get(), 4);
    EXPECT_EQ(copy.getTime(), stamp);
}

} // namespace
