#ifndef NORVANE_SIMULATION_CHAIN_CCHAINTRAINBRICK_H
#define NORVANE_SIMULATION_CHAIN_CCHAINTRAINBRICK_H

#include <cstdint>
#include <string>

#include "simulation/chain/CChainBrick.h"
#include "simulation/chain/CProgrammingDecoder.h"

namespace norvane {
namespace simulation {

// A brick that feeds track: its one or two channels put the PWM and
// polarity the drive lines ask for on the rails. A drive line takes effect
// when the brick's time base reaches its time stamp (-1: at once) and runs
// its ramp in steps of 50 ms.
class CChainTrainBrick : public CChainBrick {
public:
    // The time base: stamps 0 to 998, 5 ms each.
    static constexpr int TIMESTAMPS = 999;
    static constexpr uint64_t NS_PER_TIMESTAMP = 5000000u;
    static constexpr uint64_t NS_PER_RAMP_STEP = 50000000u;
    static constexpr int CHANNELS = 2;

    CChainTrainBrick(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock);
    ~CChainTrainBrick() override;

    // The time stamp the brick's time base shows now.
    int timeStamp();
    // What channel 1 or 2 puts on the rails now: PWM 0 to 1000 and the
    // polarity bit; 0 for any other channel.
    int pwm(int channel);
    int direction(int channel);
    // The decoder on the track that the brick reads and programs.
    CProgrammingDecoder& decoder();

protected:
    void onAsciiCommand(const std::string& command) override;

private:
    struct drive_t {
        uint64_t startNs = 0;
        int direction = 0;
        int startPwm = 0;
        int endPwm = 0;
        int steps = 0;
        int kickPwm = 0;
    };
    struct channel_t {
        drive_t current;
        drive_t pending;
        bool hasPending = false;
    };

    // "ruvo train chgDirPwm" and "ruvo train pwm"; false for other lines
    // and for lines out of range.
    bool takeDriveLine__(const std::string& command);
    void schedule__(int channel, int timeStamp, const drive_t& drive);
    // The channel's drive in force now.
    const drive_t& inForce__(int channel);

    channel_t channels__[CHANNELS];
    CProgrammingDecoder decoder__;
};

} // namespace simulation
} // namespace norvane

#endif
