/*
 * Merges two sources of a turnout's position, the user's request and an imposed correction, into
 * one current state. Both paths end in makeCurrent__, which stores the result and raises the
 * event. The user's value is kept separately, so a correction can be undone without a new request.
 * Only requestState checks the lock; the other setters also work on a locked turnout.
 */
#include "trackplan/actions/Turnout.h"

#include "template/Settings.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using statemachine::State;

Turnout::Turnout()
    : IItemModel(),
      Acting(),
      state__(0),
      internalInducedState__(0),
      userInducedState__(0),
      locked__(false),
      type__(0),
      ac__(0),
      pulseFrequency_(0),
      pulsePercentage__(0)
{
}

Turnout::~Turnout() {}

State Turnout::state() { return state__; }

int Turnout::getType() const { return type__; }

int Turnout::getState() const { return state__.asInt(); }

int Turnout::requestState(State state)
{
    if (!locked__) {
        setUserInducedState(state);
    }
    return 0;
}

void Turnout::setUserInducedState(State state)
{
    userInducedState__ = state;
    // The user's value must be stored first, because the release reads it back. With the user at 0
    // and a correction at 1, a new request for 0 returns the state to 0 with one event.
    releaseInternalInducedState();
}

void Turnout::setInternalInducedState(State state)
{
    if (!Settings::getInstance()->isAutoCorrectTurnouts()) {
        // Neither state is touched here, so a correction imposed earlier stays in force.
        return;
    }
    internalInducedState__ = state;
    makeCurrent__(state);
}

void Turnout::releaseInternalInducedState()
{
    internalInducedState__ = State(-1);
    makeCurrent__(userInducedState__);
}

int Turnout::getInternalInducedState() const
{
    return internalInducedState__.asInt();
}

void Turnout::makeCurrent__(State state)
{
    if (state__ != state) {
        // Stored before the event, so an observer that calls getState() sees the new value.
        state__ = state;
        raiseEvent_(ACTING_EVENT_STATE_CHANGED);
    }
}

int Turnout::lock(bool locked)
{
    if (locked == locked__) {
        return -1;
    }
    locked__ = locked;
    raiseEvent_(ACTING_EVENT_LOCK_STATE_CHANGED);
    return 0;
}

bool Turnout::locked() const { return locked__; }

void Turnout::setType(int type)
{
    if (type >= 0) {
        type__ = type;
        raiseEvent_(ACTING_EVENT_TYPE_CHANGED);
    }
}

void Turnout::setAC(int ac) { changeAndRaise_(ac__, ac, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED); }
int Turnout::getAC() const { return ac__; }

void Turnout::setPulsePercentage(int pulsePercentage)
{
    changeAndRaise_(pulsePercentage__, pulsePercentage, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED);
}
int Turnout::getPulsePercentage() const { return pulsePercentage__; }

void Turnout::setPulseFrequency(int pulseFrequency)
{
    changeAndRaise_(pulseFrequency_, pulseFrequency, ACTING_EVENT_HARDWARE_PARAMETER_CHANGED);
}
int Turnout::getPulseFrequency() const { return pulseFrequency_; }

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
