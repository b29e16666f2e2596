#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMBOX_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMBOX_H

#include <unordered_map>

#include "comm/Serial.h"
#include "railroad/hardware/brick/BrickWM.h"
#include "railroad/railroadobjects/views/PlugView.h"

namespace norvane {
namespace hardware {

// The mode of a brick that carries a box or a connector: the plugs in the
// box's slots share one field of charlieplexed outputs. The mode waits until
// the box runs, puts the brick into the charlieplex kind the slot plugs
// need and then sends their lines from each slot's first output; key and
// contact bits go into the slot plugs' "pressed".
class BrickWMBox : public BrickWM {
public:
    enum box_states_t {
        BOX_CTRL_STATE_POR = 0,
        BOX_CTRL_STATE_INIT = 1,
        BOX_CTRL_STATE_INACTIVE = 2,
        BOX_CTRL_STATE_ACTIVATING = 3,
        BOX_CTRL_STATE_PLUGGING = 4,
        BOX_CTRL_STATE_DETECT_PNP = 5,
        BOX_CTRL_STATE_RUN = 6
    };

    enum brickwmbox_state_t {
        BRICKWMBOX_STATE_POR = 0,
        BRICKWMBOX_STATE_INIT = 1,
        BRICKWMBOX_STATE_READY = 2,
        BRICKWMBOX_STATE_SWITCHING_STATE = 3,
        BRICKWMBOX_STATE_SWITCHED_STATE = 4
    };

    // The channels are not kept.
    BrickWMBox(Brick* brick, int channels);

    std::list<railroadcontrol::IBaseObject*> getObjects() const override;
    // Channel 0 takes the box plug, any other the plug of that slot. 0.
    int addObject(railroadcontrol::IBaseObject* object, int channel) override;
    // A slot plug leaves its slot alone; the box and its other plugs run on.
    void removeObject(railroadcontrol::IBaseObject* object) override;
    // A connector needs no box firmware: it is switched on and runs at once.
    void updateWorker() override;
    int processMessageFromBrick(protocols::IApplicationMsg* msg) override;
    // 0 when taken (or already set), 1 when the kind was cleared, -2 when
    // another plug of the box fixed a different kind, -1 for an unknown kind.
    int setModus(railroadcontrol::trackplan::wm_modus_t modus, const Serial& serial);
    // The lines of one slot plug for its pending state. 0.
    int sendPlug(railroadcontrol::trackplan::PlugView* plug) const;

private:
    int setBoxState__(int state);
    // -1 while the box does not run yet (the kind then waits for it) or for
    // a sensor kind the box model cannot read, -2 without a box plug.
    int applyBoxModus__();
    int processSensorMessage__(int pressedState);
    int sendPlugsToBricks__() const;
    int boxSlotToCharlieChannel__(int slot) const;
    // The box model from the box plug's "subSubtype"; -1 when it is no number.
    int boxModel__() const;
    void processStateReport__(const protocols::RuvoAppMsg& msg);
    void processBoxState__(const protocols::RuvoAppMsg& msg);
    void processBoxType__(const protocols::RuvoAppMsg& msg);
    void setPlugState__(int value);
    // The accessory voltage in mV as the box's regulator takes it.
    static int boxRegulatorMillivolts__();

    railroadcontrol::trackplan::PlugView* box;
    railroadcontrol::trackplan::wm_modus_t boxModus__;
    box_states_t boxState__;
    brickwmbox_state_t wmstate__;
    bool boxModeRequested__;
    Serial serialDefiningBoxModus__;
    std::unordered_map<int, railroadcontrol::trackplan::PlugView*> plugs__;
};

} // namespace hardware
} // namespace norvane

#endif
