#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_EVENTS_TRAINVIEWEVENT_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_EVENTS_TRAINVIEWEVENT_H

#include "template/event/TEvent.h"

namespace norvane {
namespace railroadcontrol {

enum train_view_event_t {
    // The base manager must learn the view's change at once.
    TRAIN_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER = 0,
    TRAIN_VIEW_EVENT_OTHER = 1
};

// What a train view tells the plan manager, which observes it.
class TrainViewEvent : public TEvent<train_view_event_t> {
public:
    explicit TrainViewEvent(train_view_event_t event) : TEvent<train_view_event_t>(event) {}
    ~TrainViewEvent() override {}
};

} // namespace railroadcontrol
} // namespace norvane

#endif
