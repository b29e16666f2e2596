#ifndef NORVANE_SIMULATION_CHAIN_CCHAINMUXBRICK_H
#define NORVANE_SIMULATION_CHAIN_CCHAINMUXBRICK_H

#include <string>

#include "simulation/chain/CChainTrainBrick.h"

namespace norvane {
namespace simulation {

// A multiplexer: a box brick with twelve switched track outputs behind one
// driver. In detection ("ruvo submode detect", and after its start) it
// drives none of them and watches all; "box emc <n>" switches the driver to
// channel n, taken only in a drive sub-mode (DC or digital) and answered
// with the active-channel report; its decoder array and drive lines are a
// track brick's, put on the active channel alone. "box smr <0|1>" sets the
// input relay (1: an external AC bridge drives the channel); "box msrec 1
// <n>" switches it to the bridge for the active channel and is answered
// with the relay's toggle report. A line that needs a driven channel while
// none is (or names another) gets no effect and is counted as out of mode.
class CChainMuxBrick : public CChainTrainBrick {
public:
    static constexpr int MUX_CHANNELS = 12;

    CChainMuxBrick(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock);
    ~CChainMuxBrick() override;

    // The driven channel, 0 in detection.
    int activeChannel() const;
    // The input relay: 0 the internal driver, 1 the external AC bridge.
    int relay() const;

    bool feeds(int channel) override;
    int pwm(int channel) override;
    int direction(int channel) override;

protected:
    void onAsciiCommand(const std::string& command) override;

private:
    // The multiplexer's own lines; false for other lines.
    bool takeBoxLine__(const std::string& command);
    bool driving__() const;

    int active__;
    int relay__;
};

} // namespace simulation
} // namespace norvane

#endif
