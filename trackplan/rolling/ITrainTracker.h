#ifndef NORVANE_TRACKPLAN_ROLLING_ITRAINTRACKER_H
#define NORVANE_TRACKPLAN_ROLLING_ITRAINTRACKER_H

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Signal;
class Train;

// What a train asks of the tracker that follows it, and the link between
// the two: the one pointer a tracker keeps to its train, and the train's
// pointer back. A tracker that goes clears the train's pointer; a train that
// goes first lets its tracker give up what it holds for it, then clears the
// tracker's pointer, so neither is left pointing at the other.
class ITrainTracker {
public:
    virtual ~ITrainTracker();

    ITrainTracker(const ITrainTracker&) = delete;
    ITrainTracker& operator=(const ITrainTracker&) = delete;

    // The train starts braking for its next signal.
    virtual void trainAskForBrakeAtSignal() = 0;
    // The train has reached its next signal and may pass it.
    virtual void trainAskForNextSignal(Signal* signal) = 0;
    // The train is being deleted and still lives: whatever is held for it
    // (blocks, supplies, turnouts) is given up now.
    virtual void trainGoes() = 0;

protected:
    ITrainTracker();

    // The followed train, or null.
    Train* trackedTrain_() const { return train__; }

private:
    friend class Train;

    Train* train__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
