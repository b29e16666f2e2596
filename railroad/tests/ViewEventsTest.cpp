/*
 * Checks the event history that plug and train views share: raising an event notifies the
 * observers and stores it with a time stamp, and the ten newest are kept. One template runs the
 * same steps for both event types, with a replaced clock that makes the stamps predictable.
 */
#include <gtest/gtest.h>

#include "railroad/railroadobjects/events/PlugViewEvent.h"
#include "railroad/railroadobjects/events/TrainViewEvent.h"
#include "template/event/EventStamp.h"
#include "template/event/TEventGenerator.h"
#include "template/observer/IObserver.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane;
using namespace norvane::railroadcontrol;

namespace {

// A view that raises its events, as the plug and train views do.
template <class E, typename e_t>
class RaisingView : public TEventGenerator<E, e_t> {
public:
    // The base class depends on the template parameters, so the inherited method is found only
    // through `this->`.
    void raise(e_t event) { this->raiseEvent_(event); }
};

class CountingObserver : public IObserver {
public:
    void processUpdate(Observable*) override { ++updates; }
    int updates = 0;
};

// Twelve events of which only the third and the twelfth are "other".
template <class E, typename e_t>
void expectTheTenNewestEventsKept(e_t send, e_t other)
{
    RaisingView<E, e_t> view;
    CountingObserver observer;
    view.registerObserver(&observer);
    std::string log = testsupport::capturedOutput([&] { EXPECT_EQ(view.getLastEvent(0), nullptr); });
    EXPECT_TRUE(testsupport::contains(log, "ATTENTION: eventHistory_ is empty, returning nullptr!!!"));

    // Event i is stamped 1000 + i.
    static time_t second;
    // Being static, the counter can be used by a lambda without captures; it is reset because it
    // outlives the call.
    second = 1000;
    EventStamp::replace([] { return ++second; });
    for (int i = 1; i <= 12; ++i) {
        view.raise(i == 3 || i == 12 ? other : send);
    }
    EXPECT_EQ(observer.updates, 12);
    EXPECT_EQ(view.getLastEvent(0)->get(), other);
    EXPECT_EQ(view.getLastEvent(1)->get(), send);
    // Twelve events leave numbers 3 to 12, so index 9 is the oldest, event 3. An index outside 0
    // to 9 gives that same entry.
    for (int n : {9, 10, -1}) {
        EXPECT_EQ(view.getLastEvent(n), view.getLastEvent(9)) << n;
    }
    EXPECT_EQ(view.getLastEvent(9)->get(), other);
    EventStamp::replace(nullptr);
    // The real clock is back, so these times must come from the stored events.
    EXPECT_EQ(view.getLastEvent(0)->getTime(), 1012);
    EXPECT_EQ(view.getLastEvent(9)->getTime(), 1003);
    E copy = *view.getLastEvent(0);
    EXPECT_EQ(copy.get(), other);
    EXPECT_EQ(copy.getTime(), 1012);
    view.unregisterObserver(&observer);
}

} // namespace

TEST(ViewEventsTest, ViewsKeepTheirTenNewestEvents)
{
    expectTheTenNewestEventsKept<PlugViewEvent>(PLUG_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER, PLUG_VIEW_EVENT_OTHER);
    expectTheTenNewestEventsKept<TrainViewEvent>(TRAIN_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER, TRAIN_VIEW_EVENT_OTHER);
    EXPECT_EQ(PLUG_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER, 0);
    EXPECT_EQ(TRAIN_VIEW_EVENT_OTHER, 1);
}
