#ifndef NORVANE_TRACKPLAN_TRAINTRACKER_BLOCKTRACKER_H
#define NORVANE_TRACKPLAN_TRAINTRACKER_BLOCKTRACKER_H

#include <deque>
#include <set>

#include "trackplan/position/TrackplanDirection.h"
#include "trackplan/traintracker/TrackerBase.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class MicroElement;
class SensorSwitch;

// The block-level half of a tracker: the blocks the train occupies and has
// asked to reserve, the block beyond the next delimiter and the sensor
// switches it watches, with the elementary steps on blocks. Tracker decides
// when they happen.
class BlockTracker : public virtual TrackerBase {
public:
    ~BlockTracker() override;

    // Does nothing; the train's position is calculated by the tracker.
    void task() override;

    // Always 0.
    int occupy_(Block* block);
    Isolator* getNextIsolator_() const;
    // Also tells the train its next and last delimiter ids; false for null.
    bool setNextIsolator_(Isolator* isolator);
    Block* nextBlock_() const;
    void setNextBlock_(Block* block);
    bool isNextBlock_(Block* block) const;
    // The block across the next delimiter from current becomes the next block.
    bool findAndSetNextBlockFromCurrentBlock_(Block* current);
    void reserveBlock_(Block* block);
    void releaseReservation_(Block* block);
    int releaseReservationsExcept_(const std::set<Block*>& blocks, Block* except);
    void releaseAllReservations_();
    void confirmReservation_(Block* block);
    // The newest occupied block for FORWARD or UNDEFINED, the oldest for INVERSE.
    Block* getFirstBlock_(const TrackplanDirection& direction) const;
    bool isReserved_(Block* block) const;
    bool isOccupied_(Block* block) const;
    bool isTracking_() const;
    void remove_();
    void reverseOccupiedBlocksDirection_();
    void watchSensor_(MicroElement* microElement);
    void unwatchSensor_(MicroElement* microElement);
    void unwatchAllSensors_();
    void watchNextIsolator_();
    void unwatchNextIsolator_();

protected:
    // The shared TrackerBase is built by the tracker that holds this half.
    BlockTracker();

    std::set<Block*> reservedBlocks_;
    std::deque<Block*> occupiedBlocks_;
    std::set<SensorSwitch*> watchedSensors_;
    std::set<Block*> disappearedBlocks_;
    Block* previousBlock_;
    Block* desiredBlock_;
    std::set<Block*> desiredBlocks_;

private:
    // The tracker observes or occupies the block.
    bool holds__(Block* block);
    // Gives up everything the tracker holds of the block; the train's traces
    // only where no other train is.
    void leave__(Block* block);

    Block* nextBlock__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
