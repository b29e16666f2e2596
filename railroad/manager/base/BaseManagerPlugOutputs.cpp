/*
 * Carries requested changes of plugs and sensor switches to the hardware, mostly as text commands.
 * Power supply changes split into bridge plugs with two channels and track plugs with one, and
 * whether a plug sits in a mux, drives a digital train or belongs to a purely digital layout
 * decides which command is sent. trainPlugLists__ records which plug channels belong to a train
 * and has to follow each change of train. LED and digital bus plugs are served through the working
 * mode of a brick, looked up by serial.
 */
#include "railroad/hardware/brick/BrickWMBox.h"
#include "railroad/hardware/brick/BrickWMCharlie.h"
#include "railroad/hardware/brick/BrickWMDigitalBus.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "template/Settings.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

using hardware::BrickWMBox;
using hardware::BrickWMCharlie;
using parameter::IProp;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

// A sensor switch of this type has two inputs.
const int SENSOR_TYPE_SWITCH = 1;

// A missing parameter or value reads as 0, which callers treat as the plain case: channel 0 is a
// plug outside a mux or box, speed 0 a standing train. The object itself must not be null.
int intOf(parameter::IParameterisable* obj, const char* name)
{
    parameter::IPar* par = obj->getPar(name);
    IProp* value = par == nullptr ? nullptr : par->getP("value");
    return value == nullptr ? 0 : value->asInt();
}

// The analogue decoder type a freed track is driven with.
int analogDecoderType()
{
    Settings* settings = Settings::getInstance();
    // These two track types get DC whatever the middle rail setting says; for the others the
    // middle rail selects AC.
    if (settings->getTrackType() == TRACK_TYPE_Z || settings->getTrackType() == TRACK_TYPE_N) {
        return DECODER_TYPE_ANALOG_DC;
    }
    return settings->isMiddleRail() ? DECODER_TYPE_ANALOG_AC : DECODER_TYPE_ANALOG_DC;
}

std::string minimumPwmCommand()
{
    return "ruvo train pwm " + std::to_string(Settings::getInstance()->getMinPwm());
}

} // namespace

// A plug counts as digital as soon as it is in one of the three containers, so one still waiting
// to be added already gets the digital form of the polarity command.
bool BaseManager::isDigiPlug__(PlugView* plug) const
{
    return digiPlugs__.count(plug) != 0 || digiPlugsToAdd__.count(plug) != 0 || digiPlugsSentAdd__.count(plug) != 0;
}

// Id 0 means no train. The result is also null for an id that is unknown or belongs to another
// kind of object, so null alone doesn't prove that the track was freed.
TrainView* BaseManager::findTrain__(int id)
{
    return id == 0 ? nullptr : dynamic_cast<TrainView*>(objectstorage.objects->findObject(id, OBJECT_TYPE_TRAIN));
}

// The result tells whether polarity, occupation or calibration changed. A change of train is acted
// on but neither accepted here nor reported in the result.
bool BaseManager::updatePlugPowerSupply__(PlugView* plug)
{
    return plug->isBridgePEV() ? updateBridgeChannels__(plug) : updateTrackPlug__(plug);
}

// Handles channels 0 and 1 independently, each with its own parameter record. In a mux the plug is
// refused with a notification before any request is accepted, so the requests stay pending.
bool BaseManager::updateBridgeChannels__(PlugView* plug)
{
    bool changed = false;
    const hardware::Serial serial = plug->serialNumber();
    if (plugIsInMux__(serial) != nullptr) {
        sendNotificationToWeb_("BRIDGE-PEV darf in einem MUX nicht betrieben werden",
                               NOTIFICATION_ID_ERROR_BRIDGEPEV_IN_MUX, WEB_NOTIFICATION_TYPE_INFO);
        return false;
    }
    for (int channel = 0; channel <= 1; ++channel) {
        trackplan::power_supply_parameters_t& record = plug->getPowerSupplyParameters(channel);
        // Polarity and inversion go out as a single direction value, so a request for either one
        // accepts both.
        if (record.parRequested("polarity") || record.parRequested("invert")) {
            record.acceptChange("polarity");
            record.acceptChange("invert");
            if (isDigiPlug__(plug)) {
                // The digital command names no channel and uses the direction of channel 0. The
                // analogue one counts channels from 1, so channel 0 is sent as 1.
                sendAsciiMessageToId__(serial, "digi polarityInv %d", plug->extractDirection(0, true));
            } else {
                sendAsciiMessageToId__(serial, "ruvo train dir %d %d", plug->extractDirection(channel, false),
                                       channel + 1);
            }
            changed = true;
        }
        // Trains are not assigned to bridge channels in a purely digital layout.
        if (record.parRequested("trainID") && !Settings::getInstance()->isPureDigital()) {
            TrainView* oldTrain = findTrain__(record.getPar("trainID"));
            const int newId = record.getReqPar("trainID");
            TrainView* newTrain = findTrain__(newId);
            // The current id is still the old one, as the request has not been accepted, so the
            // entry is removed from the right list.
            if (oldTrain != nullptr) {
                if (oldTrain->isDigital()) {
                    removeDigiPlug__(plug);
                }
                trainPlugLists__[record.getPar("trainID")].erase({plug, channel});
            }
            if (newTrain != nullptr) {
                trainPlugLists__[newId].insert({plug, channel});
                // A digital train is listed for this channel but gets a notification instead of a
                // drive command.
                if (newTrain->isDigital()) {
                    sendNotificationToWeb_(NOTIFICATION_ID_ERROR_DIGITAL_TRAINS_ON_BRIDGEPEV,
                                           WEB_NOTIFICATION_TYPE_INFO);
                } else {
                    sendTrainToBlocks__(newTrain);
                }
            } else if (newId == 0) {
                sendCommandToBrick__(serial, minimumPwmCommand(), analogDecoderType(), true, channel);
            }
        }
        if (record.parRequested("occupied")) {
            record.acceptChange("occupied");
            changed = true;
        }
    }
    return changed;
}

// Works through polarity, train, occupation and calibration in turn; several may be requested at
// once. Each value may be missing and is then skipped.
bool BaseManager::updateTrackPlug__(PlugView* plug)
{
    bool changed = false;
    const hardware::Serial serial = plug->serialNumber();
    IProp* polarity = plug->getValueP("polarity");
    IProp* invert = plug->getValueP("invert");
    if (polarity != nullptr && invert != nullptr && (polarity->requested() || invert->requested())) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d %d", polarity->ReqAsInt(), invert->ReqAsInt());
        LOGGER("POLARITY CHANGED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        polarity->acceptChange();
        invert->acceptChange();
        // The change is accepted and reported even if the mux check fails; just the command is
        // left out. Both command forms take the same single direction argument.
        if (plugMuxCheck__(serial)) {
            sendAsciiMessageToId__(serial, isDigiPlug__(plug) ? "digi polarityInv %d" : "ruvo train dir %d",
                                   plug->extractDirection(0, true));
        } else {
            LOGGER("plug not activated", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        changed = true;
    }
    IProp* train = plug->getValueP("trainID");
    // Here asInt gives the train still assigned and ReqAsInt the one asked for, since nothing has
    // been accepted yet.
    if (train != nullptr && train->requested() && Settings::getInstance()->isPureDigital()) {
        updatePureDigitalTrackPlug__(plug, train->asInt(), train->ReqAsInt());
    } else if (train != nullptr && train->requested()) {
        const int oldId = train->asInt();
        const int newId = train->ReqAsInt();
        TrainView* oldTrain = findTrain__(oldId);
        TrainView* newTrain = findTrain__(newId);
        const bool oldDigital = oldTrain != nullptr && oldTrain->isDigital();
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "trainID of %s changed from %d to %d",
               serial.getAsStr().c_str(), oldId, newId);
        // Removal comes before the insertion below, so a request for the same train leaves the
        // plug listed. Track plugs use channel 0 in these lists.
        if (oldId != 0) {
            trainPlugLists__[oldId].erase({plug, 0});
        }
        // A track a digital train hands on (or leaves free) is no digital plug any more.
        if (oldDigital && (newTrain == nullptr || !newTrain->isDigital())) {
            removeDigiPlug__(plug);
        }
        hardware::BrickWMMux* mux = plugIsInMux__(serial);
        // An analogue train is sent to its blocks, in a mux or not. A digital one outside a mux
        // just needs the plug to be digital, which it already is if the old train was digital too.
        if (newTrain != nullptr) {
            trainPlugLists__[newId].insert({plug, 0});
            if (!newTrain->isDigital()) {
                sendTrainToBlocks__(newTrain);
            } else if (mux == nullptr) {
                if (!oldDigital) {
                    addDigiPlug__(plug);
                }
            } else if (intOf(newTrain, "speed") < 1) {
                muxDeactivate__(mux, serial);
            } else if (mux->activate(serial, true) == 0 && !oldDigital) {
                addDigiPlug__(plug);
            }
        } else if (mux != nullptr) {
            muxDeactivate__(mux, serial);
        } else {
            sendCommandToBrick__(serial, minimumPwmCommand(), analogDecoderType(), false, 0);
        }
    }
    IProp* occupied = plug->getValueP("occupied");
    if (occupied != nullptr && occupied->requested()) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "OCCUPATION STATUS CHANGED MANUALLY TO %d",
               occupied->ReqAsInt());
        occupied->acceptChange();
        changed = true;
    }
    IProp* calibration = plug->getValueP("startCalibration");
    if (calibration != nullptr && calibration->requested()) {
        calibration->acceptChange();
        // Channel 0 means the plug is in no mux and can be calibrated. The request was accepted
        // above so that asBool reads the new value; a request to switch off sends nothing.
        if (intOf(plug, "channel") < 1) {
            LOGGER("Calibration should start", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            if (calibration->asBool()) {
                sendAsciiMessageToId__(serial, "sysmode calibrate");
            }
        } else {
            // Calibration is refused in a mux. The request is closed and the value put back to 0,
            // so that it doesn't remain set without a calibration running.
            calibration->deployChange();
            calibration->set(0);
            sendNotificationToWeb_(NOTIFICATION_ID_WARNING_CALIBRATION_AT_MUX_NOT_POSSIBLE,
                                   WEB_NOTIFICATION_TYPE_WARNING);
            IProp* name = plug->getValueP("name");
            tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                   "Plug: %s ID:%d name:'%s' befindet sich in MUX",
                                                   serial.getAsStr().c_str(), intOf(plug, "id"),
                                                   name == nullptr ? "" : name->asChar());
        }
        changed = true;
    }
    return changed;
}

// Covers plugs in a mux; others are left alone. The train-to-plug map is updated first, then the
// mux is switched by the speed of the new train. From no train to train 7 at speed 30, the plug is
// activated and added as digital; from 7 to 9 at speed 0, it moves in the map and is deactivated.
void BaseManager::updatePureDigitalTrackPlug__(PlugView* plug, int oldId, int newId)
{
    const hardware::Serial serial = plug->serialNumber();
    hardware::BrickWMMux* mux = plugIsInMux__(serial);
    if (mux == nullptr) {
        return;
    }
    // The box serial serves the log text alone; a missing entry doesn't stop the change.
    const auto box = boxes__.find(serial);
    if (box == boxes__.end()) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "trainID of %s in MUX changed from %d to %d",
               serial.getAsStr().c_str(), oldId, newId);
    } else {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "trainID of %s in MUX %s changed from %d to %d",
               serial.getAsStr().c_str(), box->second.getAsStr().c_str(), oldId, newId);
    }
    if (oldId != 0) {
        removePlugFromPureDigiTrainPlugInMuxMap__(oldId, plug);
    }
    if (newId == 0) {
        removeDigiPlug__(plug);
        mux->deactivate(serial);
        return;
    }
    addPlugToPureDigiTrainPlugInMuxMap__(newId, plug);
    TrainView* newTrain = findTrain__(newId);
    if (newTrain != nullptr && intOf(newTrain, "speed") > 0) {
        // The plug is added as digital when it had no train before and the activation returned 0.
        // Activation comes first in the condition because a plug that changes trains needs it too.
        if (mux->activate(serial, true) == 0 && oldId == 0) {
            addDigiPlug__(plug);
        }
    } else {
        mux->deactivate(serial);
    }
}

// Sends the LED state through the plug's own brick when it is in no box, otherwise through the
// brick of its box. Each cast to a mode class relies on the type check just before it.
void BaseManager::updatePlugCharlie__(PlugView* plug, bool sendInAnyCase)
{
    (void)sendInAnyCase;
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    IProp* state = plug->getValueP("state");
    if (state == nullptr) {
        LOGGER("parameter state no found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    const int channel = intOf(plug, "channel");
    LOGGER(channel, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (channel < 1) {
        LOGGER("nicht in der Box", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        hardware::BrickWM* mode = workingModeOf__(plug->serialNumber());
        if (mode != nullptr && mode->getType() == hardware::BRICK_WORKING_MODE_CHARLIE) {
            static_cast<BrickWMCharlie*>(mode)->sendPlug();
        }
    } else {
        // boxes__ leads from the serial of a plug to the serial of its box. The box must also be
        // known as a plug object, although its working mode is then found by serial.
        auto box = boxes__.find(plug->serialNumber());
        PlugView* boxPlug =
            box == boxes__.end() ? nullptr : dynamic_cast<PlugView*>(findBySerialNumber__(box->second));
        if (boxPlug == nullptr) {
            LOGGER("no box found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else {
            LOGGER("Box found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            hardware::BrickWM* mode = workingModeOf__(box->second);
            if (mode == nullptr) {
                // A box without a mode gets nothing.
            } else if (mode->getType() == hardware::BRICK_WORKING_MODE_BOX) {
                static_cast<BrickWMBox*>(mode)->sendPlug(plug);
            } else if (mode->getType() == hardware::BRICK_WORKING_MODE_MUX) {
                sendNotificationToWeb_("Die Steckerfunktion LED ist in einem MUX nicht verfügbar",
                                       NOTIFICATION_ID_ERROR_CHARLIE_IN_MUX, WEB_NOTIFICATION_TYPE_INFO);
            } else {
                LOGGER("wrong box type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            }
        }
    }
    // Accepted last, so the request is still pending while sendPlug runs. This happens even where
    // nothing could be sent, so the request is not repeated from here.
    if (state->requested()) {
        state->acceptChange();
    }
}

// Does nothing unless a change is requested. Without a controller or working mode it returns early
// and leaves the requests pending.
void BaseManager::updatePlugDigitalBus__(PlugView* plug, bool sendInAnyCase)
{
    (void)sendInAnyCase;
    if (!plug->itemsRequested()) {
        return;
    }
    // Checked separately to give a warning; workingModeOf__ would answer null for this case and
    // for a controller without a mode alike.
    if (brickControllers__.find(plug->serialNumber()) == brickControllers__.end()) {
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "Stecker %s hat keinen BRICK-Controller",
                                               plug->serialNumber().getAsStr().c_str());
        return;
    }
    hardware::BrickWM* mode = workingModeOf__(plug->serialNumber());
    if (mode == nullptr) {
        return;
    }
    // The train mode is a digital-bus mode that drives digital trains only
    // where the whole layout is digital.
    if (mode->getType() == hardware::BRICK_WORKING_MODE_DIGITALBUS ||
        (mode->getType() == hardware::BRICK_WORKING_MODE_TRAIN && Settings::getInstance()->isPureDigital())) {
        static_cast<hardware::BrickWMDigitalBus*>(mode)->updatePlug(false);
    }
}

// Null stands for an unknown serial, an empty controller entry or a controller without a mode, so
// callers must check the result. Looking up with find avoids creating an entry.
hardware::BrickWM* BaseManager::workingModeOf__(const hardware::Serial& serial) const
{
    auto controller = brickControllers__.find(serial);
    return controller == brickControllers__.end() || controller->second == nullptr
               ? nullptr
               : controller->second->getWorkingMode();
}

// Sends the key delay of a sensor switch to its plug and closes the sensor's requests. The return
// value is 0 on every path and says nothing about whether a command went out.
int BaseManager::updateSensor__(SensorSwitchView* sensor, bool sendInAnyCase)
{
    if (sensor == nullptr) {
        LOGGER("not a sensor", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    IProp* pulseBreak = sensor->getValueP("pulseBreak");
    // Without a new pulse break, and unless sending is forced, the other changes are taken over
    // with no command.
    if (pulseBreak == nullptr || (!pulseBreak->requested() && !sendInAnyCase)) {
        sensor->acceptChange();
        sensor->deployChange();
        return 0;
    }
    // Must come before the values are read, so that the command carries the requested ones.
    sensor->acceptChange();
    const int plugId = intOf(sensor, "plugID");
    const int sensorType = intOf(sensor, "subtype");
    // Sensor channels start at 2 and inputs at 0, so channel 2 is input 0. The delay is divided by
    // 10 and rounded down: 255 becomes 25.
    const int input = intOf(sensor, "channel") - 2;
    const int delay = pulseBreak->asInt() / 10;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "plugID %d subtype %d channel %d", plugId, sensorType,
           input + 2);
    PlugView* plug = dynamic_cast<PlugView*>(objectstorage.objects->findObject(plugId, OBJECT_TYPE_PLUG));
    if (plug == nullptr) {
        // A command needs a known plug that is also plugged in. Otherwise the new values are still
        // kept in the sensor.
        LOGGER("plugview not found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    } else if (pnps__.find(plug->serialNumber()) == pnps__.end()) {
        LOGGER("plug found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        LOGGER("plug not plugged", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    } else {
        LOGGER("plug found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        LOGGER("plug inserted", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        sendAsciiMessageToId__(plug->serialNumber(), "charlie keyDelay %d %d", input, delay);
        // Both inputs of a switch get the same delay; a switch on channel 2 leads to commands for
        // inputs 0 and 1.
        if (sensorType == SENSOR_TYPE_SWITCH) {
            sendAsciiMessageToId__(plug->serialNumber(), "charlie keyDelay %d %d", input + 1, delay);
        }
    }
    LOGGER("setting pulseBreak", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    sensor->deployChange();
    return 0;
}

} // namespace railroadcontrol
} // namespace norvane
