#ifndef NORVANE_TRACKPLAN_TRAINTRACKER_TRACKERCONTROLLER_H
#define NORVANE_TRACKPLAN_TRAINTRACKER_TRACKERCONTROLLER_H

#include <map>

#include "template/observer/IObserver.h"
#include "trackplan/ITrackplanAnalysisUser.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class ITrackplanManager;
class Tracker;
class Trackplan;
class Train;

// The trackers of all trains, one per train id, owned here. The plan manager
// steps them every turn and forwards every block's events: a block reporting
// a train placed on it places that train's tracker. The tracker of a train
// that was deleted has let go of everything; it is dropped at the next step
// or the next addTrain. Registered with its trackplan, it takes every train
// off the layout before the plan's analysis is cleared or made again.
class TrackerController : public IObserver, public ITrackplanAnalysisUser {
public:
    TrackerController();
    ~TrackerController() override;

    TrackerController(const TrackerController&) = delete;
    TrackerController& operator=(const TrackerController&) = delete;

    void init(Trackplan* plan, ITrackplanManager* trackplanManager);
    // Throws the construction's text ("NO TRACKPLAN GIVEN" before init).
    void addTrain(Train* train);
    void removeTrain(Train* train);
    // Takes every train off the layout; the trackers stay.
    void reset();
    // Steps every tracker, in ascending train id.
    void task();
    void processUpdate(Observable* observable) override;
    // reset().
    void releaseAnalysis() override;

    // The train's tracker, or null.
    Tracker* tracker(int trainId) const;

private:
    void dropTrackersOfDeletedTrains__();

    std::map<int, Tracker*> tracker__;
    Trackplan* plan__;
    ITrackplanManager* trackplanManager__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
