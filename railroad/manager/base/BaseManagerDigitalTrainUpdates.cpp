/*
 * Turns requested parameter changes of a train into messages, mux switching and queued work, and
 * delivers the emergency stop to bricks and bases. updateTrain__ handles activity, decoder and
 * stopping first, then either the digital steps or the direction check for other trains. Adding,
 * removing, speed, functions and MM1 direction changes are queued by train id in digiTrainsTo
 * tables, while protocol, address and speed steps go out at once for trains that have a slot. The
 * emergency methods work apart from this and keep the devices a line did not reach in
 * emergencyUndelivered__ for another try.
 */
#include <map>
#include <string>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/CCom.h"
#include "hardware/base/Base.h"
#include "hardware/brain/Brain.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

using hardware::BrickWMMux;
using parameter::IProp;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

// How often the emergency-stop lines go again to a device they did not reach.
const int64_t EMERGENCY_RETRY_MS = 1000;

// The protocol numbers the bricks know for the digital decoder types.
const std::map<int, int> protocolTypeToIntTypeMap = {{1, 1}, {2, 2}, {3, 3}};
// The bricks' speed-step modes.
const std::map<int, int> speedStepsToIntVarForBrick = {{14, 1}, {28, 2}, {128, 3}};

int trainIdOf(TrainView* train)
{
    IProp* id = train->getValueP("id");
    return id == nullptr ? 0 : id->asInt();
}

// The "value" of the parameter when it has a requested change, else null.
IProp* requestedValue(TrainView* train, const char* name)
{
    IProp* value = train->getValueP(name);
    return value != nullptr && value->requested() ? value : nullptr;
}

// -1 stands for a train without a slot, also when the parameter is missing.
int slotOf(TrainView* train)
{
    IProp* slot = train->getValueP("digitalSlot");
    return slot == nullptr ? -1 : slot->asInt();
}

void logMissingTrain(int trainId, const char* table)
{
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "TrainID %d ist nicht in %s enthalten.", trainId, table);
}

} // namespace

// The order matters: isDigital() is asked only after updateTrainDecoder__ has accepted a new
// decoder type, and the stop check needs the speed request while it is still pending.
void BaseManager::updateTrain__(TrainView* train)
{
    if (train == nullptr) {
        return;
    }
    updateTrainActive__(train);
    updateTrainDecoder__(train);
    checkTrainStoppedAndDeactivateMux__(train);
    if (train->isDigital()) {
        updateTrainAddress__(train);
        updateTrainSpeedSteps__(train);
        updateTrainDigital__(train);
    } else {
        checkAndExecuteDirectionChangeTrainAC__(train);
    }
}

// Deactivating accepts all changes and queues a digital train for removal. Activating a digital
// train queues it for adding unless it already holds a valid slot.
void BaseManager::updateTrainActive__(TrainView* train)
{
    IProp* active = train->getValueP("active");
    if (active == nullptr) {
        return;
    }
    const int id = trainIdOf(train);
    if (!active->requested()) {
        if (active->asInt() == 0) {
            train->acceptChange();
            train->deployChange();
        }
        return;
    }
    if (active->ReqAsInt() == 0) {
        IProp* decoder = train->getValueP("decoderType");
        if (decoder != nullptr) {
            decoder->acceptChange();
        }
        if (train->isDigital()) {
            digiTrainsToRemove__[id] = train;
        }
        train->acceptChange();
        train->deployChange();
        return;
    }
    if (!train->isDigital()) {
        return;
    }
    const int slot = slotOf(train);
    // Slots run from 0 to 31. A train still queued for removal is queued for adding even with a
    // valid slot, because the confirmed removal will take that slot away.
    if (slot < 0 || slot > 31 || digiTrainsToRemove__.count(id) != 0) {
        digiTrainsToAdd__[id] = train;
        return;
    }
    digi_trains_action_manage_t::iterator held = digiSlotsOccupiedMap__.find(slot);
    if (held != digiSlotsOccupiedMap__.end() && held->second == train) {
        return;
    }
    // The train's own slot number does not match the map. If the map has the train in another
    // slot, the parameter is corrected and no new add is needed.
    const int other = getTrainDigiSlot__(train);
    if (other >= 0) {
        train->setPar("digitalSlot", other);
    } else {
        digiTrainsToAdd__[id] = train;
    }
}

// Accepts the new decoder type and handles the change by its direction. Between digital types only
// the protocol is sent, from analog to digital the plugs are prepared and the train is queued, and
// from digital to analog its plugs and slot are given up. Every change that ends in analog sends
// the analog drive parameters.
void BaseManager::updateTrainDecoder__(TrainView* train)
{
    IProp* decoder = requestedValue(train, "decoderType");
    if (decoder == nullptr) {
        return;
    }
    const int oldType = decoder->asInt();
    const int newType = decoder->ReqAsInt();
    decoder->acceptChange();
    const bool wasDigital = isDigitalTrainDecoder(static_cast<decoder_type_t>(oldType));
    const bool isDigital = isDigitalTrainDecoder(static_cast<decoder_type_t>(newType));
    const int id = trainIdOf(train);
    if (isDigital && wasDigital) {
        // Without a slot nothing is sent; the later add reads the accepted decoder type. at()
        // throws for a type missing from the map, so each digital decoder type needs an entry
        // there.
        if (slotOf(train) != -1) {
            sendAsciiMessageAsGeneralCall__("digi protocolType %d %d", slotOf(train),
                                            protocolTypeToIntTypeMap.at(newType));
        }
        return;
    }
    if (isDigital) {
        IProp* speed = train->getValueP("speed");
        const bool standing = speed == nullptr || speed->asDouble() < 1;
        for (const std::pair<PlugView*, int>& entry : trainPlugLists__[id]) {
            PlugView* plug = entry.first;
            if (plug == nullptr) {
                continue;
            }
            // A plug outside a mux becomes digital at once. Behind a mux, a standing train (speed
            // below 1) has its plug switched off, while for a moving one the plug becomes digital
            // only if activate returns 0.
            BrickWMMux* mux = plugIsInMux__(plug->serialNumber());
            if (mux == nullptr) {
                addDigiPlug__(plug);
            } else if (standing) {
                mux->deactivate(plug->serialNumber());
            } else if (mux->activate(plug->serialNumber(), true) == 0) {
                addDigiPlug__(plug);
            }
        }
        digiTrainsToAdd__[id] = train;
        digiTrainsToUpdateSpeed__[id] = train;
        digiTrainsToUpdateFunctions__[id] = train;
        LOGGER("Zug wird der digitalZugliste hinzugefügt", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        LOGGER("digitalZug erfasst", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    if (wasDigital) {
        for (plug_set_t::iterator it = digiPlugs__.begin(); it != digiPlugs__.end();) {
            // The iterator moves on before the call, because removeDigiPlug__ may take this plug
            // out of the set.
            PlugView* plug = *it++;
            IProp* carried = plug->getValueP("trainID");
            if (carried != nullptr && carried->asInt() == id) {
                removeDigiPlug__(plug);
            }
        }
        digiTrainsToRemove__[id] = train;
    }
    sendAnalogTrainDriveParams__(train, GEN_TRAIN_PARAMS_CAUSE_ANALOG_NEW_BLOCK);
}

void BaseManager::updateTrainAddress__(TrainView* train)
{
    IProp* address = requestedValue(train, "address");
    if (address == nullptr) {
        return;
    }
    // The message is sent before acceptChange, while the new address is still the requested one. A
    // train without a slot sends nothing here, as digiSendAddNewTrainToBrick__ reads the accepted
    // address later.
    if (train->isDigital() && slotOf(train) != -1) {
        sendAsciiMessageAsGeneralCall__("digi address %d %d", slotOf(train), address->ReqAsInt());
    }
    address->acceptChange();
}

void BaseManager::updateTrainSpeedSteps__(TrainView* train)
{
    IProp* steps = requestedValue(train, "speedSteps");
    if (steps == nullptr) {
        return;
    }
    if (train->isDigital() && slotOf(train) != -1) {
        // 128 speed steps are sent as mode 3; a number not in the map is sent as 0 instead of
        // throwing.
        std::map<int, int>::const_iterator mode = speedStepsToIntVarForBrick.find(steps->ReqAsInt());
        sendAsciiMessageAsGeneralCall__("digi speedSteps %d %d", slotOf(train),
                                        mode == speedStepsToIntVarForBrick.end() ? 0 : mode->second);
    }
    steps->acceptChange();
}

// Picks the table that assigns plugs to trains in the current mode. The name is handed back as
// well, so that an error message mentions the table that was really searched.
BaseManager::trainId_set_pair_plug_channel_t& BaseManager::trainPlugTableOfMode__(const char*& name)
{
    if (Settings::getInstance()->isPureDigital()) {
        name = "pureDigiTrainPlugInMuxMap__";
        return pureDigiTrainPlugInMuxMap__;
    }
    name = "trainPlugLists__";
    return trainPlugLists__;
}

// Queues requested speed, direction and function changes of a digital train. When a train starts
// or stops, its muxes have to be switched first.
void BaseManager::updateTrainDigital__(TrainView* train)
{
    if (train == nullptr || !train->isDigital()) {
        return;
    }
    const int id = trainIdOf(train);
    if (train->hasToSendChangeSpeedCommand()) {
        const char* tableName = nullptr;
        trainId_set_pair_plug_channel_t& table = trainPlugTableOfMode__(tableName);
        IProp* speed = train->getValueP("speed");
        // Only a change from or to 0 concerns the muxes: 0 to 40 and 40 to 0 go through here, 40
        // to 60 is queued directly.
        if (speed != nullptr && (speed->ReqAsDouble() == 0 || speed->asDouble() == 0) && !table.empty()) {
            trainId_set_pair_plug_channel_t::iterator entry = table.find(id);
            if (entry == table.end()) {
                logMissingTrain(id, tableName);
            } else {
                for (const std::pair<PlugView*, int>& carried : entry->second) {
                    BrickWMMux* mux = carried.first == nullptr ? nullptr : plugIsInMux__(carried.first->serialNumber());
                    if (mux == nullptr) {
                        continue;
                    }
                    // One mux that cannot be activated refuses the whole speed request. The return
                    // also skips the direction and function checks for this call.
                    if (mux->activate(carried.first->serialNumber(), true) != 0) {
                        speed->refuseChange();
                        return;
                    }
                    addDigiPlug__(carried.first);
                }
            }
        }
        digiTrainsToUpdateSpeed__[id] = train;
    }
    IProp* direction = requestedValue(train, "direction");
    if (direction != nullptr) {
        // MM1 trains have a separate table for direction changes, filled only if
        // isActAndReqDirUnequalUnknown__ agrees. For other decoders the direction goes along with
        // the speed update.
        if (train->getValueP("decoderType")->asInt() == DECODER_TYPE_MM1_TRAIN) {
            if (isActAndReqDirUnequalUnknown__(train)) {
                digiTrainsToChangeDirectionMM1__[id] = train;
            }
        } else {
            digiTrainsToUpdateSpeed__[id] = train;
        }
    }
    if (requestedValue(train, "functions") != nullptr) {
        digiTrainsToUpdateFunctions__[id] = train;
    }
}

// When a speed of 0 is requested, the train's plugs that sit in a mux lose their digital state and
// are switched off. Plugs outside a mux are left as they are.
void BaseManager::checkTrainStoppedAndDeactivateMux__(TrainView* train)
{
    if (train == nullptr) {
        return;
    }
    IProp* speed = requestedValue(train, "speed");
    if (speed == nullptr || speed->ReqAsDouble() != 0) {
        return;
    }
    const char* tableName = nullptr;
    trainId_set_pair_plug_channel_t& table = trainPlugTableOfMode__(tableName);
    if (table.empty()) {
        return;
    }
    const int id = trainIdOf(train);
    trainId_set_pair_plug_channel_t::iterator entry = table.find(id);
    if (entry == table.end()) {
        logMissingTrain(id, tableName);
        return;
    }
    // A copy: removing a digital plug may change the table.
    const std::set<std::pair<PlugView*, int>> carried = entry->second;
    for (const std::pair<PlugView*, int>& plug : carried) {
        BrickWMMux* mux = plug.first == nullptr ? nullptr : plugIsInMux__(plug.first->serialNumber());
        if (mux == nullptr) {
            continue;
        }
        removeDigiPlug__(plug.first);
        muxDeactivate__(mux, plug.first->serialNumber());
    }
}

// Applies a new emergency state and sends it to all devices. The state is stored even without a
// brain, in which case nothing is sent.
void BaseManager::updateEmergency__(bool on)
{
    if (static_cast<int>(on) == emergencyStop__) {
        // Bricks do not confirm the stop: a repeated request reaches only the
        // devices a delivery failed for.
        if (brain_ != nullptr && !emergencyUndelivered__.empty()) {
            deliverEmergency__(false, true);
        }
        return;
    }
    emergencyStop__ = on ? 1 : 0;
    LOGGER(on ? "emergency state true" : "emergency state false", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (brain_ == nullptr) {
        return;
    }
    // The old entries belong to the previous state; the new line goes to every device anyway.
    emergencyUndelivered__.clear();
    deliverEmergency__(true, true);
}

// Sends the current state to all devices, or with toAll false only to those missed last time.
// tellUser false keeps failures out of the error log and the notifications, which suits the
// repeated tries of retryEmergency__.
void BaseManager::deliverEmergency__(bool toAll, bool tellUser)
{
    const bool on = emergencyStop__ != 0;
    // Copied and cleared first, because deliver enters each device that fails again. The stored
    // pointers serve only for comparison; the devices themselves come from the brain's lists.
    const std::set<const hardware::Hardware*> pending = emergencyUndelivered__;
    emergencyUndelivered__.clear();
    std::string missed;
    auto deliver = [&](auto* device, const char* text, const char* kind) {
        if (!toAll && pending.count(device) == 0) {
            return;
        }
        protocols::CAsciiServiceMsg line(text);
        line.terminate();
        // A line counts as sent only if it was handed over and the send then returned OK. When the
        // handover fails, send is not called.
        const bool sent = brain_->baseI2c()->deliver(&line, device->address()) >= 0 &&
                          brain_->baseI2c()->send(1) == protocols::COM_STATE_OK;
        const std::string name = std::string(kind) + " " + device->serial().getAsStr();
        if (sent) {
            if (!toAll) {
                LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "\"%s\" reached %s", text, name.c_str());
            }
            return;
        }
        emergencyUndelivered__.insert(device);
        missed += name + " ";
        if (tellUser) {
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "\"%s\" not delivered to %s", text, name.c_str());
        }
    };
    for (hardware::Brick* brick : brain_->bricks->elements) {
        deliver(brick, on ? "emergency on" : "emergency off", "brick");
    }
    if (toAll) {
        LOGGER(on ? "-----------------------EMERGENCY ON-----------------"
                  : "-----------------------EMERGENCY OFF-----------------",
               LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    for (hardware::Base* base : brain_->bases->elements) {
        // The bases get the opposite word: emergency on means "reg off" for them.
        deliver(base, on ? "reg off" : "reg on", "base");
    }
    if (!emergencyUndelivered__.empty()) {
        // Set only while a device is still missing. After a failure at 5000 ms the next try is due
        // from 6000 ms on.
        emergencyRetryAtMs__ = monotonicMs__() + EMERGENCY_RETRY_MS;
    }
    if (tellUser && !missed.empty()) {
        sendNotificationToWebFormatted_(NOTIFICATION_ID_ERROR_EMERGENCY_STOP_NOT_DELIVERED, missed,
                                        WEB_NOTIFICATION_TYPE_ERROR);
    }
}

// Meant to be called repeatedly; it does nothing until a device is missing and the waiting time is
// over.
void BaseManager::retryEmergency__()
{
    if (brain_ != nullptr && !emergencyUndelivered__.empty() && monotonicMs__() >= emergencyRetryAtMs__) {
        deliverEmergency__(false, false);
    }
}

void BaseManager::addPlugToPureDigiTrainPlugInMuxMap__(int trainID, PlugView* plug)
{
    // The second value is always 0 in this table, and the removal below has to use the same pair
    // to find the plug.
    pureDigiTrainPlugInMuxMap__[trainID].insert(std::make_pair(plug, 0));
}

void BaseManager::removePlugFromPureDigiTrainPlugInMuxMap__(int trainID, PlugView* plug)
{
    if (trainID == 0 || plug == nullptr) {
        CLogger::getInstance()->warning("trainID == 0 oder nullptr", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                        __FUNCTION__);
        return;
    }
    trainId_set_pair_plug_channel_t::iterator entry = pureDigiTrainPlugInMuxMap__.find(trainID);
    if (entry == pureDigiTrainPlugInMuxMap__.end()) {
        logMissingTrain(trainID, "pureDigiTrainPlugInMuxMap__");
        return;
    }
    entry->second.erase(std::make_pair(plug, 0));
    // A train without plugs loses its entry, so that an empty table means no train has a plug
    // here; updateTrainDigital__ and checkTrainStoppedAndDeactivateMux__ skip their search on that
    // test.
    if (entry->second.empty()) {
        pureDigiTrainPlugInMuxMap__.erase(entry);
    }
}

} // namespace railroadcontrol
} // namespace norvane
