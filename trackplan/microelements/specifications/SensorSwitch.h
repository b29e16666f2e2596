#ifndef NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_SENSORSWITCH_H
#define NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_SENSORSWITCH_H

#include <deque>

#include "template/event/TEventGenerator.h"
#include "trackplan/events/SensorEvent.h"
#include "trackplan/microelements/specifications/Isolator.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The kind of a track sensor. It comes from outside as a plain number, so
// any int is a possible value.
enum sensor_type_t : int {
    SENSOR_TYPE_UNKNOWN = 0,
    // A switching track: two input bits, one per direction of travel.
    SENSOR_TYPE_SWITCH = 1,
    SENSOR_TYPE_REED = 2,
    SENSOR_TYPE_CONTACT = 3
};

// Which contact of a sensor is closed; one-bit sensors know only OFF and FORWARD.
enum switch_pressed_state_t : int {
    SWITCH_PRESSED_OFF = 0,
    SWITCH_PRESSED_FORWARD = 1,
    SWITCH_PRESSED_BACKWARD = 2
};

// A track sensor: a switching track, a reed contact or a contact track. It
// delimits sensor blocks like an isolator. Several trackers may wait for its
// reports; only the first that reserved it observes it.
class SensorSwitch : public TEventGenerator<SensorEvent, sensor_event_t>, public Isolator {
public:
    SensorSwitch();
    explicit SensorSwitch(sensor_type_t type);
    ~SensorSwitch() override;

    int getType() const;

    // Channel 2 is bit 0 of the plug's input word.
    void setChannel(int channel);
    // The bit index.
    int getChannel() const;

    // Decodes the plug's input word into the pressed state.
    void processPlugNotification(int inputBits);
    // Every change is reported as SENSOR_EVENT_PRESSED, the return to OFF too.
    void setPressed(int state);
    switch_pressed_state_t getPressed() const;

    void setActive(bool active);
    bool getActive() const;

    // 1 when the tracker is the observer now, -1 when it waits behind others.
    int reserve(IObserver* tracker);
    // 1 when the tracker had reserved, -1 otherwise; the next waiting tracker
    // becomes the observer.
    int release(IObserver* tracker);

private:
    // Bit `index` of the input word; 0 while the channel lies outside it.
    int bit__(int inputBits, int index) const;

    switch_pressed_state_t pressed__;
    int channel__;
    bool active__;
    sensor_type_t type__;
    std::deque<IObserver*> trackers__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
