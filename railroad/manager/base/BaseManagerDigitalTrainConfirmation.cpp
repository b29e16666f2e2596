/*
 * Sends requests to add or remove digital trains to the bricks and follows each one until the
 * bricks confirm it, refuse it or stay silent. Adding and removing each have one in-process
 * record, holding train, slot, resend time and the bricks still to answer, and a table of trains
 * by id. A send enters its brick in the record, a confirmation takes it out, and the last
 * confirmation updates digiSlotsOccupiedMap__ and digiTrains__. Silence is noticed only when
 * handleRetryForDigiTrainAddRemInProcess__ is called, so it has to run repeatedly. Both send
 * methods read digiStopStartTimestamp__, which must be set beforehand.
 */
#include <string>
#include <unordered_map>

#include "hardware/brain/Brain.h"
#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brick;
using hardware::BrickWMTrain;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

// Added to a negative difference of two timestamps, so that a start stamp behind the wrap still
// gives a positive distance.
const int TIME_STAMP_MODULUS = 999;
const int64_t MS_PER_TIME_STAMP = 5;
// The wait before a resend is this base plus RESEND_DELAY_FACTOR times the time left until the
// start stamp. With the start 20 stamps ahead that makes 11000 + 4 * 100 = 11400 ms.
const int64_t RESEND_BASE_MS = 11000;
const int RESEND_DELAY_FACTOR = 4;

// These refusal reasons have texts of their own; digiAddRefused__ takes every other number as an
// address that does not fit the protocol.
const int REASON_ADD_ERR_SLOT_OUT_OF_RANGE = 7;
const int REASON_ADD_ERR_PROTO_TYPE_UNKNOWN = 8;
const int REASON_ADD_ERR_NO_SPEED_STEPS = 9;

// Gives back otherwise when the object has no parameter of that name. The object itself must not
// be null.
int intOf(parameter::Parameterisable* obj, const char* name, int otherwise)
{
    parameter::IProp* value = obj->getValueP(name);
    return value == nullptr ? otherwise : value->asInt();
}

std::string textOf(parameter::Parameterisable* obj, const char* name)
{
    parameter::IProp* value = obj->getValueP(name);
    return value == nullptr ? std::string() : std::string(value->print());
}

} // namespace

// Looks up the brick in pnps__ by the serial number of the plug. The result is null for a missing
// train or plug, an unknown serial or an entry without a brick, so callers have to test it. The
// train is only checked and plays no part in the search; label goes into the log texts and decides
// how a missing train is logged.
Brick* BaseManager::digiBrickAtPlug__(TrainView* train, PlugView* plug, const char* label)
{
    const bool add = std::string(label) == "Add";
    if (train == nullptr) {
        if (add) {
            LOGGER("No TrainView given", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else {
            CLogger::getInstance()->warning("No TrainView given", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        return nullptr;
    }
    if (plug == nullptr) {
        CLogger::getInstance()->warning("No PlugView given", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return nullptr;
    }
    const hardware::Serial serial = plug->serialNumber();
    hardware::PnpContainer::iterator holder = pnps__.find(serial);
    if (holder == pnps__.end()) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "%s: pV->serialNumber() %s ist nicht in pnps__ enthalten.", label,
                                      serial.getAsStr().c_str());
        return nullptr;
    }
    // A known serial can have no brick. That is logged here, and the null leaves through the
    // common return below.
    if (holder->second == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "%s: No BRICK given for pVSerial %s", label, serial.getAsStr().c_str());
    }
    return holder->second;
}

void BaseManager::digiSendAddNewTrainAtPlugToBrick__(TrainView* train, PlugView* plug, int slot)
{
    Brick* brick = digiBrickAtPlug__(train, plug, "Add");
    if (brick != nullptr) {
        digiSendAddNewTrainToBrick__(brick, train, slot);
    }
}

void BaseManager::digiSendRemoveTrainAtPlugToBrick__(TrainView* train, PlugView* plug)
{
    Brick* brick = digiBrickAtPlug__(train, plug, "Rem");
    if (brick != nullptr) {
        digiSendRemoveTrainToBrick__(brick, train);
    }
}

// Goes from the brick's PnP serial to its controller and from there to the working mode. On null
// the send methods return before sending or recording anything.
BrickWMTrain* BaseManager::digiTrainModeOf__(Brick* brick, const char* label, bool warn)
{
    const std::string pnp = brick->getPnpSerial().getAsStr();
    std::map<hardware::Serial, hardware::RailroadBrickController*>::iterator found =
        brickControllers__.find(brick->getPnpSerial());
    if (found == brickControllers__.end() || found->second == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "%s: No brick controller for brickPnpSerial %s", label, pnp.c_str());
        return nullptr;
    }
    // The cast gives null for a different mode and also for a null working mode, so one test
    // covers both.
    BrickWMTrain* mode = dynamic_cast<BrickWMTrain*>(found->second->getWorkingMode());
    if (mode == nullptr) {
        // The flag changes only the severity: adding passes false and gets a plain log entry,
        // removing passes true and gets a warning.
        if (warn) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "%s: BRICK working mode for brickPnpSerial %s is not Train", label,
                                            pnp.c_str());
        } else {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                   "%s: BRICK working mode for brickPnpSerial %s is not Train", label, pnp.c_str());
        }
    }
    return mode;
}

// The slot comes from the caller, and a protocol, address or speed-step parameter the train lacks
// is sent as 0. The brick is recorded only once its Train mode is found, so no answer is awaited
// from a brick that was sent nothing.
void BaseManager::digiSendAddNewTrainToBrick__(Brick* brick, TrainView* train, int slot)
{
    BrickWMTrain* mode = digiTrainModeOf__(brick, "Add", false);
    if (mode == nullptr) {
        return;
    }
    hardware::params_add_digi_loc_t params;
    params.protocol = intOf(train, "decoderType", 0);
    params.address = intOf(train, "address", 0);
    params.speedSteps = intOf(train, "speedSteps", 0);
    params.slotLocDecArray = slot;
    mode->addNewDigiTrain(params, digiStopStartTimestamp__.stop, digiStopStartTimestamp__.start);
    storeParamsAddRemTrainInProcess__(&addDigiTrainInProcess__, &digiTrainsToAdd__, brick, train, slot);
}

void BaseManager::digiSendRemoveTrainToBrick__(Brick* brick, TrainView* train)
{
    BrickWMTrain* mode = digiTrainModeOf__(brick, "Rem", true);
    if (mode == nullptr) {
        return;
    }
    // The slot is read from the train, so digitalSlot must still hold it during resends.
    // digiRemoveDone__ sets it to -1 only after the last brick has answered.
    const int slot = intOf(train, "digitalSlot", -1);
    mode->removeDigiTrain(slot, digiStopStartTimestamp__.stop, digiStopStartTimestamp__.start);
    storeParamsAddRemTrainInProcess__(&removeDigiTrainInProcess__, &digiTrainsToRemove__, brick, train, slot);
}

// The first brick of a round fixes train, slot and resend time for the whole round; the following
// bricks find resendTimeSet true and are only added to the list of those that must answer.
void BaseManager::storeParamsAddRemTrainInProcess__(add_remove_digi_train_in_process_t* record,
                                                    digi_trains_action_manage_t* table, Brick* brick,
                                                    TrainView* train, int slot)
{
    if (!record->resendTimeSet) {
        // emplace leaves an existing entry alone, so a resend does not list the train twice.
        table->emplace(intOf(train, "id", 0), train);
        record->slotInLocDecArray = slot;
        record->trainInProcess = train;
        record->timeToResend =
            monotonicMs__() + RESEND_BASE_MS +
            RESEND_DELAY_FACTOR * calcDelayAddRemDigiTrainResend__(boardTimestamp__(), digiStopStartTimestamp__.start);
        record->resendTimeSet = true;
    }
    // Keyed by the serial text, so a resend replaces the brick's entry instead of adding a second
    // one, and the confirmation can erase it by the same text.
    record->bricks[brick->getPnpSerial().getAsStr()] = brick;
}

// Converts the distance between two wrapping timestamps to milliseconds. Start 40 at stamp 20
// gives 20 steps or 100 ms; start 5 at stamp 990 gives -985 + 999 = 14 steps or 70 ms.
int64_t BaseManager::calcDelayAddRemDigiTrainResend__(int actualTimestamp, int startTimestamp)
{
    int steps = startTimestamp - actualTimestamp;
    if (steps < 0) {
        steps += TIME_STAMP_MODULUS;
    }
    return MS_PER_TIME_STAMP * steps;
}

// Resends the request in process once its time has passed, or gives it up when no retries are
// left. The state picks the record and table to work on; states other than the two send states are
// logged and ignored. Bricks that have confirmed are no longer in the record, so the resend goes
// to the silent ones only.
void BaseManager::handleRetryForDigiTrainAddRemInProcess__(digi_task_state_t state)
{
    const bool add = state == DIGI_TASK_STATE_SEND_ADD_TRAIN;
    if (!add && state != DIGI_TASK_STATE_SEND_REMOVE_TRAIN) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "digi_task_state_t %d wird hier nicht behandelt!", static_cast<int>(state));
        return;
    }
    add_remove_digi_train_in_process_t* record = add ? &addDigiTrainInProcess__ : &removeDigiTrainInProcess__;
    digi_trains_action_manage_t* table = add ? &digiTrainsToAdd__ : &digiTrainsToRemove__;
    const char* label = add ? "ADD" : "REM";
    if (monotonicMs__() <= record->timeToResend) {
        return;
    }
    // With maxRetryCnt at 2, the first two expiries resend and count down to 0, and the third one
    // ends here.
    if (record->maxRetryCnt <= 0) {
        giveUpDigiTrainAddRem__(record, table, label);
        return;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s Train; actTimest: %d", label, boardTimestamp__());
    // Cleared so that the first send below stores a new resend time. If it stayed set, the old
    // time would remain and the next call would find it expired again.
    record->resendTimeSet = false;
    // A copy, because each send below writes to record->bricks while the loop is running.
    const std::unordered_map<std::string, Brick*> bricks = record->bricks;
    TrainView* train = record->trainInProcess;
    const int slot = record->slotInLocDecArray;
    // The resend carries stamps of its own moment.
    determineNextDigiStopStartTimestamp__(&digiStopStartTimestamp__, brain_, static_cast<int>(bricks.size()));
    for (const std::pair<const std::string, Brick*>& entry : bricks) {
        if (add) {
            digiSendAddNewTrainToBrick__(entry.second, train, slot);
        } else {
            digiSendRemoveTrainToBrick__(entry.second, train);
        }
    }
    --record->maxRetryCnt;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s Zug %d erneut gesendet, noch %d weitere Versuche",
           label, intOf(train, "id", 0), record->maxRetryCnt);
}

// Reports the bricks that never answered, empties the whole table and resets the record. Trains
// that were merely waiting in the table are dropped together with the one in process.
void BaseManager::giveUpDigiTrainAddRem__(add_remove_digi_train_in_process_t* record,
                                          digi_trains_action_manage_t* table, const char* label)
{
    std::string ids;
    std::string names;
    for (const std::pair<const std::string, Brick*>& entry : record->bricks) {
        // The plug is looked up under the brick's serial and the number 0. A brick without a
        // usable plug puts a placeholder in the text, so it still shows up in the message.
        std::map<std::pair<hardware::Serial, int>, PlugView*>::iterator plug =
            plugsMap__.find(std::make_pair(hardware::Serial(entry.first), 0));
        if (plug == plugsMap__.end()) {
            ids += "\"no serial in plugsMap\" ";
        } else if (plug->second == nullptr) {
            ids += "\"no pV\" ";
        } else {
            ids += std::to_string(plug->second->getID()) + " ";
            names += "\"" + textOf(plug->second, "name") + "\" ";
        }
    }
    // Built before table->clear(), since it lists the trains from that table.
    const std::string text = std::string(label) + ": Plug IDs: " + ids + "- Names: " + names + "-- " +
                             getAllDigiTrainsIdNameInAction__(*table);
    sendNotificationToWebFormatted_(NOTIFICATION_ID_ERROR_DIGI_LOC_ADD_REM_NO_BRICK_ANSWER, text,
                                    WEB_NOTIFICATION_TYPE_ERROR);
    // Comparing the record's address tells adding from removing. Only a failed add stops the
    // trains, and it stops all that are in the table.
    if (record == &addDigiTrainInProcess__) {
        for (const std::pair<const int, TrainView*>& waiting : *table) {
            stopTrainNoBrickDrives__(waiting.second);
        }
    }
    table->clear();
    setAddRemDTrainInProcessToDefaultValues__(record);
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                  "Kommunikations-Problem mit BRICK: %s", text.c_str());
}

// Takes one brick's confirmation of an add. A slot other than the one in process is logged and
// ignored, for example a late answer to an earlier request.
void BaseManager::digiAddDone__(Brick* brick, int slot)
{
    const std::string pnp = brick->getPnpSerial().getAsStr();
    if (slot != addDigiTrainInProcess__.slotInLocDecArray) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "ADD-Msg für Digi-Slot %d von Bridge %s wird nicht erwartet", slot, pnp.c_str());
        return;
    }
    // With two bricks asked, the first confirmation leaves one entry and returns; the second
    // empties the map and completes the add. A repeated confirmation from the first brick erases
    // nothing and changes nothing.
    addDigiTrainInProcess__.bricks.erase(pnp);
    if (!addDigiTrainInProcess__.bricks.empty()) {
        return;
    }
    TrainView* train = addDigiTrainInProcess__.trainInProcess;
    const int id = intOf(train, "id", 0);
    // The parameter and the slot map have to agree: updateTrainActive__ looks up the train's
    // digitalSlot in this map to decide whether the train must be added again.
    train->setPar("digitalSlot", slot);
    digiSlotsOccupiedMap__[slot] = train;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Zug %d belegt Slot %d", id, slot);
    // insert reports false when the train is already in the set, which is only logged because the
    // set stays the same.
    if (!digiTrains__.insert(train).second) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Zug %d war schon in der Digitalzugliste", id);
    } else {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Zug %d den Digitalzügen hinzugefügt", id);
        if (!train->isDigital()) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "Zug %d ist nicht digital, seltsam", id);
        }
    }
    if (digiTrainsToAdd__.erase(id) != 0) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "Zug %d aus 'Liste zum Hinzufügen vorgemerkt' entfernt", id);
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Added Train %d to slot %d", id, slot);
    // Reset last, as the record is still needed above to find the train and the bricks that have
    // to answer.
    setAddRemDTrainInProcessToDefaultValues__(&addDigiTrainInProcess__);
}

// Counterpart of digiAddDone__: the train gives up its slot once the last recorded brick has
// confirmed the removal.
void BaseManager::digiRemoveDone__(Brick* brick, int slot)
{
    const std::string pnp = brick->getPnpSerial().getAsStr();
    if (slot != removeDigiTrainInProcess__.slotInLocDecArray) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "REMOVE-Msg für Digi-Slot %d von Bridge %s wird nicht erwartet", slot, pnp.c_str());
        return;
    }
    removeDigiTrainInProcess__.bricks.erase(pnp);
    if (!removeDigiTrainInProcess__.bricks.empty()) {
        return;
    }
    TrainView* train = removeDigiTrainInProcess__.trainInProcess;
    const int id = intOf(train, "id", 0);
    digi_trains_action_manage_t::iterator held = digiSlotsOccupiedMap__.find(slot);
    if (held == digiSlotsOccupiedMap__.end()) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Slot %d ist nicht in digiSlotsOccupiedMap__ enthalten.", slot);
    } else if (held->second == train) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "train %d removed from slot %d", id, slot);
        // The key stays in the map with a null train. digiNoSpaceInAccelTable__ tells such a free
        // slot from a slot that was never entered.
        held->second = nullptr;
    } else {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "!!!! wrong train %d in slot %d !!!!", id, slot);
        // The slot holds some other train or none, so its entry is left untouched. The removed
        // train is searched for instead, and the slot it is found in is freed; a negative result
        // means it has none.
        const int other = getTrainDigiSlot__(train);
        if (other >= 0) {
            LOGGER("found train in some other slot", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            digiSlotsOccupiedMap__[other] = nullptr;
        }
    }
    // Done whatever the slot map held, so a mismatch there cannot leave the train with an old slot
    // number.
    train->setPar("digitalSlot", -1);
    if (digiTrains__.erase(train) != 0) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Zug %d aus den Digitalzügen entfernt", id);
    }
    if (digiTrainsToRemove__.erase(id) != 0) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "Zug %d aus 'Liste zum Entfernen vorgemerkt' entfernt", id);
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Removed Train %d from slot %d", id, slot);
    setAddRemDTrainInProcessToDefaultValues__(&removeDigiTrainInProcess__);
}

// Handles a brick's refusal to add a train. The reason selects log text, notification and
// severity; then either the train in process is dropped or, when there is none, the whole waiting
// table. The record is reset in both cases.
void BaseManager::digiAddRefused__(int reason, int slot)
{
    std::string error;
    std::string notification;
    notification_id_t id = NOTIFICATION_ID_ERROR_DIGI_LOC_ADD_INTERNAL_ERROR;
    web_notification_type_t type = WEB_NOTIFICATION_TYPE_ERROR;
    const std::string slotText = std::to_string(slot);
    switch (reason) {
    case REASON_ADD_ERR_SLOT_OUT_OF_RANGE:
        error = "Übergebener Slot " + slotText + " kann nicht verwaltet werden!";
        notification = "slot out of range, ";
        break;
    case REASON_ADD_ERR_PROTO_TYPE_UNKNOWN:
        error = "Digital-Protokoll in Slot " + slotText + " wird nicht unterstützt!";
        notification = "protocol unknown, ";
        break;
    // The notification prefix stays empty here and in the default case, because the notification
    // id already names the problem.
    case REASON_ADD_ERR_NO_SPEED_STEPS:
        error = "Keine Fahrstufen in Slot " + slotText + " angegeben!";
        id = NOTIFICATION_ID_WARNING_DIGI_LOC_ADD_NO_SPEED_STEPS;
        type = WEB_NOTIFICATION_TYPE_WARNING;
        break;
    default:
        error = "Digitaladresse in Slot " + slotText + " passt nicht zum Protokoll!!";
        id = NOTIFICATION_ID_WARNING_DIGI_LOC_ADD_ADDRESS_OUT_OF_RANGE;
        type = WEB_NOTIFICATION_TYPE_WARNING;
        break;
    }
    CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "ADD Err: %s", error.c_str());
    // The stored slot is compared by its low byte, so a stored -1 matches a reported 255. A slot
    // out of range skips the comparison, since its number need not match. A refusal that is
    // filtered out here has already been logged above.
    if (reason != REASON_ADD_ERR_SLOT_OUT_OF_RANGE && slot != (addDigiTrainInProcess__.slotInLocDecArray & 0xFF)) {
        return;
    }
    // Both texts and the flag are taken before anything is erased, because the code below empties
    // the table they describe.
    const std::string inProcess = getActualDigiTrainIdNameToAddRem__(addDigiTrainInProcess__);
    const std::string allWaiting = getAllDigiTrainsIdNameInAction__(digiTrainsToAdd__);
    const bool trainsWaited = !digiTrainsToAdd__.empty();
    TrainView* train = addDigiTrainInProcess__.trainInProcess;
    std::string text;
    if (train != nullptr) {
        digiTrainsToAdd__.erase(intOf(train, "id", 0));
        stopTrainNoBrickDrives__(train);
        text = inProcess;
    } else {
        for (const std::pair<const int, TrainView*>& waiting : digiTrainsToAdd__) {
            stopTrainNoBrickDrives__(waiting.second);
        }
        digiTrainsToAdd__.clear();
        CLogger::getInstance()->error("Hinzufügen von Zügen KOMPLETT abgebrochen!!!", LOG_LEVEL_BASIC, __FILE__,
                                      __LINE__, __FUNCTION__);
        text = allWaiting;
    }
    // Without a train in process and with nothing waiting, nobody is affected and the user gets no
    // message.
    if (train != nullptr || trainsWaited) {
        notification += text;
        sendNotificationToWebFormatted_(id, notification, type);
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Fehler: %d, Meldung an Oberfläche: %s", reason, notification.c_str());
    }
    setAddRemDTrainInProcessToDefaultValues__(&addDigiTrainInProcess__);
}

// Tells the user that a speed change was not possible for the train in this slot and stops that
// train. An unknown slot and a slot without a train are still reported, with "notFound" or "noTrV"
// in place of the id.
void BaseManager::digiNoSpaceInAccelTable__(int slot)
{
    std::string name = "???";
    std::string idText;
    TrainView* train = nullptr;
    digi_trains_action_manage_t::iterator held = digiSlotsOccupiedMap__.find(slot);
    if (held == digiSlotsOccupiedMap__.end()) {
        idText = "notFound";
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Slot %d ist nicht in digiSlotsOccupiedMap__ enthalten.", slot);
    } else if (held->second == nullptr) {
        idText = "noTrV";
    } else {
        train = held->second;
        name = textOf(train, "name");
        idText = std::to_string(intOf(train, "id", 0));
    }
    const std::string text = "\"" + name + "\" (ID:" + idText + ", sl:" + std::to_string(slot) + ")";
    sendNotificationToWebFormatted_(NOTIFICATION_ID_WARNING_DIGI_SPEED_CHANGE_NOT_POSSIBLE, text,
                                    WEB_NOTIFICATION_TYPE_WARNING);
    CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                    "Problem, Zug %s: Kein Platz in Accel Table frei", text.c_str());
    // May be null here, which stopTrainNoBrickDrives__ accepts and ignores.
    stopTrainNoBrickDrives__(train);
}

// Sets the train's speed values to 0 and tells the plan manager. A null train or an id of 0 or
// less is skipped; a missing id parameter reads as 0 and is skipped too.
void BaseManager::stopTrainNoBrickDrives__(TrainView* train)
{
    if (train == nullptr || intOf(train, "id", 0) <= 0) {
        return;
    }
    // Both values go to 0, otherwise the target would keep asking for a speed that no brick
    // drives.
    for (const char* name : {"speed", "speedTarget"}) {
        parameter::IProp* value = train->getValueP(name);
        if (value != nullptr) {
            train->setPar(name, 0.0);
            value->deployChange();
        }
    }
    sendAction_(MANAGER_TYPE_PLAN, INTERNAL_NOTIFICATION_ACTION_SPEED_CHANGE_NOT_POSSIBLE, intOf(train, "id", 0));
}

} // namespace railroadcontrol
} // namespace norvane
