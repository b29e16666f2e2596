#ifndef NORVANE_TRACKPLAN_ACTIONS_TURNOUT_H
#define NORVANE_TRACKPLAN_ACTIONS_TURNOUT_H

#include "statemachine/State.h"
#include "trackplan/actions/Acting.h"
#include "trackplan/elements/IItemModel.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The switching item of a turnout element or group: its state picks the
// passable connection lines of the geometry. The current state is the user's
// last request, except while the train trackers impose a correction; a
// locked turnout (under a train's route) refuses user requests.
class Turnout : public IItemModel, public Acting {
public:
    Turnout();
    ~Turnout() override;

    statemachine::State state() override;
    int getType() const override;
    int getState() const override;

    // Dropped while locked; always 0.
    int requestState(statemachine::State state);
    // Ends any correction.
    void setUserInducedState(statemachine::State state);
    // Only with automatic turnout correction enabled in the settings; the
    // lock does not stop it and the user's state is kept for its release.
    void setInternalInducedState(statemachine::State state);
    // Back to the user's state.
    void releaseInternalInducedState();
    // The state the trackers' correction asks for, -1 when none does.
    int getInternalInducedState() const;

    // -1 when the flag already has that value.
    int lock(bool locked);
    bool locked() const;

    // Negative kinds are ignored; every other set is reported.
    void setType(int type);

    void setAC(int ac);
    int getAC() const;
    void setPulsePercentage(int pulsePercentage);
    int getPulsePercentage() const;
    void setPulseFrequency(int pulseFrequency);
    int getPulseFrequency() const;

private:
    void makeCurrent__(statemachine::State state);

    statemachine::State state__;
    statemachine::State internalInducedState__;
    statemachine::State userInducedState__;
    bool locked__;
    int type__;
    int ac__;
    int pulseFrequency_;
    int pulsePercentage__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
