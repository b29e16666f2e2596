/*
 * Reserves the blocks a train is about to enter and finds the delimiters leading to them. At
 * departure applyTrainDrive__ searches from the train's position, settles on one delimiter if the
 * heading is known and otherwise reserves on several sides. A free block is reserved and turnouts
 * lying wrong inside it are set; a taken one is observed, and the train is held by a zero speed
 * limit if it may not enter. The searches end in getNextBlockEndFromArbitraryPosition__, which
 * needs a railnet and a position with a track.
 */
#include "trackplan/traintracker/Tracker.h"

#include <string>

#include "physics/siDerived/Velocity.h"
#include "statemachine/State.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/nets/TrackSegment.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/railnet/track/Track.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Tries the best known heading first: the delimiter saved at the train, then the block direction
// on analog DC, then all delimiters around it. Throws outside the block state, and does nothing
// without a railnet position.
void Tracker::applyTrainDrive__()
{
    if (state_ != TRACKER_STATE_BLOCK) {
        const std::string text = "TRACKER SHOULD BE IN BLOCK STATE";
        TRACKPLAN_LOG_LINE(text);
        throw text;
    }
    if (!railnetPositionSet_) {
        TRACKPLAN_LOG_LINE("railnetposition not set");
        return;
    }
    // The id 0 stands for no saved delimiter.
    const int savedId = train()->getNextIsolatorId();
    Isolator* saved = savedId != 0 && blocknet_() != nullptr ? blocknet_()->getIsolatorById(savedId) : nullptr;
    if (saved != nullptr) {
        // The saved delimiter tells the heading: the direction whose search reaches it is taken,
        // forward being tried first. If neither does, the saved value is ignored and the choice
        // goes on below.
        for (trackplan_direction_t direction : {TRACKPLAN_DIRECTION_FORWARD, TRACKPLAN_DIRECTION_INVERSE}) {
            if (getIsolatorsInDirection__(direction).count(saved) != 0) {
                setTrackDirection_(TrackplanDirection(direction));
                applyNextIsolator__(saved);
                return;
            }
        }
    }
    if (isDCAnalog__) {
        if (lastBlock_ != nullptr && lastBlock_->blockDirectionDefined()) {
            TRACKPLAN_LOG_LINE("block direction is defined");
            const std::set<Isolator*> ahead = getIsolatorsInDirection__(initialTrackDirection__);
            if (ahead.size() > 1) {
                for (Isolator* delimiter : ahead) {
                    Block* beyond = delimiter->getOppositeBlock(lastBlock_);
                    if (beyond != nullptr) {
                        TRACKPLAN_LOG_LINE("setting block");
                        secureReserveBlock_(beyond, delimiter, false, TRACKPLAN_DIRECTION_FORWARD);
                    }
                }
            } else {
                // The direction is kept even if no delimiter was found; applyNextIsolator__ then
                // only logs and returns.
                setTrackDirection_(TrackplanDirection(initialTrackDirection__));
                applyNextIsolator__(ahead.empty() ? nullptr : *ahead.begin());
            }
            return;
        }
        TRACKPLAN_LOG_LINE("block direction is not defined");
        for (Isolator* delimiter : getIsolatorsInDirection__(TRACKPLAN_DIRECTION_UNDEFINED)) {
            Block* beyond = lastBlock_ == nullptr ? nullptr : delimiter->getOppositeBlock(lastBlock_);
            if (beyond != nullptr) {
                TRACKPLAN_LOG_LINE("setting block");
                // With the heading open there is no entry delimiter to hand over. The block gets
                // the initial direction instead, which reverseAtBlockLevel__ can turn later.
                secureReserveBlock_(beyond, nullptr, true, initialTrackDirection__);
                TRACKPLAN_LOG_LINE("block set");
            }
        }
        return;
    }
    TRACKPLAN_LOG_LINE("not dc");
    for (Isolator* delimiter : getIsolatorsInDirection__(TRACKPLAN_DIRECTION_UNDEFINED)) {
        // The heading is not known yet, so the delimiters on both sides are watched, even where no
        // block lies beyond.
        watchSensor_(delimiter);
        Block* beyond = lastBlock_ == nullptr ? nullptr : delimiter->getOppositeBlock(lastBlock_);
        if (beyond != nullptr) {
            TRACKPLAN_LOG_LINE("setting block");
            secureReserveBlock_(beyond, delimiter, false, TRACKPLAN_DIRECTION_FORWARD);
        }
    }
}

// Either leaves delimiter and next block set together or takes the delimiter back. The result is 0
// in both cases and -1 only for null, so callers have to look at nextIsolator_ to learn whether a
// way out is known.
int Tracker::applyNextIsolator__(Isolator* delimiter)
{
    if (delimiter == nullptr) {
        TRACKPLAN_LOG_LINE("no isolator");
        return -1;
    }
    setNextIsolator_(delimiter);
    watchNextIsolator_();
    TRACKPLAN_LOG_LINE(delimiter->print());
    if (findAndSetNextBlockFromCurrentBlock_(lastBlock_)) {
        secureReserveNextBlock_();
        return 0;
    }
    if (lastBlock_ == nullptr) {
        TRACKPLAN_LOG_LINE("no last block");
    } else {
        TRACKPLAN_LOG_LINE("no opposite block");
        TRACKPLAN_LOG_LINE(lastBlock_->print());
        TRACKPLAN_LOG_LINE(delimiter->print());
    }
    // Watching ends while nextIsolator_ still names the delimiter; once it is cleared, there would
    // be nothing left to identify it.
    unwatchNextIsolator_();
    setNextIsolator_(nullptr);
    return 0;
}

// One direction gives at most one delimiter, undefined up to two. The set merges them if both ways
// lead to the same one.
std::set<Isolator*> Tracker::getIsolatorsInDirection__(trackplan_direction_t direction)
{
    std::set<Isolator*> isolators;
    if (direction != TRACKPLAN_DIRECTION_UNDEFINED) {
        const RailnetPosition position = railnetPosition_();
        TRACKPLAN_LOG_LINE("trackplandirection is defined; railnetposition:");
        TRACKPLAN_LOG_LINE(position.track() == nullptr ? std::string("nullptr") : position.track()->print());
        TrackSegment* segment = position.trackPosition().trackSegment();
        TRACKPLAN_LOG_LINE(segment == nullptr ? std::string("nullptr") : segment->print());
        TRACKPLAN_LOG_LINE(TrackplanDirection(direction).print());
        addIsolatorInDirection__(direction, &isolators);
    } else {
        TRACKPLAN_LOG_LINE("trackplandirection is undefined");
        addIsolatorInDirection__(TRACKPLAN_DIRECTION_FORWARD, &isolators);
        addIsolatorInDirection__(TRACKPLAN_DIRECTION_INVERSE, &isolators);
    }
    // The searches have added the turnouts on the way to watchedTurnouts_; registering afterwards
    // lets a change of them reach the tracker.
    registerAtWatchedTurnouts_();
    return isolators;
}

void Tracker::addIsolatorInDirection__(trackplan_direction_t direction, std::set<Isolator*>* isolators)
{
    Isolator* found = getNextBlockEndFromArbitraryPosition__(railnetPosition_(), TrackplanDirection(direction),
                                                             nullptr, &watchedTurnouts_, nullptr);
    if (found != nullptr) {
        TRACKPLAN_LOG("isolator: %s", found->print().c_str());
        isolators->insert(found);
    }
}

// Returns 0 if the block is reserved for this train, now or already, and -1 if it is only waited
// for. With oneDirection a direction is applied to the block; without it the entry delimiter and
// the turnouts are set.
int Tracker::secureReserveBlock_(Block* block, Isolator* entryDelimiter, bool oneDirection,
                                 trackplan_direction_t direction)
{
    if (block == nullptr) {
        const std::string text = "secResBl: no next block!!!";
        TRACKPLAN_LOG_LINE(text);
        throw text;
    }
    // Has to come before the state test: a block reserved earlier is no longer free and would be
    // treated as taken by another train.
    if (isReserved_(block)) {
        return 0;
    }
    if (block->getBlockState() == BLOCK_STATE_FREE) {
        reserveBlock_(block);
        // Only inverse leads to the negative direction; undefined counts as positive.
        if (oneDirection) {
            if (direction == TRACKPLAN_DIRECTION_INVERSE) {
                block->applyNegativeDirection();
            } else {
                block->applyPositiveDirection();
            }
        } else {
            setWrongTurnoutsIntoBlock__(entryDelimiter, block);
            TRACKPLAN_LOG_LINE("<");
            block->setNextEntryIsolator(entryDelimiter);
            TRACKPLAN_LOG_LINE(">");
        }
        return 0;
    }
    TRACKPLAN_LOG_LINE("block not free");
    // Only waited for: counting it as reserved would take another train
    // entering it for this one leaving its placing block.
    block->registerObserver(this);
    desiredBlocks_.insert(block);
    // A block that is not free but may still be entered does not stop the train. The zero limit
    // carries the conflict cause, so restoreSpeedLimit with that cause lifts it without touching a
    // signal's limit.
    if (!train()->isShunt() && keepsTrainOut__(block)) {
        train()->setSpeedLimit(physics::Velocity(0.0, physics::VELOCITY_UNIT_METER_PER_SECOND),
                               TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        setNextHoldPoint_(nextIsolator_);
    }
    return -1;
}

// Like secureReserveBlock_, but for the one block behind nextIsolator_, which has to be set. A
// taken block is kept as desiredBlock_ and not in desiredBlocks_.
int Tracker::secureReserveNextBlock_()
{
    Block* next = nextBlock_();
    if (next == nullptr) {
        const std::string text = "secResNeBl: no next block!!!";
        TRACKPLAN_LOG_LINE(text);
        throw text;
    }
    if (isReserved_(next)) {
        return 0;
    }
    if (next->getBlockState() != BLOCK_STATE_FREE) {
        TRACKPLAN_LOG_LINE("block not free");
        next->registerObserver(this);
        desiredBlock_ = next;
        if (!train()->isShunt() && keepsTrainOut__(next)) {
            TRACKPLAN_LOG_LINE("should stay");
            train()->setSpeedLimit(physics::Velocity(0.0, physics::VELOCITY_UNIT_METER_PER_SECOND),
                                   TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        }
        // Next and desired block exclude each other: as long as the block is waited for, there is
        // no next block. trainPositionUpdated__ puts it back when the train stops.
        setNextBlock_(nullptr);
        return -1;
    }
    reserveBlock_(next);
    setWrongTurnoutsIntoBlock__(nextIsolator_, next);
    next->setNextEntryIsolator(nextIsolator_);
    // Another count is only logged; the reservation stays valid.
    if (reservedBlocks_.size() != 1) {
        TRACKPLAN_LOG_LINE("NUMBER OF RESERVED BLOCKS NOT EQUAL 1");
    }
    return 0;
}

// A block occupied by this train itself passes the second test, but a reserved one keeps the train
// out whoever holds it. Both callers therefore ask isReserved_ first.
bool Tracker::keepsTrainOut__(Block* block)
{
    return !block->occupiable(this) ||
           (block->getBlockState() == BLOCK_STATE_OCCUPIED && !block->occupiedBy(this)) ||
           block->getBlockState() == BLOCK_STATE_RESERVED;
}

// Searches from the entry delimiter into the block up to its next end and collects the turnouts
// lying wrong on that way. Without railnet or entry delimiter no way can be followed, and nothing
// is set.
void Tracker::setWrongTurnoutsIntoBlock__(Isolator* entryDelimiter, Block* block)
{
    Railnet* railnet = railnet_();
    if (railnet == nullptr || entryDelimiter == nullptr) {
        return;
    }
    const TrackplanDirection intoBlock = railnet->getTpDirFromDelimiterIntoBlock(entryDelimiter, block);
    Railnet::wrong_turnouts_t wrongTurnouts;
    getNextBlockEndFromArbitraryPosition__(railnet->getRailnetPosition(entryDelimiter, intoBlock), intoBlock,
                                           nullptr, nullptr, &wrongTurnouts);
    setWrongTurnoutsRight__(&wrongTurnouts, block);
}

// Sets turnouts only for a driving train. For a pair of turnout T and state 1, T is set to 1 and
// internalSetTurnouts_[block][T] remembers the 1, so the turnouts can be released per block later.
void Tracker::setWrongTurnoutsRight__(Railnet::wrong_turnouts_t* wrongTurnouts, Block* block)
{
    if (wrongTurnouts == nullptr || wrongTurnouts->empty() || !train()->isDriving()) {
        return;
    }
    for (const std::pair<Turnout*, int>& wrong : *wrongTurnouts) {
        if (wrong.first != nullptr) {
            wrong.first->setInternalInducedState(statemachine::State(wrong.second));
            internalSetTurnouts_[block][wrong.first] = wrong.second;
        }
    }
}

Isolator* Tracker::getNextBlockEnd__(int* elementCount, std::set<Turnout*>* turnouts,
                                     Railnet::wrong_turnouts_t* wrongTurnouts)
{
    // Zeroed before the position test, so the caller gets 0 and no old count if there is no
    // position.
    if (elementCount != nullptr) {
        *elementCount = 0;
    }
    if (!railnetPositionSet_) {
        return nullptr;
    }
    return getNextBlockEndFromArbitraryPosition__(railnetPosition_(), trackDirection_(), elementCount, turnouts,
                                                  wrongTurnouts);
}

Isolator* Tracker::getNextBlockEndFromArbitraryPosition__(const RailnetPosition& position,
                                                          const TrackplanDirection& direction, int* elementCount,
                                                          std::set<Turnout*>* turnouts,
                                                          Railnet::wrong_turnouts_t* wrongTurnouts)
{
    Railnet* railnet = railnet_();
    if (position.track() == nullptr || railnet == nullptr) {
        return nullptr;
    }
    // The cast gives null both when no track point was found and when the point is no Isolator, so
    // callers need a single test.
    return dynamic_cast<Isolator*>(
        railnet->getNextTrackPoint(delimiterType_(), position, direction, elementCount, turnouts, wrongTurnouts));
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
