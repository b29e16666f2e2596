#ifndef NORVANE_TRACKPLAN_ACTIONS_SIGNAL_H
#define NORVANE_TRACKPLAN_ACTIONS_SIGNAL_H

#include <set>

#include "physics/siDerived/Velocity.h"
#include "statemachine/State.h"
#include "template/observer/IObserver.h"
#include "trackplan/actions/Acting.h"
#include "trackplan/actions/ISignal.h"
#include "trackplan/actions/SignalTypes.h"
#include "trackplan/elements/IItemModel.h"
#include "trackplan/microelements/MicroElement.h"
#include "trackplan/position/TrackplanDirection.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Railnet;
class Turnout;

// A lineside signal or sign placed on the track. Signs (types 17 to 31) show
// a fixed aspect; every aspect imposes its speed limit on trains. After an
// analysis a signal knows the block it protects (behind the next delimiter
// in its direction), the next signal and the turnouts on the way, observes
// them and derives its aspect from them. Blocks, rail net, turnouts and other
// signals belong to others.
class Signal : public ISignal, public IItemModel, public MicroElement, public IObserver, public Acting {
public:
    typedef std::set<Signal*> signal_collection_t;

    // Type 1, as the signal view creates it.
    Signal();
    explicit Signal(signal_type_t type);
    // Unlinks the signal from its next and previous signals, its turnouts and
    // its next block; a train heading for it loses it as its next signal.
    ~Signal() override;

    physics::Velocity getSpeedLimit() const override;
    // -1 when the signal shows that aspect already; otherwise it becomes the
    // shown and the manual aspect, and the signal follows its next signal
    // again even while the block ahead is occupied (0).
    int setState(signal_state_t state) override;
    int getState() const override;
    signal_state_t getSignalState() const;
    // The aspect last set from outside.
    signal_state_t getManualState() const;
    // Stores the manual aspect only: no event, the shown aspect stays.
    void setManualState(signal_state_t state);
    // The aspect of the advance (distant) signal part shown with this signal.
    signal_state_t getAdvanceState() const;
    // Raises ACTING_EVENT_ADVANCE_STATE_CHANGED when it changes; 0.
    int setAdvanceState(signal_state_t state);
    // The advance aspect while the signal shows a proceed aspect (HP1_FB1,
    // OFF, HL1) and has one; else the shown aspect. The speed limit is this
    // aspect's.
    signal_state_t getControllingState() const;
    // Values of 0 or below are ignored.
    void setVoltage(int voltage);
    int getVoltage() const;
    // signal_light_type_t values 0..3 only.
    void setLightType(int lightType);
    int getLightType() const;

    int getType() const override;
    signal_type_t getSignalType() const;

    // Always the state id 0: a signal sets no element geometry.
    statemachine::State state() override;

    // The rail net of the signal's segment, which the net builder hands over;
    // not owned.
    void setRailnet(Railnet* railnet);
    // The direction along its track in which the signal applies: FORWARD for
    // a directional validity FORWARDS, INVERSE for any other.
    TrackplanDirection directionalValidityOfSignal() const;

    // The block the signal stands in, as the block net tells it; not owned.
    void setMyBlock(Observable* block) override;
    Observable* getMyBlock() const;
    Observable* getNextBlock() const;
    Signal* getNextSignal() const;

    // Run after every analysis: the next signal (for the types whose aspect
    // depends on it) and the block the signal protects (by type).
    void initNextSignal();
    void initNextBlock();
    // Stops observing the next block and forgets it.
    void resetNextBlock();
    // Lets go of everything an analysis gave the signal (blocks, rail net,
    // next and previous signals, turnouts), before that analysis is deleted.
    // The signal returns to its manual aspect, distant signals excepted.
    void resetAnalysisLinks();

    // A signal whose next signal this one is; it observes this one.
    void addPrevSignal(Signal* signal);
    // Unknown signals are ignored.
    void removePrevSignal(Signal* signal);
    signal_collection_t* getPrevSignals();
    // The next signal is gone: back to the manual aspect, distant signals
    // excepted.
    void removeNextSignal();

    // An event of the next signal, the next block or a watched turnout.
    void processUpdate(Observable* observable) override;

private:
    // Changes the shown aspect only, not the manual one.
    int setStateIntern__(signal_state_t state);
    int restoreStateIntern__();
    // 1 when a next signal (or only the signal itself) was found, 0 when
    // none or the same as before, -2 without a rail net.
    int getNextSignal__();
    void getNextBlock__();
    void processNextSignalUpdate__();
    void processNextBlockUpdate__();
    // Unlinks from the next signal and makes the previous signals forget
    // this one.
    void unlinkSignals__();
    void watchTurnouts__();
    void unwatchTurnouts__();

    void updateSpeedLimit__();

    signal_type_t type__;
    physics::Velocity speedLimit__;
    signal_state_t state__;
    signal_state_t manualState__;
    Railnet* railnet__;
    signal_state_t advanceState__;
    int voltage__;
    int lightType__;
    Observable* myBlock;
    Observable* nextBlock;
    signal_state_t nextSignalLastState__;
    bool isNextBlockOccupied__;
    Signal* nextSignal__;
    signal_collection_t prevSignals__;
    std::set<Turnout*> watchedTurnouts__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
