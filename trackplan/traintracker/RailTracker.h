#ifndef NORVANE_TRACKPLAN_TRAINTRACKER_RAILTRACKER_H
#define NORVANE_TRACKPLAN_TRAINTRACKER_RAILTRACKER_H

#include <map>
#include <set>
#include <utility>

#include "physics/si/Length.h"
#include "trackplan/nets/ITrackPoint.h"
#include "trackplan/nets/RailnetPosition.h"
#include "trackplan/position/TrackplanDirection.h"
#include "trackplan/traintracker/TrackerBase.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Element;
class SensorSwitch;
class Signal;
class Track;

// The element-level half of a tracker: the train's place on the rail net
// (track, track segment, element), moved on as the train's PWM integral
// says a segment has been driven, and the look-ahead for the next signal,
// turnout, sensor switch and hold point, with the line lengths from each
// entry delimiter to the next signal.
class RailTracker : public virtual TrackerBase {
public:
    ~RailTracker() override;

    // The element step, once per turn in exact state.
    void task() override;

    // 0 passed, -1 at a block delimiter, -2 at a dead end; throws a text on a
    // broken position.
    int pass_(TrackPoint* trackPoint, TrackplanDirection direction);
    void setRailnetPosition_(RailnetPosition position);
    RailnetPosition railnetPosition_() const;
    void setTrackDirection_(TrackplanDirection direction);
    TrackplanDirection trackDirection_() const;
    Track* actualTrack_() const;
    TrackSegment* actualSegment_() const;
    Element* actualElement_();

    int setNextSignal_(Signal* signal);
    int setNextTurnout_(Turnout* turnout);
    int setNextSensor_(SensorSwitch* sensor);
    int setNextHoldPoint_(TrackPoint* holdPoint);
    Signal* findNextSignal_();
    Turnout* findNextTurnout_();
    SensorSwitch* findNextSensor_();
    int signalLogic_();
    int signalLogic_(Signal* signal);
    int turnoutLogic_();
    int holdPointLogic_();
    int registerAtWatchedTurnouts_();
    void reverseDirection_();
    void remove_();
    void findAndSetNextPointsOfInterest_();
    void updateElementsCounter_();
    void calculateLineLengthToNextSignal_();
    void resetLineLengthToNextSignal_();
    Block* getBlockWithStartEndDelimiter_(Isolator* start, Isolator* end) const;
    physics::Length getLineLengthBetweenDelimiters_(Isolator* start, Isolator* end, Block* blockWithStartDelimiter,
                                                    int maxBlocksToVisit);
    void setTrackSegmStartEndElemIDsAtTrain_();
    std::pair<int, int> getElementIDsTrackSegmentStartEnd_(TrackSegment* segment,
                                                           const TrackplanDirection& direction) const;
    void resetRailTracker_();

protected:
    RailTracker();

    // Isolators, or sensor switches on a purely digital layout.
    track_point_type_t delimiterType_() const;

    std::set<Turnout*> watchedTurnouts_;
    Signal* nextSignal_;
    Turnout* nextTurnout_;
    SensorSwitch* nextSensor_;
    int elementsToNextSignal_;
    int elementsToNextTurnout_;
    int elementsToNextHoldPoint_;
    int elementsSinceLastIsolator_;
    int isolatorsPassed_;
    bool railnetPositionSet_;
    bool deadEndReached_;
    TrackplanDirection direction_;
    bool signalPassed_;

private:
    int getElementIdOfTrackPoint__(TrackPoint* trackPoint) const;

    std::map<int, physics::Length> inDelimiterIDsAndLengthToNextSignal__;
    std::pair<int, physics::Length> lineLength2xInDelimiterNextSignal__;

    RailnetPosition position__;
    int actualElementIndex__;
    long timercounter__;
    bool lineLengthToNextSignalPresent__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
