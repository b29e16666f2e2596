#ifndef NORVANE_TRACKPLAN_ROLLING_ITRAINTRACKER_H
#define NORVANE_TRACKPLAN_ROLLING_ITRAINTRACKER_H

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Signal;
class Train;

// What a train asks of the tracker that follows it. The train keeps a plain
// pointer to its tracker; a tracker that goes clears that pointer, and a
// train that goes is forgotten by its tracker, so neither is left pointing
// at the other.
class ITrainTracker {
public:
    virtual ~ITrainTracker();

    ITrainTracker(const ITrainTracker&) = delete;
    ITrainTracker& operator=(const ITrainTracker&) = delete;

    // The train starts braking for its next signal.
    virtual void trainAskForBrakeAtSignal() = 0;
    // The train has reached its next signal and may pass it.
    virtual void trainAskForNextSignal(Signal* signal) = 0;

protected:
    ITrainTracker();

private:
    friend class Train;

    Train* train__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
