#ifndef NORVANE_TRACKPLAN_ACTIONS_ISIGNAL_H
#define NORVANE_TRACKPLAN_ACTIONS_ISIGNAL_H

#include "physics/siDerived/Velocity.h"
#include "trackplan/actions/SignalTypes.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// What trains and views need of a signal: the limit it imposes and its aspect.
class ISignal {
public:
    virtual ~ISignal() {}

    // Negative when the aspect imposes no limit.
    virtual physics::Velocity getSpeedLimit() const = 0;
    virtual int setState(signal_state_t state) = 0;

protected:
    ISignal() {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
