/*
 * Lets a signal show an aspect, derive a speed limit from it and react to what lies ahead on the
 * track. The searches started by initNextSignal and initNextBlock walk the railnet, link the next
 * signal or block and collect the turnouts passed; processUpdate then sorts incoming notifications
 * by their sender. The shown aspect, state__, is kept apart from manualState__, so an automatic
 * change can be taken back. Railnet and own block must be set before the searches, and
 * resetAnalysisLinks has to cut the links before blocks are deleted.
 */
#include "trackplan/actions/Signal.h"

#include <initializer_list>

#include "template/Settings.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/nets/railnet/Railnet.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Has to be negative, because 0 is a real limit and means stop.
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
    // Covers the aspects that let a train run without a limit, such as HP1_FB1, as well as numbers
    // that name no aspect.
    default:
        return noLimit;
    }
}

bool isSign(signal_type_t type)
{
    return type >= SIGNAL_TYPE_SIGNAL_17 && type <= SIGNAL_TYPE_SIGNAL_31;
}

// Takes plain ints, so one helper serves signal types, aspects and block events alike.
bool isIn(int value, std::initializer_list<int> values)
{
    for (int v : values) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

// These types only mirror the signal ahead. That is why they protect no block and keep their last
// aspect when the links are cut.
bool isDistant(signal_type_t type) { return isIn(type, {3, 14, 59, 89}); }

// Signals that protect one block and do not repeat the next signal; they
// watch the turnouts on the way to that block.
bool protectsOneBlock(signal_type_t type) { return isIn(type, {1, 4, 5, 8, 51, 80, 81, 88}); }

// Shares no type with protectsOneBlock: a signal either follows the next signal or depends on its
// block alone.
bool searchesNextSignal(signal_type_t type)
{
    return isDistant(type) || isIn(type, {2, 6, 7, 9, 10, 11, 12, 13, 50, 52, 53, 54, 55, 56, 57, 58}) ||
           (type >= 82 && type <= 87);
}

bool hasNoNextBlock(signal_type_t type) { return isDistant(type) || isSign(type); }

// BUMPER also limits to 0 but is not listed; it is the fixed aspect of a sign, and getNextSignal__
// discards signs.
bool isStop(signal_state_t state)
{
    return isIn(state, {SIGNAL_STATE_HP0_FB0, SIGNAL_STATE_SH0, SIGNAL_STATE_HP0_SH1, SIGNAL_STATE_HP0_NOTROT,
                        SIGNAL_STATE_ON_BLINK, SIGNAL_STATE_HL13, SIGNAL_STATE_HL13_RA12, SIGNAL_STATE_HL13_ZS1});
}

// Relies on the order of the enum: an aspect inserted between SH0 and ON_BLINK would count as a
// stop here.
bool isSwissDistantStop(signal_state_t state)
{
    return state == SIGNAL_STATE_HP0_FB0 || (state >= SIGNAL_STATE_SH0 && state <= SIGNAL_STATE_ON_BLINK);
}

// What a signal does when its next signal shows another aspect.
struct reaction_t {
    // SHOW changes the shown aspect but not the manual one, RESTORE goes back to the manual one,
    // and ADVANCE touches only the advance aspect. The state below matters for SHOW and ADVANCE
    // alone.
    enum kind_t { NOTHING, RESTORE, SHOW, ADVANCE } kind;
    signal_state_t state;
};

const reaction_t nothing = {reaction_t::NOTHING, SIGNAL_STATE_UNKNOWN};
const reaction_t restore = {reaction_t::RESTORE, SIGNAL_STATE_UNKNOWN};

reaction_t show(signal_state_t state) { return {reaction_t::SHOW, state}; }

reaction_t advance(signal_state_t state) { return {reaction_t::ADVANCE, state}; }

// Main signals that warn of a stop ahead with a reduced aspect of their own,
// as long as their manual aspect lets them proceed.
reaction_t warnOrRestore(signal_state_t manual, signal_state_t proceed, signal_state_t next, signal_state_t warning)
{
    // An aspect chosen by hand other than the proceeding one is never replaced by a warning. With
    // manual HP1_FB1 and a stop ahead, a type 2 signal shows HP2, which means 40 km/h; with the
    // manual aspect already at a stop it stays there. UNKNOWN counts as free to proceed.
    if (manual != SIGNAL_STATE_UNKNOWN && manual != proceed) {
        return restore;
    }
    return isStop(next) ? show(warning) : restore;
}

// Only decides and changes nothing, so the result depends on the three arguments alone;
// processNextSignalUpdate__ carries it out.
reaction_t reactionTo(signal_type_t type, signal_state_t manual, signal_state_t next)
{
    if (isIn(type, {2, 6, 10, 12, 50})) {
        return warnOrRestore(manual, SIGNAL_STATE_HP1_FB1, next, SIGNAL_STATE_HP2);
    }
    if (type == 52 || type == 53) {
        return warnOrRestore(manual, SIGNAL_STATE_HP1_FB1, next, SIGNAL_STATE_CH_FB2);
    }
    if (type == 54) {
        return warnOrRestore(manual, SIGNAL_STATE_HP1_FB1, next, SIGNAL_STATE_CH_FB6);
    }
    if (type >= 82 && type <= 87) {
        return warnOrRestore(manual, SIGNAL_STATE_HL1, next, SIGNAL_STATE_HL10);
    }
    // Stop ahead gives VR0, free running VR1 and reduced speed VR2. An aspect outside these lists
    // leaves the distant signal as it is.
    if (type == 3 || type == 14) {
        if (isStop(next)) {
            return show(SIGNAL_STATE_VR0);
        }
        if (isIn(next,
                 {SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_OFF, SIGNAL_STATE_HL1, SIGNAL_STATE_HL4, SIGNAL_STATE_HL7})) {
            return show(SIGNAL_STATE_VR1);
        }
        if (isIn(next, {SIGNAL_STATE_HP2, SIGNAL_STATE_SH1}) ||
            (next >= SIGNAL_STATE_HL2 && next <= SIGNAL_STATE_HL3B) || (next >= SIGNAL_STATE_HL5 && next <= SIGNAL_STATE_HL6B) ||
            (next >= SIGNAL_STATE_HL8 && next <= SIGNAL_STATE_HL12B)) {
            return show(SIGNAL_STATE_VR2);
        }
        return nothing;
    }
    // These carry a main and an advance aspect, so the main one is left alone. Unlike the distant
    // types above, they answer an unlisted aspect with OFF.
    if (isIn(type, {7, 9, 11, 13})) {
        if (isStop(next)) {
            return advance(SIGNAL_STATE_VR0);
        }
        if (next == SIGNAL_STATE_HP1_FB1) {
            return advance(SIGNAL_STATE_VR1);
        }
        return advance(next == SIGNAL_STATE_HP2 ? SIGNAL_STATE_VR2 : SIGNAL_STATE_OFF);
    }
    if (type >= 55 && type <= 58) {
        if (isStop(next)) {
            return advance(SIGNAL_STATE_VR0);
        }
        // These aspects are repeated as they are: CH_FB2 ahead becomes the advance aspect CH_FB2.
        if (isIn(next, {SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_CH_FB2, SIGNAL_STATE_CH_FB3})) {
            return advance(next);
        }
        return advance(next == SIGNAL_STATE_HP2 ? SIGNAL_STATE_VR2 : SIGNAL_STATE_OFF);
    }
    // Uses its own idea of a stop, isSwissDistantStop, and answers it with a warning that limits
    // to 40 km/h.
    if (type == 59) {
        if (isSwissDistantStop(next)) {
            return show(SIGNAL_STATE_CH_WARNUNG);
        }
        if (isIn(next, {SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_OFF, SIGNAL_STATE_CH_FB4, SIGNAL_STATE_CH_FB5})) {
            return show(SIGNAL_STATE_CH_V_FB1);
        }
        if (isIn(next, {SIGNAL_STATE_HP2, SIGNAL_STATE_CH_FB2, SIGNAL_STATE_CH_FB6, SIGNAL_STATE_SH1})) {
            return show(SIGNAL_STATE_CH_V_FB2);
        }
        return next == SIGNAL_STATE_CH_FB3 ? show(SIGNAL_STATE_CH_V_FB3) : nothing;
    }
    if (type == 89) {
        if (isStop(next)) {
            return show(SIGNAL_STATE_HL10);
        }
        if (isIn(next, {SIGNAL_STATE_HP1_FB1, SIGNAL_STATE_HP2, SIGNAL_STATE_OFF, SIGNAL_STATE_SH1}) ||
            (next >= SIGNAL_STATE_HL1 && next <= SIGNAL_STATE_HL12B)) {
            return show(SIGNAL_STATE_HL1);
        }
        return nothing;
    }
    return nothing;
}

// The stop aspect a signal falls to while the block it protects is occupied;
// UNKNOWN for the types that keep their aspect.
signal_state_t blockedAspectOf(signal_type_t type)
{
    if (isIn(type, {1, 2}) || (type >= 6 && type <= 13) || (type >= 50 && type <= 58)) {
        return SIGNAL_STATE_HP0_FB0;
    }
    if (type == 4 || type == 5) {
        return SIGNAL_STATE_SH0;
    }
    if (type >= 80 && type <= 88) {
        return SIGNAL_STATE_HL13;
    }
    return SIGNAL_STATE_UNKNOWN;
}

// The train standing in `own` has the block ahead reserved.
bool isReservedForTrainAtSignal(Block* own, Block* ahead)
{
    // Both blocks need a connector before it can be asked for its train. The caller guarantees
    // that the block ahead is not null; the own block may be.
    if (own == nullptr || !own->isConnected() || !ahead->isConnected()) {
        return false;
    }
    const int trainId = own->connector()->getTrainID();
    // An id of 0 has to be excluded, or two blocks without a train would count as holding the same
    // one.
    return trainId > 0 && ahead->connector()->getTrainID() == trainId;
}

// The fixed aspect of a sign; UNKNOWN for every other type.
signal_state_t fixedAspectOf(signal_type_t type)
{
    // Indexed by the distance from SIGNAL_17, so the order must follow the type numbers, and a
    // wider range in isSign needs more entries here.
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

// The manual aspect is copied from state__, which must therefore be declared before it in the
// class, as members are initialized in that order.
Signal::Signal(signal_type_t type)
    : ISignal(),
      IItemModel(),
      MicroElement(MICRO_ELEMENT_SIGNAL),
      Acting(),
      type__(type),
      speedLimit__(),
      state__(fixedAspectOf(type)),
      manualState__(state__),
      railnet__(nullptr),
      advanceState__(SIGNAL_STATE_UNKNOWN),
      voltage__(0),
      lightType__(SIGNAL_LIGHT_TYPE_UNDEFINED),
      myBlock(nullptr),
      nextBlock(nullptr),
      nextSignalLastState__(SIGNAL_STATE_UNKNOWN),
      isNextBlockOccupied__(false),
      nextSignal__(nullptr)
{
    // Acting starts out active; this turns every type except the signs off.
    setActive(isSign(type));
    // Gives a sign its limit from the start: SIGNAL_17 begins with ON_SPEED_10 and so with 10
    // km/h.
    updateSpeedLimit__();
}

Signal::~Signal()
{
    railnet__ = nullptr;
    // Works in both directions: the next signal stops notifying this one, and the signals behind
    // forget it as their next.
    unlinkSignals__();
    unwatchTurnouts__();
    // Blocks outlive their signals within an analysis and are let go of by
    // resetAnalysisLinks before they are deleted.
    resetNextBlock();
    // Trains keep their next signal and would otherwise read a deleted one.
    const observable_container_t observers = *getObserver();
    // The loop runs over a copy, so it stays valid should a train unregister itself while its next
    // signal is cleared.
    for (IObserver* observer : observers) {
        Train* train = dynamic_cast<Train*>(observer);
        if (train != nullptr && train->getNextSignal() == this) {
            train->setNextSignal(nullptr);
        }
    }
}

physics::Velocity Signal::getSpeedLimit() const { return speedLimit__; }

// Sets an aspect from outside and makes it the one that later restores return to. Returns -1
// without an event when it is already shown, otherwise 0.
int Signal::setState(signal_state_t state)
{
    if (state == state__) {
        return -1;
    }
    // A newly set aspect ends the hold of an occupied block, so updates of the next signal are
    // evaluated again.
    isNextBlockOccupied__ = false;
    state__ = state;
    manualState__ = state;
    updateSpeedLimit__();
    raiseEvent_(ACTING_EVENT_STATE_CHANGED);
    return 0;
}

int Signal::getState() const { return state__; }

signal_state_t Signal::getSignalState() const { return state__; }

signal_state_t Signal::getManualState() const { return manualState__; }

// Changes only what a later restore returns to; the shown aspect, the limit and the observers are
// not touched.
void Signal::setManualState(signal_state_t state) { manualState__ = state; }

signal_state_t Signal::getAdvanceState() const { return advanceState__; }

int Signal::setAdvanceState(signal_state_t state)
{
    if (state != advanceState__) {
        advanceState__ = state;
        updateSpeedLimit__();
        raiseEvent_(ACTING_EVENT_ADVANCE_STATE_CHANGED);
    }
    return 0;
}

// The advance aspect counts only while the main one lets trains proceed. HP1_FB1 with advance VR0
// gives VR0 and thus 40 km/h, whereas HP0_FB0 with the same advance aspect stays at a stop.
signal_state_t Signal::getControllingState() const
{
    const bool proceeds =
        state__ == SIGNAL_STATE_HP1_FB1 || state__ == SIGNAL_STATE_OFF || state__ == SIGNAL_STATE_HL1;
    return proceeds && advanceState__ != SIGNAL_STATE_UNKNOWN ? advanceState__ : state__;
}

void Signal::setVoltage(int voltage)
{
    if (voltage > 0) {
        voltage__ = voltage;
        raiseEvent_(ACTING_EVENT_HARDWARE_PARAMETER_CHANGED);
    }
}

int Signal::getVoltage() const { return voltage__; }

void Signal::setLightType(int lightType)
{
    if (lightType >= SIGNAL_LIGHT_TYPE_UNDEFINED && lightType <= SIGNAL_LIGHT_TYPE_COUNT) {
        lightType__ = lightType;
        raiseEvent_(ACTING_EVENT_HARDWARE_PARAMETER_CHANGED);
    }
}

int Signal::getLightType() const { return lightType__; }

int Signal::getType() const { return type__; }

signal_type_t Signal::getSignalType() const { return type__; }

statemachine::State Signal::state() { return statemachine::State(); }

void Signal::setRailnet(Railnet* railnet)
{
    // A null pointer is logged but still stored, which detaches the signal: the searches then find
    // nothing.
    if (railnet == nullptr) {
        LOGGER("Nullpointer", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    }
    railnet__ = railnet;
}

// Every validity other than FORWARDS is treated as inverse.
TrackplanDirection Signal::directionalValidityOfSignal() const
{
    return TrackplanDirection(directionalValidity() == TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS
                                  ? TRACKPLAN_DIRECTION_FORWARD
                                  : TRACKPLAN_DIRECTION_INVERSE);
}

void Signal::setMyBlock(Observable* block) { myBlock = block; }

Observable* Signal::getMyBlock() const { return myBlock; }

Observable* Signal::getNextBlock() const { return nextBlock; }

Signal* Signal::getNextSignal() const { return nextSignal__; }

void Signal::initNextSignal()
{
    if (searchesNextSignal(type__)) {
        getNextSignal__();
    }
}

// The search adds the turnouts it passes to watchedTurnouts__, so the old ones are let go first
// and the new ones registered afterwards. Types that follow a next signal must not clear the set
// here, because getNextSignal__ has filled it; for them initNextSignal runs first.
void Signal::initNextBlock()
{
    if (protectsOneBlock(type__)) {
        unwatchTurnouts__();
        getNextBlock__();
        watchTurnouts__();
    } else if (!hasNoNextBlock(type__)) {
        getNextBlock__();
    }
}

void Signal::resetNextBlock()
{
    if (nextBlock != nullptr) {
        nextBlock->unregisterObserver(this);
        nextBlock = nullptr;
    }
}

// Returns the signal to its unlinked condition, so railnet and own block have to be set again
// before another search. Distant signals keep their last aspect, as they have no manual one to
// follow.
void Signal::resetAnalysisLinks()
{
    resetNextBlock();
    myBlock = nullptr;
    railnet__ = nullptr;
    unwatchTurnouts__();
    unlinkSignals__();
    isNextBlockOccupied__ = false;
    // Forgetting the last aspect makes the next evaluation run even if the new next signal shows
    // the same one.
    nextSignalLastState__ = SIGNAL_STATE_UNKNOWN;
    if (!isDistant(type__)) {
        restoreStateIntern__();
    }
}

void Signal::addPrevSignal(Signal* signal)
{
    // The signal behind becomes an observer of this one. Inserting into the set first keeps a
    // repeated call from registering it twice.
    if (signal != nullptr && prevSignals__.insert(signal).second) {
        registerObserver(signal);
    }
}

void Signal::removePrevSignal(Signal* signal)
{
    if (prevSignals__.erase(signal) > 0) {
        unregisterObserver(signal);
    }
}

Signal::signal_collection_t* Signal::getPrevSignals() { return &prevSignals__; }

// Called by the next signal when it goes away. It does not call back, since unlinkSignals__ has
// already removed this signal there.
void Signal::removeNextSignal()
{
    nextSignal__ = nullptr;
    if (!isDistant(type__)) {
        restoreStateIntern__();
    }
}

void Signal::processUpdate(Observable* observable)
{
    Signal* signal = dynamic_cast<Signal*>(observable);
    if (signal != nullptr) {
        // A notification can only be used from the linked next signal. While the block ahead is
        // occupied the change is ignored; the evaluation is made up for when the block becomes
        // free.
        if (signal != nextSignal__) {
            TRACKPLAN_LOG_LINE("not nextSignal, strange");
        } else if (!isNextBlockOccupied__) {
            processNextSignalUpdate__();
        }
        return;
    }
    // A turnout on the way may now lead elsewhere, so both searches run again before the aspect is
    // evaluated. The block comes last, so that an occupied one has the final say.
    if (dynamic_cast<Turnout*>(observable) != nullptr) {
        initNextSignal();
        initNextBlock();
        processNextSignalUpdate__();
        processNextBlockUpdate__();
        return;
    }
    if (observable != nullptr && observable == nextBlock) {
        TRACKPLAN_LOG_LINE("block update");
        processNextBlockUpdate__();
        return;
    }
    TRACKPLAN_LOG_LINE("unknown observable");
}

// Shows an aspect without recording it as manual, so that restoreStateIntern__ can undo it. Unlike
// setState, it also leaves the occupied flag as it is.
int Signal::setStateIntern__(signal_state_t state)
{
    if (state != state__) {
        state__ = state;
        updateSpeedLimit__();
        raiseEvent_(ACTING_EVENT_STATE_CHANGED);
    }
    return 0;
}

// Goes through setState, so a restore that changes the aspect also clears the occupied flag. The
// -1 for an unchanged aspect is swallowed.
int Signal::restoreStateIntern__()
{
    setState(manualState__);
    return 0;
}

// Searches the next signal in the direction this one is valid for and moves the link to it.
// Returns -2 without a railnet and 0 when the next signal stays the same.
int Signal::getNextSignal__()
{
    unwatchTurnouts__();
    int result = 0;
    if (railnet__ == nullptr) {
        TRACKPLAN_LOG_LINE("signal has no railnet");
        result = -2;
    } else {
        const TrackplanDirection direction = directionalValidityOfSignal();
        int elements = 0;
        TrackPoint* found =
            railnet__->getNextTrackPoint(TRACK_POINT_TYPE_SIGNAL, railnet__->getRailnetPosition(this, direction),
                                         direction, &elements, &watchedTurnouts__, nullptr);
        Signal* candidate = dynamic_cast<Signal*>(found);
        // A sign ends the search without a result; the signal behind it is not looked for.
        if (candidate != nullptr && isSign(candidate->type__)) {
            candidate = nullptr;
        }
        if (candidate != nextSignal__) {
            if (nextSignal__ != nullptr) {
                nextSignal__->removePrevSignal(this);
            }
            // On a closed loop the search can arrive back here. Linking would make the signal its
            // own observer, so it is left without a next signal and returns to its manual aspect.
            if (candidate == this) {
                LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                         "can find only myself...:-( watched turnouts: %d, dirVal: %d",
                         static_cast<int>(watchedTurnouts__.size()), static_cast<int>(directionalValidity()));
                nextSignal__ = nullptr;
                restoreStateIntern__();
            } else {
                if (candidate != nullptr) {
                    candidate->addPrevSignal(this);
                }
                nextSignal__ = candidate;
            }
            result = candidate != nullptr ? 1 : 0;
        }
    }
    // Registers at the turnouts just collected, also when no signal was found, since switching one
    // of them may open a way to a signal.
    watchTurnouts__();
    return result;
}

void Signal::getNextBlock__()
{
    if (railnet__ == nullptr) {
        return;
    }
    // Decides which track points bound a block; either kind must be an Isolator for the cast below
    // to succeed.
    const track_point_type_t delimiterType =
        Settings::getInstance()->isPureDigital() ? TRACK_POINT_TYPE_CONTACT : TRACK_POINT_TYPE_ISOLATOR;
    const TrackplanDirection direction = directionalValidityOfSignal();
    int elements = 0;
    Isolator* delimiter = dynamic_cast<Isolator*>(
        railnet__->getNextTrackPoint(delimiterType, railnet__->getRailnetPosition(this, direction), direction,
                                     &elements, &watchedTurnouts__, nullptr));
    Block* own = dynamic_cast<Block*>(myBlock);
    // The own block tells which side of the delimiter lies ahead. Without either of them, an
    // earlier next block stays linked.
    if (delimiter == nullptr || own == nullptr) {
        return;
    }
    TRACKPLAN_LOG_LINE("");
    Block* protectedBlock = delimiter->getOppositeBlock(own);
    // Leaves the old block before linking another, and also when the delimiter has no block on its
    // far side.
    if (nextBlock != nullptr && nextBlock != protectedBlock) {
        TRACKPLAN_LOG_LINE("unregister at block");
        resetNextBlock();
    }
    if (protectedBlock != nullptr) {
        nextBlock = protectedBlock;
        protectedBlock->registerObserver(this);
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "next block %d is set at signal %d!!!",
                 protectedBlock->getLocalId(), getId());
    }
}

void Signal::processNextSignalUpdate__()
{
    signal_state_t next = SIGNAL_STATE_HP1_FB1;
    if (nextSignal__ != nullptr) {
        // Reads the shown aspect, so an automatic warning or stop of the next signal counts too.
        // Without a next signal the way is taken as clear: a type 3 signal then assumes HP1_FB1
        // and shows VR1.
        next = nextSignal__->state__;
    } else if (type__ >= SIGNAL_TYPE_SIGNAL_80 && type__ <= SIGNAL_TYPE_SIGNAL_89) {
        next = SIGNAL_STATE_HL1;
    }
    if (next == nextSignalLastState__) {
        return;
    }
    // Remembered first: the change below travels along the chain of signals
    // and may come back here.
    nextSignalLastState__ = next;
    // Passes the manual aspect, not the shown one. A type 2 signal already showing HP2 as a
    // warning would otherwise look hand-set and drop the warning at the next change.
    const reaction_t reaction = reactionTo(type__, manualState__, next);
    switch (reaction.kind) {
    case reaction_t::SHOW:
        setStateIntern__(reaction.state);
        break;
    case reaction_t::ADVANCE:
        setAdvanceState(reaction.state);
        break;
    case reaction_t::RESTORE:
        restoreStateIntern__();
        break;
    case reaction_t::NOTHING:
        break;
    }
}

void Signal::processNextBlockUpdate__()
{
    if (!Settings::getInstance()->isSignalBlockStateNotificationEnabled()) {
        return;
    }
    Block* block = dynamic_cast<Block*>(nextBlock);
    if (block == nullptr) {
        TRACKPLAN_LOG_LINE("no nextBlockTmp");
        return;
    }
    const BlockEvent* event = block->getLastEvent(0);
    TRACKPLAN_LOG_LINE("");
    // Other events say nothing about whether the block can be entered, so they leave the aspect
    // alone.
    if (event == nullptr ||
        !isIn(event->get(), {BLOCK_EVENT_STATE_CHANGED, BLOCK_EVENT_TRAIN_APPEARED, BLOCK_EVENT_TRAIN_PLACED,
                             BLOCK_EVENT_PLUG_CONNECTED, BLOCK_EVENT_INIT})) {
        return;
    }
    switch (block->getBlockState()) {
    case BLOCK_STATE_OCCUPIED: {
        // Set before the aspect changes, because that change notifies other signals. It is set
        // even for types without a stop aspect of their own.
        isNextBlockOccupied__ = true;
        const signal_state_t blocked = blockedAspectOf(type__);
        if (blocked != SIGNAL_STATE_UNKNOWN) {
            setStateIntern__(blocked);
        }
        TRACKPLAN_LOG_LINE("next Block occupied");
        break;
    }
    case BLOCK_STATE_RESERVED:
        // A reservation for another train changes nothing here. One for the train waiting at this
        // signal is treated like a free block.
        if (!isReservedForTrainAtSignal(dynamic_cast<Block*>(myBlock), block)) {
            break;
        }
        [[fallthrough]];
    case BLOCK_STATE_FREE:
        isNextBlockOccupied__ = false;
        if (protectsOneBlock(type__)) {
            restoreStateIntern__();
        } else {
            // Forces a fresh evaluation, as an unchanged next signal would otherwise be skipped. A
            // type 2 signal with manual HP1_FB1 that fell to HP0_FB0 now returns to HP1_FB1, or
            // shows HP2 if the next signal is at a stop.
            nextSignalLastState__ = SIGNAL_STATE_UNKNOWN;
            processNextSignalUpdate__();
        }
        TRACKPLAN_LOG_LINE("next Block free");
        break;
    default:
        break;
    }
}

void Signal::unlinkSignals__()
{
    if (nextSignal__ != nullptr) {
        nextSignal__->removePrevSignal(this);
        nextSignal__ = nullptr;
    }
    // A copy is needed because removePrevSignal erases from prevSignals__ during the loop.
    const signal_collection_t previous = prevSignals__;
    for (Signal* signal : previous) {
        // Removed as an observer first, so it gets no more notifications from here once its link
        // is gone.
        removePrevSignal(signal);
        signal->removeNextSignal();
    }
}

void Signal::watchTurnouts__()
{
    for (Turnout* turnout : watchedTurnouts__) {
        turnout->registerObserver(this);
    }
}

void Signal::unwatchTurnouts__()
{
    for (Turnout* turnout : watchedTurnouts__) {
        turnout->unregisterObserver(this);
    }
    // Emptied so that the next search collects only the turnouts on the current way.
    watchedTurnouts__.clear();
}

// Has to follow each change of state__ or advanceState__ and come before the event is raised, so
// that observers reading the limit get the new one.
void Signal::updateSpeedLimit__()
{
    speedLimit__ =
        physics::Velocity(speedLimitInKmhOf(getControllingState()), physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
