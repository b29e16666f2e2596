/*
 * Takes in new and changed objects, applies them to the hardware and passes the result on to the
 * other managers. processNew_ does the first-time work for a type and then runs the same path as a
 * change, processUpdates_. A requested value is accepted first, then used for the hardware and the
 * messages, and marked as deployed last, since an update message is built from what is still
 * undeployed. Plugs take the longest way, through processPlugUpdate__, which also sets the working
 * mode of their brick. sendUpdate__ decides which managers hear of a change.
 */
#include <memory>

#include "comm/commands/CCommandFactory.h"
#include "railroad/hardware/brick/BrickWMBox.h"
#include "railroad/hardware/brick/BrickWMSwitchRail.h"
#include "railroad/manager/RailroadManagerDefinitions.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/CalibrationView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/SettingsView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "template/Settings.h"

namespace norvane {
namespace railroadcontrol {

using hardware::BrickWMBox;
using hardware::BrickWMSwitchRail;
using parameter::IProp;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

// The "value" of a parameter; null without one.
IProp* valueOf(parameter::IPar* par)
{
    return par == nullptr ? nullptr : par->getP("value");
}

// Null when the object lacks the parameter or the parameter lacks a "value", so callers need just
// one test.
IProp* valueOf(IBaseObject* obj, const char* name)
{
    return valueOf(obj->getPar(name));
}

// The "value" of a parameter with a requested change, which is accepted;
// null when there is none.
IProp* acceptRequested(IBaseObject* obj, const char* name)
{
    IProp* value = valueOf(obj, name);
    if (value == nullptr || !value->requested()) {
        return nullptr;
    }
    // Accepting changes the object, so the result has to be used at once: asking for the same name
    // again gives null unless a new request has come in.
    value->acceptChange();
    return value;
}

// Objects without the parameter are left as they are; this is not treated as an error.
void setIfPresent(IBaseObject* obj, const char* name, int value)
{
    IProp* prop = valueOf(obj, name);
    if (prop != nullptr) {
        prop->set(value);
    }
}

// Room for the command line an object builds for its brick.
const size_t BRICK_COMMAND_BUFFER = 100;

} // namespace

// Returns -1 for a null object or one without a type, otherwise 0; the result of processUpdates_
// is not passed on.
int BaseManager::processNew_(IBaseObject* obj)
{
    if (obj == nullptr) {
        tools::CLogger::getInstance()->error("Nullpointer", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    IProp* typeValue = valueOf(obj->type());
    if (typeValue == nullptr) {
        tools::CLogger::getInstance()->error("Object has no type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    const int type = typeValue->asInt();
    switch (type) {
    case OBJECT_TYPE_TRAIN: {
        TrainView* train = dynamic_cast<TrainView*>(obj);
        IProp* active = valueOf(obj, "active");
        // An active digital train is entered in three maps under its id, one each for adding it,
        // its speed and its functions. An active analog train goes to the blocks instead, and an
        // inactive one gets neither.
        if (train != nullptr && active != nullptr && active->asInt() != 0 && train->isDigital()) {
            const int id = valueOf(obj->id())->asInt();
            digiTrainsToAdd__[id] = train;
            digiTrainsToUpdateSpeed__[id] = train;
            digiTrainsToUpdateFunctions__[id] = train;
        } else if (train != nullptr && active != nullptr && active->asInt() != 0) {
            sendTrainToBlocks__(train);
        }
        break;
    }
    case OBJECT_TYPE_SENSOR:
        updateSensor__(dynamic_cast<SensorSwitchView*>(obj), true);
        break;
    case OBJECT_TYPE_PLUG: {
        PlugView* plug = dynamic_cast<PlugView*>(obj);
        if (plug != nullptr) {
            // The type is initialised after the requested values have been accepted, and
            // deployChange follows the message, so that the plug still counts as changed while the
            // message is built.
            initHardware__(plug);
            obj->acceptChange();
            plug->initPlugType();
            sendUpdate__(obj, RUVOIZE_FULL);
            obj->deployChange();
        }
        break;
    }
    case OBJECT_TYPE_SETTINGS:
        obj->managerInterpreter();
        break;
    case OBJECT_TYPE_CALIBRATION: {
        LOGGER("calibration received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        CalibrationView* calibration = dynamic_cast<CalibrationView*>(obj);
        if (calibration != nullptr) {
            // The same object is reachable in two ways: by its own keys, and in the set of its
            // plug. Calibrations without a plugID share the set under 0.
            calibrations__[calibration->getKeys()] = calibration;
            IProp* plugId = valueOf(obj, "plugID");
            calibrations2__[plugId == nullptr ? 0 : plugId->asInt()].insert(calibration);
            calibration->createViewObjectModel();
        }
        break;
    }
    default: {
        IProp* id = valueOf(obj->id());
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "new object type: %d and id: %d received", type,
               id == nullptr ? 0 : id->asInt());
        break;
    }
    }
    // Runs for every type that got this far, so a new sensor passes updateSensor__ twice, first
    // with true and then with false.
    processUpdates_(obj);
    return 0;
}

// Does the work for the object's type and then, for the types that leave the switch, accepts the
// change, updates the hardware and marks the change as deployed. A null object or one without a
// type is ignored with 0.
int BaseManager::processUpdates_(IBaseObject* obj)
{
    IProp* typeValue = obj == nullptr ? nullptr : valueOf(obj->type());
    if (typeValue == nullptr) {
        return 0;
    }
    switch (typeValue->asInt()) {
    case OBJECT_TYPE_SIGNAL:
        LOGGER("Signal received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        break;
    case OBJECT_TYPE_SENSOR:
        updateSensor__(dynamic_cast<SensorSwitchView*>(obj), false);
        break;
    case OBJECT_TYPE_TRAIN:
        updateTrain__(dynamic_cast<TrainView*>(obj));
        break;
    case OBJECT_TYPE_SETTINGS: {
        // Accepted before managerInterpreter, so that the settings are interpreted with their new
        // values.
        obj->acceptChange();
        obj->managerInterpreter();
        SettingsView* settings = dynamic_cast<SettingsView*>(obj);
        while (obj->hasNotifications()) {
            if (obj->getNextAction().getInId() == INTERNAL_NOTIFICATION_ACTION_SETTING_CHANGED && settings != nullptr) {
                processSettingChange__(settings);
            }
            // Each action is ticked off, including those not handled here; otherwise
            // hasNotifications would stay true and the loop would not end.
            obj->setNextActionProcessed();
        }
        obj->deployChange();
        break;
    }
    case OBJECT_TYPE_CALIBRATION: {
        LOGGER("calibration received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        CalibrationView* calibration = dynamic_cast<CalibrationView*>(obj);
        if (calibration != nullptr) {
            calibration->updateViewObjectModel();
        }
        break;
    }
    case OBJECT_TYPE_PLUG: {
        PlugView* plug = dynamic_cast<PlugView*>(obj);
        if (plug == nullptr) {
            LOGGER("object of type plug ist not plugView", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return -1;
        }
        // On false the plug is not connected, and its change has already been accepted, sent and
        // deployed there.
        if (!processPlugUpdate__(plug)) {
            return 0;
        }
        break;
    }
    default:
        break;
    }
    obj->acceptChange();
    updateHardware__(obj);
    obj->deployChange();
    return 0;
}

// The command line built here is not sent; its length only tells whether there is something to do.
// The one action left is to send drive parameters for an analog train, and only if the layout is
// not purely digital.
void BaseManager::updateHardware__(IBaseObject* obj)
{
    IProp* typeValue = valueOf(obj->type());
    const int type = typeValue == nullptr ? 0 : typeValue->asInt();
    if (type == OBJECT_TYPE_TURNOUT) {
        return;
    }
    char command[BRICK_COMMAND_BUFFER] = {};
    TrainView* train = dynamic_cast<TrainView*>(obj);
    const int length = train != nullptr ? train->buildBrickCommand(command, sizeof(command)) : obj->buildBrickCommand(command);
    if (length <= 0) {
        return;
    }
    if (type == OBJECT_TYPE_TRAIN) {
        if (train != nullptr && !Settings::getInstance()->isPureDigital() && !train->isDigital()) {
            sendAnalogTrainDriveParams__(train, GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
            obj->deployChange();
        }
    } else if (type == OBJECT_TYPE_PLUG) {
        // Turnout and signal plugs have been served by updatePlugCharlie__ in processPlugUpdate__
        // before this point, so they are only logged.
        PlugView* plug = dynamic_cast<PlugView*>(obj);
        if (plug != nullptr && (plug->getSubtype() == trackplan::PLUG_TYPE_TURNOUT ||
                                plug->getSubtype() == trackplan::PLUG_TYPE_SIGNAL)) {
            LOGGER("Signal- und Turnout-Updates sollten bereits abgearbeitet sein", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                   __FUNCTION__);
        }
    } else {
        IProp* id = valueOf(obj->id());
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Wird diese Stelle überhaupt noch verwendet?? Obj-Id: %d",
               id == nullptr ? 0 : id->asInt());
    }
}

// Applies the requested values of a plug one by one and notes what follows from them: a new
// working mode, an update message or a full one. Returns false for a plug that is not in pnps__,
// which is finished here, and true when the caller still has to update the hardware and deploy the
// change.
bool BaseManager::processPlugUpdate__(PlugView* plug)
{
    plug->acceptAndDeploySpecialSettings();
    const hardware::Serial serial = plug->serialNumber();
    // Not connected: the plug is made inactive, but its values are still accepted and passed on.
    if (pnps__.find(serial) == pnps__.end()) {
        plug->acceptChange();
        plug->inactivate();
        IProp* state = plug->getValueP("state");
        // Deployed ahead of the test below, so that a changed state alone does not cause a
        // message.
        if (state != nullptr && state->undeployed()) {
            state->deployChange();
        }
        plug->initPlugType();
        if (plug->undeployed()) {
            sendUpdate__(plug, RUVOIZE_UPDATE);
        }
        plug->deployChange();
        return false;
    }

    IProp* subtype = plug->getValueP("subtype");
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Subtype: %d", subtype == nullptr ? 0 : subtype->asInt());
    bool isInABox = false;
    bool wmModusChangeNeeded = false;
    bool sendUpdate = false;
    bool sendUpdateFull = false;
    if (subtype != nullptr && subtype->requested()) {
        LOGGER("subtype changed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // Accepted first, because initHardware__ and the later calls of getSubtype have to see the
        // new subtype.
        subtype->acceptChange();
        LOGGER(subtype->asInt(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        initHardware__(plug);
        if (subtype->asInt() == trackplan::PLUG_TYPE_UNKNOWN) {
            unlinkPlug__(plug);
        }
        wmModusChangeNeeded = true;
        sendUpdateFull = true;
    }
    if (acceptRequested(plug, "name") != nullptr) {
        sendUpdate = true;
    }
    if (acceptRequested(plug, "channel") != nullptr) {
        sendUpdate = true;
    }
    // Read after the request above was accepted, so a channel set by this very change counts. A
    // value above 0 means that the plug sits in a box.
    IProp* channel = plug->getValueP("channel");
    if (channel != nullptr && channel->asInt() > 0) {
        LOGGER("is in a box", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        isInABox = true;
    }
    if (valueOf(plug, "subSubtype") != nullptr && valueOf(plug, "subSubtype")->requested()) {
        LOGGER("subSubtype changed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        acceptRequested(plug, "subSubtype");
        wmModusChangeNeeded = true;
        sendUpdate = true;
    }
    IProp* connectedPlug = acceptRequested(plug, "connectedPlug");
    if (connectedPlug != nullptr) {
        sendUpdate = true;
        // The subtype has been accepted by now, so a plug that has just become a
        // PLUG_TYPE_BRIDGE_GOX also gets the partner's id as its connectedItem.
        findAndConnectPlug__(plug, connectedPlug->asInt());
        if (plug->getSubtype() == trackplan::PLUG_TYPE_BRIDGE_GOX) {
            setIfPresent(plug, "connectedItem", connectedPlug->asInt());
        }
    }
    if (acceptRequested(plug, "additionalParameters") != nullptr) {
        sendUpdate = true;
    }
    // Comes after channel and subSubtype have been accepted, because the mode depends on them.
    // Setting it once here also covers a subtype and a subSubtype changed together.
    if (wmModusChangeNeeded) {
        LOGGER("wmModusChangeNeeded", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        applyWorkingModeKind__(plug, isInABox);
    }
    IProp* notification = plug->notification();
    // Only noted here; the request itself is accepted by the acceptChange further down, which is
    // why both values can still be logged.
    if (notification != nullptr && notification->requested()) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "notification %d, requested %d",
               static_cast<int>(notification->asBool()), static_cast<int>(notification->ReqAsBool()));
        sendUpdate = true;
    }
    switch (plug->getSubtype()) {
    case trackplan::PLUG_TYPE_POWERSUPPLY:
        LOGGER("updatePlugPowerSupply__", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        if (updatePlugPowerSupply__(plug)) {
            sendUpdate = true;
        }
        if (Settings::getInstance()->isPureDigital()) {
            LOGGER("PureDigi and PowerSupply: updatePlugDigitalBus__", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                   __FUNCTION__);
            updatePlugDigitalBus__(plug, false);
        }
        break;
    case trackplan::PLUG_TYPE_DIGITALBUS:
        LOGGER("updatePlugDigitalBus__", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        updatePlugDigitalBus__(plug, false);
        break;
    case trackplan::PLUG_TYPE_ACCESSORY:
    case trackplan::PLUG_TYPE_TURNOUT:
    case trackplan::PLUG_TYPE_SIGNAL:
        LOGGER("updatePlugCharlie__", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        updatePlugCharlie__(plug, false);
        break;
    default:
        break;
    }
    plug->acceptChange();
    // The full message takes the place of the smaller one: a new name together with a new subtype
    // sends one RUVOIZE_FULL message and no update.
    if (sendUpdateFull) {
        LOGGER("sendUpdateFull", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        sendUpdate__(plug, RUVOIZE_FULL);
    } else if (sendUpdate) {
        sendUpdate__(plug, RUVOIZE_UPDATE);
    }
    return true;
}

// Takes a plug of unknown type out of its connections. The link is cleared on both sides, and the
// partner is fetched first because it cannot be reached through the plug afterwards.
void BaseManager::unlinkPlug__(PlugView* plug)
{
    plug->setNotification(true);
    setIfPresent(plug, "connectedItem", 0);
    PlugView* partner = plug->getConnectedPlug();
    if (partner != nullptr) {
        partner->setConnectedPlug(nullptr, true);
        plug->setConnectedPlug(nullptr, true);
    }
    setIfPresent(plug, "state", 0);
    setIfPresent(plug, "current", 2);
}

// Finds the brick that carries the plug and sets its mode. For a plug in a box this is the brick
// of the box, looked up in boxes__; otherwise it is the plug's own. If no box, controller or
// working mode is found, nothing is changed.
void BaseManager::applyWorkingModeKind__(PlugView* plug, bool isInABox)
{
    const hardware::Serial serial = plug->serialNumber();
    hardware::Serial holder = serial;
    if (isInABox) {
        LOGGER("isInABox", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        auto box = boxes__.find(serial);
        // An entry with SERIAL_NULL counts as no box, just like a missing entry.
        if (box == boxes__.end() || box->second == SERIAL_NULL) {
            LOGGER("keine Box konnte gefunden werden", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return;
        }
        holder = box->second;
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "update für den stecker %s in der Box %s",
               serial.getAsStr().c_str(), holder.getAsStr().c_str());
    } else {
        LOGGER("Status update für einen Stecker nicht in einer Box", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
    }
    auto controller = brickControllers__.find(holder);
    hardware::BrickWM* mode = controller == brickControllers__.end() ? nullptr : controller->second->getWorkingMode();
    if (mode == nullptr) {
        LOGGER("No brick controller", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    if (isInABox) {
        // The type is tested before the static_cast, which does no check of its own. A brick in
        // MUX mode is only logged.
        if (mode->getType() == hardware::BRICK_WORKING_MODE_BOX) {
            logKindResult__(static_cast<BrickWMBox*>(mode)->setModus(plug->produceWMModus(), serial),
                            "box modus is undefined now", "could not set box modus");
        } else if (mode->getType() == hardware::BRICK_WORKING_MODE_MUX) {
            LOGGER("Brick working mode MUX", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        return;
    }
    if (mode->getType() == hardware::BRICK_WORKING_MODE_CHARLIE) {
        setCharlieModus__(plug, holder);
        return;
    }
    LOGGER("No brick working mode charlie", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (mode->getType() == hardware::BRICK_WORKING_MODE_SWITCH_RAIL) {
        mode->updateWorker();
    } else {
        LOGGER("brick wm is not BrickWMCharlie and not BrickWMSwitchRail", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
    }
}

// Negative results are errors and are logged with their number, 1 means the mode is now undefined,
// and other results pass without a log line.
void BaseManager::logKindResult__(int result, const char* undefined, const char* refused)
{
    if (result < 0) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s, error: %d", refused, result);
    } else if (result == 1) {
        LOGGER(undefined, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
}

// Builds one command and sends it to the managers concerned with the object's type. The command is
// freed on return, also after it went to several managers.
void BaseManager::sendUpdate__(IBaseObject* obj, ruvoize_type_t form)
{
    IProp* typeValue = valueOf(obj->type());
    if (typeValue == nullptr) {
        return;
    }
    const int type = typeValue->asInt();
    std::unique_ptr<ICommand> cmd(CCommandFactory::getInstance(
        CMD_TYPE_SET, static_cast<command_subject_t>(type), parameter::CONTAINER_TYPE_SINGLE, obj, form));
    switch (type) {
    case OBJECT_TYPE_PLUG: {
        PlugView* plug = dynamic_cast<PlugView*>(obj);
        if (plug == nullptr) {
            sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
            return;
        }
        // The plan manager set the train and polarity of a track itself: only
        // the web and the database hear them back.
        bool keptBack = false;
        std::unique_ptr<ICommand> rest;
        if (form == RUVOIZE_UPDATE && plug->getSubtype() == trackplan::PLUG_TYPE_POWERSUPPLY) {
            // The order matters: cmd was built before and still holds train and polarity for the
            // web and the database. rest is built after they were marked as deployed and so leaves
            // them out. If trainID and name changed, cmd carries both and rest only the name.
            keptBack = deployTrainAndPolarity__(plug);
            if (keptBack && plug->undeployed()) {
                rest.reset(CCommandFactory::getInstance(CMD_TYPE_SET, static_cast<command_subject_t>(type),
                                                        parameter::CONTAINER_TYPE_SINGLE, obj, form));
            }
        }
        const bool masterData = plug->hasMasterData();
        // The plan manager gets rest if there is one, and cmd if nothing was kept back. When train
        // and polarity were the only changes, it gets nothing.
        if (masterData && (state__ == BASE_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER || state__ == BASE_MANAGER_STATE_RUN)) {
            if (rest != nullptr) {
                sendTo_(MANAGER_TYPE_PLAN, rest.get());
            } else if (!keptBack) {
                sendTo_(MANAGER_TYPE_PLAN, cmd.get());
            }
        }
        // The web hears only of plugs that have master data and an itemSubtype other than 0; the
        // database gets the command in every case.
        IProp* itemSubtype = plug->getValueP("itemSubtype");
        if (masterData && itemSubtype != nullptr && itemSubtype->asInt() != 0) {
            sendTo_(MANAGER_TYPE_WEB, cmd.get());
        }
        sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
        return;
    }
    case OBJECT_TYPE_CALIBRATION:
        sendTo_(MANAGER_TYPE_DATABASE, cmd.get());
        return;
    case OBJECT_TYPE_TRAIN: {
        IProp* active = valueOf(obj, "active");
        if (active != nullptr) {
            // A train whose only undeployed value is "active" is not sent, because after this
            // nothing undeployed is left.
            active->deployChange();
        }
        if (!obj->undeployed()) {
            return;
        }
        break;
    }
    default:
        break;
    }
    // The other types have one responsible manager each; without an entry the command is logged
    // and dropped.
    auto owner = RailroadManagerDefinitions::responsibles.find(static_cast<uint8_t>(type));
    if (owner == RailroadManagerDefinitions::responsibles.end()) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "no manager responsible for type %d", type);
        return;
    }
    sendTo_(static_cast<manager_type_t>(owner->second), cmd.get());
}

// Marks train and polarity as deployed and tells whether there was anything to mark. If one of
// them has changed, both are deployed.
bool BaseManager::deployTrainAndPolarity__(PlugView* plug)
{
    if (plug->isBridgePEV()) {
        bool undeployed = false;
        // A PEV bridge keeps its values in two records, channels 0 and 1. Both are examined first;
        // a change in one of them deploys both.
        for (int channel = 0; channel <= 1; ++channel) {
            trackplan::power_supply_parameters_t& record = plug->getPowerSupplyParameters(channel);
            undeployed = undeployed || record.parUndeployed("trainID") || record.parUndeployed("polarity");
        }
        if (!undeployed) {
            return false;
        }
        for (int channel = 0; channel <= 1; ++channel) {
            plug->getPowerSupplyParameters(channel).deployChange("trainID");
            plug->getPowerSupplyParameters(channel).deployChange("polarity");
        }
        return true;
    }
    IProp* train = plug->getValueP("trainID");
    IProp* polarity = plug->getValueP("polarity");
    if (train == nullptr || polarity == nullptr || (!train->undeployed() && !polarity->undeployed())) {
        return false;
    }
    train->deployChange();
    polarity->deployChange();
    return true;
}

} // namespace railroadcontrol
} // namespace norvane
