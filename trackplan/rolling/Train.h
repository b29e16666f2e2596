#ifndef NORVANE_TRACKPLAN_ROLLING_TRAIN_H
#define NORVANE_TRACKPLAN_ROLLING_TRAIN_H

#include <map>
#include <set>
#include <utility>

#include "physics/si/Length.h"
#include "physics/si/Time.h"
#include "physics/siDerived/Acceleration.h"
#include "physics/siDerived/Velocity.h"
#include "physics/states/Movement.h"
#include "physics/timing/TimeStepper.h"
#include "template/event/TEventGenerator.h"
#include "template/observer/IObserver.h"
#include "trackplan/position/TrackplanMicroPosition.h"
#include "trackplan/position/TrackplanPosition.h"
#include "trackplan/rolling/DecoderType.h"
#include "trackplan/rolling/ITrainTracker.h"
#include "trackplan/rolling/TrainEvent.h"
#include "trackplan/rolling/TrainSpeedLimitCause.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Signal;
class Turnout;

// One train as the plan manager drives and tracks it. It carries two kinds
// of speed: the nominal speed in km/h of the model world (top speed, target,
// limits, the PWM of the track supply) and the speed measured on the layout,
// derived from two calibration pairs, which moves the train through its
// block, towards its next signal and into its braking. Its tracker steps it
// once per cycle (calculatePosition); every change is raised as a train event.
class Train : public TEventGenerator<TrainEvent, train_event_t>, public IObserver {
public:
    enum driving_direction_t {
        DRIVING_DIRECTION_UNKNOWN = 0,
        DRIVING_DIRECTION_FORWARD = 1,
        DRIVING_DIRECTION_BACKWARD = 2
    };

    // What the train had when it was last stored, used once after start-up.
    struct initial_train_vaules_db_t {
        initial_train_vaules_db_t();
        int segmentID;
        int lastBlockLocalID;
        int nextDelimiterID;
        physics::Length distToCoverBlock;
        physics::Velocity signalSpeedLimit;
    };

    // The nominal and the measured acceleration of one time step.
    struct det_accel_decel_result_t {
        physics::Acceleration aAT;
        physics::Acceleration aMRwS;
    };

    typedef std::map<int, physics::Length> line_lengths_t;
    typedef std::pair<int, physics::Length> line_length_t;

    // Marker key of the line lengths: the entry delimiter lies twice on the
    // way to the next signal.
    static constexpr int ID_LINE_LENGTH_2x_INDELIMITER_NEXT_SIGNAL = -1;

    Train();
    ~Train() override;

    Train(const Train&) = delete;
    Train& operator=(const Train&) = delete;

    // PWM range of the track supply while driving.
    int pwmMin;
    int pwmMax;

    // Identity, flags and position.
    int getId() const;
    void setId(int id);
    // The tracker that follows the train, or null; not owned.
    void setTracker(ITrainTracker* tracker);
    void activate();
    void deactivate();
    void set(bool isSet);
    bool isSet() const;
    void setPlacedOnTrackplan(bool placed);
    bool isPlacedOnTrackplan() const;
    // Only a request (true) is raised.
    void displace(bool displace);
    // Raised on every call.
    void setDecType(decoder_type_t type);
    decoder_type_t getDecType() const;
    bool isDCAnalog() const;
    bool isDigital() const;
    // Shunting drives on sight at 10 km/h.
    void setShunt(bool shunt);
    bool isShunt() const;
    void setTrackplanPosition(const TrackplanPosition& position, const TrackplanMicroPosition& microPosition);
    TrackplanPosition position() const;
    TrackplanMicroPosition microPosition() const;
    // In metres.
    void setLength(double length);
    physics::Length length() const;

    // Speeds; an invalid velocity is refused with -1.
    int setTopSpeed(const physics::Velocity& topSpeed);
    double getTopSpeed(physics::velocity_unit_t unit) const;
    int setSpeedTarget(const physics::Velocity& target);
    // An invalid velocity is ignored.
    void setSpeedTargetAndRaiseEvent(const physics::Velocity& target);
    physics::Velocity getSpeedTarget() const;
    // The nominal speed at once; the measured speed is left.
    int hardSetSpeed(const physics::Velocity& speed);
    physics::Velocity speed() const;
    physics::Velocity getSpeedMRwS() const;
    bool isDriving() const;
    bool isStopped() const;
    bool isDrivingWithTopSpeed() const;
    // True stops the train at once; false does nothing.
    void emergencyStop(bool stop);
    // In km/h per second.
    void setMaxAcceleration(double acceleration);
    void setMaxDeceleration(double deceleration);

    // Speed limits. The effective limit is the smallest limit of all causes,
    // or the top speed without any; a limit for the conflict cause is always 0
    // and waits for the conflict stop point while the train moves.
    int setSpeedLimit(const physics::Velocity& limit);
    int setSpeedLimit(const physics::Velocity& limit, train_speedlimit_cause_t cause);
    void restoreSpeedLimit(train_speedlimit_cause_t cause);
    // Multiplexed supplies stop the train while any of them is switched off.
    int setSpeedLimitMux(int restrictorID);
    void restoreSpeedLimitMux(int restrictorID);
    physics::Velocity getSpeedLimit() const;
    // -1 km/h without a signal limit.
    physics::Velocity getSignalSpeedLimit() const;
    bool isConflictCausingSpeedLimit() const;
    bool isSignalCausingSpeedLimit() const;
    bool isSpeedLimitZeroSetBySignal() const;
    bool isOldSpeedLimitSetBySignalEqualZero() const;

    // An analog train takes its first direction silently (-1); 0 when the
    // direction changed, -1 otherwise.
    int requestDrivingDirection(driving_direction_t direction);
    driving_direction_t drivingDirection() const;

    // The objects ahead; the train observes its next signal and turnout.
    void setNextSignal(Signal* signal);
    void setNextSignalAndLengthToIt(Signal* signal, const line_lengths_t& lengths, const line_length_t& lengthTwice);
    Signal* getNextSignal() const;
    int getNextSignalID() const;
    void setNextTurnout(Turnout* turnout);
    Turnout* getNextTurnout() const;
    int getNextTurnoutID() const;
    void setNextLastIsolatorId(int nextDelimiterId, int lastDelimiterId);
    int getNextIsolatorId() const;
    int getLastDelimiterId() const;
    void setSegmentID(int id);
    int getSegmentID() const;
    void setLastBlockLocalID(int id);
    int getLastBlockLocalID() const;
    void setStartEndTrackSegmentElementIDs(const std::pair<int, int>& ids);
    std::pair<int, int> getStartEndTrackSegmentElementIDs() const;

    // Calibration: the measured speed at 1 km/h and at the top speed. A speed
    // not greater than zero is ignored.
    void setVTrain1kmhMRwS(const physics::Velocity& velocity);
    void setVTrainSpeedTopMRwS(const physics::Velocity& velocity);
    void setPwmAtVTrain1kmhMRwS(int pwm);
    void setPwmAtVTrainSpeedTopMRwS(int pwm);
    physics::Velocity getVTrain1kmhMRwS() const;
    int getPwmAtVTrain1kmhMRwS() const;
    physics::Velocity getVTrainSpeedTopMRwS() const;
    int getPwmAtVTrainSpeedTopMRwS() const;
    bool isPwmCurrentEqualPwmAtVTrainSpeedTopMRwS() const;
    // A speed measured on the layout, in mm/s; as reference it recalibrates
    // the pair of the present nominal speed (1 km/h or the top speed).
    void setVTrainMRwS(double veloMRwS, bool useVeloAsRef);

    // Restoring the stored state after start-up.
    void setInitialSegmentID(int id);
    void setInitialLastBlockLocalID(int id);
    void setInitialNextDelimIdDistToCover(int nextDelimiterID, const physics::Length& distToCover);
    void setInitialSignalSpeedLimit(const physics::Velocity& limit);
    void resetInitialTrainValues();
    void initializeLengthMRwSSetActLineLengthBlock(int nextDelimIdForActualLineLength,
                                                    const physics::Length& actualLineLengthBlock);
    void initializeSignalSpeedLimit(bool signalInSameBlockAsTrain, int lastDelimiterID,
                                    const physics::Length& lengthInDelimToSignal);
    void initializeTrainAfterPlaceOnBlock();

    // The next signal's aspect changes are followed; the turnout's are logged.
    void processUpdate(Observable* observable) override;

    // Kinematics. One time step since the previous one.
    void calculatePosition();
    void integratePWM(const physics::Time& dt);
    int calculatePWM();
    // Both PWM integrals, in PWM*s/1000; the integrated time restarts.
    void setPWM(double pwm);
    void setPWMSinceLastSegment(double pwm);
    double pwmAfterPoint() const;
    double pwmSinceLastSegment() const;
    double timeAfterPoint() const;
    // Clears the flag.
    bool hasPwmChanged();
    void setPwmChanged(bool changed);
    void setPWMPerElement(double pwm);
    double getPWMPerElement() const;
    // Never below 2.
    int getStopWayInElements() const;
    physics::Movement* getMovement();
    void setTrainPositionToZero();
    void setTrainPositionReversed();
    void setTrainPosAfterElapsedTime(const physics::Time& elapsed);
    void setActualLineLengthBlock(const physics::Length& length);
    // Never beyond the block's line length.
    physics::Length getDistanceInDelimiterToTrainPositionMRwS() const;
    void setAllLineLengthsToNextSignal(const line_lengths_t& lengths, const line_length_t& lengthTwice);
    physics::Length getLineLengthFromInDelimiterToSignal() const;
    physics::Length getDistanceToCoverBlock() const;
    bool isNextSignalBrakeActivated() const;
    bool isNextSignalPositionReached() const;
    void reachedEndOfBlockCheckSignal();
    bool isLineLengthToNextSignalNotValid() const;
    void resetDistToCoverAndLineLengths();
    double getUsedDecelerationKmhPerSec() const;
    void raiseEventPositionUpdated();

private:
    det_accel_decel_result_t determineAccelerationDeceleration__(const physics::Time& dt);
    void setAccelerationDeceleration__(const physics::Time& dt);
    void calculateAccelDecelMRwS__();
    physics::Velocity calculateSpeedMRwSForSpeedKmh__(const physics::Velocity& nominal) const;
    void calculateDistanceToCoverBlock__();
    void setLineLengthToNextSignal__();
    void invalidateLineLength2xInDelimiterNextSignal__();
    void calculateDistanceToCoverNextSignal__();
    void calculateBrakingDistances__();
    void adjustBrakingDistances__();
    void setNextSignalSpeedLimit__();
    void storeSpeedLimitSetBySignal__();
    void determineNextPointOfInterest__();
    double calculateVSquareActualLimited__(double v, double vLimited) const;
    void calculateLineLengthToSaveStoptBlkCnfl__();
    void calculateDistanceToCoverSaveStopBlkCnfl__();
    void setSpeedLimitCausedByBlkCnfl__();
    void applySpeedLimit__();
    void calculatePositionStep__();
    void publishPosition__();
    void invalidateBrakingDistances__();
    void setNextSignal__(Signal* signal);
    bool isNextSignalShowingStop__() const;
    // The train stands where it was stored: same segment, block and next
    // delimiter.
    bool isAtStoredSpot__(int nextDelimiterID) const;

    int pwmCurrent__;
    std::set<int> muxSpeedRestrictors__;
    std::map<train_speedlimit_cause_t, physics::Velocity> speedLimits__;
    line_lengths_t inDelimiterIDsAndLengthToNextSignal__;
    line_length_t lineLength2xInDelimiterNextSignal__;
    initial_train_vaules_db_t initialTrainValues__;
    std::pair<int, int> startEndTrackSegmentElementIDs__;
    int segmentID__;
    int lastBlockLocalID__;
    TrackplanPosition position__;
    TrackplanMicroPosition microPosition__;
    physics::Movement movement__;
    const physics::Velocity VTRAIN1KMH__;
    ITrainTracker* tracker__;
    physics::TimeStepper timeStepper__;
    physics::Time viewDt__;
    int id__;
    physics::Velocity speedTop__;
    physics::Velocity speedTarget__;
    physics::Velocity speedLimit__;
    physics::Acceleration accelerationMax__;
    physics::Acceleration decelerationMax__;
    driving_direction_t drivingDirection__;
    physics::Length lastSentDistance__;
    double integragtedPWM__;
    double pwmSinceSegmentChange__;
    double timeIntegrated__;
    Signal* nextSignal__;
    Turnout* nextTurnout__;
    double length__;
    decoder_type_t decType__;
    double pwmPerElement__;
    int nextIsolatorId__;
    int lastDelimiterId__;
    bool isSet__;
    bool placedOnTrackplan__;
    bool shunt__;
    bool pwmChanged__;
    static const physics::Velocity veloLimitDriveOnSight__;
    int pwmLast__;
    bool initOrSpeedTargetWasNotZero__;
    physics::Velocity vTrain1kmhMRwS__;
    int pwmAtVTrain1kmhMRwS__;
    physics::Velocity vTrainSpeedTopMRwS__;
    int pwmAtVTrainSpeedTopMRwS__;
    double vFactorMRwSToKmh__;
    bool currentSpeedIsZero__;
    // A time step is being taken: its events are still being handled.
    bool calculatingPosition__;
    physics::Acceleration accelMRwS__;
    physics::Acceleration decelMRwS__;
    physics::Acceleration decelMRwSShortStop__;
    physics::Acceleration decelerationShortStop__;
    physics::Length actualLineLengthBlock__;
    physics::Length distanceToCoverBlock__;
    physics::Length lineLengthToNextSignal__;
    physics::Length distanceToCoverNextSignal__;
    physics::Length brakingDistanceSignal__;
    physics::Velocity nextSignalSpeedLimit__;
    bool nextSignalBrakeActivated__;
    physics::Velocity oldSpeedLimitSetBySignal__;
    bool isSpeedLimitCauseBlkCnflRequested__;
    bool hasToBeSetSpeedLimitCauseBlkCnfl__;
    bool isNOTsetSpeedLimitCausedByBlkCnfl__;
    physics::Length brakingDistanceSaveStopBlkCnfl__;
    physics::Length lineLengthToSaveStopBlkCnfl__;
    physics::Length distanceToCoverSaveStopBlkCnfl__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
