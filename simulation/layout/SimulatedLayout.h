#ifndef NORVANE_SIMULATION_LAYOUT_SIMULATEDLAYOUT_H
#define NORVANE_SIMULATION_LAYOUT_SIMULATEDLAYOUT_H

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "railroad/railroadobjects/catalogues/TrackElementCatalogue.h"
#include "simulation/driver/VirtualDriver.h"
#include "simulation/layout/BrickMotor.h"
#include "simulation/layout/LayoutFile.h"
#include "simulation/layout/LayoutTrackplan.h"
#include "simulation/layout/WorldLamps.h"
#include "simulation/layout/WorldSignal.h"
#include "simulation/layout/PulseDrive.h"
#include "template/observer/IObserver.h"

namespace norvane {
namespace railroadcontrol {
class ElementView;
class MicroElementView;
namespace trackplan {
class PowerSupply;
class SensorSwitch;
class Train;
} // namespace trackplan
} // namespace railroadcontrol

namespace simulation {

class CChainBrick;
class CChainTrainBrick;
class CSimulatedChain;

// The physical world around a simulated device chain: the layout of a
// layout file as a trackplan of its own, its trains moved by the virtual
// driver at what the train bricks put on the rails (BrickMotor). What
// happens on it reaches the controller only through the bricks, as on a
// real layout: a block's occupancy from the train brick channel feeding it
// (state 4 while a train stands in it, 0 once it left; a purely digital
// layout reports none), a sensor contact as the key word of the brick that
// senses it (one bit per input, a closed contact 0). Its turnouts, signal
// heads and accessories follow only the lines their bricks receive, and its trains
// cross the turnouts as they lie. The world moves after every transfer on the chain's bus, so whenever
// the controller polls.
class SimulatedLayout : private IObserver {
public:
    // Builds the world on the chain's devices; on anything in the file that
    // does not fit the chain or the plan it logs why, holds no trains and
    // reports nothing. The chain must outlive it; the file is read here.
    SimulatedLayout(CSimulatedChain& chain, const LayoutFile& file);
    ~SimulatedLayout() override;

    SimulatedLayout(const SimulatedLayout&) = delete;
    SimulatedLayout& operator=(const SimulatedLayout&) = delete;

    bool usable() const;
    // Moves the world to now.
    void step();

    // For checks: the driver and the train of the file with that id (null
    // for none).
    const VirtualDriver& driver() const;
    railroadcontrol::trackplan::Train* train(int id) const;
    // The turnout on the element with that id (null for none).
    const PulseDrive* turnout(int element) const;
    // The signal head at the micro element with that id (null for none).
    const WorldSignal* signal(int microElement) const;
    // The lamps of the accessory with that id (null for none).
    const WorldLamps* accessory(int id) const;
    LayoutTrackplan& plan();

private:
    struct contact_t {
        CChainBrick* brick;
        int input;
    };
    struct channel_t {
        CChainTrainBrick* brick;
        int channel;
    };

    void build__(CSimulatedChain& chain, const LayoutFile& file);
    void fillCatalogue__(const LayoutFile& file);
    railroadcontrol::trackplan::MicroElement* microElement__(int id) const;
    railroadcontrol::ElementView* element__(int id) const;
    void processUpdate(Observable* observable) override;
    void teardown__();

    CSimulatedChain& chain__;
    railroadcontrol::TrackElementCatalogue catalogue__;
    LayoutTrackplan plan__;
    std::vector<std::unique_ptr<railroadcontrol::ElementView>> elements__;
    std::vector<std::unique_ptr<railroadcontrol::MicroElementView>> microElements__;
    std::vector<std::unique_ptr<railroadcontrol::trackplan::Train>> trains__;
    // By the id of the element they lie on.
    std::map<int, std::unique_ptr<PulseDrive>> turnouts__;
    // By the id of their micro element.
    std::map<int, std::unique_ptr<WorldSignal>> signals__;
    // By their id.
    std::map<int, std::unique_ptr<WorldLamps>> accessories__;
    std::map<railroadcontrol::trackplan::PowerSupply*, channel_t> feeds__;
    std::map<railroadcontrol::trackplan::SensorSwitch*, contact_t> contacts__;
    // The closed contacts of each sensing brick, one bit per input.
    std::map<CChainBrick*, uint16_t> closed__;
    std::unique_ptr<VirtualDriver> driver__;
    std::unique_ptr<BrickMotor> motor__;
    bool usable__;
};

} // namespace simulation
} // namespace norvane

#endif
