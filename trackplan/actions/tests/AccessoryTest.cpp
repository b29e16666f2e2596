/*
 * Checks that an accessory works as a micro element and as an acting item at once, and when its
 * setters raise events. An EventRecorder attached to the accessory collects the events, which are
 * compared as a list, so their number and order count too.
 */
#include "trackplan/actions/Accessory.h"

#include <gtest/gtest.h>

#include <vector>

#include "testsupport/EventRecorder.h"

using namespace norvane::railroadcontrol::trackplan;

namespace {

typedef std::vector<acting_event_t> Events;

TEST(AccessoryTest, IsAMicroElementAndAnActingItemWithOneObserverSet)
{
    Accessory accessory(ACCESSORY_TYPE_LAMP);
    EXPECT_EQ(accessory.type(), MICRO_ELEMENT_ACCESSORY);
    EXPECT_EQ(accessory.trackPointType(), TRACK_POINT_TYPE_OTHERS);
    EXPECT_EQ(accessory.getType(), ACCESSORY_TYPE_LAMP);
    EXPECT_EQ(Accessory().getType(), ACCESSORY_TYPE_UNKNOWN);

    // The two setters differ only in case but write separate ids: the 4 must survive the 9.
    accessory.setId(4);
    accessory.setID(9);
    EXPECT_EQ(accessory.getId(), 4);
    EXPECT_EQ(accessory.getID(), 9);

    // Registered through the micro element, notified by the acting item.
    norvane::testsupport::EventRecorder<Accessory, acting_event_t> recorder(accessory);
    MicroElement& asMicroElement = accessory;
    EXPECT_EQ(asMicroElement.getObserver()->size(), 1u);
    accessory.setState(3);
    EXPECT_EQ(recorder.take(), Events{ACTING_EVENT_STATE_CHANGED});
}

TEST(AccessoryTest, StateIsReportedOnEverySetAndSettingsOnAChange)
{
    Accessory accessory;
    norvane::testsupport::EventRecorder<Accessory, acting_event_t> recorder(accessory);

    accessory.setState(3);
    accessory.setState(3);
    EXPECT_EQ(accessory.getState(), 3);
    EXPECT_EQ(accessory.state(), norvane::statemachine::State(0));

    // Both settings start at 0, so these two calls are silent. Of the next three only the first 12
    // and the 60 are changes, which gives two hardware events after the two state events.
    accessory.setVoltage(0);
    accessory.setPWM(0);
    accessory.setVoltage(12);
    accessory.setVoltage(12);
    accessory.setPWM(60);
    EXPECT_EQ(accessory.getVoltage(), 12);
    EXPECT_EQ(accessory.getPWM(), 60);
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(recorder.take(), (Events{ACTING_EVENT_STATE_CHANGED, ACTING_EVENT_STATE_CHANGED,
                                       ACTING_EVENT_HARDWARE_PARAMETER_CHANGED, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED}));
}

} // namespace
