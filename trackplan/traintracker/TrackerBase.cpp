#include "trackplan/traintracker/TrackerBase.h"

#include <string>

#include "template/Settings.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

void releaseTurnouts(const std::set<Turnout*>& turnouts)
{
    for (Turnout* turnout : turnouts) {
        if (turnout != nullptr) {
            turnout->releaseInternalInducedState();
        }
    }
}

} // namespace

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
    if (block != nullptr) {
        releaseTurnouts(internalSetTurnouts_[block]);
    } else {
        for (auto& entry : internalSetTurnouts_) {
            releaseTurnouts(entry.second);
        }
    }
    releasingInternalSetTurnouts_ = false;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
