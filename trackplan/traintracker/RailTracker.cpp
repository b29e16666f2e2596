/*
 * Follows a train through the rail net by comparing the drive time since the last segment with the
 * time learnt for that segment. task() moves the position element by element and calls pass_() at
 * the segment's end, which finds the next segment and looks up the signal, turnout and sensor
 * ahead. The logic methods turn the distances to these into speed limits, turnout locks and stops.
 * Position, direction and element counters are shared by all of them and must change together. At
 * a block boundary or dead end the train is held until its state is changed from outside task().
 */
#include "trackplan/traintracker/RailTracker.h"

#include <string>

#include "physics/siDerived/Velocity.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/nets/Intersection.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/railnet/Railnet.h"
#include "trackplan/nets/railnet/track/Track.h"
#include "trackplan/rolling/Train.h"

// A macro, so that file, line and function name are those of the place that logs.
#define RAILTRACKER_DEBUG(...) LOGGER(::norvane::tools::LOG_LEVEL_DEBUG, __FILE__, __LINE__, __func__, __VA_ARGS__)

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Cycles between two reports of a segment without a learnt PWM time.
const long MISSING_SEGMENT_TIME_REPORT_CYCLES = 100;
// Passes of one entry delimiter after which the way to the next signal is
// taken as going round in circles.
const int MAX_ENTRY_DELIMITER_USES = 3;
// The share of the learnt segment time carried on when the train is let
// past a signal it stood at.
const double PWM_CARRY_AFTER_SIGNAL = 0.05;

// Positions are set at the start of a segment; how far the train has come within it is kept in
// actualElementIndex__.
const physics::Length ZERO_METRES(0.0, physics::LENGTH_UNIT_METER);

physics::Velocity kmh(double value)
{
    return physics::Velocity(value, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
}

// Lets go of the objects ahead: observed no more, the turnout unlocked, the
// sensor switch released.
void releaseAhead(IObserver* tracker, Signal*& signal, Turnout*& turnout, SensorSwitch*& sensor)
{
    if (signal != nullptr) {
        signal->unregisterObserver(tracker);
    }
    if (turnout != nullptr) {
        turnout->unregisterObserver(tracker);
        // A turnout locked for this train would stay locked for others if it were dropped without
        // this.
        turnout->lock(false);
    }
    if (sensor != nullptr) {
        sensor->release(tracker);
    }
    // The parameters are references, so this empties the tracker's own members, and a second call,
    // such as the destructor's after remove_(), finds nothing left to release.
    signal = nullptr;
    turnout = nullptr;
    sensor = nullptr;
}

void unwatch(IObserver* tracker, std::set<Turnout*>& turnouts)
{
    // Ends the observation alone. Locks are not touched, as this tracker locks just the next
    // turnout and not the watched ones.
    for (Turnout* turnout : turnouts) {
        if (turnout != nullptr) {
            turnout->unregisterObserver(tracker);
        }
    }
    turnouts.clear();
}

std::string printed(const Track* track)
{
    // The position is empty until the first one is set, so null must be printable.
    return track == nullptr ? std::string("nullptr") : track->print();
}

std::string printed(const TrackSegment* segment)
{
    return segment == nullptr ? std::string("nullptr") : segment->print();
}

} // namespace

RailTracker::RailTracker()
    : watchedTurnouts_(),
      nextSignal_(nullptr),
      nextTurnout_(nullptr),
      nextSensor_(nullptr),
      elementsToNextSignal_(0),
      elementsToNextTurnout_(0),
      elementsToNextHoldPoint_(0),
      elementsSinceLastIsolator_(0),
      isolatorsPassed_(0),
      railnetPositionSet_(false),
      deadEndReached_(false),
      direction_(TRACKPLAN_DIRECTION_UNDEFINED),
      signalPassed_(false),
      inDelimiterIDsAndLengthToNextSignal__(),
      lineLength2xInDelimiterNextSignal__(Train::ID_LINE_LENGTH_2x_INDELIMITER_NEXT_SIGNAL, physics::Length()),
      position__(),
      actualElementIndex__(0),
      timercounter__(0),
      lineLengthToNextSignalPresent__(false)
{
}

RailTracker::~RailTracker()
{
    // Signals, turnouts and sensor switches outlive a deleted tracker.
    releaseAhead(this, nextSignal_, nextTurnout_, nextSensor_);
    unwatch(this, watchedTurnouts_);
}

// One cycle of following the train. While no boundary or dead end holds it, the train either moves
// on by at most one element or leaves the segment; while held, it moves just when signalPassed_
// gives leave. The train must be set, as it is used without a check.
void RailTracker::task()
{
    const double pwmTime = train()->pwmSinceLastSegment();
    TrackSegment* segment = actualSegment_();
    if (isolatorsPassed_ < 1 && !deadEndReached_) {
        const auto learnt = pwmTimes_.find(segment);
        // Without a learnt time the position within the segment cannot be worked out, so the train
        // stays where it is unless signalPassed_ takes it to the next point.
        if (learnt == pwmTimes_.end() || segment == nullptr) {
            // Reported at the first cycle and then once every hundred and
            // first: the train may stay on such a segment for a long time.
            if (timercounter__ == 0) {
                TRACKPLAN_LOG_LINE("pwmTime für das Segment existiert NICHT!!!");
            }
            if (signalPassed_) {
                signalPassed_ = false;
                // A missing segment gives a null point, for which pass_() throws.
                pass_(segment == nullptr ? nullptr : segment->getNextTrackPoint(&direction_), direction_);
            }
            if (timercounter__ != 0) {
                --timercounter__;
            } else {
                TRACKPLAN_LOG_LINE(">.<");
                timercounter__ = MISSING_SEGMENT_TIME_REPORT_CYCLES;
            }
            return;
        }
        const double segmentTime = learnt->second;
        const int elements = segment->elementsSize();
        // Three ways to leave the segment: its time has run out, it has too few elements to step
        // through, or the train was let past a signal. The test on the elements also keeps the
        // division below from dividing by zero.
        if (segmentTime < pwmTime || elements <= 1 || signalPassed_) {
            TrackPoint* next = segment->getNextTrackPoint(&direction_);
            // The time beyond the segment's end counts for the next one: 200 learnt and 210 run
            // carries 10. A one-element segment left early gives a negative value: 50 run of 200
            // carries -150.
            double carry = pwmTime - segmentTime;
            Signal* signal = dynamic_cast<Signal*>(next);
            // A signal facing the other way does not hold the train and is passed like an ordinary
            // track point.
            if (signal != nullptr && signal->directionalValidityOfSignal() == direction_) {
                if (!signalPassed_) {
                    // The train waits at the signal until the tracker lets it pass.
                    return;
                }
                // The time spent waiting at the signal says nothing about the way run, so a fixed
                // share replaces it: 200 learnt gives 10.
                carry = segmentTime * PWM_CARRY_AFTER_SIGNAL;
            }
            // The leave to pass holds for one pass only.
            signalPassed_ = false;
            // The leave is already used up here, so it does not come back if pass_() throws.
            pass_(next, direction_);
            train()->setPWMSinceLastSegment(carry);
            ++elementsSinceLastIsolator_;
            return;
        }
        // The time is spread over the gaps between elements: 5 elements and 200 learnt give 50
        // each.
        const double pwmPerElement = segmentTime / (elements - 1);
        // With 50 per element, index 0 moves on once more than 50 has run, index 1 after 100 and
        // so on. Beyond 200 the segment's end is handled above instead, so the index does not
        // reach the last element by this step.
        if ((actualElementIndex__ + 1) * pwmPerElement < pwmTime) {
            // The counters come first, because the turnout and hold point logic compare them with
            // the stopping distance.
            updateElementsCounter_();
            signalLogic_();
            turnoutLogic_();
            holdPointLogic_();
            Element* element = actualElement_();
            if (element != nullptr) {
                train()->setTrackplanPosition(element->position(), TrackplanMicroPosition(0, 0, 0));
            }
        }
        return;
    }
    // Held at a boundary or dead end: elapsed time no longer moves the train, whatever has been
    // learnt for the segment.
    if (signalPassed_) {
        TRACKPLAN_LOG("signalPassed_: isolatorsPassed_: %d,   deadEndReached_: %s", isolatorsPassed_,
                      deadEndReached_ ? "true" : "false");
        signalPassed_ = false;
        pass_(segment == nullptr ? nullptr : segment->getNextTrackPoint(&direction_), direction_);
    }
}

// Takes the train over a track point to the segment beyond. Returns 0 when the position was moved,
// -1 when held at a block boundary and -2 when the track ends; in the last two cases position and
// direction stay as they were. Throws a std::string when the net gives no usable way on.
int RailTracker::pass_(TrackPoint* trackPoint, TrackplanDirection direction)
{
    if (trackPoint == nullptr) {
        TRACKPLAN_LOG_LINE("No track point to pass!");
        throw std::string("tracker error");
    }
    TRACKPLAN_LOG("type:%d, pos: %s", static_cast<int>(trackPoint->trackPointType()), trackPoint->print().c_str());
    if (trackPoint->trackPointType() == delimiterType_()) {
        ++isolatorsPassed_;
        // From 0 the first delimiter raises the count to 1 and holds the train. A count of -1 set
        // beforehand becomes 0 and lets one delimiter through, after which the elements are
        // counted afresh.
        if (isolatorsPassed_ > 0) {
            // Held at the block boundary until the tracker confirms the next block.
            return -1;
        }
        elementsSinceLastIsolator_ = 0;
    }
    Track* track = actualTrack_();
    if (track == nullptr) {
        TRACKPLAN_LOG_LINE("No known actualTrack!");
        throw std::string("tracker error");
    }
    Railnet* railnet = railnet_();
    RailnetPosition next;
    if (track->hasTrackPoint(trackPoint)) {
        // Within a track the next segment starts at this point. None in this direction means the
        // track itself ends here, which is only accepted at an intersection.
        TrackSegment* segment = track->getSegment(trackPoint, direction_);
        Intersection* intersection = dynamic_cast<Intersection*>(trackPoint);
        if (segment != nullptr) {
            next = RailnetPosition(track, segment, ZERO_METRES);
        } else if (intersection != nullptr) {
            // The second edge of the pair is the one where the train leaves the track.
            const edge_point_t exit = Track::translateTrackDirectionToEdgePoint(direction).second;
            ContactPoint* farSide = intersection->cross(track, exit, nullptr);
            // Only looked up: a missing intersection means the track ends here,
            // and the rail net must not grow while trains are followed.
            Intersection* nextIntersection = farSide == nullptr || railnet == nullptr
                                                 ? nullptr
                                                 : railnet->findIntersection(intersection->element(), farSide);
            Track* nextTrack = nextIntersection == nullptr ? nullptr : nextIntersection->getConnectedTrack();
            // Stops the train and sets the flag that keeps task() from moving it. A reversal, a
            // reset or turnoutLogic_() with a turnout ahead clears the flag again.
            if (nextTrack == nullptr) {
                TRACKPLAN_LOG_LINE("sollte hier nicht mehr reinkommen");
                train()->setSpeedTargetAndRaiseEvent(kmh(0.0));
                deadEndReached_ = true;
                return -2;
            }
            // Each track has its own sense of direction, so the same run can be forward on one
            // track and inverse on the next. A difference is just logged and the new track's
            // direction taken over.
            const TrackplanDirection nextDirection(nextTrack->getDirectionIfStartAt(nextIntersection, farSide));
            if (nextDirection != direction) {
                TRACKPLAN_LOG_LINE("directions does not match!");
                TRACKPLAN_LOG_LINE(nextDirection.print());
            }
            TrackSegment* nextSegment = nextTrack->getSegment(nextIntersection, nextDirection);
            if (nextSegment == nullptr) {
                TRACKPLAN_ERROR_LINE("------- ASSERTION REPLACED HERE ------------");
                throw std::string("NO TRACK SEGMENT");
            }
            // Position and direction are taken over after all checks, so the throws above leave
            // them unchanged.
            next = RailnetPosition(nextTrack, nextSegment, ZERO_METRES);
            direction_ = nextDirection;
        } else {
            TRACKPLAN_LOG_LINE("Das Ende des Tracks MUSS eine Intersection sein!");
            throw std::string("can't get Segment in the right direction");
        }
    } else {
        TRACKPLAN_LOG_LINE("trackPoint is not on actual Track");
        Track* other = railnet == nullptr ? nullptr : railnet->getTrackOf(trackPoint);
        if (other == nullptr) {
            TRACKPLAN_LOG_LINE("");
            throw std::string("NO NEXT TRACK");
        }
        // A point on another track puts the train there directly; direction_ is used as it stands,
        // without the adjustment made at an intersection.
        TrackSegment* segment = other->getSegment(trackPoint, direction_);
        if (segment == nullptr) {
            TRACKPLAN_LOG_LINE("");
            throw std::string("NO TRACKSEGMENT");
        }
        next = RailnetPosition(other, segment, ZERO_METRES);
    }
    // Must come before the searches below, which start from the stored position, and after
    // direction_ is set, which decides the segment ends reported to the train.
    setRailnetPosition_(next);
    TRACKPLAN_LOG_LINE("");
    Element* element = actualElement_();
    if (element == nullptr) {
        throw std::string("Fehler 1 in der Zugverfolgungsroutine");
    }
    train()->setTrackplanPosition(element->position(), TrackplanMicroPosition(0, 0, 0));
    TRACKPLAN_LOG_LINE("");
    // The setters called in there run the turnout logic, and the signal logic when the signal is
    // set. The hold point is not searched for, so its logic is run separately.
    findAndSetNextPointsOfInterest_();
    holdPointLogic_();
    TRACKPLAN_LOG_LINE("pass finished");
    return 0;
}

void RailTracker::setRailnetPosition_(RailnetPosition position)
{
    RAILTRACKER_DEBUG("setting position: track %s", printed(position.track()).c_str());
    RAILTRACKER_DEBUG("setting position: segment %s", printed(position.trackPosition().trackSegment()).c_str());
    // Index 0 is the element at the end where the train enters, in either direction.
    actualElementIndex__ = 0;
    position__ = position;
    railnetPositionSet_ = true;
    setTrackSegmStartEndElemIDsAtTrain_();
}

RailnetPosition RailTracker::railnetPosition_() const
{
    return position__;
}

void RailTracker::setTrackDirection_(TrackplanDirection direction)
{
    direction_ = direction;
}

TrackplanDirection RailTracker::trackDirection_() const
{
    return direction_;
}

Track* RailTracker::actualTrack_() const
{
    return position__.track();
}

TrackSegment* RailTracker::actualSegment_() const
{
    return position__.trackPosition().trackSegment();
}

Element* RailTracker::actualElement_()
{
    TrackSegment* segment = actualSegment_();
    if (segment == nullptr) {
        TRACKPLAN_LOG_LINE("no actual segment");
        return nullptr;
    }
    // The index counts in the direction of travel, while the segment stores its elements in
    // forward order. Of 5 elements, index 1 gives element 1 forward and element 3 inverse.
    const int last = segment->elementsSize() - 1;
    if (actualElementIndex__ > last) {
        TRACKPLAN_LOG_LINE("------- ASSERTION REPLACED HERE ------------");
        // An index beyond the segment is corrected in the member itself, so later steps go on from
        // the last element.
        actualElementIndex__ = last < 0 ? 0 : last;
    }
    return segment->getElement(direction_.isInverse() ? last - actualElementIndex__ : actualElementIndex__);
}

int RailTracker::setNextSignal_(Signal* signal)
{
    // A new signal swaps the observation and gets fresh lengths, which the train receives with it.
    // For the same signal the lengths are worked out again just when an earlier attempt failed,
    // for example because a delimiter was not yet known.
    if (signal != nextSignal_) {
        if (nextSignal_ != nullptr) {
            nextSignal_->unregisterObserver(this);
        }
        nextSignal_ = signal;
        if (nextSignal_ != nullptr) {
            nextSignal_->registerObserver(this);
        }
        calculateLineLengthToNextSignal_();
        train()->setNextSignalAndLengthToIt(nextSignal_, inDelimiterIDsAndLengthToNextSignal__,
                                            lineLength2xInDelimiterNextSignal__);
    } else if (!lineLengthToNextSignalPresent__) {
        calculateLineLengthToNextSignal_();
        train()->setAllLineLengthsToNextSignal(inDelimiterIDsAndLengthToNextSignal__,
                                               lineLength2xInDelimiterNextSignal__);
    }
    // Runs in either case, so the signal's present state takes effect without waiting for it to
    // change.
    return signalLogic_();
}

int RailTracker::setNextTurnout_(Turnout* turnout)
{
    if (nextTurnout_ != nullptr) {
        nextTurnout_->unregisterObserver(this);
        // The old turnout is unlocked even when it is set again; turnoutLogic_() at the end
        // restores the lock if the train is near enough.
        nextTurnout_->lock(false);
    }
    nextTurnout_ = turnout;
    if (nextTurnout_ != nullptr) {
        nextTurnout_->registerObserver(this);
    }
    train()->setNextTurnout(nextTurnout_);
    return turnoutLogic_();
}

int RailTracker::setNextSensor_(SensorSwitch* sensor)
{
    // The old sensor is released before the new one is reserved, which keeps reservations in pairs
    // even when both are the same.
    if (nextSensor_ != nullptr) {
        nextSensor_->release(this);
    }
    nextSensor_ = sensor;
    if (nextSensor_ != nullptr) {
        nextSensor_->reserve(this);
    }
    return 0;
}

int RailTracker::setNextHoldPoint_(TrackPoint* holdPoint)
{
    // elementsToNextHoldPoint_ must already hold the distance, as the logic below compares it at
    // once. Null ends the check but does not lift a conflict speed limit set earlier.
    holdPoint_ = holdPoint;
    if (holdPoint_ == nullptr) {
        TRACKPLAN_LOG_LINE("no holdpoint");
    }
    return holdPointLogic_();
}

Signal* RailTracker::findNextSignal_()
{
    // The search starts at the segment, not at the train's element, so the elements already run
    // are taken off in advance: at index 3, a signal 10 elements from the segment's start ends up
    // 7 away. Each call overwrites the counter, even when the caller wants nothing but the signal.
    elementsToNextSignal_ = -actualElementIndex__;
    Railnet* railnet = railnet_();
    if (railnet == nullptr) {
        return nullptr;
    }
    TrackPoint* found = railnet->getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, position__, direction_,
                                                   &elementsToNextSignal_, &watchedTurnouts_, nullptr);
    // The search also collects turnouts in the watched set; they are observed so that a change on
    // the way can be noticed.
    registerAtWatchedTurnouts_();
    return dynamic_cast<Signal*>(found);
}

Turnout* RailTracker::findNextTurnout_()
{
    elementsToNextTurnout_ = -actualElementIndex__;
    Railnet* railnet = railnet_();
    // In a net without turnouts the counter stays at zero or below, which would look like a near
    // dead end; turnoutLogic_() therefore makes the same noTurnouts() test.
    if (railnet == nullptr || railnet->noTurnouts()) {
        return nullptr;
    }
    return railnet->getNextTurnout(position__, direction_, &elementsToNextTurnout_, &watchedTurnouts_, nullptr);
}

SensorSwitch* RailTracker::findNextSensor_()
{
    Railnet* railnet = railnet_();
    if (railnet == nullptr) {
        return nullptr;
    }
    // Takes no counter, since no distance to the sensor is kept. A contact that is no SensorSwitch
    // is logged and comes back as null.
    TrackPoint* found = railnet->getNextTrackPoint(TRACK_POINT_TYPE_CONTACT, position__, direction_, nullptr,
                                                   &watchedTurnouts_, nullptr);
    if (found == nullptr) {
        return nullptr;
    }
    SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(found);
    if (sensor == nullptr) {
        TRACKPLAN_LOG_LINE("next trackpoint of type sensor is not sensor");
    }
    return sensor;
}

// Turns the next signal's state into the train's speed limit. Returns -1 and lifts the limit
// without a signal, otherwise 0, also when nothing was done yet.
int RailTracker::signalLogic_()
{
    Train* tracked = train();
    if (nextSignal_ == nullptr) {
        tracked->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
        return -1;
    }
    // Before braking starts a change of the signal has no effect on the train; later calls read
    // the state afresh.
    if (!tracked->isNextSignalBrakeActivated() && !tracked->isNextSignalPositionReached()) {
        return 0;
    }
    switch (nextSignal_->getControllingState()) {
    case SIGNAL_STATE_HP0_FB0:
    case SIGNAL_STATE_SH0:
    case SIGNAL_STATE_HP0_NOTROT:
    case SIGNAL_STATE_ON_BLINK:
    case SIGNAL_STATE_HL13:
    case SIGNAL_STATE_HL13_RA12:
    case SIGNAL_STATE_HL13_ZS1:
    case SIGNAL_STATE_BUMPER:
        // Uses the limit the signal itself gives and does not assume zero, here as in the next
        // group, which logs it too.
        tracked->setSpeedLimit(nextSignal_->getSpeedLimit(), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
        break;
    case SIGNAL_STATE_HP2:
    case SIGNAL_STATE_VR0:
    case SIGNAL_STATE_CH_FB2:
    case SIGNAL_STATE_CH_FB3:
    case SIGNAL_STATE_CH_FB4:
    case SIGNAL_STATE_CH_FB5:
    case SIGNAL_STATE_CH_FB6:
    case SIGNAL_STATE_SH1:
    case SIGNAL_STATE_HP0_SH1:
    case SIGNAL_STATE_ON_SPEED_50:
    case SIGNAL_STATE_ON_SPEED_70:
    case SIGNAL_STATE_ON_SPEED_80:
    case SIGNAL_STATE_ON_SPEED_20:
    case SIGNAL_STATE_ON_SPEED_10:
    case SIGNAL_STATE_ON_SPEED_30:
    case SIGNAL_STATE_ON_SPEED_40:
    case SIGNAL_STATE_ON_SPEED_60:
    case SIGNAL_STATE_ON_SPEED_90:
    case SIGNAL_STATE_ON_SPEED_100:
    case SIGNAL_STATE_ON_SPEED_110:
    case SIGNAL_STATE_ON_SPEED_120:
    case SIGNAL_STATE_HL2:
    case SIGNAL_STATE_HL3A:
    case SIGNAL_STATE_HL3B:
    case SIGNAL_STATE_HL5:
    case SIGNAL_STATE_HL6A:
    case SIGNAL_STATE_HL6B:
    case SIGNAL_STATE_HL8:
    case SIGNAL_STATE_HL9A:
    case SIGNAL_STATE_HL9B:
    case SIGNAL_STATE_HL10:
    case SIGNAL_STATE_HL11:
    case SIGNAL_STATE_HL12A:
    case SIGNAL_STATE_HL12B:
    case SIGNAL_STATE_CH_WARNUNG:
        TRACKPLAN_LOG_LINE(nextSignal_->getSpeedLimit().get(physics::VELOCITY_UNIT_KILOMETER_PER_HOUR));
        tracked->setSpeedLimit(nextSignal_->getSpeedLimit(), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
        break;
    case SIGNAL_STATE_VR2:
    case SIGNAL_STATE_CH_V_FB2:
    case SIGNAL_STATE_CH_V_FB3:
    case SIGNAL_STATE_CH_V_FB5:
        // Holds the train to the speed it has now: at 60 km/h the limit becomes 60, so it may not
        // speed up but is not slowed. As this runs again with each element, a lower speed later
        // sets a lower limit.
        tracked->setSpeedLimit(tracked->speed(), TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
        break;
    case SIGNAL_STATE_HP1_FB1:
    case SIGNAL_STATE_VR1:
    case SIGNAL_STATE_OFF:
    case SIGNAL_STATE_HL1:
    case SIGNAL_STATE_HL4:
    case SIGNAL_STATE_HL7:
    case SIGNAL_STATE_CH_V_FB1:
        // Names the signal as the cause, so a limit set for a conflict is not the one being
        // lifted.
        tracked->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
        break;
    default:
        TRACKPLAN_LOG_LINE("");
        // A state added to the enumeration but not to a group above ends up here and lifts the
        // signal's limit.
        tracked->restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
        break;
    }
    return 0;
}

int RailTracker::signalLogic_(Signal* signal)
{
    if (signal == nullptr) {
        TRACKPLAN_LOG_LINE("Error: nullpointer");
        return -1;
    }
    // The variant for an observed signal: it acts just for the next signal and returns -1 for null
    // or another one.
    if (signal == nextSignal_) {
        return signalLogic_();
    }
    TRACKPLAN_LOG_LINE("observed signal is not the next signal, what am I expected to do??");
    return -1;
}

int RailTracker::turnoutLogic_()
{
    if (nextTurnout_ != nullptr) {
        // With a stopping distance of 8 the turnout stays free at 8 elements and is locked at 7,
        // so it cannot change under a train that can no longer stop. Running this with each
        // element locks it as the train comes near; a shunting train does not lock it.
        nextTurnout_->lock(elementsToNextTurnout_ < getStopWay_() && !train()->isShunt());
        deadEndReached_ = false;
        return 0;
    }
    Railnet* railnet = railnet_();
    // Without a next turnout the counter holds what the fruitless search left, less the elements
    // run since. Once it falls below the ultimate stopping distance the way ahead is taken as
    // ending.
    if (elementsToNextTurnout_ < getUltimateStopWay_() && railnet != nullptr && !railnet->noTurnouts()) {
        TRACKPLAN_LOG_LINE("dead end reached");
        deadEndReached_ = true;
    }
    return -1;
}

int RailTracker::holdPointLogic_()
{
    if (holdPoint_ == nullptr) {
        return 0;
    }
    const int stopWay = getStopWay_();
    TRACKPLAN_LOG("holdpoint, els:%d, stopway:%d", elementsToNextHoldPoint_, stopWay);
    // Inside the stopping distance the conflict limit keeps the train at zero while the hard
    // setting stops it at once. Nothing here lifts the limit again, and shunting trains are not
    // held.
    if (elementsToNextHoldPoint_ < stopWay && !train()->isShunt()) {
        train()->setSpeedLimit(kmh(0.0), TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
        train()->hardSetSpeed(kmh(0.0));
    }
    return 0;
}

int RailTracker::registerAtWatchedTurnouts_()
{
    // The set is filled by the searches and emptied by unwatch(), so turnouts found earlier are
    // registered again with each call.
    for (Turnout* turnout : watchedTurnouts_) {
        if (turnout != nullptr) {
            turnout->registerObserver(this);
        }
    }
    return 0;
}

void RailTracker::reverseDirection_()
{
    TRACKPLAN_LOG_LINE("<-");
    direction_ = direction_.inverse();
    // Clearing both lets task() move the train again, since the boundary or dead end now lies
    // behind it. Signal, turnout and distances ahead are not looked up here and still belong to
    // the old direction on return.
    isolatorsPassed_ = 0;
    deadEndReached_ = false;
    TrackSegment* segment = actualSegment_();
    if (segment != nullptr) {
        // The index counts from the entry end, so turning round mirrors it: of 5 elements, index 1
        // becomes 3. actualElement_() mirrors it as well, so the train stays on the same element.
        const int mirrored = segment->elementsSize() - 1 - actualElementIndex__;
        actualElementIndex__ = mirrored < 0 ? 0 : mirrored;
        Element* element = actualElement_();
        if (element != nullptr) {
            train()->setTrackplanPosition(element->position(), TrackplanMicroPosition(0, 0, 0));
        } else {
            TRACKPLAN_ERROR_LINE("no actual element");
        }
    } else {
        TRACKPLAN_ERROR_LINE("no actual segment");
    }
    TRACKPLAN_LOG_LINE("->");
}

void RailTracker::remove_()
{
    // Has to come before the reset, which clears counters and watched turnouts but not these three
    // pointers. The train's own references to signal and turnout are emptied afterwards.
    releaseAhead(this, nextSignal_, nextTurnout_, nextSensor_);
    signalPassed_ = false;
    train()->setNextSignal(nullptr);
    train()->setNextTurnout(nullptr);
    resetRailTracker_();
}

void RailTracker::findAndSetNextPointsOfInterest_()
{
    TRACKPLAN_LOG_LINE("");
    // A signal not yet reached, or reached but showing a limit of zero, is kept. Another is looked
    // for when there is none, when its lengths are missing, or when the train has reached it and
    // may go on.
    if (!lineLengthToNextSignalPresent__ || nextSignal_ == nullptr ||
        (train()->isNextSignalPositionReached() && nextSignal_->getSpeedLimit().isNotZero())) {
        setNextSignal_(findNextSignal_());
    }
    // Remembered here because the searches below overwrite both counters.
    const int turnoutCountBefore = elementsToNextTurnout_;
    const int signalCountBefore = elementsToNextSignal_;
    Turnout* turnoutBefore = nextTurnout_;
    setNextTurnout_(findNextTurnout_());
    // Called for its count as well: when it finds the kept signal, elementsToNextSignal_ is
    // already right and needs no correction.
    if (findNextSignal_() != nextSignal_) {
        // The train keeps a signal it has not reached yet: count on from the
        // remembered distance instead of the one to the signal beyond.
        const int correction =
            nextTurnout_ == turnoutBefore ? turnoutCountBefore - elementsToNextTurnout_ : 1;
        // The same turnout ahead shows how far the train came: 12 elements before and 9 now make
        // 3, so a signal at 20 is now at 17. With a different turnout just 1 is taken off, giving
        // 19.
        elementsToNextSignal_ = signalCountBefore - correction;
    }
    // In purely digital running contacts are the block delimiters themselves, so no separate
    // sensor is followed.
    if (!isPureDigital_()) {
        setNextSensor_(findNextSensor_());
    }
    // Repeated because the turnout and sensor searches may have added turnouts since
    // findNextSignal_() registered them.
    registerAtWatchedTurnouts_();
}

void RailTracker::updateElementsCounter_()
{
    // Stands for exactly one element run: the index and the distance behind grow while the
    // distances ahead shrink, and they can fall below zero when nothing ahead is found in time.
    ++actualElementIndex__;
    --elementsToNextSignal_;
    --elementsToNextTurnout_;
    --elementsToNextHoldPoint_;
    ++elementsSinceLastIsolator_;
}

// Walks block by block from the last delimiter to the next signal and stores, for each delimiter
// entered on the way, the length from it to the signal. With 2 m from delimiter 11 to 12 and the
// signal 0.5 m beyond 12, the first turn stores 11 with 2 m, and the second raises it to 2.5 m and
// adds 12 with 0.5 m.
void RailTracker::calculateLineLengthToNextSignal_()
{
    TRACKPLAN_LOG_LINE("");
    // Emptied first, so each early return leaves no lengths and setNextSignal_() tries again
    // later.
    resetLineLengthToNextSignal_();
    Isolator* entry = dynamic_cast<Isolator*>(lastIsolator_);
    if (entry == nullptr || nextIsolator_ == nullptr || lastBlock_ == nullptr || nextSignal_ == nullptr) {
        if (entry == nullptr) {
            TRACKPLAN_LOG_LINE("lastIsolator_ ist NULL-Pointer");
        }
        if (nextIsolator_ == nullptr) {
            TRACKPLAN_LOG_LINE("nextIsolator_ ist NULL-Pointer");
        }
        if (lastBlock_ == nullptr) {
            TRACKPLAN_LOG_LINE("lastBlock_ ist NULL-Pointer");
        }
        if (nextSignal_ == nullptr) {
            TRACKPLAN_LOG_LINE("nextSignal_ ist NULL-Pointer");
        }
        return;
    }
    Railnet* railnet = railnet_();
    if (railnet == nullptr) {
        return;
    }
    const track_point_type_t delimiter = delimiterType_();
    Block* block = lastBlock_;
    Isolator* in = entry;
    Isolator* out = nextIsolator_;
    TrackplanDirection direction = direction_;
    RailnetPosition walk = railnet->getRailnetPosition(in, direction);
    // The last block may not be the one the train enters at this delimiter. Then the next
    // delimiter ahead is looked for and the block between the two is used, if there is one.
    if (!block->isDelimiterABlockDelim(in)) {
        Isolator* found = dynamic_cast<Isolator*>(
            railnet->getNextTrackPoint(delimiter, walk, direction, nullptr, nullptr, nullptr));
        if (found != nullptr) {
            out = found;
            Block* between = getBlockWithStartEndDelimiter_(in, out);
            if (between != nullptr) {
                block = between;
            }
        }
    }
    const int signalId = nextSignal_->getId();
    std::map<int, int> uses;
    bool first = true;
    bool found = false;
    bool ok = true;
    while (!found && ok) {
        if (block == nullptr) {
            TRACKPLAN_LOG("blockToUse ist nullptr, Länge zum Signal %d nicht bestimmbar", signalId);
            resetLineLengthToNextSignal_();
            return;
        }
        const int entryId = in->getId();
        const physics::Length blockLength = block->getLineLength(in->getId(), out->getId());
        physics::Length toSignal;
        if (railnet->isTrackPointInsideOfBlock(nextSignal_, block)) {
            toSignal = block->getDistanceLength(in, nextSignal_, {in, out});
            // In the first block the train may already be past the signal. With the signal at 0.8
            // m and the train at 0.3 m it lies ahead; at 1.1 m it is behind, and the walk goes on
            // until the way leads back to it. An unknown train position counts as not ahead.
            if (first) {
                const physics::Length trainPosition = train()->getDistanceInDelimiterToTrainPositionMRwS();
                const physics::Length ahead = toSignal > blockLength ? blockLength : toSignal;
                found = trainPosition.isValid() && toSignal.isValid() && trainPosition < ahead;
            } else {
                found = true;
            }
        }
        physics::Length add;
        if (found) {
            add = toSignal;
            if (!add.isValid()) {
                ok = false;
            } else if (add >= blockLength) {
                // Keeps the signal inside its block: a distance of 1.5 m in a block of 1.5 m
                // becomes 1.499 m.
                add = blockLength - physics::Length(1.0, physics::LENGTH_UNIT_MILLIMETER);
            }
        } else {
            add = blockLength;
            ok = add.isValid();
            if (ok) {
                // On into the block beyond; without one the next turn ends the walk.
                block = railnet->getOppositeBlock(block, out);
                in = out;
                if (block != nullptr) {
                    // Worked out anew for each block, as the direction of the track can change at
                    // the boundary.
                    direction = railnet->getTpDirFromDelimiterIntoBlock(in, block);
                    walk = railnet->getRailnetPosition(in, direction);
                    out = dynamic_cast<Isolator*>(
                        railnet->getNextTrackPoint(delimiter, walk, direction, nullptr, nullptr, nullptr));
                    if (out == nullptr) {
                        TRACKPLAN_LOG_LINE("Ausgangs-Begrenzer des Folge-Blocks nicht bestimmbar");
                        ok = false;
                    }
                }
                first = false;
            }
        }
        if (!ok) {
            TRACKPLAN_LOG("Länge Begrenzer->Signal oder zw. Begrenzer nicht bestimmbar, Länge zum Signal %d nicht "
                          "bestimmbar",
                          signalId);
            resetLineLengthToNextSignal_();
            return;
        }
        // The older entries grow before the new one is stored, so the length of this turn is not
        // added twice to the new entry.
        for (auto& entryLength : inDelimiterIDsAndLengthToNextSignal__) {
            entryLength.second = entryLength.second + add;
        }
        const auto twice = inDelimiterIDsAndLengthToNextSignal__.find(entryId);
        if (twice != inDelimiterIDsAndLengthToNextSignal__.end()) {
            // The way passes this delimiter a second time: keep the longer way
            // round apart, counted from its first passage.
            lineLength2xInDelimiterNextSignal__ = {entryId, twice->second};
            inDelimiterIDsAndLengthToNextSignal__[Train::ID_LINE_LENGTH_2x_INDELIMITER_NEXT_SIGNAL] = physics::Length();
        }
        inDelimiterIDsAndLengthToNextSignal__[entryId] = add;
        // Set with each turn, not just at the signal; a walk that fails later takes it back
        // through the reset.
        lineLengthToNextSignalPresent__ = true;
        // Ends a walk that would circle for ever: entering by the same delimiter a fourth time
        // drops all lengths.
        if (++uses[entryId] > MAX_ENTRY_DELIMITER_USES) {
            TRACKPLAN_LOG("Eingangs-Begrenzer zu oft verwendet, Länge zum Signal %d nicht bestimmbar", signalId);
            resetLineLengthToNextSignal_();
            return;
        }
    }
}

void RailTracker::resetLineLengthToNextSignal_()
{
    inDelimiterIDsAndLengthToNextSignal__.clear();
    lineLength2xInDelimiterNextSignal__ = {Train::ID_LINE_LENGTH_2x_INDELIMITER_NEXT_SIGNAL, physics::Length()};
    lineLengthToNextSignalPresent__ = false;
}

Block* RailTracker::getBlockWithStartEndDelimiter_(Isolator* start, Isolator* end) const
{
    Blocknet* blocknet = blocknet_();
    if (blocknet == nullptr) {
        return nullptr;
    }
    // If two blocks lie between the same delimiters, as in a ring of two, the first in the order
    // of the net is returned.
    for (Block* block : blocknet->blocks()) {
        if (block->isDelimiterABlockDelim(start) && block->isDelimiterABlockDelim(end)) {
            return block;
        }
    }
    return nullptr;
}

// Adds up block lengths from start to end, calling itself for the rest of the way from each
// delimiter reached. A default Length is returned where the way cannot be followed.
physics::Length RailTracker::getLineLengthBetweenDelimiters_(Isolator* start, Isolator* end,
                                                             Block* blockWithStartDelimiter, int maxBlocksToVisit)
{
    TRACKPLAN_LOG("maxBlocksToVisit: %d", maxBlocksToVisit);
    // Ends the recursion on a way that does not lead to the end. A limit of 2 allows calls with 2,
    // 1 and 0, so up to three blocks are measured.
    if (maxBlocksToVisit < 0) {
        TRACKPLAN_ERROR_LINE("maximale Anzahl an Blöcken durchlaufen.");
        return physics::Length();
    }
    if (blockWithStartDelimiter == nullptr) {
        TRACKPLAN_LOG_LINE("Block mit Start-Begrenzer ist nullptr. Evtl. ist Start-Begrenzer ein nullptr.");
        return physics::Length();
    }
    if (start == nullptr || end == nullptr) {
        if (start != nullptr) {
            TRACKPLAN_LOG_LINE("End-Begrenzer ist nullptr");
        } else if (end != nullptr) {
            TRACKPLAN_LOG_LINE("Start-Begrenzer ist nullptr");
        } else {
            TRACKPLAN_LOG_LINE("Start-Begrenzer und End-Begrenzer sind nullptr");
        }
        return physics::Length();
    }
    // With both delimiters on one block its own length is the answer and no search is needed.
    Block* common = getBlockWithStartEndDelimiter_(start, end);
    if (common != nullptr) {
        return common->getLineLength(start->getId(), end->getId());
    }
    Railnet* railnet = railnet_();
    if (railnet == nullptr) {
        return physics::Length();
    }
    // Start bounds a block on either side, so the given block decides which way to go.
    const TrackplanDirection direction = railnet->getTpDirFromDelimiterIntoBlock(start, blockWithStartDelimiter);
    Isolator* reached = dynamic_cast<Isolator*>(railnet->getNextTrackPoint(
        delimiterType_(), railnet->getRailnetPosition(start, direction), direction, nullptr, nullptr, nullptr));
    if (reached == nullptr) {
        TRACKPLAN_LOG_LINE("nächsten Ausgangs-Begrenzer nicht gefunden");
        return physics::Length();
    }
    Block* passed = getBlockWithStartEndDelimiter_(start, reached);
    if (passed == nullptr) {
        TRACKPLAN_ERROR_LINE("Block mit Eingangs- und neuem Ausgangs-Begrenzer nicht gefunden");
        return physics::Length();
    }
    const physics::Length length = passed->getLineLength(start->getId(), reached->getId());
    if (reached == end) {
        return length;
    }
    // Goes on from the delimiter reached into the block on its far side; if there is none, the
    // next call stops at its null check.
    return length +
           getLineLengthBetweenDelimiters_(reached, end, reached->getOppositeBlock(passed), maxBlocksToVisit - 1);
}

void RailTracker::setTrackSegmStartEndElemIDsAtTrain_()
{
    // Reads segment and direction_ as they stand, so both must belong together at this moment.
    train()->setStartEndTrackSegmentElementIDs(getElementIDsTrackSegmentStartEnd_(actualSegment_(), direction_));
}

std::pair<int, int> RailTracker::getElementIDsTrackSegmentStartEnd_(TrackSegment* segment,
                                                                    const TrackplanDirection& direction) const
{
    if (segment == nullptr) {
        return {0, 0};
    }
    // The end behind comes first and the end ahead second. With element 7 at the inverse end and 9
    // at the forward end, forward gives 7 and 9, inverse 9 and 7; an undefined direction is
    // treated like forward. 0 stands for no element.
    if (direction.get() == TRACKPLAN_DIRECTION_UNDEFINED) {
        return {getElementIdOfTrackPoint__(segment->getNextTrackPoint(TRACKPLAN_DIRECTION_INVERSE)),
                getElementIdOfTrackPoint__(segment->getNextTrackPoint(TRACKPLAN_DIRECTION_FORWARD))};
    }
    const TrackplanDirection behind = direction.inverse();
    return {getElementIdOfTrackPoint__(segment->getNextTrackPoint(&behind)),
            getElementIdOfTrackPoint__(segment->getNextTrackPoint(&direction))};
}

void RailTracker::resetRailTracker_()
{
    // Returns position, counters and lengths to their starting values. The next signal, turnout
    // and sensor and the leave to pass are not part of this, so remove_() deals with them first.
    elementsToNextSignal_ = 0;
    elementsToNextTurnout_ = 0;
    elementsToNextHoldPoint_ = 0;
    elementsSinceLastIsolator_ = 0;
    isolatorsPassed_ = 0;
    railnetPositionSet_ = false;
    deadEndReached_ = false;
    direction_ = TrackplanDirection(TRACKPLAN_DIRECTION_UNDEFINED);
    position__ = RailnetPosition();
    actualElementIndex__ = 0;
    timercounter__ = 0;
    unwatch(this, watchedTurnouts_);
    resetLineLengthToNextSignal_();
}

track_point_type_t RailTracker::delimiterType_() const
{
    // Decides what bounds a block for both pass_() and the length walks, so they stop at the same
    // points.
    return isPureDigital_() ? TRACK_POINT_TYPE_CONTACT : TRACK_POINT_TYPE_ISOLATOR;
}

int RailTracker::getElementIdOfTrackPoint__(TrackPoint* trackPoint) const
{
    if (trackPoint == nullptr) {
        return 0;
    }
    if (trackPoint->trackPointType() == TRACK_POINT_TYPE_UNKNOWN) {
        TRACKPLAN_WARNING("TRACK_POINT_TYPE_UNKNOWN: %s", trackPoint->print().c_str());
        return 0;
    }
    if (Intersection* intersection = dynamic_cast<Intersection*>(trackPoint)) {
        // An intersection has no id of its own here, so that of its element is used; a micro
        // element gives its own, and 0 means none.
        return intersection->element() == nullptr ? 0 : intersection->element()->getId();
    }
    MicroElement* microElement = dynamic_cast<MicroElement*>(trackPoint);
    return microElement == nullptr ? 0 : microElement->getId();
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
