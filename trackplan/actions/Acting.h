/*
 * Declares the common base of switched items: storage for their hardware parameters plus the
 * events that report changes to them. Derived classes supply the state and the type, while the
 * base owns the parameters and their range checks. Observers subscribe through the event generator
 * it inherits from, and setters are the way in which values and events stay together.
 */
#ifndef NORVANE_TRACKPLAN_ACTIONS_ACTING_H
#define NORVANE_TRACKPLAN_ACTIONS_ACTING_H

#include "template/event/TEventGenerator.h"
#include "trackplan/events/ActingEvent.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Something the layout switches (turnout, accessory, signal), with the
// hardware parameters a plug drives it with. A setter ignores a value outside
// its range silently; an accepted value raises an acting event.
class Acting : public TEventGenerator<ActingEvent, acting_event_t> {
public:
    ~Acting() override;

    // Left to the derived classes because each keeps its state in its own form; the base holds no
    // copy of it.
    virtual int getState() const = 0;
    virtual int getType() const = 0;

    // Pulse duration, poles, invert, protocol and id have no range, so any int is stored for them.
    int getPulseDuration() const;
    void setPulseDuration(int pulseDuration);
    int getPoles() const;
    void setPoles(int poles);
    int getInvert() const;
    void setInvert(int invert);
    // 1..127
    int getDigitalAddress() const;
    void setDigitalAddress(int digitalAddress);
    // 0..3
    int getDigitalSlot() const;
    void setDigitalSlot(int digitalSlot);
    int getDigitalProtocol() const;
    void setDigitalProtocol(int digitalProtocol);
    int getID() const;
    void setID(int id);
    // 1..100
    int getSpeed() const;
    void setSpeed(int speed);
    // 0..5200
    int getCurrent() const;
    void setCurrent(int current);
    // 0 or 1
    int getMode() const;
    void setMode(int mode);
    // 0.0..60.0
    double getFadeUpOnce() const;
    void setFadeUpOnce(double fadeUpOnce);
    double getFadeDownOnce() const;
    void setFadeDownOnce(double fadeDownOnce);
    double getPeriod() const;
    void setPeriod(double period);
    // 0..100
    int getFadeUpPer() const;
    void setFadeUpPer(int fadeUpPer);
    int getFadeDownPer() const;
    void setFadeDownPer(int fadeDownPer);
    int getPulse() const;
    void setPulse(int pulse);
    int getBrightness() const;
    void setBrightness(int brightness);
    int getBrightnessUpper() const;
    void setBrightnessUpper(int brightnessUpper);
    int getBrightnessLower() const;
    void setBrightnessLower(int brightnessLower);
    // 1..3
    int getChannel() const;
    void setChannel(int channel);
    bool getActive() const;
    void setActive(bool active);

protected:
    // Protected, since an Acting exists only as part of a derived item.
    Acting();

private:
    // Stores a value within [lowest, highest] and reports it, also when unchanged.
    template <typename T>
    void setInRange__(T& member, T value, T lowest, T highest)
    {
        // Both bounds are included. A NaN fails the comparisons and is therefore dropped like any
        // value out of range.
        if (value >= lowest && value <= highest) {
            member = value;
            raiseEvent_(ACTING_EVENT_HARDWARE_PARAMETER_CHANGED);
        }
    }

    // Written only by the constructor and the setters, as derived classes have no direct access.
    // Changing a value any other way would skip its event.
    int pulseDuration__;
    int poles__;
    int invert__;
    int digitalAddress__;
    int digitalSlot__;
    int digitalProtocol__;
    int id__;
    int speed__;
    int current__;
    int mode__;
    double fadeUpOnce__;
    double fadeDownOnce__;
    double period__;
    int fadeUpPer__;
    int fadeDownPer__;
    int pulse__;
    int brightness__;
    int brightnessUpper__;
    int brightnessLower__;
    int channel__;
    bool active__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
