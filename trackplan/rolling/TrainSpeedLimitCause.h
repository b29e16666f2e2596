#ifndef NORVANE_TRACKPLAN_ROLLING_TRAINSPEEDLIMITCAUSE_H
#define NORVANE_TRACKPLAN_ROLLING_TRAINSPEEDLIMITCAUSE_H

namespace norvane {
namespace railroadcontrol {

// Why a train's speed is limited; a train keeps one limit per cause.
enum train_speedlimit_cause_t {
    TRAIN_SPEEDLIMIT_CAUSE_SIGNAL = 0,
    // A block conflict ahead.
    TRAIN_SPEEDLIMIT_CAUSE_CONFLICT = 1,
    // A multiplexed supply that is switched off.
    TRAIN_SPEEDLIMIT_CAUSE_MUX_SLEEPING_BLOCK = 2,
    // Shunting.
    TRAIN_SPEEDLIMIT_CAUSE_DIRVE_ON_SIGHT = 3
};

} // namespace railroadcontrol
} // namespace norvane

#endif
