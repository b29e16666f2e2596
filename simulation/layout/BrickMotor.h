#ifndef NORVANE_SIMULATION_LAYOUT_BRICKMOTOR_H
#define NORVANE_SIMULATION_LAYOUT_BRICKMOTOR_H

#include <map>

#include "simulation/driver/ITrainMotor.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
class Block;
class Isolator;
class PowerSupply;
class Trackplan;
} // namespace trackplan
} // namespace railroadcontrol

namespace simulation {

class CChainTrainBrick;
class VirtualDriver;

// Runs each train of the simulated world at what the brick channel feeding
// the block under its head puts on the rails: the speed its PWM gives the
// train (ModelSpeed), and the way the polarity sends it. A block is wired
// as the controller learns it when an analogue train is placed: polarity 0
// drives the placed train on the way it heads, polarity 1 back, in every
// block alike with respect to the blocks' own orientation (in- to
// out-delimiters). A train over no fed block, or fed below its lowest PWM,
// stands. A train with a decoder runs instead at the power its decoder gives
// the motor, read from the slot of the feeding brick's decoder array that
// holds its address, in the direction the decoder is driven in (1 the way
// it was placed heading) while it drives; held by no slot, it stands. An
// AC locomotive (a train without decoder on a brick in AC sync) keeps its
// direction itself, as its reversing relay does: each switching pulse of the
// brick under its head reverses it, and it keeps it into the next block.
class BrickMotor : public ITrainMotor {
public:
    BrickMotor(const VirtualDriver& driver, railroadcontrol::trackplan::Trackplan& plan);

    // The channel (1 or 2) of `brick` feeds the block of `supply`; neither
    // is owned.
    void feed(const railroadcontrol::trackplan::PowerSupply* supply, CChainTrainBrick* brick, int channel);
    // A train was put into `block` behind `entry`, heading away from it.
    void placed(railroadcontrol::trackplan::Block* block, railroadcontrol::trackplan::Isolator* entry);
    // The train carries a decoder of that address.
    void decoder(const railroadcontrol::trackplan::Train* train, int address);

    double speed(railroadcontrol::trackplan::Train& train) override;
    railroadcontrol::trackplan::Train::driving_direction_t direction(
        railroadcontrol::trackplan::Train& train) override;

private:
    struct channel_t {
        CChainTrainBrick* brick;
        int channel;
    };

    // The channel feeding the block under the train's head, or null (also
    // while a multiplexer has not switched its driver to the channel).
    const channel_t* under__(const railroadcontrol::trackplan::Train& train) const;
    // The AC locomotive's direction bit, after the pulses that the brick
    // under its pickup gave since it was last looked at there.
    int acDirectionOf__(const railroadcontrol::trackplan::Train& train, const CChainTrainBrick& brick);
    // The brick whose middle rail the locomotive's pickup touches: the one at
    // its own end of the train, the head while it runs forward and the tail
    // while it runs back; `head` where that end's block has no brick. A
    // reversal moves the head to the other end, not the pickup.
    const CChainTrainBrick& pickup__(const railroadcontrol::trackplan::Train& train, const CChainTrainBrick& head) const;
    // The slot of the brick's decoder array that holds the address, or -1.
    static int slotOf__(CChainTrainBrick& brick, int address);
    // +1 while the train's head runs from an in- to an out-delimiter of its
    // block, -1 the other way, 0 when its track leads through none of them.
    int heading__(const railroadcontrol::trackplan::Train& train) const;

    const VirtualDriver& driver__;
    railroadcontrol::trackplan::Trackplan& plan__;
    std::map<const railroadcontrol::trackplan::PowerSupply*, channel_t> feeds__;
    std::map<const railroadcontrol::trackplan::Train*, int> addresses__;
    struct relay_t {
        const CChainTrainBrick* brick;
        int pulses;
        int direction;
    };
    std::map<const railroadcontrol::trackplan::Train*, relay_t> relays__;
    // The polarity that drives trains against the blocks' orientation.
    bool invert__;
};

} // namespace simulation
} // namespace norvane

#endif
