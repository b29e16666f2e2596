#ifndef NORVANE_SIMULATION_DRIVER_VIRTUALDRIVER_H
#define NORVANE_SIMULATION_DRIVER_VIRTUALDRIVER_H

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "simulation/driver/DrivenTrain.h"
#include "simulation/driver/ITrainMotor.h"
#include "simulation/driver/LayoutEvent.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
class Block;
class Isolator;
class SensorSwitch;
class Trackplan;
class Train;
} // namespace trackplan
} // namespace railroadcontrol

namespace simulation {

// The real world of a simulated layout: it moves the trains put on it along
// the rail net of the analysed trackplan, at the speed their PWM gives,
// through the turnouts as they lie, and reports what a real layout would
// report. The power supply of a block reports occupied while any part of a
// train (it has a length) is inside the block and free when the last one
// left, each report stamped with the board time of the moment it happened
// (the board's one time base);
// on a purely digital layout, where blocks end at sensor switches, only the
// sensor switches report. A sensor switch closes when a train's head passes
// it and opens when its tail has. A
// train that reaches a dead end stops there until it reverses, which it does
// when its driving direction changes.
//
// Time is the process clock (tools::ClockSource), which tests replace by a
// clock they move; after each step() the caller runs the trackplan's task()
// so that the blocks debounce the reports. The driver holds pointers into the
// analysed plan and into the trains: analyse the plan again or delete a train
// only after taking the trains off (remove) or the driver away.
class VirtualDriver {
public:
    explicit VirtualDriver(railroadcontrol::trackplan::Trackplan& plan);
    ~VirtualDriver();

    VirtualDriver(const VirtualDriver&) = delete;
    VirtualDriver& operator=(const VirtualDriver&) = delete;

    // Puts the train on the layout: it stands in `block` with its tail at
    // the delimiter `entry` through which it came in and its head its length
    // further on, and it drives on away from `entry` in its present driving
    // direction. Its blocks report occupied at once. 0, or -1 with a log line
    // for a missing argument, a train on the layout already, a block of no
    // analysed segment, or a delimiter that is no way into the block.
    int place(railroadcontrol::trackplan::Train* train, railroadcontrol::trackplan::Block* block,
              railroadcontrol::trackplan::Isolator* entry);
    // Takes the train off: its blocks report free, its contacts open. 0, or
    // -1 when it is not on the layout.
    int remove(railroadcontrol::trackplan::Train* train);
    // Moves every train by the time since the previous step (or since it was
    // placed) and reports what happened, in the order it happened.
    void step();

    // Runs the trains by `motor` from the next step on (not owned); null: by
    // their own PWM and driving direction.
    void setMotor(ITrainMotor* motor);

    // The board time stamp now (hardware::CSimulatedPruDriver); -1 while the
    // board's time base does not run.
    int timeStamp() const;
    // What the layout really holds, for checks.
    bool isOccupied(railroadcontrol::trackplan::Block* block) const;
    // The blocks under the train from its head to its tail; empty when it is
    // not on the layout.
    std::vector<railroadcontrol::trackplan::Block*> blocksUnder(const railroadcontrol::trackplan::Train* train) const;
    bool isAtDeadEnd(const railroadcontrol::trackplan::Train* train) const;
    // The stretch under the train's head in its direction of travel, and
    // the direction it drives in as the driver last saw it; null and
    // DRIVING_DIRECTION_UNKNOWN when it is not on the layout.
    const RailStretch* headOf(const railroadcontrol::trackplan::Train* train) const;
    railroadcontrol::trackplan::Train::driving_direction_t directionOf(
        const railroadcontrol::trackplan::Train* train) const;

private:
    struct placed_train_t {
        std::unique_ptr<DrivenTrain> train;
        // Its placing or the last step: where its time runs from next.
        uint64_t sinceNs;
    };
    struct timed_event_t {
        uint64_t atNs;
        LayoutEvent event;
    };

    static uint64_t now__();
    static int timeStampAt__(uint64_t ns);
    DrivenTrain::rules_t rules__();
    // The events of one train from `startNs` on, the train running at `speed`
    // mm/s (0: all at once).
    static void schedule__(const std::vector<LayoutEvent>& events, uint64_t startNs, double speed,
                           std::vector<timed_event_t>* into);
    // Sorts the events by their moment and carries them out.
    void apply__(std::vector<timed_event_t>* events);
    void report__(railroadcontrol::trackplan::Block* block, bool occupied, uint64_t atNs, bool pureDigital);
    DrivenTrain* find__(const railroadcontrol::trackplan::Train* train) const;

    railroadcontrol::trackplan::Trackplan& plan__;
    // In the order they were placed, which orders reports of the same moment.
    std::vector<placed_train_t> trains__;
    // How many stays of trains each block and sensor holds.
    std::map<railroadcontrol::trackplan::Block*, int> blockHolds__;
    std::map<railroadcontrol::trackplan::SensorSwitch*, int> sensorHolds__;
    bool noLengthLogged__;
    ITrainMotor* motor__;
    // The element length the placed trains' positions were measured in.
    double measuredMm__;
};

} // namespace simulation
} // namespace norvane

#endif
