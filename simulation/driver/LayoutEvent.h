#ifndef NORVANE_SIMULATION_DRIVER_LAYOUTEVENT_H
#define NORVANE_SIMULATION_DRIVER_LAYOUTEVENT_H

#include "trackplan/microelements/specifications/SensorSwitch.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
class Block;
} // namespace trackplan
} // namespace railroadcontrol

namespace simulation {

// What a moving train does to the layout: its head enters a block or closes
// a sensor contact, its tail leaves a block or lets a contact open. `after`
// is how far, in millimetres, the train had moved in that move when it
// happened; the driver turns it into the time of the report.
struct LayoutEvent {
    enum kind_t { BLOCK_ENTERED, BLOCK_LEFT, SENSOR_PRESSED, SENSOR_RELEASED };

    static LayoutEvent ofBlock(double after, kind_t kind, railroadcontrol::trackplan::Block* block)
    {
        return LayoutEvent{after, kind, block, nullptr, railroadcontrol::trackplan::SWITCH_PRESSED_OFF};
    }
    static LayoutEvent ofSensor(double after, kind_t kind, railroadcontrol::trackplan::SensorSwitch* sensor,
                              railroadcontrol::trackplan::switch_pressed_state_t contact)
    {
        return LayoutEvent{after, kind, nullptr, sensor, contact};
    }

    double after;
    kind_t kind;
    railroadcontrol::trackplan::Block* block;
    railroadcontrol::trackplan::SensorSwitch* sensor;
    // The contact a pressed sensor closes.
    railroadcontrol::trackplan::switch_pressed_state_t contact;
};

} // namespace simulation
} // namespace norvane

#endif
