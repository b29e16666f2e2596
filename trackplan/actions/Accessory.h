#ifndef NORVANE_TRACKPLAN_ACTIONS_ACCESSORY_H
#define NORVANE_TRACKPLAN_ACTIONS_ACCESSORY_H

#include "statemachine/State.h"
#include "trackplan/actions/Acting.h"
#include "trackplan/elements/IItemModel.h"
#include "trackplan/microelements/MicroElement.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The kind of an accessory. It comes from outside as a plain number, so any
// int is a possible value.
enum accessory_type_t : int {
    ACCESSORY_TYPE_UNKNOWN = 0,
    ACCESSORY_TYPE_CRANE = 1,
    ACCESSORY_TYPE_DEMO_1 = 2,
    ACCESSORY_TYPE_DEMO_2 = 3,
    ACCESSORY_TYPE_DEMO_3 = 4,
    ACCESSORY_TYPE_DEMO_4 = 5,
    ACCESSORY_TYPE_DEMO_5 = 6,
    ACCESSORY_TYPE_DEMO_6 = 7,
    ACCESSORY_TYPE_DEMO_7 = 8,
    ACCESSORY_TYPE_DEMO_8 = 9,
    ACCESSORY_TYPE_DEMO_9 = 10,
    ACCESSORY_TYPE_LED = 11,
    ACCESSORY_TYPE_LAMP = 12,
    ACCESSORY_TYPE_MOTOR = 13,
    ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS = 14
};

// A lamp, motor, uncoupling track or crane placed on the plan. It carries two
// ids: the micro element's (getId) and the acting item's (getID).
class Accessory : public IItemModel, public MicroElement, public Acting {
public:
    Accessory();
    explicit Accessory(accessory_type_t type);
    ~Accessory() override;

    // Always the state id 0: an accessory sets no element geometry.
    statemachine::State state() override;
    int getType() const override;
    int getState() const override;

    // Reported on every set.
    void setState(int state);
    void setVoltage(int voltage);
    // Logs the value.
    int getVoltage() const;
    void setPWM(int pwm);
    int getPWM() const;

private:
    int pwm__;
    int state__;
    int voltage__;
    accessory_type_t type__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
