// Keeping a plug and the model objects it serves in step: model events into
// the plug's parameters, requested plug parameters into the models.
#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using parameter::IProp;
using parameter::Parameterisable;
using tools::LOG_LEVEL_BASIC;

namespace {

// The file position in the log is that of this helper, not of its caller, so the text has to
// identify the case by itself.
void logError(const char* text)
{
    tools::CLogger::getInstance()->error(text, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

// The newest event of a model, null (after the generator's warning) when it has none.
template <typename Model>
auto newestEvent(Model& model) -> decltype(model.getLastEvent(0))
{
    // The return type follows the model: a PowerSupply yields a PowerSupplyEvent, the acting
    // models an ActingEvent. Callers must test for null before they read the event.
    return model.getLastEvent(0);
}

// The "value" of a requested plug parameter, accepted; null when the
// parameter is missing or not requested.
IProp* acceptedRequest(Parameterisable& plug, parameter::ParameterHandle& name)
{
    // The plug counts its requested parameters: with none, no name is looked at.
    if (!plug.Parameterisable::requested()) {
        return nullptr;
    }
    // A missing or unrequested parameter gives the same null, so callers can treat both as nothing
    // to do.
    IProp* value = name.value(plug);
    if (value == nullptr || !value->requested()) {
        return nullptr;
    }
    // Accepting here lets the caller read the new value with asInt() or asBool(). Calling
    // deployChange() after the value has been passed on is left to the caller.
    value->acceptChange();
    return value;
}

// The cast yields null both for a null entry and for an item that is not an Acting, so such
// entries are skipped and the rest are still switched.
void setActingItemsActive(const std::vector<Observable*>& items, bool active)
{
    for (Observable* item : items) {
        Acting* acting = dynamic_cast<Acting*>(item);
        if (acting != nullptr) {
            acting->setActive(active);
        }
    }
}

} // namespace

// Entry point for model events: the plug's subtype, not the type of the sender, picks the handler.
// Each handler then checks the object itself and logs an error when it does not fit.
void PlugView::processUpdate(Observable* obj)
{
    switch (getSubtype()) {
    case PLUG_TYPE_POWERSUPPLY:
        processPowerSupplyUpdate__(obj);
        break;
    case PLUG_TYPE_ACCESSORY:
        // The one handler that does not get obj: it reads from the plug's own model, whichever
        // object sent the event.
        processAccessoryUpdate__();
        break;
    case PLUG_TYPE_TURNOUT:
        processTurnoutUpdate__(obj);
        break;
    case PLUG_TYPE_SIGNAL:
        processSignalUpdate__(obj);
        break;
    case PLUG_TYPE_DIGITALBUS:
        processDigitalBusUpdate__(obj);
        break;
    // These plugs take nothing over from model events, and listing them keeps them out of the
    // error branch below.
    case PLUG_TYPE_SENSOR:
    case PLUG_TYPE_BRIDGE_WAV:
    case PLUG_TYPE_BRIDGE_SAV:
        break;
    default:
        logError("invalid plugtype");
        break;
    }
}

// Copies the settings only. State and slot are written by processAccessoryUpdate__(), so a new
// setting belongs here and a new state there. Three values, fadeUpOnce, fadeDownOnce and period,
// go through setPar() and the others through setIfPresent__().
void PlugView::takeAccessorySettings__(Accessory& accessory)
{
    setIfPresent__("pulseDuration", accessory.getPulseDuration());
    setIfPresent__("invert", accessory.getInvert());
    setIfPresent__("poles", accessory.getPoles());
    setIfPresent__("current", accessory.getCurrent());
    setIfPresent__("brightness", accessory.getBrightness());
    setIfPresent__("brightnessUpper", accessory.getBrightnessUpper());
    setIfPresent__("brightnessLower", accessory.getBrightnessLower());
    setIfPresent__("mode", accessory.getMode());
    setPar("fadeUpOnce", accessory.getFadeUpOnce());
    setPar("fadeDownOnce", accessory.getFadeDownOnce());
    setIfPresent__("fadeUpPer", accessory.getFadeUpPer());
    setIfPresent__("fadeDownPer", accessory.getFadeDownPer());
    setIfPresent__("pulse", accessory.getPulse());
    setPar("period", accessory.getPeriod());
    setIfPresent__("voltage", accessory.getVoltage());
    setIfPresent__("pwm", accessory.getPWM());
    setIfPresent__("speed", accessory.getSpeed());
}

// Runs only on a hardware parameter event. The turnout's state is deliberately left to the other
// branch of processTurnoutUpdate__(), so a settings change does not write it.
void PlugView::takeTurnoutSettings__(Turnout& turnout)
{
    setIfPresent__("pulseDuration", turnout.getPulseDuration());
    setIfPresent__("invert", turnout.getInvert());
    setIfPresent__("poles", turnout.getPoles());
    setIfPresent__("ac", turnout.getAC());
    setIfPresent__("pulsePercentage", turnout.getPulsePercentage());
    setIfPresent__("pulseFrequency", turnout.getPulseFrequency());
}

// All three states are copied together, so a change of either the state or the advance state also
// refreshes the other two.
void PlugView::takeSignalStates__(Signal& signal)
{
    setIfPresent__("state", signal.getState());
    setIfPresent__("manualState", signal.getManualState());
    setIfPresent__("advanceState", signal.getAdvanceState());
}

void PlugView::takeSignalSettings__(Signal& signal)
{
    setIfPresent__("lightType", signal.getLightType());
    setIfPresent__("pulseDuration", signal.getPulseDuration());
    setIfPresent__("invert", signal.getInvert());
    setIfPresent__("voltage", signal.getVoltage());
    setIfPresent__("current", signal.getCurrent());
    setIfPresent__("brightness", signal.getBrightness());
}

// The supply is tried first. An Acting is accepted only in pure digital mode, where a power supply
// plug also serves accessories; any other object ends in the error below.
void PlugView::processPowerSupplyUpdate__(Observable* obj)
{
    PowerSupply* ps = supplyOf__(obj);
    if (ps != nullptr) {
        // The second argument selects the target of the values: the channel records for a bridge
        // PEV plug, the plug's own parameters otherwise.
        processPowerSupplyEvent__(ps, isBridgePEV());
        return;
    }
    if (Settings::getInstance()->isPureDigital() && dynamic_cast<Acting*>(obj) != nullptr) {
        LOGGER("PureDigi and PowerSupply: received update for Acting", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        // From here the item is handled exactly as on a digital bus plug, so its entry in
        // moreItems__ is what gets updated.
        processDigitalBusUpdate__(obj);
        return;
    }
    logError("PLUG_TYPE_POWERSUPPLY has ViewObjectModel, which is not POWERSUPPLY");
}

// Takes over only the values that belong to the newest event. Every write goes through the lambda
// below, so the cases need not know whether the plug has one channel or two.
void PlugView::processPowerSupplyEvent__(PowerSupply* ps, bool channelRecord)
{
    PowerSupplyEvent* event = newestEvent(*ps);
    if (event == nullptr) {
        return;
    }
    // Worked out once, as the supply's channel stays the same for all writes of one event. It is
    // used only when channelRecord is set.
    const int index = channelIndex__(ps->getChannel());
    // On a two-channel plug the values go into the supply's channel record.
    auto write = [this, channelRecord, index](parameter::ParameterHandle& name, int value) {
        if (!channelRecord) {
            // On a plug without channel records the index plays no part, so the supply's channel
            // does not restrict the write.
            setIfPresent__(name, value);
        } else if (index == 0 || index == 1) {
            // Only the indexes 0 and 1 have a record. For any other index the value is dropped
            // without a message.
            ps__[index].setPar(name.name(), value);
        }
    };
    switch (event->get()) {
    case POWER_SUPPLY_EVENT_TRAIN_ID_CHANGED:
        write(handles__.trainID, ps->getTrainID());
        break;
    case POWER_SUPPLY_EVENT_POLARITY_CHANGED:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "POWER_SUPPLY_POLARITY_CHANGED to %d",
               ps->getPolarity());
        write(handles__.polarity, ps->getPolarity());
        // Raised after the write, so that whoever handles the event finds the new polarity already
        // in place.
        raiseEvent_(PLUG_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER);
        break;
    case POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED:
        LOGGER("POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        write(handles__.invert, ps->getInvert());
        write(handles__.voltage, ps->getVoltage());
        write(handles__.digitalFormat, ps->getDigitalProtocol());
        // The supply's answer is reduced to 1 or 0, which fits the reading side in
        // updatePowerSupplyModel__(), where any value but 0 counts as a start.
        write(handles__.startCalibration, ps->startCalibration() ? 1 : 0);
        break;
    case POWER_SUPPLY_EVENT_PUTONBLOCK_STATUS_CHANGED:
        write(handles__.putOnBlock, ps->getPutOnBlock());
        break;
    case POWER_SUPPLY_EVENT_CHANNEL_CHANGED:
        // A changed channel matters only where the channel selects a record. The whole parameter
        // set is then applied again, not just one value.
        if (channelRecord) {
            LOGGER("channel changed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            applyPowerSupplyPars__(ps);
        }
        break;
    // Nothing is written, as the polarity is the same, but the base manager event is still raised,
    // just as after a real change.
    case POWER_SUPPLY_EVENT_SET_POLARITY_UNCHANGED:
        raiseEvent_(PLUG_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER);
        break;
    default:
        break;
    }
}

// Works on viewObjectModel__ and therefore needs a single model that is an Accessory. With a null
// model the cast also gives null, and the update ends with the error.
void PlugView::processAccessoryUpdate__()
{
    LOGGER("PLUG_TYPE_ACCESSORY received update", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    Accessory* accessory = dynamic_cast<Accessory*>(viewObjectModel__);
    if (accessory == nullptr) {
        logError("PLUG_TYPE_ACCESSORY has ViewObjectModel, which is not ACCESSORY");
        return;
    }
    ActingEvent* event = newestEvent(*accessory);
    if (event == nullptr) {
        return;
    }
    switch (event->get()) {
    case ACTING_EVENT_STATE_CHANGED:
        setIfPresent__("state", accessory->getState());
        break;
    case ACTING_EVENT_HARDWARE_PARAMETER_CHANGED:
        takeAccessorySettings__(*accessory);
        // The qualified call picks the channel as Acting defines it, even if Accessory has its own
        // getChannel(). The plug keeps this number under the name slot.
        setIfPresent__("slot", accessory->Acting::getChannel());
        break;
    default:
        break;
    }
}

// Unlike the accessory handler, this one reads from the object that sent the event, so a null or
// foreign object stops here.
void PlugView::processTurnoutUpdate__(Observable* obj)
{
    Turnout* turnout = dynamic_cast<Turnout*>(obj);
    if (turnout == nullptr) {
        logError("PLUG_TYPE_TURNOUT has ViewObjectModel, which is not TURNOUT");
        return;
    }
    ActingEvent* event = newestEvent(*turnout);
    if (event == nullptr) {
        return;
    }
    switch (event->get()) {
    // Lock and ID changes concern no plug parameter. They must be listed, because the default
    // branch below would otherwise write the state.
    case ACTING_EVENT_LOCK_STATE_CHANGED:
    case ACTING_EVENT_ID_CHANGED:
        break;
    case ACTING_EVENT_HARDWARE_PARAMETER_CHANGED:
        takeTurnoutSettings__(*turnout);
        break;
    // Every event not named above refreshes the state, whereas the accessory and signal handlers
    // ignore events they do not name. A new event type therefore lands here unless it gets its own
    // case.
    default:
        setIfPresent__("state", turnout->getState());
        break;
    }
}

void PlugView::processSignalUpdate__(Observable* obj)
{
    Signal* signal = dynamic_cast<Signal*>(obj);
    if (signal == nullptr) {
        logError("PLUG_TYPE_SIGNAL has ViewObjectModel, which is not SIGNAL");
        return;
    }
    // The cast makes the template look up getLastEvent() in Acting, so the result is an
    // ActingEvent whatever Signal itself declares.
    ActingEvent* event = newestEvent(static_cast<Acting&>(*signal));
    if (event == nullptr) {
        return;
    }
    switch (event->get()) {
    case ACTING_EVENT_STATE_CHANGED:
    case ACTING_EVENT_ADVANCE_STATE_CHANGED:
        takeSignalStates__(*signal);
        break;
    case ACTING_EVENT_HARDWARE_PARAMETER_CHANGED:
        takeSignalSettings__(*signal);
        break;
    default:
        break;
    }
}

// Also called for power supply plugs in pure digital mode. One plug serves many items here, so the
// values go into the set stored for the sender's ID and not into the plug's own parameters.
void PlugView::processDigitalBusUpdate__(Observable* obj)
{
    LOGGER("PLUG_TYPE_DIGITALBUS received update", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    Acting* acting = dynamic_cast<Acting*>(obj);
    if (acting == nullptr) {
        logError("PLUG_TYPE_DIGITALBUS received update from an object, which is not ACTING");
        return;
    }
    ActingEvent* event = newestEvent(*acting);
    if (event == nullptr) {
        return;
    }
    switch (event->get()) {
    case ACTING_EVENT_HARDWARE_PARAMETER_CHANGED:
        // A hardware change refreshes settings and state. Each call looks the item up by itself,
        // so an unknown item is logged twice and changes nothing.
        processDigitalBusParameterUpdate__(acting);
        processDigitalBusStateUpdate__(acting);
        break;
    case ACTING_EVENT_STATE_CHANGED:
    case ACTING_EVENT_ADVANCE_STATE_CHANGED:
        processDigitalBusStateUpdate__(acting);
        break;
    default:
        break;
    }
}

// Returns 0 after copying, or -1 when moreItems__ has no usable set for the object's ID. The
// caller has already made sure that obj is not null.
int PlugView::processDigitalBusParameterUpdate__(Acting* obj)
{
    // Using find() keeps the lookup from creating an entry, which operator[] would do for an
    // unknown ID. A stored null pointer is treated like a missing entry.
    auto found = moreItems__.find(obj->getID());
    if (found == moreItems__.end() || found->second == nullptr) {
        LOGGER("object not in the storage", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    Parameterisable* set = found->second;
    set->setPar("invert", obj->getInvert());
    set->setPar("pulseDuration", obj->getPulseDuration());
    set->setPar("digitalProtocol", obj->getDigitalProtocol());
    set->setPar("digitalAddress", obj->getDigitalAddress());
    set->setPar("digitalSlot", obj->getDigitalSlot());
    set->setPar("speed", obj->getSpeed());
    set->setPar("channel", obj->getChannel());
    set->setPar("brightness", obj->getBrightness());
    set->setPar("current", obj->getCurrent());
    set->setPar("subtype", obj->getType());
    // An item marked ITEM_CMD_ADDED keeps that mark, so an update that follows the adding cannot
    // hide it. Any other mark becomes ITEM_CMD_KNOWN.
    if (itemInt__(set, "cmd") != ITEM_CMD_ADDED) {
        set->setPar("cmd", ITEM_CMD_KNOWN);
    }
    return 0;
}

// Same lookup and same results as processDigitalBusParameterUpdate__(), but only the state is
// copied, so a plain state event leaves the stored settings alone.
int PlugView::processDigitalBusStateUpdate__(Acting* obj)
{
    auto found = moreItems__.find(obj->getID());
    if (found == moreItems__.end() || found->second == nullptr) {
        LOGGER("object not in the storage", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    Parameterisable* set = found->second;
    set->setPar("state", obj->getState());
    // The test is repeated here because this method also runs alone, and after a parameter update
    // it must still find the added mark untouched.
    if (itemInt__(set, "cmd") != ITEM_CMD_ADDED) {
        set->setPar("cmd", ITEM_CMD_KNOWN);
    }
    return 0;
}

// The opposite direction to processUpdate(): values set on the plug go to the model. It returns -1
// for a subtype without a case, for a missing model, or when updateActive__() finds no request.
int PlugView::updateViewObjectModel()
{
    if (viewObjectModel__ == nullptr) {
        // Without a single model the plug may still serve a group of items. These are updated, yet
        // the result is -1, so -1 does not prove that nothing was done.
        updateMultiItems__();
        return -1;
    }
    switch (getSubtype()) {
    case PLUG_TYPE_POWERSUPPLY:
        LOGGER("Plug does not update model POWERSUPPLY", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return updatePowerSupplyModel__();
    case PLUG_TYPE_SENSOR: {
        LOGGER("Plug does not update model SENSOR", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(viewObjectModel__);
        const char* notSensor = "PLUG_TYPE_SENSOR has ViewObjectModel, which is not Sensor";
        // Neither pressed nor active is tested for a request here, so every call passes both on
        // when they exist. The power supply branch, in contrast, acts only on requested values.
        IProp* pressed = getValueP("pressed");
        if (pressed != nullptr) {
            // Accepted before the model type is checked, so the request is used up even when the
            // model is no sensor and only an error is logged.
            pressed->acceptChange();
            if (sensor != nullptr) {
                sensor->processPlugNotification(pressed->asInt());
            } else {
                logError(notSensor);
            }
            pressed->deployChange();
        }
        IProp* active = getValueP("active");
        if (active != nullptr) {
            active->acceptChange();
            if (sensor != nullptr) {
                sensor->setActive(active->asBool());
            } else {
                logError(notSensor);
            }
        }
        return 0;
    }
    case PLUG_TYPE_ACCESSORY:
        LOGGER("Plug does not update model ACCESSORY", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return updateActive__<Accessory>("__viewObjectModel is not an accessory", false);
    case PLUG_TYPE_TURNOUT:
        LOGGER("Plug does not update model TURNOUT", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return updateActive__<Turnout>("__viewObjectModel is not a turnout", false);
    case PLUG_TYPE_SIGNAL:
        LOGGER("Plug does not update model SIGNAL", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return updateActive__<Signal>("__viewObjectModel is not a signal", true);
    default:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Plug Subtype %d not implemented yet",
               intValue_("subtype"));
        return -1;
    }
}

// Shared by accessory, turnout and signal plugs. It returns -1 when active is missing or not
// requested, and 0 once the request was accepted, even if the model then turns out to have the
// wrong type.
template <typename Model>
int PlugView::updateActive__(const char* notModel, bool valueRequested)
{
    // A signal plug asks its "value" property, the others the parameter.
    parameter::IPar* active = getPar("active");
    // The null test has to come first, since the right-hand side already uses the pointer.
    // valueRequested then decides which object is asked for the request.
    if (active == nullptr || !(valueRequested ? active->getP("value")->requested() : active->requested())) {
        return -1;
    }
    active->acceptChange();
    Model* model = dynamic_cast<Model*>(viewObjectModel__);
    if (model == nullptr) {
        LOGGER(notModel, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    } else {
        // Naming Acting fixes which setActive() runs, so an override in the model class is not
        // used. The value is read after acceptChange() and is thus the new one.
        model->Acting::setActive(active->getP("value")->asBool());
    }
    return 0;
}

// Each block handles one parameter on its own: accept, pass to the supply and, in most blocks,
// deploy. Several requests can be served in one call, and the result is 0 whether or not there
// were any.
int PlugView::updatePowerSupplyModel__()
{
    PowerSupply* ps = modelSupply__;
    if (ps == nullptr) {
        LOGGER("PLUG_TYPE_POWERSUPPLY has ViewObjectModel,which is not PowerSupply", LOG_LEVEL_BASIC, __FILE__,
               __LINE__, __FUNCTION__);
        return 0;
    }
    IProp* value = nullptr;
    // The time stamp is passed on before the occupied state, so when both are requested together
    // the supply already has the new stamp when its consumption state changes.
    if ((value = acceptedRequest(*this, handles__.timeStamp)) != nullptr) {
        ps->setTimeStamp(value->asInt());
        value->deployChange();
    }
    if ((value = acceptedRequest(*this, handles__.tiStaPresent)) != nullptr) {
        ps->setTimeStampPresent(value->asBool());
        value->deployChange();
    }
    if ((value = acceptedRequest(*this, handles__.occupied)) != nullptr) {
        // Only the last decimal digit becomes the consumption state: 12 gives 2, and 3 stays 3.
        ps->setConsumptionState(static_cast<power_supply_consumption_t>(value->asInt() % 10));
        value->deployChange();
    }
    if ((value = acceptedRequest(*this, handles__.active)) != nullptr) {
        const bool active = value->asBool();
        ps->setActive(active);
        if (Settings::getInstance()->isPureDigital()) {
            LOGGER("'Rein Digital': digitales Zubehör bearbeiten", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            // In pure digital mode the items on this plug have to follow the supply, so they get
            // the same active value as the supply just did.
            setActingItemsActive(items__, active);
        }
        value->deployChange();
    }
    if ((value = acceptedRequest(*this, handles__.polarity)) != nullptr) {
        LOGGER("POLARITY CHANGED FROM OUTSIDE", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        ps->setPolarity(value->asInt());
        value->deployChange();
    }
    // The protocol travels with the address: one call takes both.
    acceptedRequest(*this, handles__.acquiredDigitalProtocol);
    // Only an address request triggers the call. The protocol was accepted just before, so
    // intValue_() yields the new protocol if one came along and the existing one otherwise.
    if ((value = acceptedRequest(*this, handles__.acquiredDigitalAddress)) != nullptr) {
        ps->setAcquiredDigitalAddressAndProtocol(value->asInt(), intValue_(handles__.acquiredDigitalProtocol));
    }
    if ((value = acceptedRequest(*this, handles__.startCalibration)) != nullptr) {
        ps->setStartCalibration(value->asInt() != 0);
        value->deployChange();
    }
    if ((value = acceptedRequest(*this, handles__.muxDeactivated)) != nullptr) {
        ps->setMuxDeactivated(value->asInt());
        value->deployChange();
    }
    return 0;
}

// Serves plugs without a single model by spreading a requested value over their items. Subtypes
// without a case here leave their requests unaccepted.
void PlugView::updateMultiItems__()
{
    IProp* value = nullptr;
    switch (getSubtype()) {
    case PLUG_TYPE_SENSOR:
        // Only the fact of the request counts here. The method called takes no argument, so the
        // value, accepted by then, is not handed over.
        if (acceptedRequest(*this, handles__.pressed) != nullptr) {
            applyPressedStateToSensors();
        }
        if (acceptedRequest(*this, handles__.active) != nullptr) {
            applyActiveStateToSensors();
        }
        break;
    case PLUG_TYPE_DIGITALBUS:
        if ((value = acceptedRequest(*this, handles__.active)) != nullptr) {
            // A digital bus can carry acting items and sensors, and one active request has to
            // reach both kinds.
            setActingItemsActive(items__, value->asBool());
            applyActiveStateToSensors();
        }
        break;
    case PLUG_TYPE_POWERSUPPLY:
        // The bridge test comes first on purpose: on any other supply plug the request is not even
        // accepted and stays pending.
        if (isBridgePEV() && (value = acceptedRequest(*this, handles__.occupied)) != nullptr) {
            for (PowerSupply* ps : itemSupplies__) {
                if (ps == nullptr) {
                    LOGGER("not powersupply?", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                } else if (ps->getChannel() == 1 || ps->getChannel() == 2) {
                    // One occupied value covers both channels, so it is split by channel number
                    // before it is passed on. Null entries and other channel numbers are only
                    // logged, and the loop goes on with the next supply.
                    ps->setConsumptionState(consumptionOfChannel__(value->asInt(), ps->getChannel()));
                } else {
                    LOGGER("wrong channel?", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                }
            }
        }
        break;
    default:
        break;
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
