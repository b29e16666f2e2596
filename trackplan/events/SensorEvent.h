#ifndef NORVANE_TRACKPLAN_EVENTS_SENSOREVENT_H
#define NORVANE_TRACKPLAN_EVENTS_SENSOREVENT_H

#include "template/event/TEvent.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

enum sensor_event_t {
    SENSOR_EVENT_PRESSED = 0,
    SENSOR_EVENT_UNPRESSED = 1,
    SENSOR_EVENT_CHANNEL_CHANGED = 2,
    SENSOR_EVENT_HARDWARE_PARAMETER_CHANGED = 3,
    SENSOR_EVENT_ACTIVE_CHANGED = 4
};

// What happened to a sensor switch, as the trackers read it back.
class SensorEvent : public TEvent<sensor_event_t> {
public:
    explicit SensorEvent(sensor_event_t event) : TEvent<sensor_event_t>(event) {}
    ~SensorEvent() override {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
