#ifndef NORVANE_TRACKPLAN_ACTIONS_SIGNAL_H
#define NORVANE_TRACKPLAN_ACTIONS_SIGNAL_H

#include "physics/siDerived/Velocity.h"
#include "statemachine/State.h"
#include "trackplan/actions/Acting.h"
#include "trackplan/actions/ISignal.h"
#include "trackplan/actions/SignalTypes.h"
#include "trackplan/elements/IItemModel.h"
#include "trackplan/microelements/MicroElement.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// A lineside signal or sign placed on the track. Signs (types 17 to 31) show
// a fixed aspect; every aspect imposes its speed limit on trains.
class Signal : public ISignal, public IItemModel, public MicroElement, public Acting {
public:
    // Type 1, as the signal view creates it.
    Signal();
    explicit Signal(signal_type_t type);
    ~Signal() override;

    physics::Velocity getSpeedLimit() const override;
    // -1 when the signal shows that aspect already; otherwise it becomes the
    // shown and the manual aspect (0).
    int setState(signal_state_t state) override;
    int getState() const override;
    signal_state_t getSignalState() const;
    // The aspect last set from outside.
    signal_state_t getManualState() const;

    int getType() const override;
    signal_type_t getSignalType() const;

    // Always the state id 0: a signal sets no element geometry.
    statemachine::State state() override;

private:
    void updateSpeedLimit__();

    signal_type_t type__;
    physics::Velocity speedLimit__;
    signal_state_t state__;
    signal_state_t manualState__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
