#ifndef NORVANE_SIMULATION_DRIVER_DRIVENTRAIN_H
#define NORVANE_SIMULATION_DRIVER_DRIVENTRAIN_H

#include <deque>
#include <vector>

#include "simulation/driver/LayoutEvent.h"
#include "simulation/driver/RailStretch.h"
#include "simulation/driver/TrackProfile.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
class Railnet;
class TrackPoint;
} // namespace trackplan
} // namespace railroadcontrol

namespace simulation {

// One train on the simulated layout: the stretches of track under it from
// its tail to its head, each inside one block. The head walks the rail net
// through the turnouts as they lie, the tail follows on the stretches the
// head laid. A train standing exactly on a point has passed it in its
// direction of travel. The train and the rail net are not owned.
class DrivenTrain {
public:
    // How the layout is measured.
    struct rules_t {
        double elementLengthMm;
    };

    // The train stands on `start`, an empty stretch where its tail is.
    DrivenTrain(railroadcontrol::trackplan::Train* train, railroadcontrol::trackplan::Railnet* railnet,
                const RailStretch& start);

    railroadcontrol::trackplan::Train* train() const;
    // The direction the train drives in as the driver last saw it.
    railroadcontrol::trackplan::Train::driving_direction_t direction() const;
    void setDirection(railroadcontrol::trackplan::Train::driving_direction_t direction);

    // Lays the train out from its tail to its length: its first block
    // entered and what the head passes on the way.
    std::vector<LayoutEvent> unfold(const rules_t& rules);
    // Moves the train `distance` mm on, less when the head reaches a dead
    // end, where it stops.
    std::vector<LayoutEvent> advance(double distance, const rules_t& rules);
    // Head and tail change places; what lies exactly at either end now lies
    // behind it.
    std::vector<LayoutEvent> reverse(const rules_t& rules);
    // Takes the train off: every block left, every contact opened.
    std::vector<LayoutEvent> fold(const rules_t& rules);
    // The layout measured anew at `factor` times its former scale: the train
    // stays where it stood, each stretch at the same share of its track.
    void rescale(double factor);

    bool atDeadEnd() const;
    // The stretch under the head, walked in the direction of travel.
    const RailStretch& head() const;
    // The blocks under the train from its head to its tail, each once per
    // stay.
    std::vector<railroadcontrol::trackplan::Block*> blocks() const;

private:
    double extendHead__(double distance, const rules_t& rules, std::vector<LayoutEvent>* events);
    void shortenTail__(double distance, bool withStart, const rules_t& rules, std::vector<LayoutEvent>* events);
    // The head passes the points, `moved` mm into the move with its stretch
    // ending at `to` when the move began.
    void headPasses__(const std::vector<TrackProfile::point_t>& points, double moved, double to,
                      std::vector<LayoutEvent>* events);
    // The block beyond the point for a train coming from `from`, or null when
    // the point delimits no block there.
    static railroadcontrol::trackplan::Block* blockBeyond__(railroadcontrol::trackplan::TrackPoint* point,
                                                            railroadcontrol::trackplan::Block* from);
    TrackProfile profileOf__(const RailStretch& stretch, const rules_t& rules) const;
    double length__() const;

    railroadcontrol::trackplan::Train* train__;
    railroadcontrol::trackplan::Railnet* railnet__;
    // Front: the tail's stretch; back: the head's.
    std::deque<RailStretch> stretches__;
    railroadcontrol::trackplan::Train::driving_direction_t direction__;
    bool deadEnd__;
};

} // namespace simulation
} // namespace norvane

#endif
