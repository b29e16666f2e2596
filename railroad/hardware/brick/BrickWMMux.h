#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMMUX_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_BRICKWMMUX_H

#include <cstdint>
#include <map>
#include <unordered_map>

#include "comm/Serial.h"
#include "railroad/hardware/brick/BrickWMTrain.h"

namespace norvane {
namespace hardware {

enum mux_input_relais_state_t {
    MUX_INPUT_RELAIS_STATE_DC_INTERNAL = 0,
    MUX_INPUT_RELAIS_STATE_AC_EXTERNAL = 1
};

// A box with up to twelve switched track outputs behind one driver: at most
// one channel is driven, and while none is, all of them are watched for
// occupancy. With AC power a relay switches the input to an external AC
// bridge brick, which then drives and measures the driven channel.
class BrickWMMux : public BrickWMTrain {
public:
    static const int FIRST_CHANNEL = 1;
    static const int LAST_CHANNEL = 12;
    // How long an AC direction change may wait for the devices' reports,
    // on the process clock.
    static const int AC_DIRECTION_CHANGE_PATIENCE_S = 5;

    BrickWMMux(Brick* brick, int channels);
    ~BrickWMMux() override;

    // 0 for a plug view on channels 1-12; channel 0, the multiplexer's own
    // plug, goes to the train mode; -1 for that and anything else.
    int addObject(railroadcontrol::IBaseObject* object, int channel) override;
    // A channel's plug leaves its channel, which goes back to detection
    // when it was the driven one.
    void removeObject(railroadcontrol::IBaseObject* object) override;
    void updateWorker() override;
    int processMessageFromBrick(protocols::IApplicationMsg* msg) override;

    // 0 when the channel is driven now or already was, -1 while another is.
    int activate(int channel, bool digital);
    int activate(const Serial& plug, bool digital);
    // 0 when back in detection mode or already there, -1 while another
    // channel is driven.
    int deactivate(int channel);
    int deactivate(const Serial& plug);
    bool activateable(int channel) const;
    bool activateable(const Serial& plug) const;
    bool isMuxDetectionModeEnabled() const;

    void setMuxRelaisState(mux_input_relais_state_t state);
    void setMuxRelaisStateExternAndEnableCh();
    // An occupancy report of the AC bridge, for the driven channel.
    void processMessageForwardedByBwmTrain(protocols::IApplicationMsg* msg);

    void startMuxAcDirectionChange(const Serial& plug, BrickWMTrain* bridge);
    bool isMuxAcDirChangeStartedAndActChSet() const;
    void finishMuxAcDirectionChange();
    // Gives a direction change up that has waited longer than
    // AC_DIRECTION_CHANGE_PATIENCE_S: channel and relay go back to
    // detection. True when one was given up.
    bool abandonStaleAcDirectionChange();

private:
    // The channel of a plug; 0 for a plug not in the multiplexer.
    int channelOf__(const Serial& plug) const;
    void setChannelsDeactivated__(int except, int value);
    void processOccupancy__(protocols::RuvoAppMsg* msg);
    void processBoxState__(protocols::RuvoAppMsg* msg);
    void setOwnState__(int state);
    void processRelaisToggle__(protocols::RuvoAppMsg* msg);

    std::unordered_map<int, railroadcontrol::IBaseObject*> plugs__;
    std::map<Serial, int> serialToChannelMap__;
    int activeIndex__;
    // The driven channel's sub-mode: digital or DC.
    bool activeDigital__;
    mux_input_relais_state_t muxInputRelaisState__;
    bool ignoreMessage__;
    BrickWMTrain* bwmTrainMuxBridgeGox__;
    bool muxAcDirChangeStarted__;
    bool muxAcDirChangeActiveChSet__;
    // When the pending direction change started, on the process clock.
    uint64_t muxAcDirChangeStartUs__;
};

} // namespace hardware
} // namespace norvane

#endif
