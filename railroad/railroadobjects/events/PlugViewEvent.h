#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_EVENTS_PLUGVIEWEVENT_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_EVENTS_PLUGVIEWEVENT_H

#include "template/event/TEvent.h"

namespace norvane {
namespace railroadcontrol {

enum plug_view_event_t {
    // The base manager must learn the view's change at once.
    PLUG_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER = 0,
    PLUG_VIEW_EVENT_OTHER = 1
};

// What a plug view tells the plan manager, which observes it.
class PlugViewEvent : public TEvent<plug_view_event_t> {
public:
    explicit PlugViewEvent(plug_view_event_t event) : TEvent<plug_view_event_t>(event) {}
    ~PlugViewEvent() override {}
};

} // namespace railroadcontrol
} // namespace norvane

#endif
