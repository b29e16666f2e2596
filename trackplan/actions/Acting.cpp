/*
 * Stores the parameters for driving a switched item and raises an acting event when a setter
 * accepts a value. Bounded parameters go through setInRange__, which drops values outside the
 * range, while unbounded ones are handed to changeAndRaise_ or, for the protocol, stored directly.
 * Id and active flag have events of their own, so an observer can tell them from a change of
 * hardware parameters.
 */
#include "trackplan/actions/Acting.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The start values bypass the setters, so some lie outside the accepted range: address, speed and
// channel start at 0 although their setters begin at 1. Such a 0 marks a value not set yet, and no
// setter can bring it back.
Acting::Acting()
    : pulseDuration__(0),
      poles__(0),
      invert__(0),
      digitalAddress__(0),
      digitalSlot__(0),
      digitalProtocol__(0),
      id__(0),
      speed__(0),
      current__(0),
      mode__(0),
      fadeUpOnce__(0.0),
      fadeDownOnce__(0.0),
      period__(1.0),
      fadeUpPer__(0),
      fadeDownPer__(0),
      pulse__(50),
      brightness__(0),
      brightnessUpper__(100),
      brightnessLower__(0),
      channel__(0),
      active__(true)
{
}

Acting::~Acting() {}

int Acting::getPulseDuration() const { return pulseDuration__; }
void Acting::setPulseDuration(int pulseDuration)
{
    changeAndRaise_(pulseDuration__, pulseDuration, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED);
}

int Acting::getPoles() const { return poles__; }
void Acting::setPoles(int poles) { changeAndRaise_(poles__, poles, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED); }

int Acting::getInvert() const { return invert__; }
void Acting::setInvert(int invert) { changeAndRaise_(invert__, invert, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED); }

int Acting::getDigitalAddress() const { return digitalAddress__; }
// An address of 128 leaves the old address in place and raises nothing. A caller that must know
// whether its value was taken has to read it back.
void Acting::setDigitalAddress(int digitalAddress) { setInRange__(digitalAddress__, digitalAddress, 1, 127); }

int Acting::getDigitalSlot() const { return digitalSlot__; }
void Acting::setDigitalSlot(int digitalSlot) { setInRange__(digitalSlot__, digitalSlot, 0, 3); }

int Acting::getDigitalProtocol() const { return digitalProtocol__; }
// Any number is accepted, and each call raises the event, even when the protocol stays the same.
void Acting::setDigitalProtocol(int digitalProtocol)
{
    digitalProtocol__ = digitalProtocol;
    raiseEvent_(ACTING_EVENT_HARDWARE_PARAMETER_CHANGED);
}

int Acting::getID() const { return id__; }
void Acting::setID(int id) { changeAndRaise_(id__, id, ACTING_EVENT_ID_CHANGED); }

int Acting::getSpeed() const { return speed__; }
void Acting::setSpeed(int speed) { setInRange__(speed__, speed, 1, 100); }

int Acting::getCurrent() const { return current__; }
void Acting::setCurrent(int current) { setInRange__(current__, current, 0, 5200); }

int Acting::getMode() const { return mode__; }
void Acting::setMode(int mode) { setInRange__(mode__, mode, 0, 1); }

double Acting::getFadeUpOnce() const { return fadeUpOnce__; }
// The bounds are written as doubles because setInRange__ deduces a single T from all its
// arguments; plain 0 and 60 would not compile beside a double.
void Acting::setFadeUpOnce(double fadeUpOnce) { setInRange__(fadeUpOnce__, fadeUpOnce, 0.0, 60.0); }

double Acting::getFadeDownOnce() const { return fadeDownOnce__; }
void Acting::setFadeDownOnce(double fadeDownOnce) { setInRange__(fadeDownOnce__, fadeDownOnce, 0.0, 60.0); }

double Acting::getPeriod() const { return period__; }
void Acting::setPeriod(double period) { setInRange__(period__, period, 0.0, 60.0); }

int Acting::getFadeUpPer() const { return fadeUpPer__; }
void Acting::setFadeUpPer(int fadeUpPer) { setInRange__(fadeUpPer__, fadeUpPer, 0, 100); }

int Acting::getFadeDownPer() const { return fadeDownPer__; }
void Acting::setFadeDownPer(int fadeDownPer) { setInRange__(fadeDownPer__, fadeDownPer, 0, 100); }

int Acting::getPulse() const { return pulse__; }
void Acting::setPulse(int pulse) { setInRange__(pulse__, pulse, 0, 100); }

int Acting::getBrightness() const { return brightness__; }
void Acting::setBrightness(int brightness) { setInRange__(brightness__, brightness, 0, 100); }

int Acting::getBrightnessUpper() const { return brightnessUpper__; }
void Acting::setBrightnessUpper(int brightnessUpper) { setInRange__(brightnessUpper__, brightnessUpper, 0, 100); }

int Acting::getBrightnessLower() const { return brightnessLower__; }
void Acting::setBrightnessLower(int brightnessLower) { setInRange__(brightnessLower__, brightnessLower, 0, 100); }

int Acting::getChannel() const { return channel__; }
void Acting::setChannel(int channel) { setInRange__(channel__, channel, 1, 3); }

bool Acting::getActive() const { return active__; }
// Has its own event, apart from the hardware parameters.
void Acting::setActive(bool active) { changeAndRaise_(active__, active, ACTING_EVENT_ACTIVE_STATUS_CHANGED); }

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
