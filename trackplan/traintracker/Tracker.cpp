/*
 * Follows one train over the track plan by running a block-level and an element-level tracker on
 * shared state such as state_, lastBlock_ and the rail net position. placeOnBlock() builds that
 * state in a fixed order: segment, block occupation, rail net position, block polarity, then
 * delimiters and signal data. After that task() advances it turn by turn, and processUpdate()
 * feeds in changes of observed objects. Errors caught on these paths end in trackerError__(),
 * which reports them and takes the train off through displace__() and remove().
 */
#include "trackplan/traintracker/Tracker.h"

#include <utility>
#include <vector>

#include "physics/si/Length.h"
#include "physics/siDerived/Velocity.h"
#include "trackplan/ITrackplanManager.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/nets/TrackSegment.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/railnet/track/Track.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

const physics::Velocity STOP(0.0, physics::VELOCITY_UNIT_METER_PER_SECOND);

} // namespace

// TrackerBase is a virtual base of RailTracker, so the most derived class has to construct it and
// passes train and plan here. A null train is accepted and counts as not DC analog.
Tracker::Tracker(Train* train, Trackplan* plan, ITrackplanManager* trackplanManager)
    : TrackerBase(train, plan),
      initialTrackDirection__(TRACKPLAN_DIRECTION_FORWARD),
      lastTrack__(nullptr),
      trainStays__(false),
      startDelimiter__(nullptr),
      endDelimiter__(nullptr),
      blockWithStartDelimiter__(nullptr),
      vRefMmPerS__(0.0),
      vCalcMmPerS__(0.0),
      enterBlockTimeMs__(0),
      leaveBlockTimeMs__(0),
      lastIsolatorDirection__(TRACKPLAN_DIRECTION_UNDEFINED),
      isDCAnalog__(train != nullptr && train->isDCAnalog()),
      trackplanManager__(trackplanManager),
      neighbours__()
{
}

// An exception leaving a destructor would end the program, so the removal goes through the
// catching variant.
Tracker::~Tracker()
{
    // A tracker deleted while its train is placed takes the train off
    // first: no block, supply or turnout keeps what it holds for the train.
    removeCatching__();
}

// Shares its path with the destructor. The later of the two calls finds no segment and returns
// from remove() at once, so the removal is done once.
void Tracker::trainGoes()
{
    removeCatching__();
}

// A turnout counts as locked for two reasons: it is the next one on the element level, or it was
// put under watch while the train was known by block alone.
bool Tracker::locksTurnout_(Turnout* turnout) const
{
    return turnout == nextTurnout_ || watchedTurnoutsTrackerStateBlock__.count(turnout) != 0;
}

void Tracker::removeCatching__()
{
    try {
        remove();
    } catch (...) {
        TRACKPLAN_ERROR_LINE("unknown error while removing the train of a deleted tracker or train");
    }
}

// Runs one turn: the base step, the block step, the element step in exact state, and last the
// delayed release of reservations. An exception from any of them is reported and takes the train
// off the plan.
void Tracker::task()
{
    // The comparison relies on the order of the state enum: every state declared before
    // TRACKER_STATE_BLOCK counts as not tracking.
    if (state_ < TRACKER_STATE_BLOCK) {
        return;
    }
    try {
        // A false result skips the base step alone; the block and element steps below still run in
        // the same turn.
        if (hasTrackerBaseTaskToRunWithConditions__(nextBlock_(), train(), trainStays__, this)) {
            TrackerBase::task();
        }
        BlockTracker::task();
        // state_ is read after the block step, so a change made there already decides whether the
        // element step runs in this turn.
        if (state_ == TRACKER_STATE_EXACT) {
            RailTracker::task();
        }
        // Reservations waiting here are given up once the timer reports more than 2 s; exactly 2.0
        // s is not yet enough, and an invalid time does not count.
        if (!blockReservationsToRelease__.empty()) {
            const physics::Time standing = blockReservationReleaseTimer__.step(false);
            if (standing.isValid() && standing.getSi() > 2.0) {
                BlockTracker::unwatchAllSensors_();
                // The loop runs over a copy, so the calls inside it may change the member set
                // without invalidating the iterator.
                const std::set<Block*> blocks = blockReservationsToRelease__;
                for (Block* block : blocks) {
                    releaseInternalSetTurnouts_(block);
                    BlockTracker::releaseReservation_(block);
                }
                blockReservationsToRelease__.clear();
                // From the next turn on, this makes the conflict check in
                // hasTrackerBaseTaskToRunWithConditions__() look at the next or neighbouring
                // blocks, unless the train is shunting.
                trainStays__ = true;
            }
        }
    } catch (...) {
        reportCaughtError__("", "unknown error", "Unbekannter Fehler in der Zugverfolgung");
    }
}

// Each handler returns 0 when the notification was its own, and the short-circuit then keeps the
// later ones from running. The train handler comes last and takes whatever the other four have
// declined.
void Tracker::processUpdate(Observable* observable)
{
    try {
        if (processAsBlockNotification__(observable) == 0 || processAsSignalNotification__(observable) == 0 ||
            processAsTurnoutNotification__(observable) == 0 || processAsSensorNotification__(observable) == 0) {
            return;
        }
        processAsTrainNotification__(observable);
    } catch (...) {
        reportCaughtError__("", "unknown error in tracker", "unknown error in tracker");
    }
}

void Tracker::placeOnBlock(Block* block)
{
    TRACKPLAN_LOG_LINE("Start");
    Train* placed = train();
    if (placed == nullptr) {
        return;
    }
    // A train that is already tracked is put elsewhere without remove(), so the learnt pwmTimes_
    // are not cleared here and no stop is sent by this branch.
    if (isTracking_()) {
        BlockTracker::remove_();
        RailTracker::remove_();
        releasePlacingHolds__();
    }
    Segment* segment = trackPlan_()->getSegmentOf(block);
    if (segment == nullptr) {
        const std::string text = "NO SEGMENT GIVEN";
        TRACKPLAN_ERROR_LINE(text);
        trackerError__(text);
        return;
    }
    // remove() returns early while no segment is set, so the segment has to be in place before
    // anything is occupied. Otherwise an error further down would leave the block held.
    setSegment_(segment);
    neighbours__ = neighbour_blocks_t();
    placed->initializeTrainAfterPlaceOnBlock();
    trainStays__ = true;
    placed->set(true);
    desiredBlock_ = nullptr;
    desiredBlocks_.clear();
    resetNextHoldPoint_();
    initialTrackDirection__ = TRACKPLAN_DIRECTION_FORWARD;
    placed->activate();
    BlockTracker::occupy_(block);
    // Set before the position search, because a failing search ends in remove(), which releases
    // the occupation through lastBlock_.
    lastBlock_ = block;
    state_ = TRACKER_STATE_BLOCK;

    const TrackplanPosition cell = checkSegmBlockAndGetIniTpPosOfTrain__(block);
    placed->setTrackplanPosition(cell, TrackplanMicroPosition(0, 0, 0));
    // On false the error has already been reported and the train displaced, so nothing is left to
    // undo here.
    if (!findAndSetRailnetPosPlaceOnBlock__(block, trackPlan_()->getElement(cell))) {
        return;
    }
    if (placed->getNextIsolatorId() != 0) {
        TRACKPLAN_LOG_LINE("train has next isolator");
        if (blocknet_() != nullptr && blocknet_()->getIsolatorById(placed->getNextIsolatorId()) != nullptr) {
            TRACKPLAN_LOG_LINE("next isolator found");
        }
    } else {
        TRACKPLAN_LOG_LINE("train has no next isolator saved");
    }
    defineIniTrplDirBlockPolPlaceOnBlock__(block);
    // Exceptions are turned into a reported error here, as placing does not run under the handler
    // in task(). The return also skips setPlacedOnTrackplan(true), which would contradict the
    // false that displace__() has just set.
    try {
        determineTpDirDelimsBlockAndInitializeTrain__();
    } catch (...) {
        const std::string unknown = "unknown error during initialization dirIsosBlockTrain";
        reportCaughtError__("initDirIsosBlockTrain: ", unknown, unknown);
        return;
    }
    TRACKPLAN_LOG_LINE("Ende");
    placed->setPlacedOnTrackplan(true);
}

// Gives back block, reservations and turnout locks, then stops and deactivates the train. The
// segment and block ids saved at the train are not reset here, so a later placing on the same
// block can pick up the old position.
void Tracker::remove()
{
    TRACKPLAN_LOG_LINE("remove");
    Train* removed = train();
    // The segment doubles as the mark of a placed train: without one there is nothing to release,
    // and repeated calls end here.
    if (segment_() == nullptr) {
        return;
    }
    TRACKPLAN_LOG("Entferne Zug %d", removed == nullptr ? 0 : removed->getId());
    if (lastBlock_ != nullptr) {
        TRACKPLAN_LOG("lastBlock_ localId: %d", lastBlock_->getLocalId());
        // Forgotten before the release, which the block reports back: the
        // train being taken off has not reappeared in its block.
        Block* last = lastBlock_;
        lastBlock_ = nullptr;
        last->releaseOccupation(this);
        last->releaseReservation(this);
    }
    state_ = TRACKER_STATE_OFFTRACK;
    lastIsolator_ = nullptr;
    lastIsolatorDirection__ = TRACKPLAN_DIRECTION_UNDEFINED;
    lastTrack__ = nullptr;
    BlockTracker::remove_();
    RailTracker::remove_();
    releasePlacingHolds__();
    // Learnt times are keyed by objects of this rail net, which a rebuild
    // deletes.
    pwmTimes_.clear();
    neighbours__ = neighbour_blocks_t();

    if (removed != nullptr) {
        // The target speed goes to zero before the conflict and signal limits are lifted, so
        // lifting them does not let the train run on at its old target.
        removed->setSpeedTargetAndRaiseEvent(STOP);
        resetNextHoldPoint_();
        removed->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        removed->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
        removed->deactivate();
    }
    // Cleared last, so a removal cut short by an exception still counts as placed and can be run
    // again.
    setSegment_(nullptr);
}

// Used both when a train is taken off and when it is put on another block. Without it, blocks
// queued for release and turnouts locked for the old place would stay held.
void Tracker::releasePlacingHolds__()
{
    // Reservations a stopped train was about to give up.
    const std::set<Block*> blocks = blockReservationsToRelease__;
    // The member is emptied before the loop, so calls coming back into the tracker during the
    // releases find no pending blocks, and the loop works on its own copy.
    blockReservationsToRelease__.clear();
    for (Block* block : blocks) {
        // The tracker stops observing the block before releasing it, so the changes below are not
        // reported back to it.
        block->unregisterObserver(this);
        block->releaseReservation(this);
        // A block that another train holds keeps that train and its state.
        if (!block->occupiable(this)) {
            continue;
        }
        block->trainDisappearedInStop = false;
        block->removeTrain();
        block->resetInvertions();
        block->release(this);
        block->releaseOccupation(this);
    }

    releaseInternalSetTurnouts_(nullptr);
    internalSetTurnouts_.clear();
    // Locks taken for the placing block are this train's; a train taken off
    // or put elsewhere must not keep the user from switching them.
    for (Turnout* turnout : watchedTurnoutsTrackerStateBlock__) {
        turnout->lock(false);
    }
    watchedTurnoutsTrackerStateBlock__.clear();
}

// Reports first and displaces afterwards. When this returns, the train is off the plan, so callers
// must leave their own work at once instead of going on with the old state.
void Tracker::trackerError__(const std::string& text)
{
    const std::string reported = text.empty() ? std::string("Unstated error in tracker!") : text;
    if (trackplanManager__ != nullptr) {
        trackplanManager__->reportTrackerError(reported);
    }
    displace__();
}

// Must be called from inside a catch handler: the bare throw raises the current exception again to
// sort it by type, and without one the program would terminate. Thrown texts keep their wording
// behind the prefix, so "x" from placing becomes "initDirIsosBlockTrain: x". Any other type,
// std::exception included, is reported with the unknown texts and without prefix.
void Tracker::reportCaughtError__(const std::string& prefix, const std::string& unknownLog,
                                  const std::string& unknownText)
{
    std::string text;
    try {
        throw;
    } catch (const std::string& message) {
        text = message;
    } catch (const char* message) {
        // A null pointer becomes an empty text; with an empty prefix trackerError__() then puts
        // its default message in place.
        text = message == nullptr ? std::string() : std::string(message);
    } catch (...) {
        TRACKPLAN_ERROR_LINE(unknownLog);
        trackerError__(unknownText);
        return;
    }
    TRACKPLAN_ERROR_LINE(text);
    trackerError__(prefix + text);
}

// Goes further than remove(): it also wipes what the train has saved about its place, namely
// segment, block, track segment ends, delimiters and position. The next placing therefore cannot
// resume from a state that led to an error. The result is always 0.
int Tracker::displace__()
{
    TRACKPLAN_LOG_LINE("<<");
    Train* displaced = train();
    if (displaced != nullptr) {
        displaced->deactivate();
        displaced->set(false);
        displaced->setPWM(0);
        displaced->setTrackplanPosition(TrackplanPosition(0, 0, 0), TrackplanMicroPosition(0, 0, 0));
        displaced->setStartEndTrackSegmentElementIDs(std::make_pair(0, 0));
        resetTrainDelimiterDrivingDir__();
    }
    remove();
    if (displaced != nullptr) {
        displaced->setSegmentID(0);
        displaced->setLastBlockLocalID(0);
        displaced->resetDistToCoverAndLineLengths();
        displaced->setPlacedOnTrackplan(false);
    }
    TRACKPLAN_LOG_LINE(">>");
    return 0;
}

// Returns false just in the turn in which it newly stops the train for a conflict; in later turns
// the limit is already set and the base step runs again. The limit is lifted here once the way is
// clear. Shunting trains and trains not marked as staying are not checked.
bool Tracker::hasTrackerBaseTaskToRunWithConditions__(Block* nextBlock, Train* train, bool trainStays,
                                                      Tracker* tracker)
{
    if (train == nullptr || !trainStays || train->isShunt()) {
        return true;
    }
    if (nextBlock == nullptr) {
        const std::set<Block*>& neighbours = findNeighborBlocksForRailnetPosAndLastBlock();
        size_t freeNeighbours = 0;
        for (Block* neighbour : neighbours) {
            const bool free = neighbour->getBlockState() == BLOCK_STATE_FREE;
            // Stopping and restarting use different tests: one neighbour that is not free is
            // enough to stop, but all must be free to go on. With two neighbours and one occupied,
            // freeNeighbours is 1 against a size of 2, so the limit stays.
            if (!train->isConflictCausingSpeedLimit()) {
                if (!free) {
                    train->setSpeedLimit(STOP, TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
                    return false;
                }
            } else if (free) {
                ++freeNeighbours;
            }
        }
        // Without the check for an empty set, 0 == 0 would lift the limit although no neighbour is
        // known at all.
        if (!neighbours.empty() && train->isConflictCausingSpeedLimit() && freeNeighbours == neighbours.size()) {
            train->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        }
        return true;
    }
    const bool free = nextBlock->getBlockState() == BLOCK_STATE_FREE;
    // A reservation counts like a free block, since a block reserved for the train need not be in
    // the free state.
    const bool reserved = tracker->isReserved_(nextBlock);
    if (!free && !train->isConflictCausingSpeedLimit() && !reserved) {
        train->setSpeedLimit(STOP, TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        return false;
    }
    if (train->isConflictCausingSpeedLimit() && (free || reserved)) {
        train->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    }
    return true;
}

// Walks from the train's position to the nearest delimiter in both directions and collects the
// blocks on the far side of lastBlock_. The result is cached, and the returned reference points
// into that cache, so its contents change with the next rebuild, placing or removal.
const std::set<Block*>& Tracker::findNeighborBlocksForRailnetPosAndLastBlock()
{
    static const std::set<Block*> none;
    Railnet* railnet = railnet_();
    if (railnet == nullptr || !railnetPositionSet_) {
        return none;
    }
    bool unchanged = neighbours__.known && neighbours__.from == railnetPosition_() &&
                     neighbours__.lastBlock == lastBlock_;
    // The turnouts passed on the way decide which delimiter is reached, so one changed state makes
    // the cached blocks outdated even if the train has not moved.
    for (const std::pair<Turnout*, int>& turnoutState : neighbours__.turnoutStates) {
        unchanged = unchanged && turnoutState.first->getState() == turnoutState.second;
    }
    if (!unchanged) {
        neighbours__ = neighbour_blocks_t();
        neighbours__.from = railnetPosition_();
        neighbours__.lastBlock = lastBlock_;
        std::set<Turnout*> turnouts;
        for (trackplan_direction_t direction : {TRACKPLAN_DIRECTION_FORWARD, TRACKPLAN_DIRECTION_INVERSE}) {
            Isolator* delimiter = dynamic_cast<Isolator*>(railnet->getNextTrackPoint(
                delimiterType_(), railnetPosition_(), TrackplanDirection(direction), nullptr, &turnouts, nullptr));
            Block* neighbour =
                delimiter == nullptr || lastBlock_ == nullptr ? nullptr : delimiter->getOppositeBlock(lastBlock_);
            if (neighbour != nullptr) {
                // Being a set, it holds a block reached from both ends once, which keeps the count
                // of free neighbours comparable with its size.
                neighbours__.blocks.insert(neighbour);
            }
        }
        for (Turnout* turnout : turnouts) {
            neighbours__.turnoutStates.push_back(std::make_pair(turnout, turnout->getState()));
        }
        neighbours__.known = true;
    }
    return neighbours__.blocks;
}

// The saved cell is used only if the train was last in this very block. A set train put on a
// different block loses its delimiters, and the start is the block's centre.
TrackplanPosition Tracker::checkSegmBlockAndGetIniTpPosOfTrain__(Block* block)
{
    if (train()->isSet()) {
        if (isSavedLastBlock__(block)) {
            return train()->position();
        }
        resetTrainDelimiterDrivingDir__();
    }
    return block->getCentralPosition();
}

// Looks for the track segment in two passes. The first takes the one whose end elements match the
// pair saved at the train; the second takes the first segment that holds the element and whose
// delimiters all belong to the block. On false the error is reported and the train already
// displaced.
bool Tracker::findAndSetRailnetPosPlaceOnBlock__(Block* block, Element* element)
{
    TRACKPLAN_LOG_LINE("<<");
    if (element == nullptr) {
        const std::string text = "!! No Element found !!";
        TRACKPLAN_ERROR_LINE(text);
        trackerError__(text);
        return false;
    }
    const bool trainInInitialBlock = isSavedLastBlock__(block);
    const std::pair<int, int> saved = train()->getStartEndTrackSegmentElementIDs();
    const std::pair<int, int> savedSwapped(saved.second, saved.first);
    const std::vector<Track*> tracks = railnet_()->getTracksOf(element);

    Track* takenTrack = nullptr;
    TrackSegment* takenSegment = nullptr;
    std::vector<std::pair<Track*, TrackSegment*>> candidates;
    for (Track* track : tracks) {
        for (TrackSegment* segment : track->edges()) {
            if (trainInInitialBlock) {
                const std::pair<int, int> ids =
                    getElementIDsTrackSegmentStartEnd_(segment, TrackplanDirection(TRACKPLAN_DIRECTION_UNDEFINED));
                // The order of the ends does not matter: a saved pair (12, 15) also matches a
                // segment that yields (15, 12).
                if (ids == saved || ids == savedSwapped) {
                    takenTrack = track;
                    takenSegment = segment;
                    break;
                }
            }
            // A saved pair that no longer fits (the plan was changed) falls
            // back to the segments holding the element.
            if (segment->hasElement(element)) {
                TRACKPLAN_LOG("TrackSegment prüfen: %s", segment->print().c_str());
                candidates.push_back(std::make_pair(track, segment));
            }
        }
        if (takenSegment != nullptr) {
            break;
        }
    }
    if (takenSegment == nullptr) {
        for (const std::pair<Track*, TrackSegment*>& candidate : candidates) {
            // A segment from which no delimiter is reached keeps the initial true and is accepted.
            bool allOfBlock = true;
            for (Isolator* delimiter : getDelimsForTrackSegBothDirs__(candidate.first, candidate.second)) {
                allOfBlock = allOfBlock && block->isDelimiterABlockDelim(delimiter);
            }
            if (allOfBlock) {
                takenTrack = candidate.first;
                takenSegment = candidate.second;
                break;
            }
        }
    }
    // With no tracks both passes above have found nothing, so this test must come before the next
    // one to give the more precise message.
    if (tracks.empty()) {
        const std::string text = "!!! No Tracks found !!! Elem-Pos: " + element->position().print();
        TRACKPLAN_ERROR_LINE(text);
        trackerError__(text);
        return false;
    }
    if (takenSegment == nullptr) {
        const std::string text = "!!!! No Track and TrackSegment found !!!! Elem-Pos: " + element->position().print() +
                                 "; TrainTrSegIDs: " + std::to_string(saved.first) + ", " +
                                 std::to_string(saved.second);
        TRACKPLAN_ERROR_LINE(text);
        trackerError__(text);
        return false;
    }
    TRACKPLAN_LOG("Train %d on block %d: Track and TrackSegment found:", train()->getId(), block->getLocalId());
    TRACKPLAN_LOG_LINE("track:" + takenTrack->print());
    TRACKPLAN_LOG_LINE("segment: " + takenSegment->print());
    TRACKPLAN_LOG("Anzahl Elemente: %d", takenSegment->elementsSize());
    setRailnetPosition_(RailnetPosition(takenTrack, takenSegment, physics::Length(0.0, physics::LENGTH_UNIT_METER)));
    return true;
}

// Yields at most two isolators, one per direction. A direction without one adds nothing, and the
// same isolator reached both ways appears once.
std::set<Isolator*> Tracker::getDelimsForTrackSegBothDirs__(Track* track, TrackSegment* segment)
{
    std::set<Isolator*> delimiters;
    if (track == nullptr || segment == nullptr) {
        if (track != nullptr) {
            TRACKPLAN_WARNING("TrackSegment is nullptr, Track %s", track->print().c_str());
        } else if (segment != nullptr) {
            TRACKPLAN_WARNING("Track is nullptr, TrackSegment %s", segment->print().c_str());
        } else {
            TRACKPLAN_WARNING("Track and TrackSegment are nullptr");
        }
        return delimiters;
    }
    const RailnetPosition position(track, segment, physics::Length(0.0, physics::LENGTH_UNIT_METER));
    for (trackplan_direction_t direction : {TRACKPLAN_DIRECTION_FORWARD, TRACKPLAN_DIRECTION_INVERSE}) {
        Isolator* delimiter = dynamic_cast<Isolator*>(railnet_()->getNextTrackPoint(
            delimiterType_(), position, TrackplanDirection(direction), nullptr, nullptr, nullptr));
        if (delimiter != nullptr) {
            TRACKPLAN_LOG("Delimiter: %s", delimiter->print().c_str());
            delimiters.insert(delimiter);
        }
    }
    return delimiters;
}

// Chooses track direction and block polarity for a DC layout from the isolator the train is
// heading for: the saved next one if it still lies on either side, else the single one ahead.
// Without a usable isolator, or without DC or a defined block direction, it falls back to forward
// and positive. It needs the rail net position to be set already.
void Tracker::defineIniTrplDirBlockPolPlaceOnBlock__(Block* block)
{
    TRACKPLAN_LOG_LINE("<<");
    if (!isDCAnalog__ || !block->blockDirectionDefined()) {
        TRACKPLAN_LOG_LINE("Block direction not defined or not dc");
        initialTrackDirection__ = TRACKPLAN_DIRECTION_FORWARD;
        block->applyPositiveDirection();
        return;
    }
    TRACKPLAN_LOG_LINE("block direction is defined");
    Isolator* delimiter = nullptr;
    if (isSavedLastBlock__(block) && blocknet_() != nullptr) {
        delimiter = blocknet_()->getIsolatorById(train()->getNextIsolatorId());
    }
    if (delimiter != nullptr) {
        if (getIsolatorsInDirection__(TRACKPLAN_DIRECTION_FORWARD).count(delimiter) != 0) {
            initialTrackDirection__ = TRACKPLAN_DIRECTION_FORWARD;
        } else if (getIsolatorsInDirection__(TRACKPLAN_DIRECTION_INVERSE).count(delimiter) != 0) {
            initialTrackDirection__ = TRACKPLAN_DIRECTION_INVERSE;
        } else {
            // A saved isolator that lies on neither side is dropped, so that the search ahead gets
            // its turn.
            delimiter = nullptr;
        }
    }
    if (delimiter == nullptr) {
        initialTrackDirection__ = TRACKPLAN_DIRECTION_FORWARD;
        const std::set<Isolator*> ahead = getIsolatorsInDirection__(TRACKPLAN_DIRECTION_FORWARD);
        // With several isolators ahead the target would be ambiguous, so just a single one is
        // taken.
        if (ahead.size() == 1 && *ahead.begin() != nullptr) {
            delimiter = *ahead.begin();
            TRACKPLAN_LOG_LINE(delimiter->print());
        }
    }
    if (delimiter != nullptr) {
        // The block is asked for the direction of a run starting at the isolator, but the train
        // runs towards it. The polarity is therefore the reverse: a forward answer gives negative
        // direction.
        switch (block->blockDirectionIfStartsAt(delimiter)) {
        case BLOCK_DIRECTION_FORWARD:
            TRACKPLAN_LOG_LINE("applyNegativeDirection");
            block->applyNegativeDirection();
            break;
        case BLOCK_DIRECTION_INVERSE:
            TRACKPLAN_LOG_LINE("applyPositiveDirection");
            block->applyPositiveDirection();
            break;
        default:
            TRACKPLAN_WARNING("Isolator %d does not belong to block %d", delimiter->getId(), block->getLocalId());
            TRACKPLAN_LOG_LINE(delimiter->print());
            break;
        }
    } else {
        initialTrackDirection__ = TRACKPLAN_DIRECTION_FORWARD;
        block->applyPositiveDirection();
    }
    TRACKPLAN_LOG_LINE(">>");
}

// Fills in what lies around the train: the delimiters before and behind it, then the next signal
// and turnout. Without a last block just the train's initial values are reset; without a next
// isolator the neighbourhood stays undetermined, but reservations are still released.
void Tracker::determineTpDirDelimsBlockAndInitializeTrain__()
{
    TRACKPLAN_LOG_LINE("<<");
    Train* placed = train();
    if (lastBlock_ == nullptr) {
        TRACKPLAN_LOG_LINE(
            "lastBlock_ ist nullptr. Bestimmung last/nextIsolator, previous/nextBlock nicht möglich");
    } else {
        applyTrainDrive__();
        placed->setSegmentID(lastBlock_->getSegmentId());
        placed->setLastBlockLocalID(lastBlock_->getLocalId());
        if (nextIsolator_ != nullptr) {
            Railnet* railnet = railnet_();
            // Searching against the driving direction from the same position gives the delimiter
            // behind the train, so the next and last isolator enclose it.
            lastIsolator_ = railnet->getNextTrackPoint(delimiterType_(), railnetPosition_(), direction_.inverse(),
                                                       nullptr, nullptr, nullptr);
            if (lastIsolator_ != nullptr) {
                lastTrack__ = railnet->getTrackOf(lastIsolator_);
            } else {
                TRACKPLAN_LOG_LINE("lastIsolator_ ist nullptr; previousBlock_ nicht bestimmbar");
            }
            Isolator* lastDelimiter = dynamic_cast<Isolator*>(lastIsolator_);
            if (lastDelimiter != nullptr) {
                setActualLineLengthAtTrain__(true);
                placed->setNextLastIsolatorId(0, 0);
                placed->setNextLastIsolatorId(nextIsolator_->getId(), lastDelimiter->getId());
            }
            setNextSignal_(findNextSignal_());
            const int lastDelimiterId = placed->getLastDelimiterId();
            // The distance is looked up only for a signal inside the current block and with a
            // known last delimiter, where id 0 stands for none. Otherwise the length keeps its
            // default and the false flag goes along with it.
            const bool signalInBlock = nextSignal_ != nullptr && lastDelimiterId != 0 &&
                                       railnet->isTrackPointInsideOfBlock(nextSignal_, lastBlock_);
            physics::Length lengthToSignal;
            if (signalInBlock) {
                lengthToSignal = lastBlock_->getLineLength(lastDelimiterId, nextSignal_->getId());
            }
            placed->initializeSignalSpeedLimit(signalInBlock, lastDelimiterId, lengthToSignal);
            setNextTurnout_(findNextTurnout_());
            setTrackSegmStartEndElemIDsAtTrain_();
        } else {
            TRACKPLAN_LOG_LINE("nextIsolator_ und direction_ nicht bestimmbar");
        }
        BlockTracker::releaseAllReservations_();
    }
    placed->resetInitialTrainValues();
    TRACKPLAN_LOG_LINE(">>");
}

// Forgets both delimiters. Trains with a DCC or MM2 decoder keep their driving direction; for the
// others it is requested as unknown.
void Tracker::resetTrainDelimiterDrivingDir__()
{
    Train* placed = train();
    placed->setNextLastIsolatorId(0, 0);
    if (placed->getDecType() != DECODER_TYPE_DCC_TRAIN && placed->getDecType() != DECODER_TYPE_MM2_TRAIN) {
        placed->requestDrivingDirection(Train::DRIVING_DIRECTION_UNKNOWN);
    }
}

// Compares saved ids rather than pointers, so the match does not depend on the block object still
// being the same one. Both ids must agree, and the train must not be null.
bool Tracker::isSavedLastBlock__(Block* block) const
{
    return block != nullptr && block->getSegmentId() == train()->getSegmentID() &&
           block->getLocalId() == train()->getLastBlockLocalID();
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
