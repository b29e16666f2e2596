/*
 * Gives the kinds of change a train raises and the event object that wraps one of them. The object
 * adds no member to its base and hands on nothing but the kind, so a new speed or position does
 * not travel with it and has to be read from the train.
 */
#ifndef NORVANE_TRACKPLAN_ROLLING_TRAINEVENT_H
#define NORVANE_TRACKPLAN_ROLLING_TRAINEVENT_H

#include "template/event/TEvent.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Every value is written out, so a new kind can take an unused number without shifting the others.
enum train_event_t {
    TRAIN_EVENT_INACTIVE = 0,
    TRAIN_EVENT_ACTIVE = 1,
    TRAIN_EVENT_DIRECTION_CHANGED = 2,
    TRAIN_EVENT_SPEED_CHANGED = 3,
    TRAIN_EVENT_SPEED_LIMIT_CHANGED = 4,
    TRAIN_EVENT_SPEED_TARGET_CHANGED = 5,
    TRAIN_EVENT_DECODER_TYPE_CHANGED = 6,
    TRAIN_EVENT_SET_STATE_CHANGED = 7,
    TRAIN_EVENT_SHUNT_STATE_CHANGED = 8,
    TRAIN_EVENT_DISPLACE_REQUESTED = 9,
    TRAIN_EVENT_NEXT_CHANGED = 10,
    TRAIN_EVENT_NEXT_ISOLATOR_CHANGED = 11,
    TRAIN_EVENT_VELO_PWM_AT_V1KMH_VTOP_CHANGED = 12,
    TRAIN_EVENT_POSITION_UPDATED = 13,
    TRAIN_EVENT_POSITION_CHANGED = 14,
    TRAIN_EVENT_DIST_TO_COVER_BLK_CHANGED = 15,
    TRAIN_EVENT_UPDATE_POS_DIST_TO_COVER_IN_ANY_CASE = 16,
    TRAIN_EVENT_SIGNAL_SPEED_LIMIT_CHANGED = 17,
    TRAIN_EVENT_SEGMENT_CHANGED = 18,
    TRAIN_EVENT_LAST_BLOCK_CHANGED = 19,
    TRAIN_EVENT_TRACKSEGMENT_CHANGED = 20,
    TRAIN_EVENT_SHORT_BRAKE_DISTANCE_CHANGED = 21,
    TRAIN_EVENT_OTHER = 22
};

// What happened to a train, as its tracker and its view read it back.
class TrainEvent : public TEvent<train_event_t> {
public:
    // Explicit, so that a bare train_event_t is not silently converted into an event.
    explicit TrainEvent(train_event_t event) : TEvent<train_event_t>(event) {}
    ~TrainEvent() override {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
