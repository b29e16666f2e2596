/*
 * Holds the state that the block-level and rail-level halves of a tracker share, and ties the
 * tracker to its train: the constructor enters it there as tracker and observer, the destructor
 * ends the observing. Blocknet and railnet are read through the current segment, so both become
 * null together when the segment is cleared. Turnouts recorded per block in internalSetTurnouts_
 * are given back through releaseInternalSetTurnouts_, which leaves the decision on each turnout to
 * releaseTurnoutsSetFor__.
 */
#include "trackplan/traintracker/TrackerBase.h"

#include <string>

#include "template/Settings.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

TrackerBase::TrackerBase(Train* train, Trackplan* plan)
    : pwmTimes_(),
      internalSetTurnouts_(),
      state_(TRACKER_STATE_UNKNOWN),
      releasingInternalSetTurnouts_(false),
      holdPoint_(nullptr),
      lastBlock_(nullptr),
      lastIsolator_(nullptr),
      nextIsolator_(nullptr),
      plan__(plan),
      stopWay__(5),
      ultimateStopWay__(2),
      segment__(nullptr)
{
    // Checked before the train is touched: the destructor does not run after a throw here, so an
    // earlier registration would leave the train with a dangling observer.
    if (plan__ == nullptr) {
        const std::string text = "NO TRACKPLAN GIVEN";
        TRACKPLAN_ERROR_LINE(text);
        throw text;
    }
    if (train != nullptr) {
        train->setTracker(this);
        train->registerObserver(this);
    }
}

TrackerBase::~TrackerBase()
{
    plan__ = nullptr;
    if (train() != nullptr) {
        train()->unregisterObserver(this);
    }
}

void TrackerBase::task()
{
    if (state_ >= TRACKER_STATE_BLOCK && train() != nullptr) {
        train()->calculatePosition();
    }
}

Train* TrackerBase::train() const
{
    return trackedTrain_();
}

Trackplan* TrackerBase::trackPlan_() const
{
    return plan__;
}

Segment* TrackerBase::segment_() const
{
    return segment__;
}

void TrackerBase::setSegment_(Segment* segment)
{
    segment__ = segment;
}

Blocknet* TrackerBase::blocknet_() const
{
    return segment__ != nullptr ? segment__->blocknet : nullptr;
}

Railnet* TrackerBase::railnet_() const
{
    return segment__ != nullptr ? segment__->railnet : nullptr;
}

int TrackerBase::getStopWay_() const
{
    return train() != nullptr ? train()->getStopWayInElements() : 0;
}

void TrackerBase::setStopWay_(int stopWay)
{
    stopWay__ = stopWay;
}

int TrackerBase::getUltimateStopWay_() const
{
    return ultimateStopWay__;
}

void TrackerBase::setUlimateStopWay_(int ultimateStopWay)
{
    ultimateStopWay__ = ultimateStopWay;
}

void TrackerBase::setPositionOfTrainToZero_()
{
    if (train() != nullptr) {
        train()->setTrainPositionToZero();
    }
}

bool TrackerBase::isPureDigital_() const
{
    return Settings::getInstance()->isPureDigital();
}

void TrackerBase::resetNextHoldPoint_()
{
    holdPoint_ = nullptr;
}

void TrackerBase::releaseInternalSetTurnouts_(Block* block)
{
    // The turnout events raised by the releases are our own doing.
    releasingInternalSetTurnouts_ = true;
    // For a block without an entry, operator[] adds an empty one and nothing is released. Entries
    // stay in the map afterwards, so a repeated call compares the turnout states anew.
    if (block != nullptr) {
        releaseTurnoutsSetFor__(block, internalSetTurnouts_[block]);
    } else {
        for (auto& entry : internalSetTurnouts_) {
            releaseTurnoutsSetFor__(entry.first, entry.second);
        }
    }
    releasingInternalSetTurnouts_ = false;
}

bool TrackerBase::locksTurnout_(Turnout*) const
{
    return false;
}

void TrackerBase::releaseTurnoutsSetFor__(Block* block, const set_turnouts_t& turnouts)
{
    const bool heldByAnother =
        block != nullptr && (!block->occupiable(this) ||
                             (block->getBlockState() == BLOCK_STATE_RESERVED && !block->isReservedFor(this)));
    if (heldByAnother) {
        return;
    }
    for (const auto& set : turnouts) {
        Turnout* turnout = set.first;
        // A turnout recorded with state 1 is released while its induced state is still 1; if that
        // has become 0 since, a later setting is in force and stays. A locked turnout passes if
        // locksTurnout_ claims the lock for this tracker.
        if (turnout == nullptr || turnout->getInternalInducedState() != set.second ||
            (turnout->locked() && !locksTurnout_(turnout))) {
            continue;
        }
        turnout->releaseInternalInducedState();
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
