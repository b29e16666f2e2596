// Attaching a plug to the model objects of the items it serves, and taking
// over their settings.
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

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
using tools::LOG_LEVEL_BASIC;

namespace {

// Casts the model to the class that the plug's subtype demands. A null or differently typed model
// raises an exception with the given text, which initViewObjectModel catches and turns into -1;
// callers can therefore use the reference without a check.
template <typename Model>
Model& modelAs(Observable* model, const char* notModel)
{
    Model* typed = dynamic_cast<Model*>(model);
    if (typed == nullptr) {
        throw std::runtime_error(notModel);
    }
    return *typed;
}

} // namespace

bool PlugView::isObsPureDigitalPowerSupply(Observable* obs)
{
    return obs != nullptr && Settings::getInstance()->isPureDigital() && dynamic_cast<PowerSupply*>(obs) != nullptr;
}

// Decides between the two ways of holding an object: as one of many items or as the single view
// object model. Even on a multi-item plug, a power supply under the purely digital setting takes
// the single place.
bool PlugView::itemAttachment__(Observable* obs)
{
    return multiItem() && !isObsPureDigitalPowerSupply(obs);
}

bool PlugView::hasViewObjectModel()
{
    return viewObjectModel__ != nullptr;
}

const std::vector<Observable*>& PlugView::items() const
{
    return items__;
}

void PlugView::setIfPresent__(const char* name, int value)
{
    setIfPresent__(this, name, value);
}

// A parameter that the plug does not have is skipped without a message, so takeOverModel__ can
// offer values that exist on some plugs and not on others.
void PlugView::setIfPresent__(parameter::ParameterHandle& handle, int value)
{
    IProp* property = handle.value(*this);
    if (property != nullptr) {
        property->set(value);
    }
}

void PlugView::setIfPresent__(parameter::Parameterisable* set, const char* name, int value)
{
    IProp* property = set->getValueP(name);
    if (property != nullptr) {
        property->set(value);
    }
}

// Converts a channel counted from 1 into an index counted from 0: 1 gives 0 and 2 gives 1. Zero
// and negative values pass through unchanged, so the caller has to check the range.
int PlugView::channelIndex__(int channel)
{
    return channel >= 1 ? channel - 1 : channel;
}

// An occupied value of 21 gives 1 for channel 1 and 2 for channel 2. Any channel other than 1
// reads the tens, which is why applyPowerSupplyPars__ checks the channel first.
power_supply_consumption_t PlugView::consumptionOfChannel__(int occupied, int channel)
{
    // Channel 1 in the units, channel 2 in the tens.
    return static_cast<power_supply_consumption_t>(channel == 1 ? occupied % 10 : occupied / 10);
}

// Attaches an object and exchanges settings with it. On the item path the object is registered and
// the result is 0, even if a warning was logged because its class does not suit the plug. On the
// single-model path -1 means that the object was not attached: its settings could not be taken
// over, or another model holds the place and must first be removed with clearViewObjectModel.
int PlugView::setViewObjectModel(Observable* obs)
{
    if (obs == nullptr) {
        return -1;
    }
    if (itemAttachment__(obs)) {
        // Registration has to come first: the sensor branch below works through items__ and would
        // otherwise miss the new object.
        registerItem(obs, 0);
        switch (getSubtype()) {
        case PLUG_TYPE_POWERSUPPLY:
            if (isBridgePEV()) {
                PowerSupply* ps = dynamic_cast<PowerSupply*>(obs);
                if (ps != nullptr) {
                    applyPowerSupplyPars__(ps);
                } else {
                    tools::CLogger::getInstance()->warning("not powersupply?", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                                           __FUNCTION__);
                }
            } else if (Settings::getInstance()->isPureDigital()) {
                Acting* acting = dynamic_cast<Acting*>(obs);
                if (acting != nullptr) {
                    applyDigiPars__(acting);
                } else {
                    tools::CLogger::getInstance()->warning("'Rein Digital' aber kein Acting (Signal/Weiche/Zubehör)",
                                                           LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
                }
            } else {
                tools::CLogger::getInstance()->warning("Keine BRIDGE-PEV und kein Acting bei 'Rein Digital'",
                                                       LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            }
            break;
        case PLUG_TYPE_SENSOR:
            // Both calls pass the plug's state to every sensor in items__, so sensors attached
            // earlier receive it again.
            applyPressedStateToSensors();
            applyActiveStateToSensors();
            break;
        default:
            // The cast gives null for an object that is no Acting; applyDigiPars__ accepts that
            // and only logs it.
            applyDigiPars__(dynamic_cast<Acting*>(obs));
            break;
        }
        return 0;
    }
    if (viewObjectModel__ == nullptr) {
        // The pointer must be set before initViewObjectModel, which works on the member. After a
        // failure resetting it is enough, because the plug registers as observer only once the
        // takeover has succeeded.
        setModel__(obs);
        // A model the plug cannot take over would block the right one.
        if (initViewObjectModel() != 0) {
            setModel__(nullptr);
            return -1;
        }
        return 0;
    }
    // Attaching the same model again is a refresh: its settings are taken over once more.
    if (viewObjectModel__ == obs) {
        LOGGER("ViewObjectModel already set", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        initViewObjectModel();
        return 0;
    }
    LOGGER("other ViewObjectModel already set", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return -1;
}

// Null needs its own test, since an empty viewObjectModel__ would otherwise compare equal to it.
bool PlugView::holdsModel(const Observable* obs) const
{
    return obs != nullptr &&
           (viewObjectModel__ == obs || std::find(items__.begin(), items__.end(), obs) != items__.end());
}

// Detaches an object from whichever place holds it. For an item the result comes from
// removeDigiItem__, so -1 (no Acting) or -2 (no item set) can be returned although the object has
// been unregistered. For the single model 0 means detached and -1 that the plug does not hold it.
int PlugView::clearViewObjectModel(Observable* obs)
{
    // Where the object is held decides, not the plug's current type: a
    // plug whose type changed since still holds its items.
    const bool item = std::find(items__.begin(), items__.end(), obs) != items__.end();
    // The second condition covers an object no longer in items__ whose item set may still exist.
    // Excluding the current model keeps a plug that became multi-item after the attachment on the
    // path below, which is the one that releases the model.
    if (item || (itemAttachment__(obs) && viewObjectModel__ != obs)) {
        unregisterItem(obs);
        return removeDigiItem__(dynamic_cast<Acting*>(obs));
    }
    if (viewObjectModel__ == nullptr) {
        LOGGER("plug had no viewobjectmodel", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    if (viewObjectModel__ != obs) {
        LOGGER("WARNING: PLUG HAD OTHER VIEW OBJECT MODEL THAN REQUESTED", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
        return -1;
    }
    // The observer is removed while the pointer is still set; setModel__ then clears it.
    viewObjectModel__->unregisterObserver(this);
    setModel__(nullptr);
    return 0;
}

// The single place where the model changes, so that modelSupply__ stays in step with it: the same
// object as a PowerSupply, or null if it is none.
void PlugView::setModel__(Observable* model)
{
    viewObjectModel__ = model;
    modelSupply__ = dynamic_cast<PowerSupply*>(model);
}

// Answers from the casts stored at attachment where it can; an object the plug does not hold is
// cast on the spot. The result is null for anything that is no power supply.
PowerSupply* PlugView::supplyOf__(Observable* obs)
{
    if (obs == viewObjectModel__) {
        return modelSupply__;
    }
    auto item = std::find(items__.begin(), items__.end(), obs);
    if (item != items__.end()) {
        return itemSupplies__[static_cast<size_t>(item - items__.begin())];
    }
    return dynamic_cast<PowerSupply*>(obs);
}

// items__ and itemSupplies__ run in parallel: entry n of the second is entry n of the first cast
// to PowerSupply, or null. An object already held is not added twice, and code changing one list
// must change the other at the same place.
void PlugView::registerItem(Observable* item, int)
{
    if (std::find(items__.begin(), items__.end(), item) == items__.end()) {
        items__.push_back(item);
        itemSupplies__.push_back(dynamic_cast<PowerSupply*>(item));
    }
    item->registerObserver(this);
}

void PlugView::unregisterItem(Observable* item)
{
    auto found = std::find(items__.begin(), items__.end(), item);
    if (found != items__.end()) {
        // The supply goes first because its position is reckoned from the iterator into items__,
        // which the erase on the next line invalidates.
        itemSupplies__.erase(itemSupplies__.begin() + (found - items__.begin()));
        items__.erase(found);
        item->unregisterObserver(this);
    }
}

void PlugView::clearAllDigitalItems()
{
    // The loop runs over a copy, as clearViewObjectModel removes entries from items__ and would
    // invalidate an iteration over the member.
    const std::vector<Observable*> attached = items__;
    for (Observable* item : attached) {
        clearViewObjectModel(item);
    }
}

// Settings flow both ways: the supply's values go into the plug's record for its channel, and the
// plug's consumption state and ID go to the supply. Returns -1 for a channel other than 1 or 2.
int PlugView::applyPowerSupplyPars__(PowerSupply* ps)
{
    int result = 0;
    const int channel = ps->getChannel();
    const int index = channelIndex__(channel);
    if (index == 0 || index == 1) {
        power_supply_parameters_t& record = ps__[index];
        record.setPar("trainID", ps->getTrainID());
        record.setPar("polarity", ps->getPolarity());
        record.setPar("invert", ps->getInvert());
        record.setPar("digitalFormat", ps->getDigitalProtocol());
        record.setPar("putOnBlock", ps->getPutOnBlock());
        record.setPar("voltage", ps->getVoltage());
    } else {
        result = -1;
    }
    const int occupied = intValue_("occupied");
    // Tests the channel, not the index: channel 0 shares index 0 with channel 1, but gets no
    // consumption state or plug ID.
    if (channel == 1 || channel == 2) {
        ps->setConsumptionState(consumptionOfChannel__(occupied, channel));
        ps->setPlugID(getID());
    } else {
        LOGGER("wrong channel?", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        result = -1;
    }
    return result;
}

// Forwards the plug's value to the items that are sensor switches; without a "pressed" parameter
// they keep their state.
void PlugView::applyPressedStateToSensors()
{
    IProp* pressed = getValueP("pressed");
    if (pressed == nullptr) {
        return;
    }
    for (Observable* item : items__) {
        SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(item);
        if (sensor != nullptr) {
            sensor->processPlugNotification(pressed->asInt());
        }
    }
}

void PlugView::applyActiveStateToSensors()
{
    IProp* active = getValueP("active");
    if (active == nullptr) {
        return;
    }
    for (Observable* item : items__) {
        SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(item);
        if (sensor != nullptr) {
            sensor->setActive(active->asInt() != 0);
        }
    }
}

// Turns any exception of the takeover into a logged error and -1, so callers need no handler of
// their own. Registration as observer comes last and is therefore skipped after a failure.
int PlugView::initViewObjectModel()
{
    if (viewObjectModel__ == nullptr) {
        return -1;
    }
    try {
        takeOverModel__();
    } catch (const std::exception& e) {
        tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "%s produced error: %s", serialNumber().getAsStr().c_str(), e.what());
        return -1;
    } catch (...) {
        tools::CLogger::getInstance()->error("unknown error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    viewObjectModel__->registerObserver(this);
    return 0;
}

// Settings of the model go into the plug, while the plug's state, such as active or pressed, goes
// to the model. Each case casts the model before changing anything, so a model of the wrong class
// leaves both sides untouched.
void PlugView::takeOverModel__()
{
    const bool active = intValue_("active") != 0;
    switch (getSubtype()) {
    case PLUG_TYPE_POWERSUPPLY: {
        PowerSupply& ps = modelAs<PowerSupply>(viewObjectModel__,
                                               "PLUG_TYPE_POWERSUPPLY has ViewObjectModel,which is not PowerSupply");
        // Here the whole occupied value is one state; the split into tens and units applies to
        // supplies attached as items.
        ps.setConsumptionState(static_cast<power_supply_consumption_t>(intValue_("occupied")));
        setIfPresent__("putOnBlock", ps.getPutOnBlock());
        setIfPresent__("polarity", ps.getPolarity());
        ps.setPlugID(getID());
        ps.setActive(active);
        setIfPresent__("invert", ps.getInvert());
        setIfPresent__("voltage", ps.getVoltage());
        setIfPresent__("digitalFormat", ps.getDigitalProtocol());
        setIfPresent__("startCalibration", ps.startCalibration() ? 1 : 0);
        break;
    }
    case PLUG_TYPE_SENSOR: {
        SensorSwitch& sensor =
            modelAs<SensorSwitch>(viewObjectModel__, "PLUG_TYPE_SENSOR has ViewObjectModel,which is not SensorSwitch");
        setPar("subSubtype", std::to_string(sensor.getType()));
        IProp* pressed = getValueP("pressed");
        if (pressed != nullptr) {
            sensor.processPlugNotification(pressed->asInt());
        }
        break;
    }
    case PLUG_TYPE_ACCESSORY: {
        Accessory& accessory =
            modelAs<Accessory>(viewObjectModel__, "PLUG_TYPE_ACCESSORY has ViewObjectModel,which is not ACCESSORY");
        // produceAccessoryOrders takes its type from subSubtype and makes no lines without it, so
        // it has to be set when the model is attached.
        setPar("subSubtype", std::to_string(accessory.getType()));
        setIfPresent__("state", accessory.getState());
        takeAccessorySettings__(accessory);
        accessory.setActive(active);
        break;
    }
    case PLUG_TYPE_TURNOUT: {
        Turnout& turnout =
            modelAs<Turnout>(viewObjectModel__, "PLUG_TYPE_TURNOUT has ViewObjectModel,which is not Turnout");
        setPar("subSubtype", std::to_string(turnout.getType()));
        setIfPresent__("state", turnout.state().asInt());
        takeTurnoutSettings__(turnout);
        // The qualified name calls the version in Acting directly, even if Turnout overrides it.
        turnout.Acting::setActive(active);
        break;
    }
    case PLUG_TYPE_SIGNAL: {
        Signal& signal = modelAs<Signal>(viewObjectModel__, "PLUG_TYPE_SIGNAL has ViewObjectModel,which is not Signal");
        setPar("subSubtype", std::to_string(signal.getType()));
        signal.Acting::setActive(active);
        takeSignalStates__(signal);
        takeSignalSettings__(signal);
        break;
    }
    // Throwing makes initViewObjectModel return -1, so a plug of an unhandled subtype does not
    // keep the model.
    default:
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Plug Subtype %d not implemented yet",
               intValue_("subtype"));
        throw std::runtime_error("PLUG TYPE NOT IMPLEMENTED");
    }
}

// Gives the direction as polarity exclusive-or invert: 1 and 0 give 1, 1 and 1 give 0. A parallel
// output uses the plug's own parameters and ignores the channel; otherwise the channel is an index
// into ps__, counted from 0. Missing parameters and other channels give 0.
int PlugView::extractDirection(int channel, bool parallelOutput)
{
    if (parallelOutput) {
        IProp* polarity = getValueP("polarity");
        IProp* invert = getValueP("invert");
        // The two parameters are checked separately before the common return, so the log names
        // both if both are missing.
        if (polarity == nullptr) {
            LOGGER("no parameter polarity", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        if (invert == nullptr) {
            LOGGER("no parameter invert", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        if (polarity == nullptr || invert == nullptr) {
            return 0;
        }
        return polarity->asBool() != invert->asBool() ? 1 : 0;
    }
    if (channel != 0 && channel != 1) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "ID %d: no power-supply channel %d for a direction",
               getID(), channel);
        return 0;
    }
    // A bitwise operation on the stored numbers: the result is 0 or 1 as long as both values are.
    return ps__[channel].getPar("polarity") ^ ps__[channel].getPar("invert");
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
