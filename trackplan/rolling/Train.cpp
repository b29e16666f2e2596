/*
 * Moves one train along its track in time steps and decides when it has to brake. Each step takes
 * the lower of speed target and speed limit, derives a nominal and a measured (MRwS) acceleration
 * from it, advances the shared movement object, integrates the PWM value and compares the
 * distances left with the braking distances. Limits are kept per cause and merged into one. Signal
 * changes arrive as observer updates, block lengths and delimiters through setters; results leave
 * as raised events and tracker calls. The measured side needs calibration values, and a conflict
 * stop ahead needs a block length.
 */
#include "trackplan/rolling/Train.h"

#include <cmath>
#include <limits>

#include "template/Settings.h"
#include "tools/CLogger.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

using physics::Acceleration;
using physics::Length;
using physics::Time;
using physics::Velocity;

// Step time that must add up to more than this before a moving train publishes its position again.
// Distances and brake checks are still updated in the steps between.
const double VIEW_POSITION_UPDATE_RATE_S = 0.1;
// Time the train runs on before its brake acts, as margin of a braking distance.
const double BRAKE_REACTION_TIME_S = 1.0;
// Digital decoders get the longer margin: at a measured 0.2 m/s it adds 0.25 m to the braking
// distance, where other trains add 0.2 m.
const double BRAKE_REACTION_TIME_DIGITAL_S = 1.25;
// A short stop with no room left decelerates so hard that the train stands
// after its next step, yet stays a finite number for everyone who reads it.
const double MAX_SHORT_STOP_DECELERATION = 1.0e6;
// Scales the PWM integrals: setters multiply by it and getters divide by it, so the fields hold
// PWM times seconds while callers see the smaller unit.
const double PWM_INTEGRAL_UNIT = 1000.0;

Velocity kmh(double value) { return Velocity(value, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR); }

Velocity metresPerSecond(double value) { return Velocity(value, physics::VELOCITY_UNIT_METER_PER_SECOND); }

Length metres(double value) { return Length(value, physics::LENGTH_UNIT_METER); }

Acceleration metresPerSecondSquared(double value)
{
    return Acceleration(value, physics::ACCELERATION_UNIT_METER_PER_SECOND_SQUARED);
}

double limitedShortStopDeceleration(double deceleration)
{
    // The comparison is false for NaN as well as for infinity, so both end at the maximum instead
    // of reaching the movement.
    return deceleration < MAX_SHORT_STOP_DECELERATION ? deceleration : MAX_SHORT_STOP_DECELERATION;
}

const char* asText(bool value) { return value ? "true" : "false"; }

} // namespace

// Limit of a shunting train. applySpeedLimit__ uses it in place of the smallest stored limit.
const Velocity Train::veloLimitDriveOnSight__ = kmh(10.0);

// Zero ids mean that nothing is stored: isAtStoredSpot__ refuses a record as long as one of its
// three ids is zero.
Train::initial_train_vaules_db_t::initial_train_vaules_db_t()
    : segmentID(0), lastBlockLocalID(0), nextDelimiterID(0), distToCoverBlock(), signalSpeedLimit()
{
}

// A new train stands still until it gets both a target and a limit, since both start at 0 and the
// lower one counts. The measured reference speeds start positive, so calibration can be calculated
// as soon as a top speed or an acceleration is set. The old signal limit starts at -1 km/h, the
// mark for "no limit by a signal".
Train::Train()
    : pwmMin(0),
      pwmMax(0),
      pwmCurrent__(0),
      muxSpeedRestrictors__(),
      speedLimits__(),
      inDelimiterIDsAndLengthToNextSignal__(),
      lineLength2xInDelimiterNextSignal__(ID_LINE_LENGTH_2x_INDELIMITER_NEXT_SIGNAL, Length()),
      initialTrainValues__(),
      startEndTrackSegmentElementIDs__(0, 0),
      segmentID__(0),
      lastBlockLocalID__(0),
      position__(),
      microPosition__(),
      movement__(),
      VTRAIN1KMH__(kmh(1.0)),
      tracker__(nullptr),
      timeStepper__(),
      viewDt__(0.0, physics::TIME_UNIT_SECONDS),
      id__(0),
      speedTop__(metresPerSecond(0.0)),
      speedTarget__(metresPerSecond(0.0)),
      speedLimit__(metresPerSecond(0.0)),
      accelerationMax__(metresPerSecondSquared(0.0)),
      decelerationMax__(metresPerSecondSquared(0.0)),
      drivingDirection__(DRIVING_DIRECTION_UNKNOWN),
      lastSentDistance__(metres(0.0)),
      integragtedPWM__(0.0),
      pwmSinceSegmentChange__(0.0),
      timeIntegrated__(0.0),
      nextSignal__(nullptr),
      nextTurnout__(nullptr),
      length__(0.0),
      decType__(DECODER_TYPE_UNKNOWN),
      pwmPerElement__(0.0),
      nextIsolatorId__(0),
      lastDelimiterId__(0),
      isSet__(false),
      placedOnTrackplan__(false),
      shunt__(false),
      pwmChanged__(false),
      pwmLast__(0),
      initOrSpeedTargetWasNotZero__(true),
      vTrain1kmhMRwS__(65.0, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND),
      pwmAtVTrain1kmhMRwS__(0),
      vTrainSpeedTopMRwS__(220.0, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND),
      pwmAtVTrainSpeedTopMRwS__(0),
      vFactorMRwSToKmh__(0.0),
      currentSpeedIsZero__(true),
      calculatingPosition__(false),
      accelMRwS__(),
      decelMRwS__(),
      decelMRwSShortStop__(),
      decelerationShortStop__(),
      actualLineLengthBlock__(),
      distanceToCoverBlock__(),
      lineLengthToNextSignal__(),
      distanceToCoverNextSignal__(),
      brakingDistanceSignal__(),
      nextSignalSpeedLimit__(),
      nextSignalBrakeActivated__(false),
      oldSpeedLimitSetBySignal__(kmh(-1.0)),
      isSpeedLimitCauseBlkCnflRequested__(false),
      hasToBeSetSpeedLimitCauseBlkCnfl__(false),
      isNOTsetSpeedLimitCausedByBlkCnfl__(true),
      brakingDistanceSaveStopBlkCnfl__(),
      lineLengthToSaveStopBlkCnfl__(),
      distanceToCoverSaveStopBlkCnfl__()
{
    // The first time step is measured from now.
    timeStepper__.step(true);
}

// Cuts the links in both directions, because the tracker, the signal and the turnout were all
// given a pointer to this train.
Train::~Train()
{
    // The tracker is told while it is still linked to this train; setTracker(nullptr) then removes
    // the link.
    if (tracker__ != nullptr) {
        tracker__->trainGoes();
    }
    setTracker(nullptr);
    if (nextSignal__ != nullptr) {
        nextSignal__->unregisterObserver(this);
    }
    if (nextTurnout__ != nullptr) {
        nextTurnout__->unregisterObserver(this);
    }
}

// ---- identity, flags and position ----

int Train::getId() const { return id__; }

void Train::setId(int id) { id__ = id; }

// Keeps the two pointers of the pair consistent: after the call the old tracker no longer points
// here, and the new one points here and nowhere else. Null just detaches the train.
void Train::setTracker(ITrainTracker* tracker)
{
    // The back pointer is cleared only if it still names this train, so a tracker that already
    // follows another train keeps it.
    if (tracker__ != nullptr && tracker__->train__ == this) {
        tracker__->train__ = nullptr;
    }
    tracker__ = tracker;
    if (tracker__ != nullptr) {
        // A tracker follows one train: the one it followed before loses it.
        if (tracker__->train__ != nullptr && tracker__->train__ != this) {
            tracker__->train__->tracker__ = nullptr;
        }
        tracker__->train__ = this;
    }
}

void Train::activate() { raiseEvent_(TRAIN_EVENT_ACTIVE); }

void Train::deactivate() { raiseEvent_(TRAIN_EVENT_INACTIVE); }

// Raises its event on a real change only; setting the same state again is silent.
void Train::set(bool isSet)
{
    if (isSet == isSet__) {
        return;
    }
    isSet__ = isSet;
    LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "isSet__ %s", asText(isSet__));
    raiseEvent_(TRAIN_EVENT_SET_STATE_CHANGED);
}

bool Train::isSet() const { return isSet__; }

void Train::setPlacedOnTrackplan(bool placed) { placedOnTrackplan__ = placed; }

bool Train::isPlacedOnTrackplan() const { return placedOnTrackplan__; }

// Works as a request: true raises the event and false does nothing. No state is kept here.
void Train::displace(bool displace)
{
    if (displace) {
        raiseEvent_(TRAIN_EVENT_DISPLACE_REQUESTED);
    }
}

void Train::setDecType(decoder_type_t type)
{
    decType__ = type;
    raiseEvent_(TRAIN_EVENT_DECODER_TYPE_CHANGED);
}

decoder_type_t Train::getDecType() const { return decType__; }

bool Train::isDCAnalog() const { return decType__ == DECODER_TYPE_ANALOG_DC; }

bool Train::isDigital() const { return isDigitalTrainDecoder(decType__); }

// Switches drive-on-sight operation. The flag has to change before the limit does, because
// applySpeedLimit__ reads it: on entry it selects the drive-on-sight limit, and on leaving the
// smallest of the remaining limits applies again.
void Train::setShunt(bool shunt)
{
    if (shunt == shunt__) {
        return;
    }
    shunt__ = shunt;
    if (shunt__) {
        setSpeedLimit(veloLimitDriveOnSight__, TRAIN_SPEEDLIMIT_CAUSE_DIRVE_ON_SIGHT);
    } else {
        restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_DIRVE_ON_SIGHT);
    }
    LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "shunt__ %s", asText(shunt__));
    raiseEvent_(TRAIN_EVENT_SHUNT_STATE_CHANGED);
}

bool Train::isShunt() const { return shunt__; }

// Both positions are stored before the event is raised, so a listener that reads them back gets a
// matching pair.
void Train::setTrackplanPosition(const TrackplanPosition& position, const TrackplanMicroPosition& microPosition)
{
    position__ = position;
    microPosition__ = microPosition;
    raiseEvent_(TRAIN_EVENT_POSITION_CHANGED);
}

TrackplanPosition Train::position() const { return position__; }

TrackplanMicroPosition Train::microPosition() const { return microPosition__; }

void Train::setLength(double length) { length__ = length; }

Length Train::length() const { return metres(length__); }

// ---- speeds ----

int Train::setTopSpeed(const Velocity& topSpeed)
{
    // An invalid speed is refused with -1 and the old top speed stays.
    if (!topSpeed.isValid()) {
        return -1;
    }
    speedTop__ = topSpeed;
    // The top speed is one end of the calibration line, so the factor between nominal and measured
    // speed changes with it.
    calculateAccelDecelMRwS__();
    return 0;
}

double Train::getTopSpeed(physics::velocity_unit_t unit) const { return speedTop__.get(unit); }

// Stores the target without announcing it as a target change; the speed follows in later steps.
// Returns -1 for an invalid target and 0 otherwise.
int Train::setSpeedTarget(const Velocity& target)
{
    if (!target.isValid()) {
        return -1;
    }
    speedTarget__ = target;
    // A standing train that is told to stop has no movement to report, so the position event is
    // raised here.
    if (speedTarget__.isZero() && isStopped()) {
        raiseEvent_(TRAIN_EVENT_POSITION_UPDATED);
    }
    return 0;
}

// Like setSpeedTarget, but announces the new target. An invalid target is dropped without a
// result.
void Train::setSpeedTargetAndRaiseEvent(const Velocity& target)
{
    if (!target.isValid()) {
        return;
    }
    speedTarget__ = target;
    raiseEvent_(TRAIN_EVENT_SPEED_TARGET_CHANGED);
}

Velocity Train::getSpeedTarget() const { return speedTarget__; }

// Sets the nominal speed at once, past the acceleration limits. The measured speed is left alone;
// the next step brings it to zero if the train is to stand.
int Train::hardSetSpeed(const Velocity& speed)
{
    if (!speed.isValid()) {
        return -1;
    }
    movement__.setVelocityAT(speed);
    raiseEvent_(TRAIN_EVENT_SPEED_CHANGED);
    return 0;
}

Velocity Train::speed() const { return movement__.getVelocityAT(); }

Velocity Train::getSpeedMRwS() const { return movement__.getVelocityMRwS(); }

bool Train::isDriving() const { return movement__.isVelocityATNotZero(); }

bool Train::isStopped() const { return movement__.isVelocityATZero(); }

// An exact comparison. It can hold because the last step of a speed change uses the very
// acceleration that reaches the desired speed.
bool Train::isDrivingWithTopSpeed() const { return speed() == speedTop__; }

// Stops without a braking curve. False does nothing and does not release a stop.
void Train::emergencyStop(bool stop)
{
    if (!stop) {
        return;
    }
    // With the target at zero the train cannot pick up speed again in the next step. That step
    // finds desired and current speed both zero and sets the measured speed to zero as well.
    setSpeedTarget(kmh(0.0));
    movement__.setVelocityAT(kmh(0.0));
}

// Takes km/h per second. The measured acceleration is derived from it, so it is recalculated here.
void Train::setMaxAcceleration(double acceleration)
{
    accelerationMax__ = Acceleration(acceleration, physics::ACCELERATION_UNIT_KILOMETER_PER_HOUR_PER_SECOND);
    calculateAccelDecelMRwS__();
}

void Train::setMaxDeceleration(double deceleration)
{
    decelerationMax__ = Acceleration(deceleration, physics::ACCELERATION_UNIT_KILOMETER_PER_HOUR_PER_SECOND);
    calculateAccelDecelMRwS__();
}

// ---- speed limits ----

int Train::setSpeedLimit(const Velocity& limit)
{
    if (!limit.isValid()) {
        return -1;
    }
    // An unchanged limit raises no event and starts no step, so applySpeedLimit__ may be called
    // freely.
    if (limit == speedLimit__) {
        return 0;
    }
    speedLimit__ = limit;
    raiseEvent_(TRAIN_EVENT_SPEED_LIMIT_CHANGED);
    // The new limit acts in this very cycle. A limit set by what the step
    // in progress reported acts in the next one: a step from inside it
    // would report again, and the trackers answer with limits, without end.
    if (placedOnTrackplan__ && !calculatingPosition__) {
        calculatePosition();
    }
    return 0;
}

// Stores a limit under its cause and applies the result. There is one limit per cause, so a second
// call replaces the first. A conflict is different: its limit is only checked for validity, and
// the stop is requested and later stored as 0 km/h.
int Train::setSpeedLimit(const Velocity& limit, train_speedlimit_cause_t cause)
{
    if (!limit.isValid()) {
        return -1;
    }
    // Has to run before the map changes, as it keeps the signal limit that was valid until now.
    storeSpeedLimitSetBySignal__();
    // A train on the move with a known block length only notes the request. The next
    // setActualLineLengthBlock arms it, and the zero limit follows once the stop point is within
    // braking distance.
    if (cause == TRAIN_SPEEDLIMIT_CAUSE_CONFLICT) {
        isSpeedLimitCauseBlkCnflRequested__ = true;
        // Without a length of its block a moving train cannot tell where to
        // stop before the conflict: it stops at once.
        if (isStopped() || !actualLineLengthBlock__.isValid()) {
            setSpeedLimitCausedByBlkCnfl__();
        }
        return 0;
    }
    speedLimits__[cause] = limit;
    applySpeedLimit__();
    if (cause == TRAIN_SPEEDLIMIT_CAUSE_SIGNAL) {
        raiseEvent_(TRAIN_EVENT_SIGNAL_SPEED_LIMIT_CHANGED);
    }
    return 0;
}

// Removes the limit of one cause and applies what is left. Calling it for a cause without a limit
// is allowed.
void Train::restoreSpeedLimit(train_speedlimit_cause_t cause)
{
    auto present = speedLimits__.find(cause);
    if (present != speedLimits__.end()) {
        storeSpeedLimitSetBySignal__();
        speedLimits__.erase(present);
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "speed limit erased, cause: %d",
               static_cast<int>(cause));
        if (cause == TRAIN_SPEEDLIMIT_CAUSE_SIGNAL) {
            raiseEvent_(TRAIN_EVENT_SIGNAL_SPEED_LIMIT_CHANGED);
        }
    }
    // Done even if no conflict limit is stored, since a requested stop may still be waiting for
    // its braking point. Request, arming flag and stop point are all dropped together, otherwise
    // the train would brake for a conflict that is over.
    if (cause == TRAIN_SPEEDLIMIT_CAUSE_CONFLICT) {
        isSpeedLimitCauseBlkCnflRequested__ = false;
        hasToBeSetSpeedLimitCauseBlkCnfl__ = false;
        isNOTsetSpeedLimitCausedByBlkCnfl__ = true;
        brakingDistanceSaveStopBlkCnfl__ = Length();
        lineLengthToSaveStopBlkCnfl__ = Length();
        distanceToCoverSaveStopBlkCnfl__ = Length();
    }
    applySpeedLimit__();
}

// Several restrictors can hold the train at the same time. They share one zero limit, and the set
// remembers who still needs it; the same id twice counts once.
int Train::setSpeedLimitMux(int restrictorID)
{
    LOGGER(static_cast<int>(muxSpeedRestrictors__.size()), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __FUNCTION__);
    muxSpeedRestrictors__.insert(restrictorID);
    setSpeedLimit(metresPerSecond(0.0), TRAIN_SPEEDLIMIT_CAUSE_MUX_SLEEPING_BLOCK);
    return 0;
}

void Train::restoreSpeedLimitMux(int restrictorID)
{
    LOGGER(static_cast<int>(muxSpeedRestrictors__.size()), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __FUNCTION__);
    muxSpeedRestrictors__.erase(restrictorID);
    // The limit goes with the last restrictor. With ids 3 and 5 in the set, releasing 3 keeps the
    // train at zero and releasing 5 lifts the limit.
    if (muxSpeedRestrictors__.empty()) {
        LOGGER("", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_MUX_SLEEPING_BLOCK);
    }
}

Velocity Train::getSpeedLimit() const { return speedLimit__; }

// Returns -1 km/h if no signal limits the speed, so a caller can tell that from a stop at 0 km/h.
Velocity Train::getSignalSpeedLimit() const
{
    const auto signal = speedLimits__.find(TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
    return signal != speedLimits__.end() ? signal->second : kmh(-1.0);
}

bool Train::isConflictCausingSpeedLimit() const { return speedLimits__.count(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT) != 0; }

bool Train::isSignalCausingSpeedLimit() const { return speedLimits__.count(TRAIN_SPEEDLIMIT_CAUSE_SIGNAL) != 0; }

bool Train::isSpeedLimitZeroSetBySignal() const
{
    return isSignalCausingSpeedLimit() && getSignalSpeedLimit().isZero();
}

// Tells whether the signal limit before the latest stored change was a stop. The -1 km/h of a
// missing limit does not count as zero.
bool Train::isOldSpeedLimitSetBySignalEqualZero() const { return oldSpeedLimitSetBySignal__.isZero(); }

void Train::storeSpeedLimitSetBySignal__() { oldSpeedLimitSetBySignal__ = getSignalSpeedLimit(); }

void Train::setSpeedLimitCausedByBlkCnfl__()
{
    // The zero limit is set once per conflict; restoreSpeedLimit clears the flag so that the next
    // conflict can set it again.
    if (!isNOTsetSpeedLimitCausedByBlkCnfl__) {
        return;
    }
    isNOTsetSpeedLimitCausedByBlkCnfl__ = false;
    speedLimits__[TRAIN_SPEEDLIMIT_CAUSE_CONFLICT] = kmh(0.0);
    applySpeedLimit__();
}

// Merges the stored limits into the one that acts. Without any limit the top speed applies.
void Train::applySpeedLimit__()
{
    if (speedLimits__.empty()) {
        setSpeedLimit(speedTop__);
        return;
    }
    // While shunting, the drive-on-sight limit replaces the search for the smallest one, so stored
    // signal and conflict limits do not count. A sleeping mux block does: with a restrictor
    // present the search below runs and finds its zero.
    if (shunt__ && muxSpeedRestrictors__.empty()) {
        setSpeedLimit(veloLimitDriveOnSight__);
        return;
    }
    // Starting from the top speed, no stored limit can raise the result above it. With a top speed
    // of 100 km/h and limits of 40 and 60 km/h the result is 40 km/h.
    Velocity limit = speedTop__;
    for (const auto& cause : speedLimits__) {
        if (cause.second < limit) {
            limit = cause.second;
        }
    }
    setSpeedLimit(limit);
}

// ---- direction ----

int Train::requestDrivingDirection(driving_direction_t direction)
{
    LOGGER("", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    int result = -1;
    // DCC and MM2 trains announce even their first direction. For other decoders the first one,
    // set while the direction is still unknown, is stored silently and the result stays -1.
    if (drivingDirection__ != DRIVING_DIRECTION_UNKNOWN || decType__ == DECODER_TYPE_DCC_TRAIN ||
        decType__ == DECODER_TYPE_MM2_TRAIN) {
        if (direction != drivingDirection__) {
            drivingDirection__ = direction;
            raiseEvent_(TRAIN_EVENT_DIRECTION_CHANGED);
            result = 0;
        }
    } else {
        drivingDirection__ = direction;
    }
    LOGGER("", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return result;
}

Train::driving_direction_t Train::drivingDirection() const { return drivingDirection__; }

// ---- objects ahead ----

void Train::setNextSignal__(Signal* signal)
{
    if (nextSignal__ != nullptr) {
        nextSignal__->unregisterObserver(this);
    }
    nextSignal__ = signal;
    if (nextSignal__ != nullptr) {
        nextSignal__->registerObserver(this);
    }
}

void Train::setNextSignal(Signal* signal)
{
    if (signal == nextSignal__) {
        return;
    }
    setNextSignal__(signal);
    // Without a signal the stored ways to it mean nothing. They are cleared first, so that the
    // recalculation finds no entry and leaves the length invalid.
    if (signal == nullptr) {
        inDelimiterIDsAndLengthToNextSignal__.clear();
        invalidateLineLength2xInDelimiterNextSignal__();
        setLineLengthToNextSignal__();
    }
    raiseEvent_(TRAIN_EVENT_NEXT_CHANGED);
}

// Sets the signal together with the ways to it. For the signal already set the call returns at
// once, and the lengths passed with it are not taken over.
void Train::setNextSignalAndLengthToIt(Signal* signal, const line_lengths_t& lengths,
                                       const line_length_t& lengthTwice)
{
    if (signal == nextSignal__) {
        return;
    }
    setNextSignal__(signal);
    // The lengths come before the speed limit, because setting the limit calculates braking
    // distances and compares them with the distance to the signal.
    setAllLineLengthsToNextSignal(lengths, lengthTwice);
    setNextSignalSpeedLimit__();
    raiseEvent_(TRAIN_EVENT_NEXT_CHANGED);
}

Signal* Train::getNextSignal() const { return nextSignal__; }

int Train::getNextSignalID() const { return nextSignal__ != nullptr ? nextSignal__->getID() : 0; }

// Registration moves as for a signal, but processUpdate reacts to signals only, so a turnout's
// update changes nothing in the train.
void Train::setNextTurnout(Turnout* turnout)
{
    if (turnout == nextTurnout__) {
        return;
    }
    if (nextTurnout__ != nullptr) {
        nextTurnout__->unregisterObserver(this);
    }
    nextTurnout__ = turnout;
    if (nextTurnout__ != nullptr) {
        nextTurnout__->registerObserver(this);
    }
    raiseEvent_(TRAIN_EVENT_NEXT_CHANGED);
}

Turnout* Train::getNextTurnout() const { return nextTurnout__; }

int Train::getNextTurnoutID() const { return nextTurnout__ != nullptr ? nextTurnout__->getID() : 0; }

// Records which delimiter was passed and which comes next. The same next delimiter counts as no
// news, even with a different last one.
void Train::setNextLastIsolatorId(int nextDelimiterId, int lastDelimiterId)
{
    if (nextDelimiterId == nextIsolatorId__) {
        return;
    }
    // The way round from a twice-used entry delimiter counts until the next one.
    invalidateLineLength2xInDelimiterNextSignal__();
    lastDelimiterId__ = lastDelimiterId;
    nextIsolatorId__ = nextDelimiterId;
    // The way to the signal is looked up by the last delimiter, so this has to follow the
    // assignment above.
    setLineLengthToNextSignal__();
    raiseEvent_(TRAIN_EVENT_NEXT_ISOLATOR_CHANGED);
}

int Train::getNextIsolatorId() const { return nextIsolatorId__; }

int Train::getLastDelimiterId() const { return lastDelimiterId__; }

void Train::setSegmentID(int id)
{
    if (id == segmentID__) {
        return;
    }
    segmentID__ = id;
    raiseEvent_(TRAIN_EVENT_SEGMENT_CHANGED);
}

int Train::getSegmentID() const { return segmentID__; }

void Train::setLastBlockLocalID(int id)
{
    if (id == lastBlockLocalID__) {
        return;
    }
    lastBlockLocalID__ = id;
    raiseEvent_(TRAIN_EVENT_LAST_BLOCK_CHANGED);
}

int Train::getLastBlockLocalID() const { return lastBlockLocalID__; }

void Train::setStartEndTrackSegmentElementIDs(const std::pair<int, int>& ids)
{
    startEndTrackSegmentElementIDs__ = ids;
    raiseEvent_(TRAIN_EVENT_TRACKSEGMENT_CHANGED);
}

std::pair<int, int> Train::getStartEndTrackSegmentElementIDs() const { return startEndTrackSegmentElementIDs__; }

// ---- calibration ----

void Train::setVTrain1kmhMRwS(const Velocity& velocity)
{
    if (!velocity.isGreaterThenZero()) {
        return;
    }
    vTrain1kmhMRwS__ = velocity;
    calculateAccelDecelMRwS__();
}

void Train::setVTrainSpeedTopMRwS(const Velocity& velocity)
{
    if (!velocity.isGreaterThenZero()) {
        return;
    }
    vTrainSpeedTopMRwS__ = velocity;
    calculateAccelDecelMRwS__();
}

void Train::setPwmAtVTrain1kmhMRwS(int pwm) { pwmAtVTrain1kmhMRwS__ = pwm; }

void Train::setPwmAtVTrainSpeedTopMRwS(int pwm) { pwmAtVTrainSpeedTopMRwS__ = pwm; }

Velocity Train::getVTrain1kmhMRwS() const { return vTrain1kmhMRwS__; }

int Train::getPwmAtVTrain1kmhMRwS() const { return pwmAtVTrain1kmhMRwS__; }

Velocity Train::getVTrainSpeedTopMRwS() const { return vTrainSpeedTopMRwS__; }

int Train::getPwmAtVTrainSpeedTopMRwS() const { return pwmAtVTrainSpeedTopMRwS__; }

bool Train::isPwmCurrentEqualPwmAtVTrainSpeedTopMRwS() const { return pwmCurrent__ == pwmAtVTrainSpeedTopMRwS__; }

// Takes over a measured speed in mm/s. With useVeloAsRef it also becomes a calibration point,
// provided the nominal speed is exactly the top speed or exactly 1 km/h; at other speeds there is
// no point to attach it to.
void Train::setVTrainMRwS(double veloMRwS, bool useVeloAsRef)
{
    const Velocity measured(veloMRwS, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND);
    movement__.setVelocityMRwS(measured);
    if (!useVeloAsRef) {
        return;
    }
    if (speed() == speedTop__) {
        vTrainSpeedTopMRwS__ = measured;
        pwmCurrent__ = pwmAtVTrainSpeedTopMRwS__;
    } else if (speed() == VTRAIN1KMH__) {
        vTrain1kmhMRwS__ = measured;
        pwmCurrent__ = pwmAtVTrain1kmhMRwS__;
    } else {
        return;
    }
    calculateAccelDecelMRwS__();
    raiseEvent_(TRAIN_EVENT_VELO_PWM_AT_V1KMH_VTOP_CHANGED);
}

// Derives the factor from nominal to measured speed as the slope between the two calibration
// points. With a top speed of 101 km/h and measured 65 and 220 mm/s, 0.155 m/s are divided by
// 27.78 m/s, which gives about 0.0056; a nominal 1 m/s² then becomes about 5.6 mm/s².
void Train::calculateAccelDecelMRwS__()
{
    if (!vTrain1kmhMRwS__.isGreaterThenZero() || !vTrainSpeedTopMRwS__.isGreaterThenZero()) {
        return;
    }
    const double nominalRange = speedTop__.getSi() - VTRAIN1KMH__.getSi();
    if (nominalRange == 0.0) {
        // Both pairs stand for one nominal speed: nothing relates the measured
        // speed to the nominal one, so the train runs uncalibrated.
        LOGGER("top speed equals 1 km/h: train runs uncalibrated", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        vFactorMRwSToKmh__ = 0.0;
        accelMRwS__ = Acceleration();
        decelMRwS__ = Acceleration();
        return;
    }
    // The absolute value keeps the factor from turning negative when the top speed is below 1
    // km/h, as it is before one has been set.
    vFactorMRwSToKmh__ = std::fabs((vTrainSpeedTopMRwS__.getSi() - vTrain1kmhMRwS__.getSi()) / nominalRange);
    accelMRwS__ = accelerationMax__ * vFactorMRwSToKmh__;
    decelMRwS__ = decelerationMax__ * vFactorMRwSToKmh__;
}

// ---- restoring after start-up ----

void Train::setInitialSegmentID(int id)
{
    segmentID__ = id;
    initialTrainValues__.segmentID = id;
}

void Train::setInitialLastBlockLocalID(int id)
{
    lastBlockLocalID__ = id;
    initialTrainValues__.lastBlockLocalID = id;
}

// Only the record is filled here; the live distance follows in
// initializeLengthMRwSSetActLineLengthBlock.
void Train::setInitialNextDelimIdDistToCover(int nextDelimiterID, const Length& distToCover)
{
    initialTrainValues__.nextDelimiterID = nextDelimiterID;
    initialTrainValues__.distToCoverBlock = distToCover;
}

void Train::setInitialSignalSpeedLimit(const Velocity& limit) { initialTrainValues__.signalSpeedLimit = limit; }

void Train::resetInitialTrainValues() { initialTrainValues__ = initial_train_vaules_db_t(); }

// The record may be used only where it was made: segment, last block and next delimiter must all
// agree, and none of the stored ids may be zero.
bool Train::isAtStoredSpot__(int nextDelimiterID) const
{
    const initial_train_vaules_db_t& stored = initialTrainValues__;
    return stored.segmentID != 0 && stored.lastBlockLocalID != 0 && stored.nextDelimiterID != 0 &&
           stored.segmentID == segmentID__ && stored.lastBlockLocalID == lastBlockLocalID__ &&
           stored.nextDelimiterID == nextDelimiterID;
}

// Restores the position inside the block from the distance that was left. In a block of 1000 mm
// with 400 mm to cover the train stands at 600 mm. If the stored distance is longer than the
// block, or the result is invalid, it starts at 0.
void Train::initializeLengthMRwSSetActLineLengthBlock(int nextDelimIdForActualLineLength,
                                                      const Length& actualLineLengthBlock)
{
    if (isAtStoredSpot__(nextDelimIdForActualLineLength)) {
        const Length travelled = actualLineLengthBlock - initialTrainValues__.distToCoverBlock;
        movement__.setLineLengthMRwS(travelled.isValid() && travelled.isGreaterThenOrEqualZero() ? travelled
                                                                                                : metres(0.0));
    }
    // Comes after the position, because it derives the distances left from it.
    setActualLineLengthBlock(actualLineLengthBlock);
}

// Restores the signal limit if the train is at its stored spot. A stored stop is taken over only
// if the signal still shows stop; a positive limit needs a valid limit of the next signal.
// Otherwise just the event is raised and no limit is set.
void Train::initializeSignalSpeedLimit(bool signalInSameBlockAsTrain, int lastDelimiterID,
                                       const Length& lengthInDelimToSignal)
{
    const Velocity storedLimit = initialTrainValues__.signalSpeedLimit;
    if (!isAtStoredSpot__(nextIsolatorId__) || !nextSignalSpeedLimit__.isValid() || !storedLimit.isValid() ||
        storedLimit.isLesserThenZero() || !(storedLimit.isGreaterThenZero() || nextSignalSpeedLimit__.isZero())) {
        raiseEvent_(TRAIN_EVENT_SIGNAL_SPEED_LIMIT_CHANGED);
        return;
    }
    setSpeedLimit(storedLimit, TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
    if (!(nextSignalSpeedLimit__.isZero() && storedLimit.isZero())) {
        return;
    }
    // The train was held by this signal.
    nextSignalBrakeActivated__ = true;
    // A restored position may lie beyond the signal that held the train. It is put back to 1 mm
    // before the signal, so that the signal does not count as reached and the distance to it stays
    // positive.
    if (signalInSameBlockAsTrain && lastDelimiterID != 0 && movement__.getLineLengthMRwS() > lengthInDelimToSignal) {
        movement__.setLineLengthMRwS(lengthInDelimToSignal - Length(1.0, physics::LENGTH_UNIT_MILLIMETER));
        calculateDistanceToCoverBlock__();
        raiseEvent_(TRAIN_EVENT_DIST_TO_COVER_BLK_CHANGED);
        inDelimiterIDsAndLengthToNextSignal__.clear();
        inDelimiterIDsAndLengthToNextSignal__[lastDelimiterID] = lengthInDelimToSignal;
        invalidateLineLength2xInDelimiterNextSignal__();
        setLineLengthToNextSignal__();
    }
}

// Brings a train that was put on a block by hand to a known state: at rest, with nothing ahead and
// without limits from a conflict or a signal. Limits of other causes stay.
void Train::initializeTrainAfterPlaceOnBlock()
{
    setNextSignal(nullptr);
    setNextTurnout(nullptr);
    hardSetSpeed(metresPerSecond(0.0));
    setSpeedTargetAndRaiseEvent(metresPerSecond(0.0));
    initOrSpeedTargetWasNotZero__ = true;
    restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
    restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_SIGNAL);
    // Stays after the restores, since they store the signal limit they are about to remove as the
    // old one.
    oldSpeedLimitSetBySignal__ = kmh(-1.0);
}

// Called by observed objects. A signal whose latest event is a state change makes the train read
// its speed limit again, which recalculates the braking distances; anything else is ignored.
void Train::processUpdate(Observable* observable)
{
    LOGGER("TRAIN DIRECT UPDATE", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    Signal* signal = dynamic_cast<Signal*>(observable);
    if (signal == nullptr) {
        return;
    }
    const ActingEvent* event = signal->getLastEvent(0);
    if (event != nullptr && event->get() == ACTING_EVENT_STATE_CHANGED) {
        setNextSignalSpeedLimit__();
    }
}

// ---- kinematics: one time step ----

void Train::calculatePosition()
{
    calculatingPosition__ = true;
    calculatePositionStep__();
    calculatingPosition__ = false;
}

// The order matters: the acceleration is chosen from the speed before the step, the movement then
// advances with it, and the PWM integral uses the speed after it. Distances and brake checks
// follow with the new position.
void Train::calculatePositionStep__()
{
    const Time dt = timeStepper__.step(true);
    viewDt__ = viewDt__ + dt;
    setAccelerationDeceleration__(dt);
    movement__.step(dt);
    integratePWM(dt);

    // Compares with the last published position, not with that of the previous step. A train that
    // stops between two publications therefore stays in this branch until its final position has
    // been published.
    if (movement__.getLineLengthMRwS() != lastSentDistance__) {
        calculateDistanceToCoverBlock__();
        calculateDistanceToCoverNextSignal__();
        calculateDistanceToCoverSaveStopBlkCnfl__();
        if (movement__.isAccelerationATNotZero()) {
            raiseEvent_(TRAIN_EVENT_SPEED_CHANGED);
            // Comes before the check for points of interest, so that the check compares with
            // braking distances for the present speed.
            adjustBrakingDistances__();
        }
        determineNextPointOfInterest__();
        initOrSpeedTargetWasNotZero__ = true;
        if (viewDt__.getSi() > VIEW_POSITION_UPDATE_RATE_S) {
            publishPosition__();
        }
    } else if (initOrSpeedTargetWasNotZero__) {
        // Come to rest: tell once more, then stay quiet.
        initOrSpeedTargetWasNotZero__ = false;
        raiseEvent_(TRAIN_EVENT_SPEED_CHANGED);
        raiseEvent_(TRAIN_EVENT_UPDATE_POS_DIST_TO_COVER_IN_ANY_CASE);
        publishPosition__();
    }
}

// Remembering the position here is what lets the next step see whether the train has moved since.
void Train::publishPosition__()
{
    lastSentDistance__ = movement__.getLineLengthMRwS();
    raiseEvent_(TRAIN_EVENT_POSITION_UPDATED);
    raiseEvent_(TRAIN_EVENT_DIST_TO_COVER_BLK_CHANGED);
    viewDt__ = Time(0.0, physics::TIME_UNIT_SECONDS);
}

void Train::setAccelerationDeceleration__(const Time& dt)
{
    const det_accel_decel_result_t accelerations = determineAccelerationDeceleration__(dt);
    movement__.setAccelerationAT(accelerations.aAT);
    movement__.setAccelerationMRwS(accelerations.aMRwS);
}

// Chooses the accelerations for one step towards the lower of limit and target. The nominal speed
// decides; the measured acceleration follows by the calibration factor. Setting accelerations is
// left to the caller, but at start and at rest the speeds are set here directly.
Train::det_accel_decel_result_t Train::determineAccelerationDeceleration__(const Time& dt)
{
    det_accel_decel_result_t result;
    const Velocity current = speed();
    const Velocity desired = speedLimit__ < speedTarget__ ? speedLimit__ : speedTarget__;

    if (desired != current) {
        const Velocity diff = desired - current;
        Acceleration limitAT;
        Acceleration limitMRwS;
        if (diff.isLesserThenZero()) {
            // A valid short-stop deceleration replaces the normal one for any slowing down, not
            // just for the stop that caused it.
            if (decelMRwSShortStop__.isValid()) {
                limitAT = decelerationShortStop__ * -1.0;
                limitMRwS = decelMRwSShortStop__ * -1.0;
            } else {
                limitAT = decelerationMax__ * -1.0;
                limitMRwS = decelMRwS__ * -1.0;
            }
        } else {
            limitAT = accelerationMax__;
            limitMRwS = accelMRwS__;
            // A train that speeds up again has given up its short stop, so the next braking starts
            // with the normal deceleration.
            decelMRwSShortStop__ = Acceleration();
            decelerationShortStop__ = Acceleration();
        }
        // The acceleration that reaches the desired speed in this step.
        result.aAT = diff.differentiate(dt);
        // Both sides are compared without sign, so one test serves for speeding up and slowing
        // down. From 50 to 40 km/h in 0.1 s would take -100 km/h per second; with a limit of 10
        // the step uses -10. At 40.5 km/h only -5 is needed, and the step lands exactly on 40.
        if (result.aAT.abs() > limitAT.abs()) {
            result.aAT = limitAT;
            result.aMRwS = limitMRwS;
        } else {
            result.aMRwS = result.aAT * vFactorMRwSToKmh__;
        }
        if (!decelMRwS__.isValid()) {
            // Not calibrated: the train moves in the nominal world only.
            result.aMRwS = metresPerSecondSquared(0.0);
        } else if (currentSpeedIsZero__) {
            // A starting train moves at once with its measured speed at 1 km/h.
            currentSpeedIsZero__ = false;
            movement__.setVelocityMRwS(vTrain1kmhMRwS__);
        }
    } else if (desired.isZero()) {
        // The measured speed is integrated separately and need not reach zero together with the
        // nominal one, so both are set to zero here. The flag makes the next start begin with the
        // measured speed at 1 km/h.
        currentSpeedIsZero__ = true;
        result.aAT = metresPerSecondSquared(0.0);
        result.aMRwS = metresPerSecondSquared(0.0);
        movement__.setVelocityAT(metresPerSecond(0.0));
        movement__.setVelocityMRwS(metresPerSecond(0.0));
    } else {
        result.aAT = metresPerSecondSquared(0.0);
        result.aMRwS = metresPerSecondSquared(0.0);
    }
    return result;
}

// ---- kinematics: PWM ----

void Train::integratePWM(const Time& dt)
{
    const double seconds = dt.getSi();
    const int pwm = calculatePWM();
    integragtedPWM__ += pwm * seconds;
    pwmSinceSegmentChange__ += pwm * seconds;
    timeIntegrated__ += seconds;
}

// Maps the nominal speed linearly onto the range from pwmMin to pwmMax; below 1 km/h the result is
// 0. With limits of 100 and 900 and a top speed of 100 km/h, 50 km/h gives 100 + 800 * 0.5 = 500.
// It also updates the current value and marks a change, so it is no plain getter.
int Train::calculatePWM()
{
    const double speedKmh = speed().get(physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
    const double topKmh = speedTop__.get(physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
    int pwm = 0;
    if (speedKmh >= 1.0) {
        // Without a positive top speed every speed lies beyond it.
        double value = pwmMax;
        if (topKmh > 0.0) {
            value = pwmMin + std::trunc((static_cast<double>(pwmMax) - pwmMin) * (speedKmh / topKmh));
        }
        // A speed above the top speed would lead beyond the range, for example after the top speed
        // was lowered while driving.
        if (value > pwmMax) {
            value = pwmMax;
        }
        if (value < pwmMin) {
            value = pwmMin;
        }
        pwm = static_cast<int>(value);
    }
    pwmCurrent__ = pwm;
    if (pwm != pwmLast__) {
        pwmLast__ = pwm;
        pwmChanged__ = true;
    }
    return pwm;
}

// Sets the integrals and restarts the integrated time. The PWM value that drives the train is not
// touched.
void Train::setPWM(double pwm)
{
    integragtedPWM__ = pwm * PWM_INTEGRAL_UNIT;
    pwmSinceSegmentChange__ = pwm * PWM_INTEGRAL_UNIT;
    timeIntegrated__ = 0.0;
}

void Train::setPWMSinceLastSegment(double pwm) { pwmSinceSegmentChange__ = pwm * PWM_INTEGRAL_UNIT; }

double Train::pwmAfterPoint() const { return integragtedPWM__ / PWM_INTEGRAL_UNIT; }

double Train::pwmSinceLastSegment() const { return pwmSinceSegmentChange__ / PWM_INTEGRAL_UNIT; }

double Train::timeAfterPoint() const { return timeIntegrated__; }

// Reading clears the mark, so a change is reported to one caller once.
bool Train::hasPwmChanged()
{
    const bool changed = pwmChanged__;
    pwmChanged__ = false;
    return changed;
}

void Train::setPwmChanged(bool changed) { pwmChanged__ = changed; }

void Train::setPWMPerElement(double pwm) { pwmPerElement__ = pwm; }

double Train::getPWMPerElement() const { return pwmPerElement__; }

int Train::getStopWayInElements() const
{
    const int shortest = 2;
    // Without a value per element there is nothing to divide by, so the shortest way is returned.
    if (pwmPerElement__ == 0.0) {
        return shortest;
    }
    const double v = speed().getSi();
    const double deceleration = decelerationMax__.getSi();
    double timeToStop = 0.0;
    if (v != 0.0) {
        if (!(deceleration > 0.0)) {
            // A train that cannot brake needs all the way there is.
            return std::numeric_limits<int>::max();
        }
        timeToStop = v / deceleration;
    }
    // In double: the PWM limits come from a record and may span more than an int.
    const double current = pwmCurrent__;
    const double integral = current * 0.5 + (pwmMin + (current - pwmMin) * 0.5) * timeToStop;
    const double way = std::ceil(integral / PWM_INTEGRAL_UNIT / pwmPerElement__);
    // Written as a negation so that NaN also ends here; converting it to int would be undefined.
    if (!(way > shortest)) {
        return shortest;
    }
    // Has to come before the cast, because a double beyond the range of int must not be converted.
    if (way >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(way);
}

physics::Movement* Train::getMovement() { return &movement__; }

// ---- kinematics: position and distances ----

void Train::setTrainPositionToZero()
{
    setPWM(0.0);
    movement__.setLineLengthMRwS(metres(0.0));
}

// Measures the position from the other end of the block after a change of direction: 300 mm into a
// block of 1000 mm becomes 700 mm. If the result is invalid the position becomes 0.
void Train::setTrainPositionReversed()
{
    setPWM(0.0);
    const Length reversed = actualLineLengthBlock__ - getDistanceInDelimiterToTrainPositionMRwS();
    movement__.setLineLengthMRwS(reversed.isValid() ? reversed : metres(0.0));
    calculateDistanceToCoverBlock__();
}

// Places the train as far behind the delimiter as it has run since passing it. The present speed
// is the one at the end of that time, hence the minus sign: with 0.1 m/s, 0.02 m/s² and 2 s the
// mean speed is 0.08 m/s and the distance 0.16 m.
void Train::setTrainPosAfterElapsedTime(const Time& elapsed)
{
    const double t = elapsed.getSi();
    const double v = movement__.getVelocityMRwS().getSi();
    const double a = movement__.getAccelerationMRwS().getSi();
    // The mean speed over the elapsed time at the present acceleration.
    const double distance = a == 0.0 ? v * t : (v - 0.5 * a * t) * t;
    movement__.setLineLengthMRwS(metres(distance));
    calculateDistanceToCoverBlock__();
    calculateDistanceToCoverNextSignal__();
    calculateBrakingDistances__();
}

// Takes over the length of the block the train is in and derives what depends on it. A conflict
// stop requested earlier is armed here and thus aims at a point in this block.
void Train::setActualLineLengthBlock(const Length& length)
{
    actualLineLengthBlock__ = length;
    if (isSpeedLimitCauseBlkCnflRequested__) {
        hasToBeSetSpeedLimitCauseBlkCnfl__ = true;
    }
    // The stop point is needed for the distance to it, and that distance for the choice of a short
    // stop, so these three calls keep their order.
    calculateLineLengthToSaveStoptBlkCnfl__();
    calculateDistanceToCoverSaveStopBlkCnfl__();
    calculateBrakingDistances__();
    // A conflict stop in a block of unknown length has no stop point.
    if (hasToBeSetSpeedLimitCauseBlkCnfl__ && !distanceToCoverSaveStopBlkCnfl__.isValid()) {
        setSpeedLimitCausedByBlkCnfl__();
    }
    const double before = distanceToCoverBlock__.getSi();
    calculateDistanceToCoverBlock__();
    if (distanceToCoverBlock__.getSi() != before) {
        raiseEvent_(TRAIN_EVENT_DIST_TO_COVER_BLK_CHANGED);
    }
}

// Position within the block, capped at a known positive block length. A train that has run 1020 mm
// in a block of 1000 mm counts as standing at its end, so the distance left in the block does not
// turn negative.
Length Train::getDistanceInDelimiterToTrainPositionMRwS() const
{
    const Length travelled = movement__.getLineLengthMRwS();
    if (actualLineLengthBlock__.isGreaterThenZero() && actualLineLengthBlock__ < travelled) {
        return actualLineLengthBlock__;
    }
    return travelled;
}

void Train::calculateDistanceToCoverBlock__()
{
    distanceToCoverBlock__ = actualLineLengthBlock__.isValid()
                                 ? actualLineLengthBlock__ - getDistanceInDelimiterToTrainPositionMRwS()
                                 : Length();
}

// May turn negative: with the signal at 800 mm and the train at 1000 mm it is -200 mm, which
// counts as signal reached.
void Train::calculateDistanceToCoverNextSignal__()
{
    distanceToCoverNextSignal__ = lineLengthToNextSignal__.isValid()
                                      ? lineLengthToNextSignal__ - getDistanceInDelimiterToTrainPositionMRwS()
                                      : Length();
}

// Puts the conflict stop one standard element before the end of the block. With elements of 100 mm
// a block of 900 mm gives 800 mm; a block shorter than one element gives 0.
void Train::calculateLineLengthToSaveStoptBlkCnfl__()
{
    if (!hasToBeSetSpeedLimitCauseBlkCnfl__) {
        return;
    }
    if (!actualLineLengthBlock__.isValid()) {
        lineLengthToSaveStopBlkCnfl__ = Length();
        return;
    }
    const Length element(Settings::getInstance()->getStandardElementLengthInMm(),
                         physics::LENGTH_UNIT_MILLIMETER);
    const Length stopPoint = actualLineLengthBlock__ - element;
    lineLengthToSaveStopBlkCnfl__ = stopPoint.isLesserThenZero() ? metres(0.0) : stopPoint;
}

void Train::calculateDistanceToCoverSaveStopBlkCnfl__()
{
    if (!hasToBeSetSpeedLimitCauseBlkCnfl__) {
        return;
    }
    distanceToCoverSaveStopBlkCnfl__ = lineLengthToSaveStopBlkCnfl__.isValid()
                                           ? lineLengthToSaveStopBlkCnfl__ - getDistanceInDelimiterToTrainPositionMRwS()
                                           : Length();
}

// New ways mean a new approach, so the mark that braking has begun is cleared and the tracker can
// be asked again.
void Train::setAllLineLengthsToNextSignal(const line_lengths_t& lengths, const line_length_t& lengthTwice)
{
    inDelimiterIDsAndLengthToNextSignal__ = lengths;
    lineLength2xInDelimiterNextSignal__ = lengthTwice;
    nextSignalBrakeActivated__ = false;
    setLineLengthToNextSignal__();
}

// Picks the way to the signal that starts at the last delimiter. Delimiter id 0 or one without an
// entry leaves the length invalid, and the tests for it then do not fire.
void Train::setLineLengthToNextSignal__()
{
    if (lastDelimiterId__ == 0) {
        lineLengthToNextSignal__ = Length();
        return;
    }
    const auto entry = inDelimiterIDsAndLengthToNextSignal__.find(lastDelimiterId__);
    if (lastDelimiterId__ == lineLength2xInDelimiterNextSignal__.first &&
        lineLength2xInDelimiterNextSignal__.second.isValid() &&
        inDelimiterIDsAndLengthToNextSignal__.count(ID_LINE_LENGTH_2x_INDELIMITER_NEXT_SIGNAL) != 0) {
        // The entry delimiter lies twice on the way: the way round counts.
        lineLengthToNextSignal__ = lineLength2xInDelimiterNextSignal__.second;
    } else if (entry != inDelimiterIDsAndLengthToNextSignal__.end()) {
        lineLengthToNextSignal__ = entry->second;
    } else {
        lineLengthToNextSignal__ = Length();
    }
    calculateDistanceToCoverNextSignal__();
}

void Train::invalidateLineLength2xInDelimiterNextSignal__()
{
    lineLength2xInDelimiterNextSignal__ = line_length_t(ID_LINE_LENGTH_2x_INDELIMITER_NEXT_SIGNAL, Length());
}

Length Train::getLineLengthFromInDelimiterToSignal() const { return lineLengthToNextSignal__; }

Length Train::getDistanceToCoverBlock() const { return distanceToCoverBlock__; }

bool Train::isNextSignalBrakeActivated() const { return nextSignalBrakeActivated__; }

// Zero or less counts as reached. An unknown distance does not.
bool Train::isNextSignalPositionReached() const
{
    return distanceToCoverNextSignal__.isValid() && !distanceToCoverNextSignal__.isGreaterThenZero();
}

bool Train::isLineLengthToNextSignalNotValid() const { return !distanceToCoverNextSignal__.isValid(); }

// At the end of a block the calculated position may lag behind the real one. If the signal lies
// before that end, the position is moved there, which makes the distance to the signal negative
// and lets the check below treat the signal as reached.
void Train::reachedEndOfBlockCheckSignal()
{
    if (!lineLengthToNextSignal__.isValid() || !actualLineLengthBlock__.isValid() ||
        !(lineLengthToNextSignal__ < actualLineLengthBlock__)) {
        return;
    }
    // The next signal lies inside the block, so the train has reached it.
    movement__.setLineLengthMRwS(actualLineLengthBlock__);
    calculateDistanceToCoverNextSignal__();
    determineNextPointOfInterest__();
}

void Train::resetDistToCoverAndLineLengths()
{
    LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Zug %d: Streckenlängen zurücksetzen", id__);
    actualLineLengthBlock__ = Length();
    distanceToCoverBlock__ = Length();
    movement__.setLineLengthMRwS(metres(0.0));
    raiseEvent_(TRAIN_EVENT_DIST_TO_COVER_BLK_CHANGED);
}

// Reports the short-stop deceleration while one is valid, otherwise the normal maximum, the same
// choice that the time step makes when slowing down.
double Train::getUsedDecelerationKmhPerSec() const
{
    const Acceleration& used = decelerationShortStop__.isValid() ? decelerationShortStop__ : decelerationMax__;
    return used.get(physics::ACCELERATION_UNIT_KILOMETER_PER_HOUR_PER_SECOND);
}

void Train::raiseEventPositionUpdated() { raiseEvent_(TRAIN_EVENT_POSITION_UPDATED); }

// ---- kinematics: braking ----

Velocity Train::calculateSpeedMRwSForSpeedKmh__(const Velocity& nominal) const
{
    // Standstill is the same in both worlds. The calibration line does not have to pass through
    // zero, so it is not used here.
    if (nominal.isZero()) {
        return metresPerSecond(0.0);
    }
    if (!accelMRwS__.isValid()) {
        return Velocity();
    }
    // A nominal change of speed becomes a measured one by the calibration
    // factor (the measured acceleration over the nominal one), which also
    // holds for a train whose acceleration is zero.
    const double change = (nominal - speed()).abs().getSi() * vFactorMRwSToKmh__;
    const double measured = getSpeedMRwS().getSi();
    return metresPerSecond(nominal > speed() ? measured + change : measured - change);
}

double Train::calculateVSquareActualLimited__(double v, double vLimited) const
{
    // Equals v² - vLimited², the part of the square that braking has to remove: 0.2 and 0.1 m/s
    // give 0.03.
    return std::fabs((v + vLimited) * (v - vLimited));
}

bool Train::isNextSignalShowingStop__() const
{
    return nextSignalSpeedLimit__.isValid() && nextSignalSpeedLimit__.isZero();
}

void Train::invalidateBrakingDistances__()
{
    brakingDistanceSignal__ = Length();
    brakingDistanceSaveStopBlkCnfl__ = Length();
    decelMRwSShortStop__ = Acceleration();
    decelerationShortStop__ = Acceleration();
}

// Calculates the ways needed to slow down for the next signal and to stop for a conflict, both in
// measured values. If the way left is shorter, it sets a harder short-stop deceleration. When
// neither case applies, earlier results are dropped.
void Train::calculateBrakingDistances__()
{
    const double v = getSpeedMRwS().getSi();
    const double a = decelMRwS__.getSi();
    if (nextSignalSpeedLimit__.isValid() || hasToBeSetSpeedLimitCauseBlkCnfl__) {
        const double vLimited =
            nextSignalSpeedLimit__.isValid() ? calculateSpeedMRwSForSpeedKmh__(nextSignalSpeedLimit__).getSi() : v;
        const bool limitedBySignal = vLimited < v;
        if (a != 0.0 && (limitedBySignal || hasToBeSetSpeedLimitCauseBlkCnfl__)) {
            const double margin = v * (isDigital() ? BRAKE_REACTION_TIME_DIGITAL_S : BRAKE_REACTION_TIME_S);
            double vSquare = 0.0;
            if (limitedBySignal) {
                vSquare = calculateVSquareActualLimited__(v, vLimited);
                // Way of braking plus the way run during the reaction time. From 0.2 m/s to zero
                // at 0.05 m/s² takes 0.4 m; with 0.2 m of margin the distance is 0.6 m.
                brakingDistanceSignal__ = metres(vSquare / (2.0 * a) + margin);
            } else {
                brakingDistanceSignal__ = Length();
            }

            if (hasToBeSetSpeedLimitCauseBlkCnfl__) {
                if (isNextSignalShowingStop__() && lineLengthToNextSignal__.isValid() &&
                    !(lineLengthToNextSignal__ > actualLineLengthBlock__)) {
                    // The stopping signal lies in this block: brake towards it
                    // rather than hold a zero limit.
                    if (!nextSignalBrakeActivated__ && !isNOTsetSpeedLimitCausedByBlkCnfl__) {
                        restoreSpeedLimit(TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
                        setSpeedLimit(metresPerSecond(0.0), TRAIN_SPEEDLIMIT_CAUSE_CONFLICT);
                        // The restore above also cleared the arming flag, and the new request
                        // alone does not set it. Without this line the conflict stop would wait
                        // for the next block.
                        hasToBeSetSpeedLimitCauseBlkCnfl__ = true;
                    }
                    // Signal and conflict then share one stop point, so the train does not stop at
                    // two places.
                    lineLengthToSaveStopBlkCnfl__ = lineLengthToNextSignal__;
                } else {
                    calculateLineLengthToSaveStoptBlkCnfl__();
                }
                calculateDistanceToCoverSaveStopBlkCnfl__();
                // A conflict ends at standstill, so the whole square of the speed has to go,
                // whatever the signal allows.
                vSquare = v * v;
                brakingDistanceSaveStopBlkCnfl__ = metres(vSquare / (2.0 * a) + margin);
            } else {
                brakingDistanceSaveStopBlkCnfl__ = Length();
            }

            const bool shortSignal = limitedBySignal && distanceToCoverNextSignal__.isValid() &&
                                     distanceToCoverNextSignal__ < brakingDistanceSignal__;
            const bool shortConflict = hasToBeSetSpeedLimitCauseBlkCnfl__ &&
                                       distanceToCoverSaveStopBlkCnfl__.isValid() &&
                                       distanceToCoverSaveStopBlkCnfl__ < brakingDistanceSaveStopBlkCnfl__;
            if (vSquare > 0.0 && (shortSignal || shortConflict)) {
                const double toSignal =
                    distanceToCoverNextSignal__.isValid() ? distanceToCoverNextSignal__.getSi() : 0.0;
                const double toConflict =
                    distanceToCoverSaveStopBlkCnfl__.isValid() ? distanceToCoverSaveStopBlkCnfl__.getSi() : 0.0;
                // The smallest positive value stands for "no way left". It avoids a division by
                // zero, and the huge result is cut to the maximum deceleration.
                double stopWay = std::numeric_limits<double>::min();
                if (toSignal >= 0.0 && toConflict >= 0.0) {
                    double distance = toConflict;
                    // The conflict's stop point is the default. The signal's distance is taken if
                    // only the signal is short, or if both are and the signal lies no farther than
                    // the end of the block.
                    if (shortSignal && !shortConflict) {
                        distance = toSignal;
                    } else if (shortSignal && !(lineLengthToNextSignal__ > actualLineLengthBlock__)) {
                        distance = toSignal;
                    }
                    if (distance > margin) {
                        // The train runs through the margin before it brakes, so that part is not
                        // available. With 0.5 m left and a margin of 0.2 m, a stop from 0.2 m/s
                        // has 0.3 m and needs about 0.067 m/s².
                        stopWay = distance - margin;
                    }
                }
                const double shortStop = limitedShortStopDeceleration(vSquare / (2.0 * stopWay));
                // The measured value comes from the measured way. Dividing by the factor gives the
                // nominal one, so both speeds fall in step.
                decelMRwSShortStop__ = metresPerSecondSquared(shortStop);
                decelerationShortStop__ =
                    metresPerSecondSquared(limitedShortStopDeceleration(shortStop / vFactorMRwSToKmh__));
                determineNextPointOfInterest__();
                if (nextSignalBrakeActivated__ && shortSignal) {
                    raiseEvent_(TRAIN_EVENT_SHORT_BRAKE_DISTANCE_CHANGED);
                }
            } else {
                decelMRwSShortStop__ = Acceleration();
                decelerationShortStop__ = Acceleration();
            }
            return;
        }
    }
    if (brakingDistanceSignal__.isValid() || brakingDistanceSaveStopBlkCnfl__.isValid()) {
        invalidateBrakingDistances__();
    }
}

// Follows a changing speed with new braking distances. Once braking for the signal has begun they
// are left as they are, unless a conflict stop is still due, because a falling speed would keep
// shifting the point already used.
void Train::adjustBrakingDistances__()
{
    const bool conflictStopDue = hasToBeSetSpeedLimitCauseBlkCnfl__ && isNOTsetSpeedLimitCausedByBlkCnfl__;
    if (nextSignalBrakeActivated__) {
        if (conflictStopDue) {
            calculateBrakingDistances__();
        }
    } else if (nextSignalSpeedLimit__.isValid() || conflictStopDue) {
        calculateBrakingDistances__();
    }
}

void Train::setNextSignalSpeedLimit__()
{
    // Invalid means that no limit is known: there is no signal, or it reports a negative one. Zero
    // is kept, since it means stop.
    nextSignalSpeedLimit__ = Velocity();
    if (nextSignal__ != nullptr) {
        const Velocity limit = nextSignal__->getSpeedLimit();
        if (limit.isGreaterThenOrEqualZero()) {
            nextSignalSpeedLimit__ = limit;
        }
    }
    calculateBrakingDistances__();
}

// Compares the ways left with the braking distances and starts what is due: braking for the
// signal, asking for the signal after it, or the conflict stop. It and calculateBrakingDistances__
// call each other.
void Train::determineNextPointOfInterest__()
{
    const Length oneMillimetre(1.0, physics::LENGTH_UNIT_MILLIMETER);
    if (!nextSignalBrakeActivated__ && distanceToCoverNextSignal__.isValid() && brakingDistanceSignal__.isValid() &&
        !(distanceToCoverNextSignal__ > brakingDistanceSignal__)) {
        // Set before the calls below: calculateBrakingDistances__ can come back here and would
        // otherwise enter this branch again. It also keeps the tracker from being asked twice for
        // one approach.
        nextSignalBrakeActivated__ = true;
        // If the train is already 1 mm or more inside the braking distance, normal braking would
        // end too late, so a short stop is calculated. With 600 mm needed and 598 mm left this
        // happens; with exactly 600 mm left it does not.
        if (!(distanceToCoverNextSignal__ + oneMillimetre > brakingDistanceSignal__)) {
            calculateBrakingDistances__();
        }
        if (tracker__ != nullptr) {
            tracker__->trainAskForBrakeAtSignal();
        }
    } else if (isNextSignalPositionReached() && nextSignal__ != nullptr &&
               (!nextSignalSpeedLimit__.isValid() || nextSignalSpeedLimit__.isNotZero() || shunt__) &&
               nextSignal__->getSignalType() != SIGNAL_TYPE_SIGNAL_31 && tracker__ != nullptr) {
        // Reached only for a signal the train may pass: one not showing stop, or any while
        // shunting, and not of the excluded type.
        tracker__->trainAskForNextSignal(nextSignal__);
    }

    if (hasToBeSetSpeedLimitCauseBlkCnfl__ && isNOTsetSpeedLimitCausedByBlkCnfl__ &&
        distanceToCoverSaveStopBlkCnfl__.isValid() && brakingDistanceSaveStopBlkCnfl__.isValid() &&
        !(distanceToCoverSaveStopBlkCnfl__ > brakingDistanceSaveStopBlkCnfl__)) {
        bool apply = true;
        if (isNextSignalShowingStop__() && lineLengthToNextSignal__.isValid() && actualLineLengthBlock__.isValid()) {
            // A stopping signal in this block stops the train by itself.
            apply = lineLengthToNextSignal__ > actualLineLengthBlock__;
        }
        if (apply) {
            // Sets its own flag before the limit, so this block is not entered again for the same
            // conflict when the calculation below comes back here.
            setSpeedLimitCausedByBlkCnfl__();
            if (!(distanceToCoverSaveStopBlkCnfl__ + oneMillimetre > brakingDistanceSaveStopBlkCnfl__)) {
                calculateBrakingDistances__();
            }
        }
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
