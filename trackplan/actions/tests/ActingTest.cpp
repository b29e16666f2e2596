/*
 * Pins down the defaults of an acting item and the event rules of its setters. Ranged setters drop
 * values outside their bounds but report each accepted one, even a repeated one. Most of the
 * others report only a change, while the digital protocol is reported on each set. Tables of
 * member function pointers run the same check over many setters, with a new item and recorder for
 * each row.
 */
#include "trackplan/actions/Acting.h"

#include <gtest/gtest.h>

#include <vector>

#include "testsupport/EventRecorder.h"

using namespace norvane::railroadcontrol::trackplan;

namespace {

// Both overrides return a constant, so the tests see only the behaviour that comes from Acting
// itself.
class Item : public Acting {
public:
    int getState() const override { return 0; }
    int getType() const override { return 0; }
};

typedef norvane::testsupport::EventRecorder<Item, acting_event_t> Recorder;
typedef std::vector<acting_event_t> Events;

TEST(ActingTest, AFreshItemHasItsDefaults)
{
    Item item;
    EXPECT_EQ(item.getPeriod(), 1.0);
    EXPECT_EQ(item.getPulse(), 50);
    EXPECT_EQ(item.getBrightnessUpper(), 100);
    EXPECT_TRUE(item.getActive());
    // Address, channel and speed start at 0, which their own setters refuse because their ranges
    // begin at 1. Once set, they cannot return to 0 through those setters.
    EXPECT_EQ(item.getDigitalAddress(), 0);
    EXPECT_EQ(item.getChannel(), 0);
    EXPECT_EQ(item.getSpeed(), 0);
    EXPECT_EQ(item.getFadeUpOnce(), 0.0);
}

// A ranged setter takes its bounds, ignores the values just outside without an
// event and reports every accepted value, also an unchanged one.
template <typename T>
struct Ranged {
    const char* name;
    void (Acting::*set)(T);
    T (Acting::*get)() const;
    T below;
    T lowest;
    T highest;
    T above;
};

template <typename T>
void checkRanged(const Ranged<T>& c)
{
    // All rows share the assertions below, so a failure needs the name to tell which setter broke.
    SCOPED_TRACE(c.name);
    Item item;
    Recorder recorder(item);
    // Read from the item rather than assumed, because the defaults differ: pulse starts at 50, the
    // upper brightness at 100.
    const T initial = (item.*c.get)();

    (item.*c.set)(c.below);
    (item.*c.set)(c.above);
    EXPECT_EQ((item.*c.get)(), initial);
    // The getter alone would not prove that a value was ignored: for the digital address the
    // refused 0 is also the initial value. The missing event does.
    EXPECT_TRUE(recorder.take().empty());

    (item.*c.set)(c.lowest);
    EXPECT_EQ((item.*c.get)(), c.lowest);
    (item.*c.set)(c.highest);
    (item.*c.set)(c.highest);
    EXPECT_EQ((item.*c.get)(), c.highest);
    // One event for the lowest value and two for the highest, set twice. The lowest counts even if
    // it equals the default, as for fadeUpOnce, which starts at 0.0.
    EXPECT_EQ(recorder.take(), Events(3, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED));
}

TEST(ActingTest, RangedSettersIgnoreValuesOutsideTheirBounds)
{
    // The last four values of a row follow the field order below, lowest, highest, above. For the
    // digital address, 0 and 128 are refused while 1 and 127 are accepted.
    const Ranged<int> ints[] = {
        {"digitalAddress", &Acting::setDigitalAddress, &Acting::getDigitalAddress, 0, 1, 127, 128},
        {"digitalSlot", &Acting::setDigitalSlot, &Acting::getDigitalSlot, -1, 0, 3, 4},
        {"speed", &Acting::setSpeed, &Acting::getSpeed, 0, 1, 100, 101},
        {"current", &Acting::setCurrent, &Acting::getCurrent, -1, 0, 5200, 5201},
        {"mode", &Acting::setMode, &Acting::getMode, -1, 0, 1, 2},
        {"fadeUpPer", &Acting::setFadeUpPer, &Acting::getFadeUpPer, -1, 0, 100, 101},
        {"fadeDownPer", &Acting::setFadeDownPer, &Acting::getFadeDownPer, -1, 0, 100, 101},
        {"pulse", &Acting::setPulse, &Acting::getPulse, -1, 0, 100, 101},
        {"brightness", &Acting::setBrightness, &Acting::getBrightness, -1, 0, 100, 101},
        {"brightnessUpper", &Acting::setBrightnessUpper, &Acting::getBrightnessUpper, -1, 0, 100, 101},
        {"brightnessLower", &Acting::setBrightnessLower, &Acting::getBrightnessLower, -1, 0, 100, 101},
        {"channel", &Acting::setChannel, &Acting::getChannel, 0, 1, 3, 4},
    };
    for (const Ranged<int>& c : ints) {
        checkRanged(c);
    }
    // These bounds have exact binary forms, so comparing the doubles with EXPECT_EQ is reliable.
    const Ranged<double> doubles[] = {
        {"fadeUpOnce", &Acting::setFadeUpOnce, &Acting::getFadeUpOnce, -0.5, 0.0, 60.0, 60.5},
        {"fadeDownOnce", &Acting::setFadeDownOnce, &Acting::getFadeDownOnce, -0.5, 0.0, 60.0, 60.5},
        {"period", &Acting::setPeriod, &Acting::getPeriod, -0.5, 0.0, 60.0, 60.5},
    };
    for (const Ranged<double>& c : doubles) {
        checkRanged(c);
    }
}

TEST(ActingTest, UnrangedSettersReportOnlyAChange)
{
    const struct {
        const char* name;
        void (Acting::*set)(int);
        int (Acting::*get)() const;
        acting_event_t event;
    } cases[] = {
        {"pulseDuration", &Acting::setPulseDuration, &Acting::getPulseDuration, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED},
        {"poles", &Acting::setPoles, &Acting::getPoles, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED},
        {"invert", &Acting::setInvert, &Acting::getInvert, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED},
        {"id", &Acting::setID, &Acting::getID, ACTING_EVENT_ID_CHANGED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Item item;
        Recorder recorder(item);
        (item.*c.set)(0);
        // No event for 0 shows that the setting starts at 0. The -7 that follows is stored
        // although negative, and its repetition adds no second event.
        EXPECT_TRUE(recorder.take().empty());
        (item.*c.set)(-7);
        (item.*c.set)(-7);
        EXPECT_EQ((item.*c.get)(), -7);
        EXPECT_EQ(recorder.take(), Events{c.event});
    }

    Item item;
    Recorder recorder(item);
    // An item starts active, so this call is silent; only the step from true to false is reported.
    item.setActive(true);
    item.setActive(false);
    item.setActive(false);
    EXPECT_FALSE(item.getActive());
    EXPECT_EQ(recorder.take(), Events{ACTING_EVENT_ACTIVE_STATUS_CHANGED});
}

TEST(ActingTest, TheDigitalProtocolIsReportedOnEverySet)
{
    Item item;
    Recorder recorder(item);
    item.setDigitalProtocol(0);
    item.setDigitalProtocol(2);
    EXPECT_EQ(item.getDigitalProtocol(), 2);
    EXPECT_EQ(recorder.take(), Events(2, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED));
}

} // namespace
