/*
 * Turns what a train brick puts on the rails into the speed and direction of a simulated train.
 * The wiring is stored first, by feed(), placed() and decoder(); speed() and direction() then
 * combine it with where the driver says the train is. Both look up the channel feeding the block
 * under the head, and read that channel or, for a train with a decoder, the brick's slot holding
 * its address. An AC locomotive's direction bit is kept between calls, since the brick reports
 * only a running count of pulses.
 */
#include "simulation/layout/BrickMotor.h"

#include "simulation/chain/CChainTrainBrick.h"
#include "simulation/driver/ModelSpeed.h"
#include "simulation/driver/VirtualDriver.h"
#include "trackplan/Trackplan.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/nets/railnet/Railnet.h"

namespace norvane {
namespace simulation {

using railroadcontrol::trackplan::Block;
using railroadcontrol::trackplan::Isolator;
using railroadcontrol::trackplan::PowerSupply;
using railroadcontrol::trackplan::Railnet;
using railroadcontrol::trackplan::Segment;
using railroadcontrol::trackplan::Train;

BrickMotor::BrickMotor(const VirtualDriver& driver, railroadcontrol::trackplan::Trackplan& plan)
    : driver__(driver), plan__(plan), feeds__(), invert__(false)
{
}

void BrickMotor::feed(const PowerSupply* supply, CChainTrainBrick* brick, int channel)
{
    // A supply has one channel, so feeding it again replaces the earlier entry. The key is the
    // pointer itself: it must be the object the block returns as its connector, or under__() finds
    // nothing.
    feeds__[supply] = channel_t{brick, channel};
}

void BrickMotor::placed(Block* block, Isolator* entry)
{
    // False when the train enters at the start of the block's own direction. The flag is shared by
    // all trains, so each call sets it anew for the whole layout.
    invert__ = block->blockDirectionIfStartsAt(entry) != railroadcontrol::trackplan::BLOCK_DIRECTION_FORWARD;
}

void BrickMotor::decoder(const Train* train, int address)
{
    // The entry alone makes the train a decoder train in speed() and direction(); even address 0
    // would count as one.
    addresses__[train] = address;
}

double BrickMotor::speed(Train& train)
{
    const channel_t* under = under__(train);
    const auto address = addresses__.find(&train);
    // Stays 0 when no channel feeds the head's block. With pwmMin 200, a PWM of 150 gives 0.0 and
    // a PWM of 200 is passed on to ModelSpeed.
    int pwm = 0;
    if (under != nullptr && address == addresses__.end()) {
        pwm = under->brick->pwm(under->channel);
    } else if (under != nullptr) {
        const int slot = slotOf__(*under->brick, address->second);
        pwm = slot < 0 ? 0 : under->brick->decoderPwm(slot);
    }
    // Below the train's lowest PWM its motor does not turn: the PWM a
    // standing train is given for its detection leaves it standing.
    return pwm < train.pwmMin ? 0.0 : ModelSpeed::atPwm(train, pwm);
}

Train::driving_direction_t BrickMotor::direction(Train& train)
{
    const channel_t* under = under__(train);
    const auto address = addresses__.find(&train);
    if (address != addresses__.end()) {
        const int slot = under == nullptr ? -1 : slotOf__(*under->brick, address->second);
        // A standing decoder turns nothing: its direction counts once it
        // drives.
        if (slot < 0 || under->brick->decoderPwm(slot) == 0) {
            return Train::DRIVING_DIRECTION_UNKNOWN;
        }
        return under->brick->decoderDirection(slot) != 0 ? Train::DRIVING_DIRECTION_FORWARD
                                                          : Train::DRIVING_DIRECTION_BACKWARD;
    }
    if (under == nullptr) {
        return Train::DRIVING_DIRECTION_UNKNOWN;
    }
    // The relay hears its pickup wherever the head stands: pulses given
    // while the pickup was on another brick's track never reached it.
    const int polarity = under->brick->inAcSync() ? acDirectionOf__(train, pickup__(train, *under->brick))
                                                  : under->brick->direction(under->channel);
    // Taken after the polarity, so that an AC relay has counted its pulses even when the heading
    // turns out to be 0.
    const int heading = heading__(train);
    if (heading == 0) {
        return Train::DRIVING_DIRECTION_UNKNOWN;
    }
    // True when the polarity asks for a run from in- to out-delimiter. With invert__ false,
    // polarity 0 gives true; with invert__ true, polarity 0 gives false and polarity 1 true.
    const bool forwardWanted = (polarity != 0) == invert__;
    const Train::driving_direction_t now = driver__.directionOf(&train);
    if (forwardWanted == (heading > 0)) {
        return now;
    }
    // The head runs against the wanted way, so the train's present direction is swapped. With
    // forwardWanted false and heading 1, a train running forward is sent backward.
    return now == Train::DRIVING_DIRECTION_FORWARD ? Train::DRIVING_DIRECTION_BACKWARD
                                                   : Train::DRIVING_DIRECTION_FORWARD;
}

const BrickMotor::channel_t* BrickMotor::under__(const Train& train) const
{
    const RailStretch* head = driver__.headOf(&train);
    if (head == nullptr || head->block == nullptr) {
        return nullptr;
    }
    // Blocks are matched to channels through their power supply.
    const auto found = feeds__.find(head->block->connector());
    // A multiplexer's channel carries its driver only while switched to it.
    return found == feeds__.end() || !found->second.brick->feeds(found->second.channel) ? nullptr : &found->second;
}

const CChainTrainBrick& BrickMotor::pickup__(const Train& train, const CChainTrainBrick& head) const
{
    if (driver__.directionOf(&train) != Train::DRIVING_DIRECTION_BACKWARD) {
        return head;
    }
    const std::vector<Block*> under = driver__.blocksUnder(&train);
    // The driver lists the block under the head first, so the last one lies under the tail.
    const auto found = under.empty() ? feeds__.end() : feeds__.find(under.back()->connector());
    return found == feeds__.end() || !found->second.brick->feeds(found->second.channel) ? head : *found->second.brick;
}

int BrickMotor::acDirectionOf__(const Train& train, const CChainTrainBrick& brick)
{
    // emplace leaves an existing relay alone. A new one has no brick, so the first look only takes
    // over the pulse count and leaves the direction at 0.
    relay_t& relay = relays__.emplace(&train, relay_t{nullptr, 0, 0}).first->second;
    const int pulses = brick.acDirectionChanges();
    // Pulses given while the locomotive was on another brick's track never
    // reached it.
    if (relay.brick == &brick) {
        // Two reversals cancel out, so only an odd number of new pulses flips the bit: from 3 to 6
        // pulses it flips, from 3 to 5 it stays.
        relay.direction ^= (pulses - relay.pulses) % 2;
    }
    relay.brick = &brick;
    relay.pulses = pulses;
    return relay.direction;
}

int BrickMotor::slotOf__(CChainTrainBrick& brick, int address)
{
    for (int slot = 0; slot < CChainTrainBrick::DECODER_SLOTS; ++slot) {
        if (brick.decoderAddress(slot) == address) {
            return slot;
        }
    }
    return -1;
}

int BrickMotor::heading__(const Train& train) const
{
    const RailStretch* head = driver__.headOf(&train);
    Segment* segment = head == nullptr ? nullptr : plan__.getSegmentOf(head->block);
    if (segment == nullptr || segment->railnet == nullptr) {
        return 0;
    }
    Railnet* railnet = segment->railnet;
    for (Isolator* in : head->block->inIsolators()) {
        // A head moving as one would from this in-delimiter into the block is running away from
        // it, hence towards the out side. At an out-delimiter the same match means the opposite,
        // so the signs are swapped there.
        if (railnet->getTrackOf(in) == head->track) {
            return railnet->getTpDirFromDelimiterIntoBlock(in, head->block) == head->direction ? 1 : -1;
        }
    }
    for (Isolator* out : head->block->outIsolators()) {
        if (railnet->getTrackOf(out) == head->track) {
            return railnet->getTpDirFromDelimiterIntoBlock(out, head->block) == head->direction ? -1 : 1;
        }
    }
    return 0;
}

} // namespace simulation
} // namespace norvane
