/*
 * Turns the movement of placed trains into occupancy and contact reports. Placing, removing and
 * stepping share one path: a DrivenTrain yields events by distance, schedule__ dates them, apply__
 * sorts them and counts holds, and a report can go out only when a count leaves zero or returns to
 * it. All three call rules__ before they use a position, because it may rescale the trains already
 * placed. Between calls the state lies in trains__ and the two hold maps, which the query methods
 * read without moving anything.
 */
#include "simulation/driver/VirtualDriver.h"

#include <algorithm>

#include "board/pru/CSimulatedPruDriver.h"
#include "simulation/driver/ModelSpeed.h"
#include "simulation/driver/TrackProfile.h"
#include "template/Settings.h"
#include "tools/ClockSource.h"
#include "trackplan/Trackplan.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/nets/railnet/Railnet.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace simulation {

using railroadcontrol::trackplan::Block;
using railroadcontrol::trackplan::Isolator;
using railroadcontrol::trackplan::PowerSupply;
using railroadcontrol::trackplan::Railnet;
using railroadcontrol::trackplan::Segment;
using railroadcontrol::trackplan::Track;
using railroadcontrol::trackplan::Trackplan;
using railroadcontrol::trackplan::TrackplanDirection;
using railroadcontrol::trackplan::Train;

namespace {
const double NS_PER_S = 1e9;
} // namespace

VirtualDriver::VirtualDriver(Trackplan& plan)
    : plan__(plan),
      trains__(),
      blockHolds__(),
      sensorHolds__(),
      noLengthLogged__(false),
      motor__(nullptr),
      measuredMm__(0.0)
{
}

// Frees the driven trains without folding them, so blocks and sensors keep the state last
// reported; call remove first where they should report free.
VirtualDriver::~VirtualDriver() = default;

// The checks all come before trains__ is touched, so a refused call adds no train and no hold.
int VirtualDriver::place(Train* train, Block* block, Isolator* entry)
{
    if (train == nullptr || block == nullptr || entry == nullptr) {
        TRACKPLAN_ERROR("train, block or delimiter missing");
        return -1;
    }
    if (find__(train) != nullptr) {
        TRACKPLAN_ERROR("train %d is on the layout already", train->getId());
        return -1;
    }
    const DrivenTrain::rules_t rules = rules__();
    Segment* segment = plan__.getSegmentOf(block);
    if (segment == nullptr || segment->railnet == nullptr) {
        TRACKPLAN_ERROR("block %d belongs to no analysed segment", block->getLocalId());
        return -1;
    }
    Railnet* railnet = segment->railnet;
    const TrackplanDirection direction = railnet->getTpDirFromDelimiterIntoBlock(entry, block);
    Track* track = railnet->getTrackOf(entry);
    const bool known = track != nullptr && direction.get() != railroadcontrol::trackplan::TRACKPLAN_DIRECTION_UNDEFINED;
    // The profile is built only for a known track and direction. An entry that is not on the track
    // yields -1 as well, so the one test below catches both cases.
    const double at = known ? TrackProfile(track, direction, rules.elementLengthMm).distanceOf(entry) : -1.0;
    if (at < 0.0) {
        TRACKPLAN_ERROR("delimiter %d leads into block %d nowhere", entry->getId(), block->getLocalId());
        return -1;
    }
    // One reading dates both the train's start and its first reports, so the first step continues
    // exactly where placing ended.
    const uint64_t now = now__();
    trains__.push_back(placed_train_t{
        std::unique_ptr<DrivenTrain>(new DrivenTrain(train, railnet, RailStretch{track, direction, at, at, block})),
        now});
    TRACKPLAN_LOG("train %d placed in block %d behind delimiter %d", train->getId(), block->getLocalId(),
                  entry->getId());
    std::vector<timed_event_t> events;
    schedule__(trains__.back().train->unfold(rules), now, 0.0, &events);
    apply__(&events);
    return 0;
}

int VirtualDriver::remove(Train* train)
{
    const auto found = std::find_if(trains__.begin(), trains__.end(),
                                    [train](const placed_train_t& t) { return t.train->train() == train; });
    if (found == trains__.end()) {
        TRACKPLAN_ERROR("train is not on the layout");
        return -1;
    }
    const DrivenTrain::rules_t rules = rules__();
    std::vector<timed_event_t> events;
    // fold needs the train and so runs before the erase. The events carry block and sensor
    // pointers but none to the train, so they can still be applied once it is gone.
    schedule__(found->train->fold(rules), now__(), 0.0, &events);
    trains__.erase(found);
    apply__(&events);
    return 0;
}

void VirtualDriver::step()
{
    const uint64_t now = now__();
    const DrivenTrain::rules_t rules = rules__();
    const bool measurable = rules.elementLengthMm > 0.0;
    if (!measurable && !noLengthLogged__) {
        TRACKPLAN_ERROR("the track type gives no element length: trains stand still");
        noLengthLogged__ = true;
    }
    // Events of all trains are collected before any is applied, since a late event of one train
    // may follow an early event of the next.
    std::vector<timed_event_t> events;
    for (placed_train_t& placed : trains__) {
        const uint64_t since = placed.sinceNs;
        // Set before the clock check: after a clock put back by 5 s, time runs on from the new
        // reading instead of standing still until the old one is reached again.
        placed.sinceNs = now;
        // A clock put back moves nothing.
        if (now < since) {
            continue;
        }
        DrivenTrain& driven = *placed.train;
        Train* train = driven.train();
        const Train::driving_direction_t direction =
            motor__ != nullptr ? motor__->direction(*train) : train->drivingDirection();
        if (direction != Train::DRIVING_DIRECTION_UNKNOWN) {
            // Reversing takes two known directions that differ; the first known one is merely
            // adopted.
            if (driven.direction() != Train::DRIVING_DIRECTION_UNKNOWN && driven.direction() != direction) {
                TRACKPLAN_LOG("train %d reverses", train->getId());
                // The turn is dated to the start of the interval and precedes advance, so the
                // whole interval is driven the new way.
                schedule__(driven.reverse(rules), since, 0.0, &events);
            }
            driven.setDirection(direction);
        }
        const double speed = motor__ != nullptr ? motor__->speed(*train) : ModelSpeed::of(*train);
        if (measurable && speed > 0.0) {
            const double seconds = static_cast<double>(now - since) / NS_PER_S;
            // At 200 mm/s, 0.5 s moves the train 100 mm, and a contact passed after 40 mm is dated
            // 0.2 s after `since`.
            schedule__(driven.advance(speed * seconds, rules), since, speed, &events);
        }
    }
    apply__(&events);
}

void VirtualDriver::setMotor(ITrainMotor* motor)
{
    motor__ = motor;
}

int VirtualDriver::timeStamp() const
{
    return timeStampAt__(now__());
}

bool VirtualDriver::isOccupied(Block* block) const
{
    // Presence is enough, because apply__ erases an entry as soon as its count falls to zero.
    return blockHolds__.count(block) != 0;
}

std::vector<Block*> VirtualDriver::blocksUnder(const Train* train) const
{
    const DrivenTrain* driven = find__(train);
    return driven == nullptr ? std::vector<Block*>() : driven->blocks();
}

bool VirtualDriver::isAtDeadEnd(const Train* train) const
{
    const DrivenTrain* driven = find__(train);
    return driven != nullptr && driven->atDeadEnd();
}

const RailStretch* VirtualDriver::headOf(const Train* train) const
{
    const DrivenTrain* driven = find__(train);
    // The pointer leads into the driver's own train, so read it before the next step or remove
    // rather than keeping it.
    return driven == nullptr ? nullptr : &driven->head();
}

Train::driving_direction_t VirtualDriver::directionOf(const Train* train) const
{
    const DrivenTrain* driven = find__(train);
    return driven == nullptr ? Train::DRIVING_DIRECTION_UNKNOWN : driven->direction();
}

uint64_t VirtualDriver::now__()
{
    return tools::ClockSource::getInstance()->nanoseconds();
}

int VirtualDriver::timeStampAt__(uint64_t ns)
{
    // What the board's time base showed then, as a brick that follows it
    // stamps a report.
    const uint64_t now = now__();
    // The board is asked by age, not by moment. A moment not yet past counts as age 0, since the
    // unsigned subtraction would otherwise wrap to a huge value.
    return hardware::CSimulatedPruDriver::getInstance()->timeStamp(ns < now ? now - ns : 0);
}

DrivenTrain::rules_t VirtualDriver::rules__()
{
    const double length = static_cast<double>(Settings::getInstance()->getStandardElementLengthInMm());
    // The track system's settings may arrive after trains were placed: the
    // layout is measured anew and they stay where they stood, or they would
    // jump against their contacts.
    if (length > 0.0 && measuredMm__ > 0.0 && length != measuredMm__) {
        for (placed_train_t& placed : trains__) {
            // Going from 50 to 100 mm gives factor 2: a position 300 mm along a track becomes 600
            // mm.
            placed.train->rescale(length / measuredMm__);
        }
    }
    // A zero length is returned to the caller but does not replace the last usable one, so the
    // next valid length is still compared with the scale the trains are in.
    if (length > 0.0) {
        measuredMm__ = length;
    }
    return DrivenTrain::rules_t{length};
}

void VirtualDriver::schedule__(const std::vector<LayoutEvent>& events, uint64_t startNs, double speed,
                               std::vector<timed_event_t>* into)
{
    for (const LayoutEvent& event : events) {
        // Without a speed a distance gives no time, so placing, removing and reversing put all
        // their events at `startNs`.
        const double offsetNs = speed > 0.0 ? event.after / speed * NS_PER_S : 0.0;
        into->push_back(timed_event_t{startNs + static_cast<uint64_t>(offsetNs), event});
    }
}

void VirtualDriver::apply__(std::vector<timed_event_t>* events)
{
    // Stability matters: events of the same moment keep the order in which they were scheduled, by
    // train and then along that train's own move.
    std::stable_sort(events->begin(), events->end(),
                     [](const timed_event_t& a, const timed_event_t& b) { return a.atNs < b.atNs; });
    const bool pureDigital = Settings::getInstance()->isPureDigital();
    for (const timed_event_t& timed : *events) {
        const LayoutEvent& event = timed.event;
        switch (event.kind) {
        case LayoutEvent::BLOCK_ENTERED:
            // A second train entering raises the count from 1 to 2 and reports nothing; the block
            // reports free only when both have left. A block new to the map starts at 0.
            if (++blockHolds__[event.block] == 1) {
                report__(event.block, true, timed.atNs, pureDigital);
            }
            break;
        case LayoutEvent::BLOCK_LEFT:
            if (--blockHolds__[event.block] == 0) {
                blockHolds__.erase(event.block);
                report__(event.block, false, timed.atNs, pureDigital);
            }
            break;
        case LayoutEvent::SENSOR_PRESSED:
            // The first press decides the contact; another press while the sensor is held only
            // adds to the count.
            if (++sensorHolds__[event.sensor] == 1) {
                event.sensor->setPressed(event.contact);
            }
            break;
        case LayoutEvent::SENSOR_RELEASED:
            if (--sensorHolds__[event.sensor] == 0) {
                sensorHolds__.erase(event.sensor);
                event.sensor->setPressed(railroadcontrol::trackplan::SWITCH_PRESSED_OFF);
            }
            break;
        }
    }
}

void VirtualDriver::report__(Block* block, bool occupied, uint64_t atNs, bool pureDigital)
{
    PowerSupply* supply = block->connector();
    // Only the report is dropped here. The holds were counted already, so isOccupied also answers
    // on a purely digital layout.
    if (pureDigital || supply == nullptr) {
        return;
    }
    // The stamp is set before the state, so code that reads it once the state has changed finds
    // the moment of this report.
    supply->setTimeStamp(timeStampAt__(atNs));
    supply->setTimeStampPresent(true);
    supply->setConsumptionState(occupied ? railroadcontrol::trackplan::POWER_SUPPLY_CONSUMPTION_HIGH
                                         : railroadcontrol::trackplan::POWER_SUPPLY_CONSUMPTION_NONE);
}

// Compares addresses, so a null or deleted train is never dereferenced. The result stays valid
// while trains__ grows, since each DrivenTrain lives on the heap, and ends with remove.
DrivenTrain* VirtualDriver::find__(const Train* train) const
{
    for (const placed_train_t& placed : trains__) {
        if (placed.train->train() == train) {
            return placed.train.get();
        }
    }
    return nullptr;
}

} // namespace simulation
} // namespace norvane
