/*
 * Turns reports from signals, turnouts, sensors and the train into changes of the way ahead: the
 * next delimiter, the block beyond it, its reservation and the turnouts set for it. The processAs
 * methods cast the observable and answer -1 when the type does not fit. They share nextIsolator_,
 * lastBlock_, previousBlock_, desiredBlock_ and trainStays__. A delimiter has to be set before the
 * next block is derived from it, and that block has to be known before it can be reserved. Whether
 * the train stands or drives decides when reservations are made or given up.
 */
#include <deque>
#include <string>
#include <utility>

#include "physics/siDerived/Velocity.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/events/ActingEvent.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/rolling/Train.h"
#include "trackplan/traintracker/Tracker.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Logs before throwing, so the cause is on record whoever catches it. The exception is a
// std::string, which a handler for std::exception does not catch.
[[noreturn]] void throwNoLastBlock()
{
    TRACKPLAN_LOG_LINE("trainNoti1: no last block");
    throw std::string("trainNoti1: NO LAST BLOCK");
}

} // namespace

// The result 0 means that the observable was a signal and signalLogic_ has run; -1 means that it
// is something else and nothing was done.
int Tracker::processAsSignalNotification__(Observable* observable)
{
    Signal* signal = dynamic_cast<Signal*>(observable);
    if (signal == nullptr) {
        return -1;
    }
    signalLogic_(signal);
    return 0;
}

// Searches the way ahead again after a turnout has moved and compares the delimiter found with the
// remembered one. Only a different delimiter costs the train its reservation. The next sensor is
// looked up in both cases, because a turnout can change the track without changing where the block
// ends.
int Tracker::processAsTurnoutNotification__(Observable* observable)
{
    Turnout* turnout = dynamic_cast<Turnout*>(observable);
    if (turnout == nullptr) {
        return -1;
    }
    const ActingEvent* event = turnout->getLastEvent(0);
    if (event == nullptr || event->get() != ACTING_EVENT_STATE_CHANGED) {
        return 0;
    }
    // Without a remembered delimiter there is nothing to compare a new search with.
    if (nextIsolator_ == nullptr) {
        TRACKPLAN_WARNING("BlockTracker::nextIsolator_ ist nullptr; state_ < TRACKER_STATE_TRACK");
        return 0;
    }
    // Releasing turnouts is also done further down in this method. Reacting to turnouts moved that
    // way would start a second search while the first is still exchanging its reservations.
    if (releasingInternalSetTurnouts_) {
        // Caused by the tracker itself.
        TRACKPLAN_LOG_LINE("releasingInternalSetTurnouts_ ist true");
        return 0;
    }
    // The search also writes the element count to the hold point and the turnouts to watch, so
    // these follow the new route even if the delimiter stays the same.
    Isolator* next = getNextBlockEnd__(&elementsToNextHoldPoint_, &watchedTurnouts_, nullptr);
    if (next != nextIsolator_) {
        // The route ahead has changed.
        registerAtWatchedTurnouts_();
        unwatchNextIsolator_();
        // Blocks noted for a later release belong to the old route. A block reserved again below
        // must not be given up because of such a note.
        blockReservationsToRelease__.clear();
        // secureReserveNextBlock_ either reserves the next block or clears it and waits for it as
        // desiredBlock_, so only one of the two has to be undone. Waiting may also have limited
        // the speed to zero, hence the limit is lifted here.
        if (desiredBlock_ != nullptr) {
            resetNextHoldPoint_();
            train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
            desiredBlock_->unregisterObserver(this);
            desiredBlock_ = nullptr;
        } else if (nextBlock_() != nullptr) {
            releaseInternalSetTurnouts_(nextBlock_());
            releaseReservation_(nextBlock_());
        }
        Isolator* old = nextIsolator_;
        // Has to come before findAndSetNextBlockFromCurrentBlock_, which is given only the current
        // block and looks across the delimiter set here.
        setNextIsolator_(next);
        if (next == nullptr) {
            TRACKPLAN_LOG_LINE("Sackgasse, Block endet hier");
            setNextBlock_(nullptr);
        } else {
            // The new delimiter has to border the current block. If it does not, plan and tracker
            // disagree, and an exception ends the update before a wrong block is reserved.
            if (lastBlock_ == nullptr || !findAndSetNextBlockFromCurrentBlock_(lastBlock_)) {
                const std::string text =
                    "toNoti: NEXT ISOLATOR DOES NOT HAVE OPPOSITE BLOCK OR NOT A VERTEX OF GIVEN BLOCK";
                TRACKPLAN_ERROR_LINE(text);
                TRACKPLAN_LOG_LINE(old->print());
                TRACKPLAN_LOG_LINE(lastBlock_ == nullptr ? std::string("lastBlock_ ist nullptr") : lastBlock_->print());
                throw text;
            }
            TRACKPLAN_LOG_LINE("<<");
            // A standing train reserves nothing yet; trainPositionUpdated__ does that when it
            // starts. A train with a speed target that is not marked as staying is about to move
            // and needs the block now.
            if (train()->isDriving() || (!trainStays__ && train()->getSpeedTarget().isGreaterThenZero())) {
                secureReserveNextBlock_();
            }
            TRACKPLAN_LOG_LINE(">>");
            watchNextIsolator_();
            setActualLineLengthAtTrain__(false);
        }
    }
    // Only a turnout nearer than the signal can lead to another signal. With the turnout 3
    // elements away and the signal 5, the signal may lie on the branch just left; with 5 and 3 it
    // is reached first and stays valid. The search is skipped while the limit is zero or the train
    // brakes for the signal, unless a conflict causes the limit.
    if (elementsToNextTurnout_ < elementsToNextSignal_ &&
        ((!train()->getSpeedLimit().isZero() && !train()->isNextSignalBrakeActivated()) ||
         train()->isConflictCausingSpeedLimit())) {
        resetLineLengthToNextSignal_();
        setNextSignal_(findNextSignal_());
    }
    setNextSensor_(findNextSensor_());
    return 0;
}

// On pure digital track a press by a driving train stands for an occupancy report and goes to
// sensorCrossed__; otherwise it corrects the position of a train tracked on the track. The first
// case returns -1 too, so -1 does not prove that the observable was no sensor.
int Tracker::processAsSensorNotification__(Observable* observable)
{
    SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(observable);
    if (sensor == nullptr) {
        return -1;
    }
    // Only the closing of the contact counts; its opening would report the same crossing a second
    // time.
    if (sensor->getPressed() == SWITCH_PRESSED_OFF) {
        return 0;
    }
    if (isPureDigital_() && !trainStays__) {
        sensorCrossed__(sensor);
        return -1;
    }
    if (state_ < TRACKER_STATE_TRACK) {
        TRACKPLAN_LOG_LINE("???????????");
        return -1;
    }
    // The contact is an exact place, so the distance is counted from zero there, and pass_ then
    // puts the tracker beyond it in its direction.
    adjustSegments_(sensor);
    setPositionOfTrainToZero_();
    pass_(sensor, direction_);
    return 0;
}

// Simulates both occupancy changes of a crossing. Driving from A over the contact into B,
// lastBlock_ is A at first: B is set occupied, previousBlock_ thereby becomes A, and A is set
// free.
void Tracker::sensorCrossed__(SensorSwitch* sensor)
{
    // The pressed sensor stands in for the occupancy report beyond it.
    TRACKPLAN_LOG_LINE("pure digital, sensor crossed");
    Block* beyond = lastBlock_ == nullptr ? nullptr : sensor->getOppositeBlock(lastBlock_);
    if (beyond == nullptr) {
        TRACKPLAN_LOG_LINE("next block could not be set");
        if (state_ <= TRACKER_STATE_BLOCK) {
            TRACKPLAN_LOG_LINE(sensor->print());
            TRACKPLAN_LOG_LINE(lastBlock_ == nullptr ? std::string("nullptr") : lastBlock_->print());
        }
        // If the contact does not lead out of the current block, the next block serves as
        // substitute. With neither, no block changes its state.
        if (nextBlock_() != nullptr) {
            TRACKPLAN_LOG_LINE("applying on next block");
            beyond = nextBlock_();
        } else {
            TRACKPLAN_LOG_LINE("i have no next block");
        }
    } else {
        TRACKPLAN_LOG_LINE("occupying next block...");
    }
    if (beyond != nullptr) {
        beyond->simulatePowerSupplyState(POWER_SUPPLY_POWER_STATE_OCCUPIED);
        // Read after the occupancy: entering the block has made the block
        // left behind the previous one.
        if (previousBlock_ != nullptr) {
            previousBlock_->simulatePowerSupplyState(POWER_SUPPLY_POWER_STATE_FREE);
        }
    }
}

int Tracker::processAsTrainNotification__(Observable* observable)
{
    Train* train = dynamic_cast<Train*>(observable);
    if (train == nullptr) {
        return -1;
    }
    const TrainEvent* event = train->getLastEvent(0);
    if (event == nullptr) {
        return 0;
    }
    switch (event->get()) {
    case TRAIN_EVENT_DIRECTION_CHANGED:
        // An unknown direction gives nothing to turn to, so the tracker keeps the one it has.
        if (train->drivingDirection() == Train::DRIVING_DIRECTION_UNKNOWN) {
            TRACKPLAN_LOG_LINE("Driving direction is unknown!");
        } else {
            trainDirectionChanged__();
        }
        break;
    case TRAIN_EVENT_SPEED_LIMIT_CHANGED:
        // A zero limit set by a signal has just ended and the distance to the next signal is no
        // longer valid, so it is measured anew.
        if (train->isOldSpeedLimitSetBySignalEqualZero() && train->isLineLengthToNextSignalNotValid() &&
            railnet_() != nullptr) {
            resetLineLengthToNextSignal_();
        }
        // A shunting train is not held by signal limits, so the limit is lifted before the next
        // signal is looked up.
        if (train->isShunt()) {
            train->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
        }
        setNextSignal_(findNextSignal_());
        break;
    case TRAIN_EVENT_DECODER_TYPE_CHANGED:
        TRACKPLAN_LOG_LINE("decoder type set");
        isDCAnalog__ = train->isDCAnalog();
        break;
    case TRAIN_EVENT_SHUNT_STATE_CHANGED:
        // Entering shunting removes hold point and conflict limit, in line with the reservation
        // methods, which do not stop a shunting train. turnoutLogic_ runs on leaving shunting as
        // well.
        if (train->isShunt()) {
            resetNextHoldPoint_();
            train->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        }
        turnoutLogic_();
        break;
    case TRAIN_EVENT_DISPLACE_REQUESTED:
        displace__();
        break;
    case TRAIN_EVENT_POSITION_UPDATED:
        trainPositionUpdated__();
        break;
    default:
        break;
    }
    return 0;
}

void Tracker::trainDirectionChanged__()
{
    TRACKPLAN_LOG_LINE("TRAIN_EVENT_DIRECTION_CHANGED");
    if (state_ < TRACKER_STATE_BLOCK) {
        // Not on the plan: the direction is the train's alone, no block or
        // track to turn round.
        TRACKPLAN_LOG_LINE("train not placed, nothing to reverse");
        return;
    }
    // Once a track is known, even a train in the block state is turned along the track.
    if (state_ == TRACKER_STATE_BLOCK && lastTrack__ == nullptr) {
        reverseAtBlockLevel__();
    } else {
        reverseAtTrackLevel__();
    }
}

// Turns a train of which only the block is known. On analog DC the block itself carries the
// direction. Otherwise the old heading is read from nextIsolator_, and the blocks on the opposite
// side are reserved.
void Tracker::reverseAtBlockLevel__()
{
    if (isDCAnalog__) {
        TRACKPLAN_LOG_LINE("<-");
        resetNextHoldPoint_();
        train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        setNextIsolator_(nullptr);
        if (lastBlock_ == nullptr) {
            throwNoLastBlock();
        }
        lastBlock_->reverse();
        // Forward becomes inverse, anything else becomes forward. applyTrainDrive__ later uses the
        // value as the direction to search or to apply to blocks.
        initialTrackDirection__ = initialTrackDirection__ == TRACKPLAN_DIRECTION_FORWARD
                                      ? TRACKPLAN_DIRECTION_INVERSE
                                      : TRACKPLAN_DIRECTION_FORWARD;
        // With a defined direction the reservations for the old end are useless, so all but the
        // current block are released. With an undefined one they are kept and only turned, because
        // applyTrainDrive__ reserves such blocks with a direction of their own.
        if (lastBlock_->blockDirectionDefined()) {
            releaseReservationsExcept_(reservedBlocks_, lastBlock_);
            releaseTurnoutsOfOtherBlocks__();
            if (!railnetPositionSet_) {
                // The train leaves through the block's far end, which the
                // supply's polarity tells. Without a supply it is unknown.
                PowerSupply* supply = lastBlock_->connector();
                // The inversion flag counts as 0 or 1. Not inverted with polarity 0, or inverted
                // with polarity 1, is a match and leads to the out side; 0 against 1 leads to the
                // in side.
                if (supply == nullptr) {
                    TRACKPLAN_LOG_LINE("no power supply at the block, far end unknown");
                } else if (static_cast<int>(lastBlock_->polarityInverted()) == supply->getPolarity()) {
                    reserveBeyondDelimiters__(lastBlock_->outIsolators());
                } else {
                    reserveBeyondDelimiters__(lastBlock_->inIsolators());
                }
            }
        } else {
            TRACKPLAN_LOG_LINE("!lastBlock_->blockDirectionDefined()");
            for (Block* reserved : reservedBlocks_) {
                if (reserved != lastBlock_) {
                    reserved->reverse();
                }
            }
        }
        TRACKPLAN_LOG_LINE("->");
        return;
    }
    // Without a delimiter ahead no heading is known. applyTrainDrive__ reserves on both sides in
    // that case, which suits either direction.
    if (nextIsolator_ == nullptr) {
        return;
    }
    resetNextHoldPoint_();
    train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    // Asks which way the block is run when starting from the delimiter the train was heading for.
    // Forward leads to the out side, inverse to the in side; any other answer leaves the
    // reservations as they are.
    const int startsAt = lastBlock_ == nullptr ? -1 : lastBlock_->blockDirectionIfStartsAt(nextIsolator_);
    if (startsAt == BLOCK_DIRECTION_FORWARD || startsAt == BLOCK_DIRECTION_INVERSE) {
        releaseReservationsExcept_(reservedBlocks_, lastBlock_);
        releaseTurnoutsOfOtherBlocks__();
        reserveBeyondDelimiters__(startsAt == BLOCK_DIRECTION_INVERSE ? lastBlock_->inIsolators()
                                                                      : lastBlock_->outIsolators());
    }
    // Cleared last, because the direction above is derived from it.
    setNextIsolator_(nullptr);
}

// Turns a train whose place on the track is known. The directions are turned first, then the
// delimiter on the way back is searched, last and previous block change roles, and next block,
// reservations and distances are rebuilt. The train is stopped and marked as staying, so
// trainPositionUpdated__ reserves again when it departs.
void Tracker::reverseAtTrackLevel__()
{
    TRACKPLAN_LOG_LINE(direction_.print());
    // Directions have to be turned before the search below, which follows the tracker's current
    // track direction.
    reverseOccupiedBlocksDirection_();
    reverseDirection_();
    TRACKPLAN_LOG_LINE("--");
    if (lastBlock_ != nullptr) {
        lastBlock_->reverse();
    }
    TRACKPLAN_LOG_LINE("---");
    trainStays__ = true;
    blockReservationsToRelease__.clear();
    // The delimiter ahead is now behind.
    lastIsolator_ = nextIsolator_;

    Isolator* next = getNextBlockEnd__(&elementsToNextHoldPoint_, &watchedTurnouts_, nullptr);
    TRACKPLAN_LOG("%d", next != nullptr ? 1 : 0);
    // Finding the old delimiter again means that the train is right at it. The tracker has to be
    // put beyond it, or the way back would end where it begins.
    if (next != nullptr && next == nextIsolator_) {
        isolatorsPassed_ = -1;
        pass_(next, direction_);
        next = getNextBlockEnd__(&elementsToNextHoldPoint_, &watchedTurnouts_, nullptr);
        TRACKPLAN_LOG_LINE("setting next isolator");
        if (next == nextIsolator_) {
            TRACKPLAN_LOG_LINE("seltsam... CAN NOT PASS NEXT ISOLATOR");
            throw std::string("CAN NOT PASS NEXT ISOLATOR");
        }
    }
    if (previousBlock_ != nullptr) {
        TRACKPLAN_LOG_LINE("there is a previous block");
        // Tells whether the way back leads from the current block into the previous one. The null
        // tests come first because the block net can be asked only with all of them present.
        const bool intoPrevious = next != nullptr && lastBlock_ != nullptr && blocknet_() != nullptr &&
                                  blocknet_()->getIsolatorsBetween(lastBlock_, previousBlock_).count(next) != 0;
        if (intoPrevious) {
            // The rear is in the previous block: the way on leads beyond it.
            TRACKPLAN_LOG_LINE(next->print());
            TRACKPLAN_LOG_LINE("next iso between last and previous blocks");
            Isolator* remembered = next;
            // Ends as soon as the search gives another delimiter, after two passes at the latest.
            // If both fail, this is logged and the old delimiter is kept.
            for (int attempt = 0; attempt < 2 && next == remembered; ++attempt) {
                isolatorsPassed_ = -1;
                TRACKPLAN_LOG("%d", pass_(next, direction_));
                next = getNextBlockEnd__(&elementsToNextHoldPoint_, &watchedTurnouts_, nullptr);
            }
            if (next == remembered) {
                TRACKPLAN_LOG_LINE("kann nicht umkehren");
            }
        } else {
            TRACKPLAN_LOG_LINE("if i go back, the next block will not be the previous block");
        }
        // The current block was turned above, so only the previous one is left. After a run from A
        // into B, lastBlock_ is B and previousBlock_ is A; the swap makes A the last and B the
        // previous block. It waits until here because the test above needs the old roles.
        previousBlock_->reverse();
        std::swap(previousBlock_, lastBlock_);
    }
    train()->setTrainPositionReversed();
    train()->setNextSignal(nullptr);

    setNextIsolator_(next);
    if (next == nullptr) {
        TRACKPLAN_LOG_LINE("Sackgasse, Block endet hier");
        setNextBlock_(nullptr);
    } else {
        if (lastBlock_ == nullptr) {
            throwNoLastBlock();
        }
        if (!findAndSetNextBlockFromCurrentBlock_(lastBlock_)) {
            TRACKPLAN_LOG_LINE("no next block");
            throw std::string("NO NEXT BLOCK");
        }
    }
    // Runs after the swap, so the turnouts kept are those of the block that is now the current
    // one.
    releaseTurnoutsOfOtherBlocks__();
    if (desiredBlock_ != nullptr) {
        desiredBlock_->unregisterObserver(this);
        desiredBlock_ = nullptr;
        resetNextHoldPoint_();
    }
    // A copy, because the loop erases from desiredBlocks_ and would otherwise invalidate its own
    // iterator.
    const std::set<Block*> desired = desiredBlocks_;
    for (Block* block : desired) {
        block->releaseReservation(this);
        block->unregisterObserver(this);
        desiredBlocks_.erase(block);
    }
    releaseReservationsExcept_(reservedBlocks_, lastBlock_);
    resetNextHoldPoint_();
    // The target becomes zero, so the train needs a new speed to leave. The limits lifted next
    // belonged to the old heading and would hold it back.
    train()->setSpeedTargetAndRaiseEvent(physics::Velocity(0.0, physics::VELOCITY_UNIT_METER_PER_SECOND));
    train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
    train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);

    Isolator* last = dynamic_cast<Isolator*>(lastIsolator_);
    // If no single block lies between the two delimiters, the length is taken across several. The
    // count passed is one more than the occupied blocks, for instance 3 for two. The start is an
    // occupied block bordering the delimiter behind, or null if there is none.
    if (getBlockWithStartEndDelimiter_(last, nextIsolator_) == nullptr) {
        Block* start = nullptr;
        for (Block* block : occupiedBlocks_) {
            if (last != nullptr && block->isDelimiterABlockDelim(last)) {
                start = block;
                break;
            }
        }
        train()->setActualLineLengthBlock(getLineLengthBetweenDelimiters_(
            last, nextIsolator_, start, static_cast<int>(occupiedBlocks_.size()) + 1));
    }
    resetLineLengthToNextSignal_();
    findAndSetNextPointsOfInterest_();
    if (lastBlock_ != nullptr) {
        train()->setLastBlockLocalID(lastBlock_->getLocalId());
    }
    setTrackSegmStartEndElemIDsAtTrain_();
    // A contact the turned train stands on stays closed: its head is beyond
    // it already, and no press will tell. The block there is the train's.
    SensorSwitch* contact = isPureDigital_() ? dynamic_cast<SensorSwitch*>(nextIsolator_) : nullptr;
    // The test for a next block is needed because secureReserveNextBlock_ throws without one. Only
    // its result 0 lets the crossing be simulated: a block merely waited for must not be marked
    // occupied.
    if (contact != nullptr && contact->getPressed() != SWITCH_PRESSED_OFF && nextBlock_() != nullptr &&
        secureReserveNextBlock_() == 0) {
        sensorCrossed__(contact);
    }
}

// Needs lastBlock_ to be set. Null delimiters and those without a block beyond are skipped. The
// direction handed on has no effect, since it is read only when oneDirection is true.
void Tracker::reserveBeyondDelimiters__(const std::vector<Isolator*>& delimiters)
{
    for (Isolator* delimiter : delimiters) {
        Block* beyond = delimiter == nullptr ? nullptr : delimiter->getOppositeBlock(lastBlock_);
        if (beyond != nullptr) {
            TRACKPLAN_LOG_LINE("setting block");
            secureReserveBlock_(beyond, delimiter, false, TRACKPLAN_DIRECTION_FORWARD);
        }
    }
}

// The blocks are collected first, so releasing them cannot disturb the walk through
// internalSetTurnouts_.
void Tracker::releaseTurnoutsOfOtherBlocks__()
{
    std::set<Block*> others;
    for (const auto& entry : internalSetTurnouts_) {
        if (entry.first != lastBlock_) {
            others.insert(entry.first);
        }
    }
    for (Block* block : others) {
        releaseInternalSetTurnouts_(block);
    }
}

// Compares the train's movement with trainStays__ and acts on the difference: a halt prepares the
// release of reservations, a departure requests them again.
void Tracker::trainPositionUpdated__()
{
    // Here distance replaces the missing report: beyond one element past the last delimiter, the
    // previous block is set free if this train still occupies it.
    if (isPureDigital_() && elementsSinceLastIsolator_ > 1 && previousBlock_ != nullptr &&
        previousBlock_->occupiedBy(this)) {
        previousBlock_->simulatePowerSupplyState(POWER_SUPPLY_POWER_STATE_FREE);
    }
    if (state_ < TRACKER_STATE_BLOCK) {
        return;
    }
    // A train halted only by a conflict limit keeps its speed target and does not count as
    // stopped, so it goes on waiting for desiredBlock_.
    const bool stopped = train()->isStopped() &&
                         (train()->getSpeedTarget().isZero() || train()->isSpeedLimitZeroSetBySignal());
    if (stopped) {
        // Undoes the waiting set up by secureReserveNextBlock_: the block becomes the next block
        // again and is requested anew at departure.
        if (desiredBlock_ != nullptr) {
            resetNextHoldPoint_();
            desiredBlock_->unregisterObserver(this);
            setNextBlock_(desiredBlock_);
            desiredBlock_ = nullptr;
            train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        }
        if (trainStays__) {
            return;
        }
        // Given up in task() once the train has stood for a while.
        const std::set<Block*> toRelease =
            nextBlock_() != nullptr ? std::set<Block*>{nextBlock_()} : reservedBlocks_;
        if (toRelease.empty()) {
            TRACKPLAN_LOG_LINE("Kein Block vorhanden, dessen Reservierung aufzuheben ist");
        } else {
            blockReservationsToRelease__.insert(toRelease.begin(), toRelease.end());
            blockReservationReleaseTimer__.step(true);
        }
        // The turnouts were locked at departure from the placing block; a standing train no longer
        // needs them held.
        if (state_ == TRACKER_STATE_BLOCK && !watchedTurnoutsTrackerStateBlock__.empty()) {
            for (Turnout* turnout : watchedTurnoutsTrackerStateBlock__) {
                turnout->lock(false);
            }
            watchedTurnoutsTrackerStateBlock__.clear();
            TRACKPLAN_LOG_LINE("Blockierung von Weichen im Aufsetzblock aufgehoben");
        }
        return;
    }
    if (!trainStays__) {
        return;
    }
    // The train starts to drive.
    if (state_ == TRACKER_STATE_BLOCK) {
        // A conflict limit from an earlier attempt is lifted first; the reservations tried next
        // set it again if a block is still taken.
        resetNextHoldPoint_();
        train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        applyTrainDrive__();
        if (nextIsolator_ == nullptr) {
            // No way out known yet: the turnouts around the train stay.
            watchedTurnoutsTrackerStateBlock__ = watchedTurnouts_;
            for (Turnout* turnout : watchedTurnoutsTrackerStateBlock__) {
                turnout->lock(true);
            }
            TRACKPLAN_LOG_LINE("Weichen im Aufsetzblock blockiert");
        }
    } else {
        if (nextBlock_() != nullptr) {
            TRACKPLAN_LOG("reserving next block... (train id %d)", train()->getId());
            secureReserveNextBlock_();
        } else {
            TRACKPLAN_LOG_LINE("no next block");
        }
        watchNextIsolator_();
        // The train needs its blocks again, so a pending release must not take them away.
        blockReservationsToRelease__.clear();
    }
    // From here on a press on pure digital track counts as a crossing in
    // processAsSensorNotification__.
    trainStays__ = false;
    TRACKPLAN_LOG_LINE("train drive");
}

void Tracker::trainAskForBrakeAtSignal()
{
    signalLogic_();
}

// Uses the signal as an exact place: the signal is obeyed first, then position and direction are
// set from it, and the next signal is searched from there.
void Tracker::trainAskForNextSignal(Signal* signal)
{
    if (signal == nullptr || signal->getSignalType() == SIGNAL_TYPE_SIGNAL_31) {
        return;
    }
    signalsPassedOnLineInBlock__.push_back(signal);
    // A shunting train may pass a signal showing zero, so its limit is lifted and signalLogic_ is
    // not asked.
    if (train()->isShunt() && signal->getSpeedLimit().isZero()) {
        train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
    } else {
        signalLogic_();
    }
    resetLineLengthToNextSignal_();
    const TrackplanDirection direction = signal->directionalValidityOfSignal();
    setTrackDirection_(direction);
    if (railnet_() != nullptr) {
        setRailnetPosition_(railnet_()->getRailnetPosition(signal, direction.inverse()));
    }
    signalPassed_ = true;
    // The qualified call runs the base class version even if task() is overridden. It comes after
    // signalPassed_ and the position are set, so that it works with both.
    RailTracker::task();
    setNextSignal_(findNextSignal_());
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
