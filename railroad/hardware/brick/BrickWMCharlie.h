#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMCHARLIE_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMCHARLIE_H

#include "comm/Serial.h"
#include "railroad/hardware/brick/BrickWM.h"
#include "railroad/railroadobjects/views/PlugView.h"

namespace norvane {
namespace hardware {

// The mode of a brick whose own turnout, signal or accessory plug drives
// charlieplexed, pulsed or DC PWM outputs: the brick is put into the kind
// the plug needs, then the plug's lines follow.
class BrickWMCharlie : public BrickWM {
public:
    enum brickwmcharlie_state_t {
        BRICKWMCHARLIE_STATE_POR = 0,
        BRICKWMCHARLIE_STATE_READY = 1,
        BRICKWMCHARLIE_STATE_SWITCHING_STATE = 2,
        BRICKWMCHARLIE_STATE_SWITCHED_STATE = 3
    };

    // The channels are not kept.
    BrickWMCharlie(Brick* brick, int channels);

    std::list<railroadcontrol::IBaseObject*> getObjects() const override;
    // The plug, whatever the channel; -1 for an object that is no plug.
    int addObject(railroadcontrol::IBaseObject* object, int channel) override;
    void updateWorker() override;
    int processMessageFromBrick(protocols::IApplicationMsg* msg) override;
    // 0, or -1 for a kind this mode cannot drive. The serial is not used.
    int setModus(railroadcontrol::trackplan::wm_modus_t modus, const Serial& serial);
    // The plug's lines for its pending state; -1 during a mode change, when
    // they follow once the mode is ready.
    int sendPlug() const;

private:
    int applyWMModus__();
    int sendPlugsToBricks__() const;

    railroadcontrol::trackplan::PlugView* plug__;
    railroadcontrol::trackplan::wm_modus_t wmModus__;
    brickwmcharlie_state_t wmState__;
};

} // namespace hardware
} // namespace norvane

#endif
