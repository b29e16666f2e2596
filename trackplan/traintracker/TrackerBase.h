#ifndef NORVANE_TRACKPLAN_TRAINTRACKER_TRACKERBASE_H
#define NORVANE_TRACKPLAN_TRAINTRACKER_TRACKERBASE_H

#include <map>

#include "trackplan/abstractelements/IBlockTracker.h"
#include "trackplan/rolling/ITrainTracker.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Block;
class Blocknet;
class Isolator;
class Railnet;
class Segment;
class TrackPoint;
class TrackSegment;
class Trackplan;
class Train;
class Turnout;

// What the two halves of a tracker share: the tracked train, the trackplan
// and the segment the train is placed in, the tracker state, the block
// delimiters around the train, the learnt PWM times per track segment and
// the turnouts set on the train's behalf. A virtual base of BlockTracker and
// RailTracker, so one tracker holds one of it, and with it the one link to
// its train.
class TrackerBase : public IBlockTracker, public ITrainTracker {
public:
    enum tracker_state_t : int {
        TRACKER_STATE_UNKNOWN = 0,
        TRACKER_STATE_OFFTRACK = 1,
        TRACKER_STATE_BLOCK = 2,
        TRACKER_STATE_TRACK = 3,
        TRACKER_STATE_EXACT = 4
    };

    // Throws "NO TRACKPLAN GIVEN" without a trackplan; follows and observes
    // the train.
    TrackerBase(Train* train, Trackplan* plan);
    ~TrackerBase() override;

    // From block state on: the train's position is calculated.
    virtual void task();

    Train* train() const override;
    Trackplan* trackPlan_() const;
    Segment* segment_() const;
    void setSegment_(Segment* segment);
    // Of the segment; null while the train is not placed.
    Blocknet* blocknet_() const;
    Railnet* railnet_() const;
    // The train's stop way in elements.
    int getStopWay_() const;
    void setStopWay_(int stopWay);
    int getUltimateStopWay_() const;
    void setUlimateStopWay_(int ultimateStopWay);
    void setPositionOfTrainToZero_();
    // The layout is driven digitally only; block delimiters are sensor switches.
    bool isPureDigital_() const;
    void resetNextHoldPoint_();
    // Releases the internal induced state of the turnouts set for the block,
    // or for every block with null: of each turnout that still has the state
    // this tracker set, unless another tracker holds the block (reserved or
    // occupied) or the turnout's lock. Another train's route may run over
    // the turnout since; its setting stays.
    void releaseInternalSetTurnouts_(Block* block);

    tracker_state_t state() const { return state_; }

protected:
    // The turnout's lock is this tracker's.
    virtual bool locksTurnout_(Turnout* turnout) const;

    // Per block, the turnouts set while reserving it, with the state set.
    typedef std::map<Turnout*, int> set_turnouts_t;

    std::map<TrackSegment*, double> pwmTimes_;
    std::map<Block*, set_turnouts_t> internalSetTurnouts_;
    tracker_state_t state_;
    bool releasingInternalSetTurnouts_;
    TrackPoint* holdPoint_;
    Block* lastBlock_;
    TrackPoint* lastIsolator_;
    Isolator* nextIsolator_;

private:
    void releaseTurnoutsSetFor__(Block* block, const set_turnouts_t& turnouts);

    Trackplan* plan__;
    int stopWay__;
    int ultimateStopWay__;
    Segment* segment__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
