#include "trackplan/actions/Signal.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

const int noLimit = -1;

// The limit of an aspect in km/h; an aspect without one, or an unknown
// value, gives noLimit.
int speedLimitInKmhOf(signal_state_t state)
{
    switch (state) {
    case SIGNAL_STATE_HP0_FB0:
    case SIGNAL_STATE_HP0_NOTROT:
    case SIGNAL_STATE_ON_BLINK:
    case SIGNAL_STATE_HL13:
    case SIGNAL_STATE_HL13_RA12:
    case SIGNAL_STATE_HL13_ZS1:
    case SIGNAL_STATE_SH0:
    case SIGNAL_STATE_BUMPER:
        return 0;
    case SIGNAL_STATE_SH1:
    case SIGNAL_STATE_HP0_SH1:
    case SIGNAL_STATE_ON_SPEED_10:
        return 10;
    case SIGNAL_STATE_ON_SPEED_20:
        return 20;
    case SIGNAL_STATE_ON_SPEED_30:
        return 30;
    case SIGNAL_STATE_HP2:
    case SIGNAL_STATE_VR0:
    case SIGNAL_STATE_CH_FB2:
    case SIGNAL_STATE_CH_FB6:
    case SIGNAL_STATE_ON_SPEED_40:
    case SIGNAL_STATE_HL3A:
    case SIGNAL_STATE_HL6A:
    case SIGNAL_STATE_HL9A:
    case SIGNAL_STATE_HL10:
    case SIGNAL_STATE_HL12A:
    case SIGNAL_STATE_CH_WARNUNG:
        return 40;
    case SIGNAL_STATE_ON_SPEED_50:
        return 50;
    case SIGNAL_STATE_CH_FB3:
    case SIGNAL_STATE_ON_SPEED_60:
    case SIGNAL_STATE_HL3B:
    case SIGNAL_STATE_HL6B:
    case SIGNAL_STATE_HL9B:
    case SIGNAL_STATE_HL12B:
        return 60;
    case SIGNAL_STATE_ON_SPEED_70:
        return 70;
    case SIGNAL_STATE_ON_SPEED_80:
        return 80;
    case SIGNAL_STATE_CH_FB4:
    case SIGNAL_STATE_CH_FB5:
    case SIGNAL_STATE_ON_SPEED_90:
        return 90;
    case SIGNAL_STATE_ON_SPEED_100:
    case SIGNAL_STATE_HL2:
    case SIGNAL_STATE_HL5:
    case SIGNAL_STATE_HL8:
    case SIGNAL_STATE_HL11:
        return 100;
    case SIGNAL_STATE_ON_SPEED_110:
        return 110;
    case SIGNAL_STATE_ON_SPEED_120:
        return 120;
    default:
        return noLimit;
    }
}

bool isSign(signal_type_t type)
{
    return type >= SIGNAL_TYPE_SIGNAL_17 && type <= SIGNAL_TYPE_SIGNAL_31;
}

// The fixed aspect of a sign; UNKNOWN for every other type.
signal_state_t fixedAspectOf(signal_type_t type)
{
    static const signal_state_t aspects[] = {
        SIGNAL_STATE_ON_SPEED_10, SIGNAL_STATE_ON_SPEED_20,  SIGNAL_STATE_ON_SPEED_30,  SIGNAL_STATE_ON_SPEED_40,
        SIGNAL_STATE_ON_SPEED_50, SIGNAL_STATE_ON_SPEED_60,  SIGNAL_STATE_ON_SPEED_70,  SIGNAL_STATE_ON_SPEED_80,
        SIGNAL_STATE_ON_SPEED_90, SIGNAL_STATE_HP1_FB1,      SIGNAL_STATE_ON_HORN,      SIGNAL_STATE_ON_SPEED_100,
        SIGNAL_STATE_ON_SPEED_110, SIGNAL_STATE_ON_SPEED_120, SIGNAL_STATE_BUMPER,
    };
    return isSign(type) ? aspects[type - SIGNAL_TYPE_SIGNAL_17] : SIGNAL_STATE_UNKNOWN;
}

} // namespace

Signal::Signal() : Signal(SIGNAL_TYPE_SIGNAL_1) {}

Signal::Signal(signal_type_t type)
    : ISignal(),
      IItemModel(),
      MicroElement(MICRO_ELEMENT_SIGNAL),
      Acting(),
      type__(type),
      speedLimit__(),
      state__(fixedAspectOf(type)),
      manualState__(state__)
{
    setActive(isSign(type));
    updateSpeedLimit__();
}

Signal::~Signal() {}

physics::Velocity Signal::getSpeedLimit() const { return speedLimit__; }

int Signal::setState(signal_state_t state)
{
    if (state == state__) {
        return -1;
    }
    state__ = state;
    manualState__ = state;
    updateSpeedLimit__();
    raiseEvent_(ACTING_EVENT_STATE_CHANGED);
    return 0;
}

int Signal::getState() const { return state__; }

signal_state_t Signal::getSignalState() const { return state__; }

signal_state_t Signal::getManualState() const { return manualState__; }

int Signal::getType() const { return type__; }

signal_type_t Signal::getSignalType() const { return type__; }

statemachine::State Signal::state() { return statemachine::State(); }

void Signal::updateSpeedLimit__()
{
    speedLimit__ = physics::Velocity(speedLimitInKmhOf(state__), physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
