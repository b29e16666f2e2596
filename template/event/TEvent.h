#ifndef NORVANE_TEMPLATE_EVENT_TEVENT_H
#define NORVANE_TEMPLATE_EVENT_TEVENT_H

#include <ctime>

#include "template/event/EventStamp.h"

namespace norvane {

// One thing that happened to an event generator, stamped with the second it
// was recorded in (EventStamp). A copy keeps the original stamp.
template <typename e_t>
class TEvent {
public:
    explicit TEvent(e_t event) : eventTime__(EventStamp::now()), event__(event) {}
    TEvent(const TEvent& other) = default;
    TEvent& operator=(const TEvent& other) = default;
    virtual ~TEvent() {}

    e_t get() const { return event__; }
    time_t getTime() const { return eventTime__; }

private:
    time_t eventTime__;
    e_t event__;
};

} // namespace norvane

#endif
