/*
 * Names the changes a power supply can announce and wraps one of them in an event object, whose
 * value is held by the TEvent base.
 */
#ifndef NORVANE_TRACKPLAN_EVENTS_POWERSUPPLYEVENT_H
#define NORVANE_TRACKPLAN_EVENTS_POWERSUPPLYEVENT_H

#include "template/event/TEvent.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The numbers are written out and run from 0 to 13 without a gap. Appending a new kind keeps the
// existing values, inserting one would shift them.
enum power_supply_event_t {
    POWER_SUPPLY_EVENT_CONSUMPTION_UP = 0,
    POWER_SUPPLY_EVENT_CONSUMPTION_DOWN = 1,
    POWER_SUPPLY_EVENT_TRAIN_ID_CHANGED = 2,
    POWER_SUPPLY_EVENT_POLARITY_CHANGED = 3,
    POWER_SUPPLY_EVENT_TERMINAL_LOOP_STATUS_CHANGED = 4,
    POWER_SUPPLY_EVENT_OVERLOAD = 5,
    POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED = 6,
    POWER_SUPPLY_EVENT_PUTONBLOCK_STATUS_CHANGED = 7,
    POWER_SUPPLY_EVENT_DIGITAL_ADDRESS_AQUIRED = 8,
    POWER_SUPPLY_EVENT_ISOLATOR_DEFINED = 9,
    POWER_SUPPLY_EVENT_ACTIVE_CHANGED = 10,
    POWER_SUPPLY_EVENT_CHANNEL_CHANGED = 11,
    POWER_SUPPLY_EVENT_MUX_DEACTIVATE_STATE_CHANGED = 12,
    POWER_SUPPLY_EVENT_SET_POLARITY_UNCHANGED = 13
};

// What happened to a power supply, as its block and views read it back.
class PowerSupplyEvent : public TEvent<power_supply_event_t> {
public:
    // Explicit, so a bare enum value does not silently turn into an event.
    explicit PowerSupplyEvent(power_supply_event_t event) : TEvent<power_supply_event_t>(event) {}
    ~PowerSupplyEvent() override {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
