/*
 * Feeds plug input words into a switch sensor and checks how its kind and channel turn them into a
 * pressed state. The channel picks the bit, the kind decides whether one bit or a pair counts, and
 * a changed state goes out as an event. The last test covers reservation, where one tracker at a
 * time observes the sensor and another waits until the holder releases it.
 */
#include "trackplan/microelements/specifications/SensorSwitch.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "testsupport/CapturedOutput.h"
#include "testsupport/EventRecorder.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

typedef norvane::testsupport::EventRecorder<SensorSwitch, sensor_event_t> Recorder;
typedef std::vector<sensor_event_t> Events;

TEST(SensorSwitchTest, AFreshSensorIsAContactIsolator)
{
    SensorSwitch sensor(SENSOR_TYPE_REED);
    EXPECT_EQ(sensor.type(), MICRO_ELEMENT_SENSOR);
    EXPECT_EQ(sensor.trackPointType(), TRACK_POINT_TYPE_CONTACT);
    EXPECT_EQ(sensor.getType(), SENSOR_TYPE_REED);
    EXPECT_EQ(SensorSwitch().getType(), SENSOR_TYPE_UNKNOWN);
    EXPECT_EQ(sensor.getPressed(), SWITCH_PRESSED_OFF);
    EXPECT_TRUE(sensor.getActive());
    EXPECT_EQ(sensor.getChannel(), 0);
}

TEST(SensorSwitchTest, DecodesThePlugInputWordByKindAndChannel)
{
    // Channel n looks at bit n - 2. A reed on channel 5 tests bit 3, so 8 presses it and 16 does
    // not. A switch reads two neighbouring bits, forward and backward: on channel 4 these are 4
    // and 8, and on channel 2 the word 3 sets both, which cancels to OFF. On channel 33 the
    // forward bit is bit 31, so there is no room for a backward one.
    const struct {
        int kind;
        int channel;
        int inputBits;
        switch_pressed_state_t pressed;
    } cases[] = {
        {SENSOR_TYPE_SWITCH, 2, 1, SWITCH_PRESSED_FORWARD},
        {SENSOR_TYPE_SWITCH, 2, 2, SWITCH_PRESSED_BACKWARD},
        {SENSOR_TYPE_SWITCH, 2, 3, SWITCH_PRESSED_OFF},
        {SENSOR_TYPE_SWITCH, 4, 8, SWITCH_PRESSED_BACKWARD},
        {SENSOR_TYPE_REED, 5, 8, SWITCH_PRESSED_FORWARD},
        {SENSOR_TYPE_REED, 5, 16, SWITCH_PRESSED_OFF},
        {SENSOR_TYPE_CONTACT, 2, 1, SWITCH_PRESSED_FORWARD},
        {SENSOR_TYPE_UNKNOWN, 3, 2, SWITCH_PRESSED_FORWARD},
        {SENSOR_TYPE_CONTACT, 3, 1, SWITCH_PRESSED_OFF},
        // A kind beyond the known ones decodes nothing.
        {4, 2, 1, SWITCH_PRESSED_OFF},
        // The highest bit of the word, and the channels beyond it.
        {SENSOR_TYPE_REED, 33, INT_MIN, SWITCH_PRESSED_FORWARD},
        {SENSOR_TYPE_SWITCH, 33, INT_MIN, SWITCH_PRESSED_FORWARD},
        {SENSOR_TYPE_REED, 34, -1, SWITCH_PRESSED_OFF},
        {SENSOR_TYPE_REED, INT_MAX, -1, SWITCH_PRESSED_OFF},
        // Channels below the first have no bit at all and read as open.
        {SENSOR_TYPE_REED, 1, -1, SWITCH_PRESSED_OFF},
        {SENSOR_TYPE_SWITCH, 1, 1, SWITCH_PRESSED_OFF},
        {SENSOR_TYPE_SWITCH, 1, 2, SWITCH_PRESSED_OFF},
        {SENSOR_TYPE_CONTACT, 0, -1, SWITCH_PRESSED_OFF},
        {SENSOR_TYPE_CONTACT, INT_MIN, -1, SWITCH_PRESSED_OFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " channel " << c.channel << " bits " << c.inputBits);
        // A new sensor for each case starts at OFF, so no pressed state leaks from one row into
        // the next.
        SensorSwitch sensor(static_cast<sensor_type_t>(c.kind));
        // The channel must be set before the word arrives, since it selects the bits to decode.
        sensor.setChannel(c.channel);
        sensor.processPlugNotification(c.inputBits);
        EXPECT_EQ(sensor.getPressed(), c.pressed);
    }
}

TEST(SensorSwitchTest, EveryChangeOfThePressedStateIsReported)
{
    SensorSwitch sensor(SENSOR_TYPE_CONTACT);
    sensor.setChannel(2);
    Recorder recorder(sensor);

    const std::string out = capturedOutput([&] {
        sensor.processPlugNotification(1);
        // The same word again leaves the state as it is and must add no event.
        sensor.processPlugNotification(1);
    });
    EXPECT_TRUE(contains(out, "SENSOR_EVENT_PRESSED: 1"));
    EXPECT_EQ(recorder.take(), Events{SENSOR_EVENT_PRESSED});

    // Opening the contact sends the same event as closing it, so an observer has to read
    // getPressed() to tell which it was.
    sensor.processPlugNotification(0);
    EXPECT_EQ(sensor.getPressed(), SWITCH_PRESSED_OFF);
    sensor.setPressed(SWITCH_PRESSED_BACKWARD);
    EXPECT_EQ(sensor.getPressed(), SWITCH_PRESSED_BACKWARD);
    EXPECT_EQ(recorder.take(), (Events{SENSOR_EVENT_PRESSED, SENSOR_EVENT_PRESSED}));
}

TEST(SensorSwitchTest, ChannelAndActiveFlagReportedOnAChange)
{
    SensorSwitch sensor;
    Recorder recorder(sensor);
    // Channel 2 is kept as 0, which a fresh sensor already holds, so this set is silent. For the
    // same reason the 3 set below reads back as 1.
    sensor.setChannel(2);
    sensor.setActive(true);
    EXPECT_TRUE(recorder.take().empty());

    sensor.setChannel(3);
    sensor.setChannel(3);
    sensor.setActive(false);
    EXPECT_EQ(sensor.getChannel(), 1);
    EXPECT_FALSE(sensor.getActive());
    EXPECT_EQ(recorder.take(), (Events{SENSOR_EVENT_CHANNEL_CHANGED, SENSOR_EVENT_ACTIVE_CHANGED}));
}

// Counts the notifications it gets.
class Tracker : public norvane::IObserver {
public:
    void processUpdate(norvane::Observable*) override { ++calls; }
    int calls = 0;
};

TEST(SensorSwitchTest, OnlyTheFirstReservingTrackerObserves)
{
    SensorSwitch sensor(SENSOR_TYPE_CONTACT);
    Tracker a;
    Tracker b;
    Tracker stranger;

    // A result of 1 means the caller holds the sensor and -1 that it doesn't. The refused b is put
    // in the queue, once even though it asks twice, and a asking again keeps its hold without
    // being notified twice.
    EXPECT_EQ(sensor.reserve(&a), 1);
    EXPECT_EQ(sensor.reserve(&b), -1);
    EXPECT_EQ(sensor.reserve(&b), -1);
    EXPECT_EQ(sensor.reserve(&a), 1);
    sensor.setPressed(SWITCH_PRESSED_FORWARD);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 0);

    // A tracker that neither holds nor waits can't release anything, and the hold of a stays
    // intact.
    EXPECT_EQ(sensor.release(&stranger), -1);
    // The release passes the sensor on to the waiting b, which from here on gets the notifications
    // without having to reserve again.
    EXPECT_EQ(sensor.release(&a), 1);
    sensor.setPressed(SWITCH_PRESSED_OFF);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(sensor.reserve(&b), 1);

    // b waited once only: after its release nobody is left.
    EXPECT_EQ(sensor.release(&b), 1);
    EXPECT_TRUE(sensor.getObserver()->empty());
    // With the hold already given up a second release fails, and the sensor is free for the next
    // tracker.
    EXPECT_EQ(sensor.release(&b), -1);
    EXPECT_EQ(sensor.reserve(&stranger), 1);
}

} // namespace
