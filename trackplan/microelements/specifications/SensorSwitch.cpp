/*
 * Turns a plug's input word into a pressed state and reports changes to one observer at a time.
 * setChannel fixes the bit index, processPlugNotification reads one or two bits from there
 * depending on the sensor kind, and setPressed filters out repeats before raising the event.
 * Separately, reserve and release keep a queue of trackers whose front is the registered observer.
 */
#include "trackplan/microelements/specifications/SensorSwitch.h"

#include <algorithm>
#include <climits>

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Channel 2 feeds bit 0.
const int firstChannel = 2;
// The bits of the plug's input word.
const int inputBitCount = static_cast<int>(sizeof(int) * CHAR_BIT);

} // namespace

SensorSwitch::SensorSwitch() : SensorSwitch(SENSOR_TYPE_UNKNOWN) {}

SensorSwitch::SensorSwitch(sensor_type_t type)
    : TEventGenerator<SensorEvent, sensor_event_t>(),
      Isolator(MICRO_ELEMENT_SENSOR),
      pressed__(SWITCH_PRESSED_OFF),
      channel__(0),
      active__(true),
      type__(type),
      trackers__()
{
}

SensorSwitch::~SensorSwitch() {}

int SensorSwitch::getType() const { return type__; }

// The guard keeps the subtraction from overflowing. Channel 5 becomes index 3; channel 1 becomes
// -1, which bit__ reads as open.
void SensorSwitch::setChannel(int channel)
{
    // The lowest channels have no bit; -1 stands for all of them.
    const int index = channel >= INT_MIN + firstChannel ? channel - firstChannel : -1;
    changeAndRaise_(channel__, index, SENSOR_EVENT_CHANNEL_CHANGED);
}

int SensorSwitch::getChannel() const { return channel__; }

int SensorSwitch::bit__(int inputBits, int index) const
{
    // A channel outside the input word reads as open.
    if (channel__ < 0 || index >= inputBitCount) {
        return 0;
    }
    // The mask leaves a single bit, even when the shift of a negative word fills in ones from the
    // left.
    return (inputBits >> index) & 1;
}

void SensorSwitch::processPlugNotification(int inputBits)
{
    switch (type__) {
    case SENSOR_TYPE_SWITCH: {
        const int forward = bit__(inputBits, channel__);
        const int backward = bit__(inputBits, channel__ + 1);
        // With index 3, input 8 gives forward, 16 gives backward, and 24 sets both bits, which
        // counts as OFF just like neither.
        if (forward == backward) {
            setPressed(SWITCH_PRESSED_OFF);
        } else {
            setPressed(forward != 0 ? SWITCH_PRESSED_FORWARD : SWITCH_PRESSED_BACKWARD);
        }
        break;
    }
    case SENSOR_TYPE_UNKNOWN:
    case SENSOR_TYPE_REED:
    case SENSOR_TYPE_CONTACT:
        setPressed(bit__(inputBits, channel__) != 0 ? SWITCH_PRESSED_FORWARD : SWITCH_PRESSED_OFF);
        break;
    default:
        // An unknown kind does not decode its input.
        break;
    }
}

void SensorSwitch::setPressed(int state)
{
    // Plugs may repeat the same input; only a real change goes on to the log and the event.
    if (state == pressed__) {
        return;
    }
    pressed__ = static_cast<switch_pressed_state_t>(state);
    tools::CLogger::getInstance()->log(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                       "SENSOR_EVENT_PRESSED: %d", state);
    raiseEvent_(SENSOR_EVENT_PRESSED);
}

switch_pressed_state_t SensorSwitch::getPressed() const { return pressed__; }

void SensorSwitch::setActive(bool active) { changeAndRaise_(active__, active, SENSOR_EVENT_ACTIVE_CHANGED); }

bool SensorSwitch::getActive() const { return active__; }

int SensorSwitch::reserve(IObserver* tracker)
{
    if (trackers__.empty()) {
        trackers__.push_back(tracker);
        registerObserver(tracker);
        return 1;
    }
    if (trackers__.front() == tracker) {
        registerObserver(tracker);
        return 1;
    }
    // A tracker that asks again while waiting keeps its place and is not queued twice.
    if (std::find(trackers__.begin(), trackers__.end(), tracker) == trackers__.end()) {
        trackers__.push_back(tracker);
    }
    return -1;
}

int SensorSwitch::release(IObserver* tracker)
{
    unregisterObserver(tracker);
    const std::size_t before = trackers__.size();
    trackers__.erase(std::remove(trackers__.begin(), trackers__.end(), tracker), trackers__.end());
    // The shrunken queue shows whether the tracker was in it.
    const int result = trackers__.size() < before ? 1 : -1;
    // If the front tracker left, the next in line moves up here; an empty queue leaves no one to
    // register.
    if (!trackers__.empty()) {
        registerObserver(trackers__.front());
    }
    return result;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
