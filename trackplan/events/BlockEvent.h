#ifndef NORVANE_TRACKPLAN_EVENTS_BLOCKEVENT_H
#define NORVANE_TRACKPLAN_EVENTS_BLOCKEVENT_H

#include "template/event/TEvent.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

enum block_event_t {
    BLOCK_EVENT_STATE_CHANGED = 0,
    BLOCK_EVENT_TRAIN_APPEARED = 1,
    BLOCK_EVENT_TRAIN_DISAPPEARED = 2,
    BLOCK_EVENT_TRAIN_PLACED = 3,
    BLOCK_EVENT_TRAIN_REMOVED = 4,
    BLOCK_EVENT_PLUG_CONNECTED = 5,
    BLOCK_EVENT_PLUG_DISCONNECTED = 6,
    BLOCK_EVENT_BLOCK_REAPPEARED = 7,
    BLOCK_EVENT_OVERLOAD = 8,
    BLOCK_EVENT_DIGITAL_ADDRESS_ACQUIRED = 9,
    BLOCK_EVENT_INIT = 10
};

// What happened to a block, as its observers read it back.
class BlockEvent : public TEvent<block_event_t> {
public:
    explicit BlockEvent(block_event_t event) : TEvent<block_event_t>(event) {}
    ~BlockEvent() override {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
