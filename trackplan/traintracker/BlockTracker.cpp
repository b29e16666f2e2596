/*
 * Carries out the single steps by which a tracker reserves, occupies, watches and leaves blocks.
 * Its sets and the entry-ordered list of occupied blocks mirror what it has asked of the blocks
 * and sensor switches, so most steps change the block and the own record together. Setting the
 * next delimiter comes before looking up the block beyond it. remove_() undoes everything at once,
 * going through the whole block net and not just the own records.
 */
#include "trackplan/traintracker/BlockTracker.h"

#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// The sensor switch a delimiter is, or null for an ordinary isolator.
SensorSwitch* asSensorSwitch(MicroElement* microElement)
{
    if (microElement == nullptr || microElement->type() != MICRO_ELEMENT_SENSOR) {
        return nullptr;
    }
    return dynamic_cast<SensorSwitch*>(microElement);
}

} // namespace

// The virtual base is built by the most derived tracker; this initialiser
// only satisfies the language and never runs.
BlockTracker::BlockTracker()
    : TrackerBase(nullptr, nullptr),
      reservedBlocks_(),
      occupiedBlocks_(),
      watchedSensors_(),
      disappearedBlocks_(),
      previousBlock_(nullptr),
      desiredBlock_(nullptr),
      desiredBlocks_(),
      nextBlock__(nullptr)
{
}

BlockTracker::~BlockTracker() {}

void BlockTracker::task() {}

int BlockTracker::occupy_(Block* block)
{
    // Compares with the newest entry alone: entering A, B, B gives A, B, while a return to A on a
    // loop gives A, B, A.
    if (occupiedBlocks_.empty() || occupiedBlocks_.back() != block) {
        occupiedBlocks_.push_back(block);
    }
    block->registerObserver(this);
    block->occupy(this);
    PowerSupply* powerSupply = block->connector();
    if (powerSupply != nullptr && train() != nullptr) {
        powerSupply->setTrain(train());
    }
    return 0;
}

Isolator* BlockTracker::getNextIsolator_() const
{
    return nextIsolator_;
}

bool BlockTracker::setNextIsolator_(Isolator* isolator)
{
    nextIsolator_ = isolator;
    // Id 0 tells the train that there is no such delimiter; the last one is also reported as 0
    // when it is no Isolator.
    if (isolator == nullptr) {
        if (train() != nullptr) {
            train()->setNextLastIsolatorId(0, 0);
        }
        return false;
    }
    const Isolator* last = dynamic_cast<Isolator*>(lastIsolator_);
    if (train() != nullptr) {
        train()->setNextLastIsolatorId(isolator->getId(), last != nullptr ? last->getId() : 0);
    }
    return true;
}

Block* BlockTracker::nextBlock_() const
{
    return nextBlock__;
}

void BlockTracker::setNextBlock_(Block* block)
{
    nextBlock__ = block;
}

bool BlockTracker::isNextBlock_(Block* block) const
{
    return nextBlock__ == block;
}

bool BlockTracker::findAndSetNextBlockFromCurrentBlock_(Block* current)
{
    // With either one missing the old next block stays. Past this check it is overwritten, even by
    // null when nothing lies beyond the delimiter.
    if (nextIsolator_ == nullptr || current == nullptr) {
        return false;
    }
    nextBlock__ = nextIsolator_->getOppositeBlock(current);
    return nextBlock__ != nullptr;
}

void BlockTracker::reserveBlock_(Block* block)
{
    // The block is recorded whatever it answers, so a request still waiting in its queue is given
    // back later as well.
    block->askForReservation(this);
    reservedBlocks_.insert(block);
}

void BlockTracker::releaseReservation_(Block* block)
{
    if (block == nullptr) {
        return;
    }
    block->releaseReservation(this);
    reservedBlocks_.erase(block);
}

int BlockTracker::releaseReservationsExcept_(const std::set<Block*>& blocks, Block* except)
{
    // A copy: the blocks may be reservedBlocks_ itself, which shrinks below.
    std::set<Block*> toRelease = blocks;
    toRelease.erase(except);
    // Counting starts at -1, so the result is one less than the number released: -1 for none, 0
    // for one, 2 for three. Blocks in the argument that are not reserved are skipped.
    int released = -1;
    for (Block* block : toRelease) {
        if (isReserved_(block)) {
            releaseReservation_(block);
            ++released;
        }
    }
    return released;
}

void BlockTracker::releaseAllReservations_()
{
    releaseReservationsExcept_(reservedBlocks_, nullptr);
}

void BlockTracker::confirmReservation_(Block* block)
{
    // Updates the own record without asking the block again.
    reservedBlocks_.insert(block);
}

Block* BlockTracker::getFirstBlock_(const TrackplanDirection& direction) const
{
    if (occupiedBlocks_.empty()) {
        return nullptr;
    }
    // Blocks stand in the order of entering: after A, B, C the forward end is C and the inverse
    // end A.
    return direction.get() == TRACKPLAN_DIRECTION_INVERSE ? occupiedBlocks_.front() : occupiedBlocks_.back();
}

bool BlockTracker::isReserved_(Block* block) const
{
    return reservedBlocks_.count(block) != 0;
}

bool BlockTracker::isOccupied_(Block* block) const
{
    for (Block* occupied : occupiedBlocks_) {
        if (occupied == block) {
            return true;
        }
    }
    return false;
}

bool BlockTracker::isTracking_() const
{
    // Watched sensors and desired blocks do not count as tracking.
    return !occupiedBlocks_.empty() || !reservedBlocks_.empty() || nextBlock__ != nullptr ||
           nextIsolator_ != nullptr || !disappearedBlocks_.empty();
}

void BlockTracker::remove_()
{
    // Reservations go first, so that leave__() below meets blocks whose queues no longer hold this
    // tracker through the own records.
    releaseAllReservations_();
    unwatchAllSensors_();
    Blocknet* blocknet = blocknet_();
    if (blocknet == nullptr) {
        TRACKPLAN_LOG("Für Zug %d ist kein Segment/Blocknet vorhanden", train() != nullptr ? train()->getId() : 0);
    } else {
        // The whole net is searched because a block can still be observed or occupied without
        // standing in the own records. occupiedBlocks_ must stay filled until the loop ends, since
        // holds__() reads it.
        for (Block* block : blocknet->blocks()) {
            if (holds__(block)) {
                leave__(block);
            }
        }
    }
    // Wanted blocks go together with a conflict speed limit and a hold point. Both are lifted
    // here, before the records that tell of them are cleared.
    if (!desiredBlocks_.empty() || desiredBlock_ != nullptr) {
        if (train() != nullptr) {
            train()->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        }
        resetNextHoldPoint_();
    }
    nextBlock__ = nullptr;
    occupiedBlocks_.clear();
    disappearedBlocks_.clear();
    desiredBlocks_.clear();
    desiredBlock_ = nullptr;
    nextIsolator_ = nullptr;
    previousBlock_ = nullptr;
}

bool BlockTracker::holds__(Block* block)
{
    // A block releasing a queued reservation stops being observed even when
    // the train occupies it, so occupation counts as well.
    IObserver* self = this;
    return block->getObserver()->count(self) != 0 || block->occupiedBy(this) || isOccupied_(block);
}

void BlockTracker::leave__(Block* block)
{
    block->releaseReservation(this);
    block->unregisterObserver(this);
    // A block that the train only waited for carries another train, possibly
    // just handed over by the released reservation; that train keeps its
    // supply, polarity and occupancy.
    PowerSupply* powerSupply = block->connector();
    // Worked out after the reservation is released, which may hand the block on, and before the
    // own occupation ends. A supply without a train does not count as another train.
    const bool otherTrain = !block->occupiable(this) ||
                            (powerSupply != nullptr && powerSupply->getTrain() != nullptr &&
                             powerSupply->getTrain() != train());
    if (!otherTrain) {
        block->trainDisappearedInStop = false;
        block->removeTrain();
        block->resetInvertions();
    }
    block->releaseOccupation(this);
    if (!otherTrain && isPureDigital_()) {
        block->resetSimulatedPowerSupplyState();
    }
}

void BlockTracker::reverseOccupiedBlocksDirection_()
{
    // The order of entering stays; getFirstBlock_ takes the other end once
    // the train's direction is reversed.
    TRACKPLAN_LOG_LINE("<-");
    TRACKPLAN_LOG_LINE("->");
}

void BlockTracker::watchSensor_(MicroElement* microElement)
{
    // Ordinary isolators and null come back as null and are ignored. The set lets each sensor be
    // reserved once, to be matched by one release.
    SensorSwitch* sensor = asSensorSwitch(microElement);
    if (sensor == nullptr || watchedSensors_.count(sensor) != 0) {
        return;
    }
    sensor->reserve(this);
    watchedSensors_.insert(sensor);
}

void BlockTracker::unwatchSensor_(MicroElement* microElement)
{
    SensorSwitch* sensor = asSensorSwitch(microElement);
    if (sensor == nullptr || watchedSensors_.count(sensor) == 0) {
        return;
    }
    sensor->release(this);
    watchedSensors_.erase(sensor);
}

void BlockTracker::unwatchAllSensors_()
{
    // Releases directly, because unwatchSensor_() would erase from the set that this loop is
    // running through.
    for (SensorSwitch* sensor : watchedSensors_) {
        if (sensor != nullptr) {
            sensor->release(this);
        }
    }
    watchedSensors_.clear();
}

void BlockTracker::watchNextIsolator_()
{
    watchSensor_(nextIsolator_);
}

void BlockTracker::unwatchNextIsolator_()
{
    // Works on the delimiter set at this moment, so call it before setNextIsolator_() puts in
    // another; otherwise the old sensor stays watched until unwatchAllSensors_().
    unwatchSensor_(nextIsolator_);
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
