/*
 * Keeps the state, voltage and PWM of a switched plan element and passes changes on to observers
 * as acting events.
 */
#include "trackplan/actions/Accessory.h"

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

Accessory::Accessory() : Accessory(ACCESSORY_TYPE_UNKNOWN) {}

// The type is fixed here, as there is no setter for it, and the other values start at 0 without
// raising an event.
Accessory::Accessory(accessory_type_t type)
    : IItemModel(), MicroElement(MICRO_ELEMENT_ACCESSORY), Acting(), pwm__(0), state__(0), voltage__(0), type__(type)
{
}

Accessory::~Accessory() {}

statemachine::State Accessory::state() { return statemachine::State(0); }

int Accessory::getType() const { return type__; }

int Accessory::getState() const { return state__; }

// Raises the event even for a repeated value, so observers must not take it as proof that the
// state differs.
void Accessory::setState(int state)
{
    state__ = state;
    raiseEvent_(ACTING_EVENT_STATE_CHANGED);
}

void Accessory::setVoltage(int voltage) { changeAndRaise_(voltage__, voltage, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED); }

int Accessory::getVoltage() const
{
    LOGGER(voltage__, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return voltage__;
}

void Accessory::setPWM(int pwm) { changeAndRaise_(pwm__, pwm, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED); }

int Accessory::getPWM() const { return pwm__; }

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
