#ifndef NORVANE_TRACKPLAN_TRAINTRACKER_TRACKER_H
#define NORVANE_TRACKPLAN_TRAINTRACKER_TRACKER_H

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "physics/timing/TimeStepper.h"
#include "trackplan/nets/railnet/Railnet.h"
#include "trackplan/position/TrackplanPosition.h"
#include "trackplan/traintracker/BlockTracker.h"
#include "trackplan/traintracker/RailTracker.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class ITrackplanManager;

// Follows one train through the analysed layout: placed on a block by the
// user, then from block to block as the blocks report occupancy and, once
// the segment times are learnt, element by element. It reserves the block
// ahead, sets the turnouts on the way, locks the turnout inside the stop way
// and learns segment times, speeds and line lengths. Errors are thrown as
// texts, caught at its entry points and reported as a tracker error; the
// train is then taken off the layout.
class Tracker : public BlockTracker, public RailTracker {
public:
    Tracker(Train* train, Trackplan* plan, ITrackplanManager* trackplanManager);
    ~Tracker() override;

    void task() override;
    void processUpdate(Observable* observable) override;
    void placeOnBlock(Block* block);
    // Releases every block, reservation, sensor and turnout of the train and
    // takes it off the layout; nothing for a train that is not placed.
    void remove();

    void trainAskForBrakeAtSignal() override;
    void trainAskForNextSignal(Signal* signal) override;
    // Takes the train off the layout while it still lives.
    void trainGoes() override;

protected:
    // Its next turnout within the stop way, or one of the turnouts of its
    // placing block.
    bool locksTurnout_(Turnout* turnout) const override;

private:
    // Placing, removal, errors
    void trackerError__(const std::string& text);
    // Inside a catch block: reports the exception being handled as a
    // tracker error, a thrown message text after the prefix, any other
    // exception logged and reported with the texts given for it.
    void reportCaughtError__(const std::string& prefix, const std::string& unknownLog,
                             const std::string& unknownText);
    int displace__();
    // remove() from a destructor, where nothing may be thrown.
    void removeCatching__();
    // What a placing holds beyond the block lists: the reservations a
    // stopped train was about to give up, the turnouts set for the train and
    // the locked turnouts of its placing block.
    void releasePlacingHolds__();
    bool hasTrackerBaseTaskToRunWithConditions__(Block* nextBlock, Train* train, bool trainStays, Tracker* tracker);
    // The blocks held in neighbours__: read them before anything that may
    // change the tracker.
    const std::set<Block*>& findNeighborBlocksForRailnetPosAndLastBlock();
    TrackplanPosition checkSegmBlockAndGetIniTpPosOfTrain__(Block* block);
    bool findAndSetRailnetPosPlaceOnBlock__(Block* block, Element* element);
    std::set<Isolator*> getDelimsForTrackSegBothDirs__(Track* track, TrackSegment* segment);
    void defineIniTrplDirBlockPolPlaceOnBlock__(Block* block);
    void determineTpDirDelimsBlockAndInitializeTrain__();
    void resetTrainDelimiterDrivingDir__();
    // The block the train was last saved in (same segment id and local id).
    bool isSavedLastBlock__(Block* block) const;

    // Reservations ahead and driving off
    void applyTrainDrive__();
    int applyNextIsolator__(Isolator* delimiter);
    std::set<Isolator*> getIsolatorsInDirection__(trackplan_direction_t direction);
    int secureReserveBlock_(Block* block, Isolator* entryDelimiter, bool oneDirection, trackplan_direction_t direction);
    int secureReserveNextBlock_();
    void setWrongTurnoutsRight__(Railnet::wrong_turnouts_t* wrongTurnouts, Block* block);
    Isolator* getNextBlockEnd__(int* elementCount, std::set<Turnout*>* turnouts,
                                Railnet::wrong_turnouts_t* wrongTurnouts);
    Isolator* getNextBlockEndFromArbitraryPosition__(const RailnetPosition& position,
                                                     const TrackplanDirection& direction, int* elementCount,
                                                     std::set<Turnout*>* turnouts,
                                                     Railnet::wrong_turnouts_t* wrongTurnouts);
    void addIsolatorInDirection__(trackplan_direction_t direction, std::set<Isolator*>* isolators);
    void setWrongTurnoutsIntoBlock__(Isolator* entryDelimiter, Block* block);
    // A block that is not free keeps this train out of it.
    bool keepsTrainOut__(Block* block);

    // Block notifications
    int processAsBlockNotification__(Observable* observable);
    void newBlockOccupiedCheckSignalOldBlock__(Signal* signal, Block* block) const;
    std::tuple<RailnetPosition, TrackplanDirection, bool> determineDirectionAndPosition__(Block* block,
                                                                                            Isolator* delimiter);
    void determineAndSetDirectionAndPosition__(Block* block, Isolator* delimiter);
    void blockOccupied__(Block* block);
    void enterNextBlock__(Block* block);
    void leavePlacingBlock__(Block* block);
    void blockReserved__(Block* block);
    void blockFree__(Block* block);
    void trainDisappeared__(Block* block);
    void takeDesiredAsNextBlock__();
    void desiredBlockReturned__(Block* block);
    void blockReappeared__(Block* block);
    void overload__(Block* block);
    void keepReservationOfOwnBlock__(Block* block);
    void previousBlockLeft__(Block* block);
    void releasePreviousBlock__();
    void freeCompletely__(Block* block);

    // Train, turnout, sensor and signal notifications
    int processAsSignalNotification__(Observable* observable);
    int processAsTurnoutNotification__(Observable* observable);
    int processAsSensorNotification__(Observable* observable);
    // On a purely digital layout: the train's head has passed the sensor.
    void sensorCrossed__(SensorSwitch* sensor);
    int processAsTrainNotification__(Observable* observable);
    void trainDirectionChanged__();
    void reverseAtBlockLevel__();
    void reverseAtTrackLevel__();
    void reserveBeyondDelimiters__(const std::vector<Isolator*>& delimiters);
    void releaseTurnoutsOfOtherBlocks__();
    void trainPositionUpdated__();

    // Segment times and speed learning
    int adjustSegments_(TrackPoint* reached);
    void processTrackSegments__(const std::set<TrackSegment*>& segments);
    void setPWMTimesForAllSegments__(double pwmPerElement);
    TrackPoint* getNextTrackPoint__(TrackSegment* segment, TrackplanDirection* direction) const;
    void calculateVelocityLineDistanceLength__(Block* block);
    void setActualLineLengthAtTrain__(bool initial) const;
    void learnSpeedAndLineLengths__(double runSeconds, const physics::Time& elapsed);
    // The next block change starts a new measured run.
    void forgetMeasuredRun__();

    std::vector<Signal*> signalsPassedOnLineInBlock__;
    std::set<Block*> blockReservationsToRelease__;
    std::set<Turnout*> watchedTurnoutsTrackerStateBlock__;
    trackplan_direction_t initialTrackDirection__;
    Track* lastTrack__;
    bool trainStays__;
    TrackPoint* startDelimiter__;
    TrackPoint* endDelimiter__;
    Block* blockWithStartDelimiter__;
    double vRefMmPerS__;
    double vCalcMmPerS__;
    int64_t enterBlockTimeMs__;
    int64_t leaveBlockTimeMs__;
    physics::TimeStepper blockReservationReleaseTimer__;
    TrackplanDirection lastIsolatorDirection__;
    bool isDCAnalog__;
    ITrackplanManager* trackplanManager__;

    // The blocks beyond the delimiters around a standing train, walked to
    // again only when its place or a turnout on the way changes: a standing
    // train looks at them in every turn.
    struct neighbour_blocks_t {
        bool known = false;
        RailnetPosition from;
        Block* lastBlock = nullptr;
        std::vector<std::pair<Turnout*, int>> turnoutStates;
        std::set<Block*> blocks;
    };
    neighbour_blocks_t neighbours__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
