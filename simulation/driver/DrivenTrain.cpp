/*
 * Follows a train along the rails and turns its movement into sensor and block events. The rails
 * under the train are a queue of stretches, tail at the front and head at the back, each within
 * one track and one block. Moving lengthens the head first and then shortens the tail by the
 * distance the head really made, so the train keeps its length. unfold() lays the train out from
 * its starting stretch before it is moved, and fold() takes it off again. The distance in an event
 * counts from the start of the call that returned it.
 */
#include "simulation/driver/DrivenTrain.h"

#include <algorithm>

#include "trackplan/TrackplanLog.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/nets/railnet/Railnet.h"

namespace norvane {
namespace simulation {

using railroadcontrol::trackplan::Block;
using railroadcontrol::trackplan::Isolator;
using railroadcontrol::trackplan::Railnet;
using railroadcontrol::trackplan::SENSOR_TYPE_SWITCH;
using railroadcontrol::trackplan::SensorSwitch;
using railroadcontrol::trackplan::SWITCH_PRESSED_BACKWARD;
using railroadcontrol::trackplan::SWITCH_PRESSED_FORWARD;
using railroadcontrol::trackplan::Track;
using railroadcontrol::trackplan::TrackplanDirection;
using railroadcontrol::trackplan::TrackPoint;
using railroadcontrol::trackplan::Train;
using railroadcontrol::trackplan::Turnout;

// The queue starts with one stretch and never becomes empty, which front() and back() rely on
// throughout.
DrivenTrain::DrivenTrain(Train* train, Railnet* railnet, const RailStretch& start)
    : train__(train), railnet__(railnet), stretches__{start}, direction__(train->drivingDirection()),
      deadEnd__(false)
{
}

Train* DrivenTrain::train() const
{
    return train__;
}

Train::driving_direction_t DrivenTrain::direction() const
{
    return direction__;
}

void DrivenTrain::setDirection(Train::driving_direction_t direction)
{
    // Only stores the value. The stretches are turned by reverse(), which in turn leaves this
    // value alone.
    direction__ = direction;
}

std::vector<LayoutEvent> DrivenTrain::unfold(const rules_t& rules)
{
    std::vector<LayoutEvent> events{LayoutEvent::ofBlock(0.0, LayoutEvent::BLOCK_ENTERED, stretches__.back().block)};
    // Only the head moves, so the train grows to its length. At a dead end it stays shorter.
    extendHead__(train__->length().get(physics::LENGTH_UNIT_MILLIMETER), rules, &events);
    return events;
}

std::vector<LayoutEvent> DrivenTrain::advance(double distance, const rules_t& rules)
{
    std::vector<LayoutEvent> events;
    // Once at a dead end, the train stays put until reverse() clears the flag.
    if (deadEnd__ || distance <= 0.0) {
        return events;
    }
    const double moved = extendHead__(distance, rules, &events);
    // The tail's events follow all the head's, so the list as a whole is not sorted by distance.
    shortenTail__(moved, false, rules, &events);
    return events;
}

std::vector<LayoutEvent> DrivenTrain::reverse(const rules_t& rules)
{
    std::deque<RailStretch> reversed;
    for (const RailStretch& stretch : stretches__) {
        // The order of the stretches and each stretch itself are turned, so the old tail becomes
        // the head.
        reversed.push_front(stretch.reversed(profileOf__(stretch, rules).length()));
    }
    stretches__.swap(reversed);
    deadEnd__ = false;
    std::vector<LayoutEvent> events;
    const RailStretch head = stretches__.back();
    // A point exactly under the old tail was already released, so the new head has to press it
    // again, at distance 0.
    headPasses__(profileOf__(head, rules).pointsWithin(head.to, head.to, true), 0.0, head.to, &events);
    // Likewise releases a point exactly under the new tail. A stretch of no length, left where the
    // old head had just entered a block, is dropped here and that block is left.
    shortenTail__(0.0, true, rules, &events);
    return events;
}

std::vector<LayoutEvent> DrivenTrain::fold(const rules_t& rules)
{
    std::vector<LayoutEvent> events;
    const double length = length__();
    shortenTail__(length, false, rules, &events);
    // shortenTail__() keeps the last stretch, so its block has to be reported as left here.
    events.push_back(LayoutEvent::ofBlock(length, LayoutEvent::BLOCK_LEFT, stretches__.back().block));
    return events;
}

void DrivenTrain::rescale(double factor)
{
    // Positions are lengths along a track and must match the element length in the rules. When
    // that changes, they have to be scaled before the next move; the length the train covers
    // scales with them.
    for (RailStretch& stretch : stretches__) {
        stretch.from *= factor;
        stretch.to *= factor;
    }
}

bool DrivenTrain::atDeadEnd() const
{
    return deadEnd__;
}

std::vector<Block*> DrivenTrain::blocks() const
{
    std::vector<Block*> blocks;
    for (auto stretch = stretches__.rbegin(); stretch != stretches__.rend(); ++stretch) {
        // Runs from head to tail and merges neighbours only: a block that the train lies in twice,
        // with another between, is listed twice.
        if (blocks.empty() || blocks.back() != stretch->block) {
            blocks.push_back(stretch->block);
        }
    }
    return blocks;
}

double DrivenTrain::extendHead__(double distance, const rules_t& rules, std::vector<LayoutEvent>* events)
{
    double moved = 0.0;
    while (moved < distance) {
        // A copy, because headPasses__() may close this stretch and append another, while the old
        // position is still needed below.
        const RailStretch head = stretches__.back();
        const TrackProfile profile = profileOf__(head, rules);
        // Such a track would add nothing to the distance, and a ring of them would keep the loop
        // going forever.
        if (profile.length() <= 0.0) {
            TRACKPLAN_ERROR("train %d: track without length, it stops", train__->getId());
            deadEnd__ = true;
            break;
        }
        const double remaining = distance - moved;
        const bool reachesEnd = head.to + remaining >= profile.length();
        const double until = reachesEnd ? profile.length() : head.to + remaining;
        headPasses__(profile.pointsWithin(head.to, until, false), moved, head.to, events);
        // Taken anew from the queue, since an isolator may have started a new stretch.
        stretches__.back().to = until;
        if (!reachesEnd) {
            moved = distance;
            break;
        }
        moved += until - head.to;
        Turnout* turnout = nullptr;
        const std::pair<Track*, TrackplanDirection> next =
            railnet__->walkToNextTrack(std::make_pair(head.track, head.direction), &turnout, nullptr);
        if (next.first == nullptr || next.second.get() == railroadcontrol::trackplan::TRACKPLAN_DIRECTION_UNDEFINED) {
            TRACKPLAN_LOG("train %d stopped at a dead end", train__->getId());
            deadEnd__ = true;
            break;
        }
        // The block carries over to the next track, as it changes only at isolators. With 60 mm
        // left before a dead end, a move of 100 returns 60 instead.
        stretches__.push_back(RailStretch{next.first, next.second, 0.0, 0.0, stretches__.back().block});
    }
    return moved;
}

void DrivenTrain::headPasses__(const std::vector<TrackProfile::point_t>& points, double moved, double to,
                               std::vector<LayoutEvent>* events)
{
    for (const TrackProfile::point_t& p : points) {
        // The distance before this step plus the way to the point: with 100 moved, the head at 50
        // and the point at 80, it is 130.
        const double after = moved + (p.at - to);
        RailStretch& head = stretches__.back();
        SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(p.point);
        if (sensor != nullptr) {
            // Only sensors of the switch type tell the directions apart; others report forward.
            const bool backward = sensor->getType() == SENSOR_TYPE_SWITCH && head.direction.isInverse();
            events->push_back(LayoutEvent::ofSensor(after, LayoutEvent::SENSOR_PRESSED, sensor,
                                                  backward ? SWITCH_PRESSED_BACKWARD : SWITCH_PRESSED_FORWARD));
        }
        Block* beyond = blockBeyond__(p.point, head.block);
        if (beyond != nullptr && beyond != head.block) {
            // Closes the stretch at the isolator and starts an empty one in the new block on the
            // same track, which the caller then lengthens.
            head.to = p.at;
            stretches__.push_back(RailStretch{head.track, head.direction, p.at, p.at, beyond});
            events->push_back(LayoutEvent::ofBlock(after, LayoutEvent::BLOCK_ENTERED, beyond));
        }
    }
}

void DrivenTrain::shortenTail__(double distance, bool withStart, const rules_t& rules,
                                std::vector<LayoutEvent>* events)
{
    double moved = 0.0;
    while (true) {
        RailStretch& tail = stretches__.front();
        const double step = std::min(tail.length(), distance - moved);
        const TrackProfile profile = profileOf__(tail, rules);
        for (const TrackProfile::point_t& p : profile.pointsWithin(tail.from, tail.from + step, withStart)) {
            SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(p.point);
            if (sensor != nullptr) {
                events->push_back(LayoutEvent::ofSensor(moved + (p.at - tail.from), LayoutEvent::SENSOR_RELEASED,
                                                      sensor, railroadcontrol::trackplan::SWITCH_PRESSED_OFF));
            }
        }
        // The next stretch may begin at the very point this one ended at, which would otherwise be
        // released twice.
        withStart = false;
        moved += step;
        // The whole stretch gone: keep its end exact.
        tail.from = step == tail.length() ? tail.to : tail.from + step;
        if (tail.from < tail.to || stretches__.size() == 1) {
            return;
        }
        // Read before the pop, which makes the reference to the tail invalid.
        Block* left = tail.block;
        stretches__.pop_front();
        // A block reaching over several tracks is left with its last stretch only. With 300 in
        // block A, then 500 in block B and a distance of 400, A is left at 300 and B keeps 400.
        if (stretches__.front().block != left) {
            events->push_back(LayoutEvent::ofBlock(moved, LayoutEvent::BLOCK_LEFT, left));
        }
    }
}

Block* DrivenTrain::blockBeyond__(TrackPoint* point, Block* from)
{
    Isolator* isolator = dynamic_cast<Isolator*>(point);
    return isolator == nullptr ? nullptr : isolator->getOppositeBlock(from);
}

TrackProfile DrivenTrain::profileOf__(const RailStretch& stretch, const rules_t& rules) const
{
    return TrackProfile(stretch.track, stretch.direction, rules.elementLengthMm);
}

double DrivenTrain::length__() const
{
    double length = 0.0;
    for (const RailStretch& stretch : stretches__) {
        length += stretch.length();
    }
    return length;
}

const RailStretch& DrivenTrain::head() const
{
    return stretches__.back();
}

} // namespace simulation
} // namespace norvane
