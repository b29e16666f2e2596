#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMSWITCHRAIL_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMSWITCHRAIL_H

#include "railroad/hardware/brick/BrickWM.h"
#include "railroad/railroadobjects/views/PlugView.h"

namespace norvane {
namespace hardware {

// The mode of a brick whose bridge plug reads contacts: the brick scans
// keys or runs the switch-rail system mode, as the bridge model needs, and
// the contact bits it reports go into the plug's "pressed".
class BrickWMSwitchRail : public BrickWM {
public:
    enum brickwmsensor_state_t {
        BRICKWMSENSOR_STATE_POR = 0,
        BRICKWMSENSOR_STATE_READY = 1,
        BRICKWMSENSOR_STATE_SWITCHING_STATE = 2,
        BRICKWMSENSOR_STATE_SWITCHED_STATE = 3
    };

    // The channels are not kept.
    BrickWMSwitchRail(Brick* brick, int channels);
    ~BrickWMSwitchRail() override;

    std::list<railroadcontrol::IBaseObject*> getObjects() const override;
    // The plug, whatever the channel; -1 for an object that is no plug.
    int addObject(railroadcontrol::IBaseObject* object, int channel) override;
    // Starts the set-up with "sysmode static", or, once the brick is static,
    // sends the bridge model's mode.
    void updateWorker() override;
    // -1 for a message that is no device report, else 0.
    int processMessageFromBrick(protocols::IApplicationMsg* msg) override;

private:
    void processKeys__(const protocols::RuvoAppMsg& msg);

    railroadcontrol::trackplan::PlugView* plug__;
    brickwmsensor_state_t wmState__;
    bool swRail__;
};

} // namespace hardware
} // namespace norvane

#endif
