/*
 * Turns the events of observed blocks into the movement of the train from block to block. An
 * occupied block is matched against the next, last, previous and reserved blocks; a match ahead
 * shifts the chain, so that the last block becomes the previous one, the entered block the last
 * one, and a new next block is looked up and reserved. Free and disappeared events run the other
 * way and release what the train has left, or take over a block it was waiting for. Handlers share
 * lastBlock_, previousBlock_, desiredBlock_ and nextIsolator_, and the order in which these are
 * advanced matters throughout.
 */
#include <deque>
#include <string>

#include "physics/si/Length.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/nets/TrackSegment.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/railnet/track/Track.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/traintracker/Tracker.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Throws a std::string by value, the type that the handler in enterNextBlock__ catches. A bare
// literal would be thrown as const char* and pass by that handler.
[[noreturn]] void throwLogged(const std::string& text)
{
    TRACKPLAN_LOG_LINE(text);
    throw text;
}

[[noreturn]] void throwLoggedError(const std::string& text)
{
    TRACKPLAN_ERROR_LINE(text);
    throw text;
}

} // namespace

// Returns -1 for an observable that is not a block and 0 for a block, even one without an event.
int Tracker::processAsBlockNotification__(Observable* observable)
{
    Block* block = dynamic_cast<Block*>(observable);
    if (block == nullptr) {
        return -1;
    }
    const BlockEvent* event = block->getLastEvent(0);
    if (event != nullptr) {
        switch (event->get()) {
        case BLOCK_EVENT_STATE_CHANGED:
            // The event tells just that the state changed; which handler runs depends on the state
            // the block has now, at the time of handling.
            switch (block->getBlockState()) {
            case BLOCK_STATE_OCCUPIED:
                blockOccupied__(block);
                break;
            case BLOCK_STATE_RESERVED:
                blockReserved__(block);
                break;
            case BLOCK_STATE_FREE:
                blockFree__(block);
                break;
            default:
                break;
            }
            break;
        case BLOCK_EVENT_TRAIN_DISAPPEARED:
            trainDisappeared__(block);
            break;
        case BLOCK_EVENT_BLOCK_REAPPEARED:
            blockReappeared__(block);
            break;
        case BLOCK_EVENT_OVERLOAD:
            overload__(block);
            break;
        default:
            break;
        }
    }
    // Done after the handlers, because they may have moved lastBlock_ on to the block just
    // entered.
    if (lastBlock_ != nullptr) {
        train()->setLastBlockLocalID(lastBlock_->getLocalId());
    }
    return 0;
}

void Tracker::blockOccupied__(Block* block)
{
    // Taken before the handlers run, since they overwrite lastBlock_. With last block A and next
    // block B, an occupied B gives true here and lastBlock_ == B afterwards, so the run is
    // evaluated; a repeated report from A gives false.
    const bool blockChanged = lastBlock_ != nullptr && lastBlock_ != block;
    if (state_ == TRACKER_STATE_TRACK || state_ == TRACKER_STATE_EXACT) {
        if (isNextBlock_(block)) {
            enterNextBlock__(block);
        } else if (block == lastBlock_) {
            TRACKPLAN_LOG_LINE("train reappeared");
            // Counterpart of keepReservationOfOwnBlock__: the reservation that held the block
            // while the train went undetected is exchanged for an occupation again.
            block->commitTrainEnter(this);
            releaseReservation_(block);
            occupy_(block);
        } else if (block == previousBlock_) {
            TRACKPLAN_LOG_LINE("previous block is occupied again");
            block->commitTrainEnter(this);
            occupy_(block);
        }
    } else {
        TRACKPLAN_LOG_LINE("perhaps because I don't have a next block yet");
        // At block level the driving direction is still open, so whichever reserved block reports
        // occupancy first is taken as the one the train has moved into.
        if (block != lastBlock_ && isReserved_(block)) {
            leavePlacingBlock__(block);
        } else if (block == lastBlock_) {
            TRACKPLAN_LOG_LINE("block is mine");
            block->commitTrainEnter(this);
            releaseReservation_(block);
            occupy_(block);
        }
    }
    // Only a run that ended in this block is learnt from: the occupancy of a
    // block the train merely watches (another train in the wanted block, the
    // rear in the previous block) would restart the measured run.
    if (blockChanged && lastBlock_ == block) {
        calculateVelocityLineDistanceLength__(block);
    }
    setActualLineLengthAtTrain__(false);
}

// Moves the tracking on by one block when the train's direction is already known. Until
// setNextIsolator_ is called further down, nextIsolator_ is the delimiter just crossed and
// lastBlock_ the block being left; the steps before it rely on both.
void Tracker::enterNextBlock__(Block* block)
{
    train()->activate();
    releaseAllReservations_();
    unwatchAllSensors_();
    // Iterating over a copy keeps the loop valid whatever the releases do to the member.
    const std::deque<Block*> occupied = occupiedBlocks_;
    for (Block* left : occupied) {
        left->releaseReservation(this);
        // The block being left is spared: the rear of the train may still be in it, and it goes on
        // as previousBlock_ below.
        if (left != lastBlock_) {
            left->release(this);
        }
        left->trainDisappearedInStop = false;
    }
    occupiedBlocks_.clear();
    // Has to come before findAndSetNextPointsOfInterest_, while nextSignal_ can still be the
    // signal of the block being left.
    newBlockOccupiedCheckSignalOldBlock__(nextSignal_, lastBlock_);
    try {
        if (adjustSegments_(nextIsolator_) == 0) {
            state_ = TRACKER_STATE_EXACT;
        }
    } catch (const std::string& text) {
        // A run that cannot be measured does not stop the tracking.
        TRACKPLAN_LOG_LINE(text);
        // The crossed delimiter is still recorded as the last one, so that later steps do not
        // start from an older one. The state stays at its former level.
        lastIsolator_ = nextIsolator_;
    }
    occupy_(block);
    if (lastBlock_ == nullptr) {
        throwLoggedError("blockNoti2: NO LAST BLOCK");
    }
    determineAndSetDirectionAndPosition__(lastBlock_, nextIsolator_);
    // The crossed delimiter must join exactly these two blocks. If it does not, the assumed route
    // is wrong, and the text thrown ends the handling before the position is moved.
    if (nextIsolator_->getOppositeBlock(lastBlock_) != block) {
        throwLoggedError("LAST BLOCK IS NOT OPPOSITE BLOCK OF NEXT ISOLATOR");
    }
    setPositionOfTrainToZero_();
    train()->setTrackplanPosition(nextIsolator_->position(), nextIsolator_->microPosition());
    isolatorsPassed_ = 0;
    findAndSetNextPointsOfInterest_();
    previousBlock_ = lastBlock_;
    // If this block became free while it was still lastBlock_, the report was answered with a
    // reservation and not with a release. It is therefore given up here instead of waiting for
    // another free report.
    if (previousBlock_->getBlockState() != BLOCK_STATE_OCCUPIED) {
        releasePreviousBlock__();
    }
    lastBlock_ = block;

    Isolator* next = getNextBlockEnd__(&elementsToNextHoldPoint_, &watchedTurnouts_, nullptr);
    setNextIsolator_(next);
    if (next == nullptr) {
        TRACKPLAN_LOG_LINE("Sackgasse, Block endet hier");
        // At a dead end the old next block must go, or isNextBlock_ could still match the block
        // just entered.
        setNextBlock_(nullptr);
    } else {
        TRACKPLAN_LOG_LINE(next->print());
        if (!findAndSetNextBlockFromCurrentBlock_(block)) {
            throwLogged("blockNoti: NEXT ISOLATOR DOES NOT HAVE OPPOSITE BLOCK OR NOT A VERTEX OF GIVEN BLOCK");
        }
        TRACKPLAN_LOG_LINE("<<");
        secureReserveNextBlock_();
        if (nextBlock_() != nullptr) {
            TRACKPLAN_LOG_LINE(nextBlock_()->print());
        }
        TRACKPLAN_LOG_LINE(">>");
        if (isPureDigital_()) {
            watchNextIsolator_();
        }
    }
    block->commitTrainEnter(this);
    if (desiredBlock_ != nullptr && train()->isStopped() &&
        (train()->getSpeedTarget().isZero() || train()->isSpeedLimitZeroSetBySignal())) {
        train()->raiseEventPositionUpdated();
    }
}

// First block change after placing. Unlike enterNextBlock__, it cannot rely on a known direction:
// it has to find out which delimiter was crossed, derive direction and position from that, and
// then raise the tracker to track level. On a throw, the state stays below that level.
void Tracker::leavePlacingBlock__(Block* block)
{
    train()->activate();
    TRACKPLAN_LOG_LINE("nicht der Anfangsblock");
    // No run is measured up to the first delimiter after placing; what is
    // left of a run before the train was taken off may point into a rail net
    // that has been rebuilt since.
    forgetMeasuredRun__();
    // The train has chosen one of the reserved neighbours, so turnouts set for the others are
    // given back, while those under the entered block stay. This precedes releaseAllReservations_,
    // because releaseTurnoutsSetFor__ skips a block that another tracker holds, which could happen
    // once the reservations are gone.
    const std::set<Block*> reserved = reservedBlocks_;
    for (Block* other : reserved) {
        if (other != block) {
            releaseInternalSetTurnouts_(other);
        }
    }
    releaseAllReservations_();
    unwatchAllSensors_();
    const std::deque<Block*> occupied = occupiedBlocks_;
    for (Block* left : occupied) {
        if (left != lastBlock_) {
            left->unregisterObserver(this);
            left->release(this);
        }
        left->trainDisappearedInStop = false;
    }
    occupiedBlocks_.clear();
    if (lastBlock_ == nullptr) {
        TRACKPLAN_LOG_LINE("blockNoti1: no last block");
        throw std::string("blockNoti1: NO LAST BLOCK");
    }
    newBlockOccupiedCheckSignalOldBlock__(nextSignal_, lastBlock_);
    occupy_(block);

    // The delimiter the train has crossed.
    const std::set<Isolator*> between =
        blocknet_() == nullptr ? std::set<Isolator*>() : blocknet_()->getIsolatorsBetween(lastBlock_, block);
    Isolator* crossed = nullptr;
    // A single delimiter between the blocks is the answer. With two, say a and b, nextIsolator_
    // decides if it is one of them; otherwise one that also lies among the isolators found from
    // the present position is taken. Failing that, the first in set order is used, which is
    // pointer order and says nothing about the track. No delimiter at all leaves crossed null and
    // ends in the throw below.
    if (between.size() == 1) {
        crossed = *between.begin();
    } else if (nextIsolator_ != nullptr && between.count(nextIsolator_) != 0) {
        crossed = nextIsolator_;
    } else {
        const std::set<Isolator*> ahead = getIsolatorsInDirection__(TRACKPLAN_DIRECTION_UNDEFINED);
        Isolator* kept = nullptr;
        for (Isolator* delimiter : between) {
            if (ahead.count(delimiter) != 0) {
                kept = delimiter;
            }
        }
        if (kept != nullptr) {
            TRACKPLAN_LOG_LINE("!!!!!!!!!!have next isolator!!!!!!!!!!!!!!!!!!!!!!!!!!");
            crossed = kept;
        } else if (!between.empty()) {
            crossed = *between.begin();
        }
    }
    // Holds the crossed delimiter for the moment, as the direction and position steps read it from
    // here. The delimiter ahead replaces it once the next block end is known.
    setNextIsolator_(crossed);
    lastIsolator_ = crossed;
    if (crossed == nullptr) {
        TRACKPLAN_LOG_LINE("no next isolator");
        throw std::string("NO NEXT ISOLATOR");
    }
    determineAndSetDirectionAndPosition__(lastBlock_, nextIsolator_);
    if (isDCAnalog__ && !isPureDigital_()) {
        TRACKPLAN_LOG_LINE("__train->isDCAnalog()");
        // On analog direct current the polarity sets the driving direction, and neighbouring
        // blocks must agree when a train bridges the gap between them. Once the direction of the
        // left block is fixed by its exit, its polarity is therefore copied to the whole blocknet.
        if (lastBlock_->defineBlockDirectionWithAnOutpoint(crossed) == 0 && blocknet_() != nullptr) {
            for (Block* other : blocknet_()->blocks()) {
                other->setPolarityInvert(lastBlock_->polarityInverted());
                TRACKPLAN_LOG_LINE("polarity set");
            }
        }
    }
    TRACKPLAN_LOG_LINE("find next isolator, signal, turnout");
    train()->setTrackplanPosition(nextIsolator_->position(), nextIsolator_->microPosition());
    isolatorsPassed_ = 0;
    elementsSinceLastIsolator_ = 0;
    setPositionOfTrainToZero_();

    Isolator* next = getNextBlockEnd__(&elementsToNextHoldPoint_, &watchedTurnouts_, nullptr);
    setNextIsolator_(next);
    if (next == nullptr) {
        TRACKPLAN_LOG_LINE("Sackgasse, Block endet hier");
    }
    // A next block found while the train stood around its placing block lies
    // behind it now; only the block beyond the new delimiter counts.
    if (next == nullptr || !findAndSetNextBlockFromCurrentBlock_(block)) {
        setNextBlock_(nullptr);
    } else if (isPureDigital_()) {
        watchNextIsolator_();
    }

    // Both pointers are advanced before the simulated free report below. Were the left block still
    // lastBlock_, blockFree__ would take it for the train's own block and reserve it again.
    previousBlock_ = lastBlock_;
    lastBlock_ = block;
    if (previousBlock_->getBlockState() != BLOCK_STATE_OCCUPIED) {
        releasePreviousBlock__();
    } else if (isPureDigital_()) {
        previousBlock_->simulatePowerSupplyState(POWER_SUPPLY_POWER_STATE_FREE);
    }
    findAndSetNextPointsOfInterest_();
    if (nextBlock_() != nullptr) {
        TRACKPLAN_LOG_LINE("<<");
        secureReserveNextBlock_();
        TRACKPLAN_LOG_LINE(">>");
    }
    if (!watchedTurnoutsTrackerStateBlock__.empty()) {
        for (Turnout* turnout : watchedTurnoutsTrackerStateBlock__) {
            turnout->lock(false);
        }
        watchedTurnoutsTrackerStateBlock__.clear();
        TRACKPLAN_LOG_LINE("Weichenblockierung im Aufsetzblock aufgehoben");
    }
    // Not yet exact: no segment time has been measured on this first move. Exact state follows
    // when adjustSegments_ succeeds at a later delimiter.
    state_ = TRACKER_STATE_TRACK;
    block->commitTrainEnter(this);
}

void Tracker::blockReserved__(Block* block)
{
    // A block observed while waiting for it may be reserved for another train.
    if (!block->isReservedFor(this)) {
        return;
    }
    confirmReservation_(block);
    // The block the train was waiting for is now its own, so the limit can go. A limit that does
    // not come from a conflict is left in place.
    if (block == desiredBlock_ && block->occupiable(this) && train()->isConflictCausingSpeedLimit()) {
        train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    }
}

// One block can play several roles, for example desired and previous at once on a loop, so the
// order of the tests decides. The train's own block comes first, since a free report there means
// lost detection and not departure.
void Tracker::blockFree__(Block* block)
{
    TRACKPLAN_LOG_LINE("Free block:");
    if (block == lastBlock_) {
        keepReservationOfOwnBlock__(block);
    } else if (block == desiredBlock_) {
        TRACKPLAN_LOG_LINE("desiredBlock -> reserve");
        if (block->occupiable(this)) {
            if (block == previousBlock_) {
                releaseInternalSetTurnouts_(block);
                block->unregisterObserver(this);
                block->trainLeft();
                // Null, because freeCompletely__ would strip the block of its holds just before
                // takeDesiredAsNextBlock__ reserves it for the same train.
                previousBlockLeft__(nullptr);
            }
            takeDesiredAsNextBlock__();
        } else {
            TRACKPLAN_LOG_LINE("block not occupiable");
        }
    } else if (block == previousBlock_) {
        TRACKPLAN_LOG_LINE("-=-=-=-=-= previous block is free!!!!!!!");
        releaseInternalSetTurnouts_(block);
        block->unregisterObserver(this);
        previousBlockLeft__(block);
    } else if (isNextBlock_(block)) {
        TRACKPLAN_LOG_LINE("nextBlock");
    } else if (desiredBlocks_.count(block) == 0) {
        // Below track level, reserved neighbours around the placing block may report free without
        // meaning anything for the train. From track level on, a block without a role is a
        // leftover and is let go completely.
        if (state_ < TRACKER_STATE_TRACK) {
            TRACKPLAN_LOG_LINE("lastBlock??");
        } else {
            TRACKPLAN_LOG_LINE("unknown block");
            releaseInternalSetTurnouts_(block);
            block->unregisterObserver(this);
            freeCompletely__(block);
        }
    } else if (block->occupiable(this)) {
        desiredBlockReturned__(block);
    }
    TRACKPLAN_LOG_LINE("->");
}

// Follows the same roles as blockFree__, but leaves the turnouts set for the block alone. A
// desired block that is also the previous one is marked as left even if it cannot be occupied yet;
// blockFree__ does that just for an occupiable one.
void Tracker::trainDisappeared__(Block* block)
{
    TRACKPLAN_LOG_LINE("Train disappeared. Free block:");
    if (block == lastBlock_) {
        keepReservationOfOwnBlock__(block);
    } else if (block == desiredBlock_) {
        TRACKPLAN_LOG_LINE("desiredBlock -> reserve");
        if (block == previousBlock_) {
            block->trainLeft();
            previousBlockLeft__(nullptr);
        }
        if (block->occupiable(this)) {
            takeDesiredAsNextBlock__();
        }
    } else if (block == previousBlock_) {
        TRACKPLAN_LOG_LINE("-=-=-=-=-= previous block is free!!!!!!!");
        previousBlockLeft__(block);
    } else if (isNextBlock_(block)) {
        TRACKPLAN_LOG_LINE("nextBlock");
    } else if (desiredBlocks_.count(block) != 0) {
        if (block->occupiable(this)) {
            desiredBlockReturned__(block);
        }
    } else if (state_ < TRACKER_STATE_TRACK) {
        TRACKPLAN_LOG_LINE("lastBlock??");
    } else {
        TRACKPLAN_LOG_LINE("unknown block");
        block->unregisterObserver(this);
        freeCompletely__(block);
    }
}

void Tracker::keepReservationOfOwnBlock__(Block* block)
{
    // The train stands in its block without being detected.
    TRACKPLAN_LOG_LINE("this block -> ignore");
    // Missing detection is not taken as leaving. The reservation holds the block until
    // blockOccupied__ sees the train there again.
    reserveBlock_(block);
    block->commitTrainStay();
    train()->setPwmChanged(true);
}

void Tracker::previousBlockLeft__(Block* block)
{
    // Null means that the caller has dealt with the left block itself; the last block is still
    // told that the train has entered, and previousBlock_ is cleared either way.
    if (block != nullptr) {
        freeCompletely__(block);
    }
    TRACKPLAN_LOG_LINE("[");
    if (lastBlock_ != nullptr) {
        lastBlock_->trainEntered();
    }
    TRACKPLAN_LOG_LINE("]");
    previousBlock_ = nullptr;
}

void Tracker::takeDesiredAsNextBlock__()
{
    setNextBlock_(desiredBlock_);
    desiredBlock_ = nullptr;
    resetNextHoldPoint_();
    TRACKPLAN_LOG_LINE("<<-----");
    // The conflict limit is lifted on success alone. With another result the train remains held,
    // although the block has already moved from desired to next.
    if (secureReserveNextBlock_() == 0) {
        TRACKPLAN_LOG_LINE("----->>");
        train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    }
}

void Tracker::desiredBlockReturned__(Block* block)
{
    // Waits until the whole set has come back. With B and C wanted, the return of B leaves C in
    // the set and ends here; the return of C empties it and lets the train go.
    desiredBlocks_.erase(block);
    if (!desiredBlocks_.empty() || lastBlock_ == nullptr || blocknet_() == nullptr) {
        return;
    }
    const std::set<Isolator*> between = blocknet_()->getIsolatorsBetween(lastBlock_, block);
    if (between.empty()) {
        return;
    }
    TRACKPLAN_LOG_LINE("<");
    block->setNextEntryIsolator(*between.begin());
    TRACKPLAN_LOG_LINE(">");
    resetNextHoldPoint_();
    train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    // Set before applyTrainDrive__, because the train is again followed at block level, where each
    // reserved neighbour may turn out to be the one it enters.
    state_ = TRACKER_STATE_BLOCK;
    // Only waited for so far: the blocks around are reserved now, so that
    // the train driving off is followed into whichever it takes.
    applyTrainDrive__();
}

void Tracker::blockReappeared__(Block* block)
{
    // A repeated report of the block already at the front adds no second entry.
    if (occupiedBlocks_.empty() || occupiedBlocks_.front() != block) {
        occupiedBlocks_.push_front(block);
    }
    block->registerObserver(this);
    block->commitTrainEnter(this);
}

// On analog layouts an overload from the next block can mean that a terminal loop is fed with the
// wrong polarity for the entering train. The guards narrow the event down to that case, and the
// loop's direction is then fixed from the delimiter ahead.
void Tracker::overload__(Block* block)
{
    TRACKPLAN_LOG_LINE("overload from block received");
    if (!isDCAnalog__) {
        return;
    }
    TRACKPLAN_LOG_LINE("__isDCAnalog");
    if (state_ != TRACKER_STATE_TRACK && state_ != TRACKER_STATE_EXACT) {
        return;
    }
    TRACKPLAN_LOG_LINE("__state > TRACKER_STATE_BLOCK");
    // Placed before the remaining guards, so it also takes effect for blocks that are not a
    // terminal loop.
    train()->setPwmChanged(true);
    if (block->blockDirectionDefined()) {
        return;
    }
    TRACKPLAN_LOG_LINE("! blockDirectionDefined");
    if (!isNextBlock_(block)) {
        return;
    }
    TRACKPLAN_LOG_LINE("_isNextBlock");
    if (!block->isPureDigitalTerminalLoop()) {
        return;
    }
    TRACKPLAN_LOG_LINE("isTerminalLoop");
    if (nextIsolator_ == nullptr) {
        return;
    }
    TRACKPLAN_LOG_LINE("_nextIsolator");
    // The entry delimiter serves as out- or inpoint depending on which direction a start from it
    // gives: forward takes the outpoint call, other results the inpoint call.
    if (block->blockDirectionIfStartsAt(nextIsolator_) == BLOCK_DIRECTION_FORWARD) {
        TRACKPLAN_LOG_LINE("defineBlockDirectionWithAnOutpoint");
        block->defineBlockDirectionWithAnOutpoint(nextIsolator_);
    } else {
        TRACKPLAN_LOG_LINE("defineBlockDirectionWithAnInpoint");
        block->defineBlockDirectionWithAnInpoint(nextIsolator_);
    }
    TRACKPLAN_LOG_LINE("<");
    block->setNextEntryIsolator(nextIsolator_);
    TRACKPLAN_LOG_LINE(">");
}

// Lighter than freeCompletely__: the block is not told that the train left. The turnouts go before
// the reservation, while the block is still held for this tracker.
void Tracker::releasePreviousBlock__()
{
    if (previousBlock_ == nullptr) {
        return;
    }
    Block* previous = previousBlock_;
    previous->releaseOccupation(this);
    releaseInternalSetTurnouts_(previous);
    releaseReservation_(previous);
    previousBlock_ = nullptr;
}

void Tracker::freeCompletely__(Block* block)
{
    block->releaseOccupation(this);
    block->releaseReservation(this);
    block->release(this);
    block->trainLeft();
    // Without occupancy reports no block hands its train over once freed:
    // the supply would keep naming a train that is gone from the block.
    PowerSupply* supply = block->connector();
    // The supply is cleared just while it still names this train; an entry for another train must
    // survive.
    if (isPureDigital_() && supply != nullptr && supply->getTrain() == train()) {
        supply->removeTrain();
    }
}

void Tracker::newBlockOccupiedCheckSignalOldBlock__(Signal* signal, Block* block) const
{
    TRACKPLAN_LOG_LINE("<<");
    Railnet* railnet = railnet_();
    // The signal counts as passed if it lies in the block being left. One further ahead has not
    // been reached, so the train is not told.
    if (signal != nullptr && block != nullptr && railnet != nullptr &&
        railnet->isTrackPointInsideOfBlock(signal, block)) {
        train()->reachedEndOfBlockCheckSignal();
    } else if (signal != nullptr && block != nullptr) {
        TRACKPLAN_LOG("Signal %d NICHT in Block %d", signal->getId(), block->getLocalId());
    } else {
        TRACKPLAN_LOG("verwendetes Signal: %s",
                      signal == nullptr ? "nullptr" : std::to_string(signal->getId()).c_str());
        TRACKPLAN_LOG("verwendeter Block: %s",
                      block == nullptr ? "nullptr" : std::to_string(block->getLocalId()).c_str());
    }
    TRACKPLAN_LOG_LINE(">>");
}

// Goes from delimiter to track, from track and block to direction, and from direction to the
// segment at the delimiter. The distance is zero because the train's head is right at the
// delimiter. Failures leave by a throw, so a normal return carries true.
std::tuple<RailnetPosition, TrackplanDirection, bool> Tracker::determineDirectionAndPosition__(Block* block,
                                                                                                Isolator* delimiter)
{
    if (block == nullptr) {
        throwLogged("Fehler 4 in der Zugverfolgung");
    }
    Track* track = railnet_() == nullptr || delimiter == nullptr ? nullptr : railnet_()->getTrackOf(delimiter);
    if (track == nullptr) {
        throwLogged("Fehler 3 in der Zugverfolgung");
    }
    TrackplanDirection direction(TRACKPLAN_DIRECTION_UNDEFINED);
    try {
        direction = track->getDirection(delimiter, block);
    } catch (const char* text) {
        // The track throws plain texts; the tracker reports strings.
        throw std::string(text);
    }
    TrackSegment* segment = track->getSegment(delimiter, direction);
    if (segment == nullptr) {
        throwLogged("Fehler 2 in der Zugverfolgung");
    }
    return std::make_tuple(RailnetPosition(track, segment, physics::Length(0.0, physics::LENGTH_UNIT_METER)),
                           direction, true);
}

void Tracker::determineAndSetDirectionAndPosition__(Block* block, Isolator* delimiter)
{
    // Computed completely before a member is written: if a lookup throws, direction and position
    // keep their former values.
    const std::tuple<RailnetPosition, TrackplanDirection, bool> found =
        determineDirectionAndPosition__(block, delimiter);
    if (!std::get<2>(found)) {
        return;
    }
    setTrackDirection_(std::get<1>(found));
    lastIsolatorDirection__ = trackDirection_();
    setRailnetPosition_(std::get<0>(found));
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
