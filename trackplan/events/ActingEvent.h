#ifndef NORVANE_TRACKPLAN_EVENTS_ACTINGEVENT_H
#define NORVANE_TRACKPLAN_EVENTS_ACTINGEVENT_H

#include "template/event/TEvent.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

enum acting_event_t {
    ACTING_EVENT_LOCK_STATE_CHANGED = 0,
    ACTING_EVENT_STATE_CHANGED = 1,
    ACTING_EVENT_STATE_REQUESTED = 2,
    ACTING_EVENT_STATE_DECLINED = 3,
    ACTING_EVENT_ID_CHANGED = 4,
    ACTING_EVENT_ADVANCE_STATE_CHANGED = 5,
    ACTING_EVENT_HARDWARE_PARAMETER_CHANGED = 6,
    ACTING_EVENT_ACTIVE_STATUS_CHANGED = 7,
    ACTING_EVENT_TYPE_CHANGED = 8
};

// What happened to a turnout, accessory or signal, as its observers read it back.
class ActingEvent : public TEvent<acting_event_t> {
public:
    explicit ActingEvent(acting_event_t event) : TEvent<acting_event_t>(event) {}
    ~ActingEvent() override {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
