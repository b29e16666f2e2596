/*
 * Queues changes to digital trains and track plugs and sends them to the bricks as text lines.
 * digiTask__ drives a small state machine: the idle step picks the most urgent work, a sender step
 * handles it and control returns to idle. Stamped lines take their stop and start from
 * determineNextDigiStopStartTimestamp__, kept in the shared digiStopStartTimestamp__, so the pair
 * has to be settled before a sender builds its lines. Without a board time base the queues keep
 * their entries and wait.
 */
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "hardware/brain/Brain.h"
#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brick;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

const int64_t US_PER_MS = 1000;
// Stamps run from 0 to 998 and then wrap; at 5 ms a step one full cycle lasts 4995 ms.
const int TIME_STAMP_MODULUS = 999;
const int MS_PER_TIME_STAMP = 5;
// Two determinations closer than this share one chain of stamps.
const int64_t CHAIN_MS = 6;
const int DIGI_SLOTS = 32;

int trainId(TrainView* train)
{
    parameter::IProp* id = train->getValueP("id");
    return id == nullptr ? 0 : id->asInt();
}

std::string trainName(TrainView* train)
{
    parameter::IProp* name = train->getValueP("name");
    return name == nullptr ? std::string() : std::string(name->print());
}

// -1 covers a missing property, and callers treat any negative value as a train that holds no
// slot.
int digitalSlot(TrainView* train)
{
    parameter::IProp* slot = train->getValueP("digitalSlot");
    return slot == nullptr ? -1 : slot->asInt();
}

} // namespace

bool BaseManager::isActivePlug__(PlugView* plug)
{
    parameter::IProp* active = plug->getValueP("active");
    return active != nullptr && active->asInt() != 0;
}

int64_t BaseManager::monotonicMs__()
{
    return static_cast<int64_t>(tools::ClockSource::getInstance()->microseconds()) / US_PER_MS;
}

// A negative result means that there is no time base. The idle step and setUpDigiTrackConnection__
// test for it before they send stamped lines.
int BaseManager::boardTimestamp__() const
{
    return brain_ == nullptr ? -1 : brain_->getTimestamp();
}

// Updates the pair in place, either fresh from the board's stamp or as the next link of the
// running chain. Example with one iteration and board stamp 100: the offset is 19, so stop is 119
// and start is 120, due 100 ms from now. A second call right away finds its target time inside the
// chain and a lead of 21, which the limit of 21 still allows, so it continues with 121 and 122.
void BaseManager::determineNextDigiStopStartTimestamp__(digi_stop_start_timestamp_t* ts, hardware::Brain* brain,
                                                        int numIterationsPerCommand)
{
    // The lead grows by three steps per iteration to leave time for sending more lines; four
    // iterations give 28 steps, or 140 ms.
    const int offset = 3 * (numIterationsPerCommand + 1) + 13;
    const int board = brain == nullptr ? -1 : brain->getTimestamp();
    if (board < 0) {
        // No stamp from an unavailable time base: the senders hold their lines.
        ts->stop = -1;
        ts->start = -1;
        return;
    }
    const int64_t now = monotonicMs__();
    const int64_t ahead = now + MS_PER_TIME_STAMP * offset;
    // A chain that would lead the board by more than a fresh pair plus two
    // steps per command starts afresh, so stamps never run a cycle ahead.
    const int chainedLead = (ts->start + 1 - board + TIME_STAMP_MODULUS) % TIME_STAMP_MODULUS;
    // The old start value must be read here, before it is overwritten below. A negative start is
    // what the branch above leaves, so there is nothing to chain to.
    const bool fresh = ahead > ts->startTimeInMsSinceEpochForStart + CHAIN_MS || ts->start < 0 ||
                       chainedLead > offset + 2 * std::max(numIterationsPerCommand, 1);
    const int stop = fresh ? board + offset : ts->start + 1;
    // Both values wrap on their own: board stamp 990 with offset 19 gives 1009, so stop becomes 10
    // and start 11, while a stop of 998 is followed by start 0.
    ts->stop = stop % TIME_STAMP_MODULUS;
    ts->start = (ts->stop + 1) % TIME_STAMP_MODULUS;
    ts->startTimeInMsSinceEpochForStart =
        fresh ? ahead + MS_PER_TIME_STAMP : ts->startTimeInMsSinceEpochForStart + CHAIN_MS;
}

// Only queues the plug. The switch to digital needs a stamp pair, so digiTaskSendNewDigiPlugs__
// sends it on a later digiTask__ pass.
void BaseManager::addDigiPlug__(PlugView* plug)
{
    if (plug == nullptr) {
        CLogger::getInstance()->warning("nullptr", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    digiPlugsToAdd__.insert(plug);
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "pV %d added to digiPlugsToAdd__", plug->getID());
}

// Takes the plug out of the set that receives restart lines, then sends its brick the polarity.
// Erasing a null pointer finds nothing to erase, so the null check may come after it.
void BaseManager::removeDigiPlug__(PlugView* plug)
{
    digiPlugs__.erase(plug);
    if (plug == nullptr) {
        return;
    }
    parameter::IProp* polarity = plug->getValueP("polarity");
    if (polarity != nullptr) {
        polarity->acceptChange();
    }
    sendAsciiMessageToId__(plug->serialNumber(), "digi polarityInv %d", plug->extractDirection(0, true));
}

// Finds the lowest free slot; an entry whose train is null counts as free. With 0, 1 and 3 held it
// returns 2, and with all 32 held it returns DIGI_SLOTS, which the caller must test for. It
// reserves nothing.
int BaseManager::getNextFreeDigiSlot__() const
{
    int slot = 0;
    while (slot != DIGI_SLOTS) {
        digi_trains_action_manage_t::const_iterator held = digiSlotsOccupiedMap__.find(slot);
        if (held == digiSlotsOccupiedMap__.end() || held->second == nullptr) {
            break;
        }
        ++slot;
    }
    return slot;
}

// Reverse lookup, since the map is keyed by slot; -1 means that the train holds none.
int BaseManager::getTrainDigiSlot__(TrainView* train) const
{
    for (const std::pair<const int, TrainView*>& entry : digiSlotsOccupiedMap__) {
        if (entry.second == train) {
            return entry.first;
        }
    }
    return -1;
}

void BaseManager::setAddRemDTrainInProcessToDefaultValues__(add_remove_digi_train_in_process_t* record)
{
    *record = add_remove_digi_train_in_process_t();
}

std::string BaseManager::getActualDigiTrainIdNameToAddRem__(const add_remove_digi_train_in_process_t& record)
{
    if (record.trainInProcess == nullptr) {
        return "No Train!";
    }
    return "Train ID: " + std::to_string(trainId(record.trainInProcess)) + " - Name: \"" +
           trainName(record.trainInProcess) + "\"";
}

// Builds two parallel lists in one walk. A null train still adds an empty pair of quotes, so the
// names stay in step with the keys.
std::string BaseManager::getAllDigiTrainsIdNameInAction__(const digi_trains_action_manage_t& table)
{
    if (table.empty()) {
        return "No Trains!";
    }
    std::string ids = "Train IDs: ";
    std::string names = "- Names: ";
    for (const std::pair<const int, TrainView*>& entry : table) {
        ids += std::to_string(entry.first) + " ";
        names += "\"" + (entry.second == nullptr ? std::string() : trainName(entry.second)) + "\" ";
    }
    return ids + names;
}

// Looks the brick up by the plug's serial number and logs an error when there is none, so callers
// have to handle nullptr.
Brick* BaseManager::brickOfPlug__(PlugView* plug)
{
    const hardware::Serial serial = plug->serialNumber();
    hardware::PnpContainer::iterator holder = pnps__.find(serial);
    if (holder == pnps__.end()) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "Serial %s ist nicht in pnps__ enthalten.", serial.getAsStr().c_str());
        return nullptr;
    }
    return holder->second;
}

// Registers a plug as a track connection and brings it up to date with the trains that already
// hold slots. If the board has no stamp yet, the plug is parked in digiPlugsAwaitingSlots__ and
// the idle step replays the slots once the time base is there.
void BaseManager::setUpDigiTrackConnection__(hardware::RailroadBrickController* controller, PlugView* plug)
{
    hardware::BrickWMTrain* mode = dynamic_cast<hardware::BrickWMTrain*>(controller->getWorkingMode());
    // The cast gives null for any other working mode. The mode receives a pointer to the manager's
    // own map, not a copy, so that map has to outlive its use there.
    if (mode != nullptr) {
        mode->setDigiTrainsList(&digiTrains__);
    }
    powerPlugs__.insert(plug);
    checkBrickTypeForMuxOrPsAndSendAction__(pnps__.count(plug->serialNumber()) != 0 ? brickOfPlug__(plug) : nullptr);
    if (digiSlotsOccupiedMap__.empty()) {
        return;
    }
    if (boardTimestamp__() < 0) {
        digiPlugsAwaitingSlots__.insert(plug);
        return;
    }
    digiSendOccupiedSlotsToPlug__(plug);
}

// One pair is determined for the whole replay, with a lead sized by the number of occupied slots.
void BaseManager::digiSendOccupiedSlotsToPlug__(PlugView* plug)
{
    determineNextDigiStopStartTimestamp__(&digiStopStartTimestamp__, brain_,
                                          static_cast<int>(digiSlotsOccupiedMap__.size()));
    for (const std::pair<const int, TrainView*>& entry : digiSlotsOccupiedMap__) {
        digiSendAddNewTrainAtPlugToBrick__(entry.second, plug, entry.first);
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d", entry.first);
    }
}

// Every plug in the set gets the same pair, whatever was last stored in digiStopStartTimestamp__;
// determine it before the call.
void BaseManager::sendDigitalRestartToDigiPlugs__(const plug_set_t& plugs)
{
    for (PlugView* plug : plugs) {
        sendAsciiMessageToId__(plug->serialNumber(), "digi time restart %d %d 1", digiStopStartTimestamp__.stop,
                               digiStopStartTimestamp__.start);
    }
}

// Runs steps until one returns false. The sender steps return false, so a call ends after at most
// one of them, while the idle step returns true when it has chosen a sender or has to look again.
void BaseManager::digiTask__()
{
    bool goOn = true;
    while (goOn) {
        switch (digiTaskState__) {
        case DIGI_TASK_STATE_IDLE:
            goOn = digiTaskIdle__();
            break;
        case DIGI_TASK_STATE_SEND_NEW_DIGIPLUG:
            goOn = digiTaskSendNewDigiPlugs__();
            break;
        case DIGI_TASK_STATE_SEND_ADD_TRAIN:
            goOn = digiTaskSendAddTrain__();
            break;
        case DIGI_TASK_STATE_SEND_REMOVE_TRAIN:
            goOn = digiTaskSendRemoveTrain__();
            break;
        case DIGI_TASK_STATE_SEND_DATA:
            goOn = digiTaskSendData__();
            break;
        }
    }
}

// Chooses the next step in a fixed order: plugs, removals, additions, then train data. Work that
// was deferred for lack of a time base is sent first, straight from here.
bool BaseManager::digiTaskIdle__()
{
    // A train that waits in two of the tables counts twice, because it can get two lines.
    const size_t updates =
        digiTrainsToUpdateSpeed__.size() + digiTrainsToUpdateFunctions__.size() + digiTrainsToChangeDirectionMM1__.size();
    const bool work = !digiPlugsToAdd__.empty() || !digiTrainsToRemove__.empty() || !digiTrainsToAdd__.empty() ||
                      !digiPlugsAwaitingSlots__.empty() || !digiRemovalsAwaitingTimeBase__.empty() ||
                      (!digiTrains__.empty() && updates != 0);
    if (work && boardTimestamp__() < 0) {
        // Every digital line carries stamps: it waits for the time base.
        if (digiLogOutputTimer__.step(false) > digiLogOutputPeriod__) {
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "board time base unavailable: digital commands wait");
            digiLogOutputTimer__.step(true);
        }
        return false;
    }
    std::map<int, std::set<hardware::Serial>> removals;
    // Swapping empties the member before anything is sent, so a removal queued again during the
    // loop would land in the member and not in the map being walked.
    removals.swap(digiRemovalsAwaitingTimeBase__);
    for (const std::pair<const int, std::set<hardware::Serial>>& removal : removals) {
        digiSendRemovalToBricks__(removal.first, removal.second);
    }
    const plug_set_t awaiting = digiPlugsAwaitingSlots__;
    digiPlugsAwaitingSlots__.clear();
    for (PlugView* plug : awaiting) {
        digiSendOccupiedSlotsToPlug__(plug);
    }
    // A brick that does not confirm an add or remove, or does not turn
    // digital, must not hold back the committed trains: while one waits,
    // every other pass sends their batch.
    const bool updatesDue = !digiTrains__.empty() && updates != 0;
    const bool waiting = !digiPlugsSentAdd__.empty() || addDigiTrainInProcess__.trainInProcess != nullptr ||
                         removeDigiTrainInProcess__.trainInProcess != nullptr;
    // With a plug waiting and updates due, the passes alternate: data, then plugs with the flag
    // set again below, then data.
    if (updatesDue && waiting && digiDataTurn__) {
        digiDataTurn__ = false;
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Update Train; actTimest: %d", boardTimestamp__());
        determineNextDigiStopStartTimestamp__(&digiStopStartTimestamp__, brain_, static_cast<int>(updates));
        digiTaskState__ = DIGI_TASK_STATE_SEND_DATA;
        return true;
    }
    digiDataTurn__ = true;
    if (!digiPlugsToAdd__.empty() || !digiPlugsSentAdd__.empty()) {
        if (!digiPlugsToAdd__.empty()) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Add digiPlugs; actTimest: %d",
                   boardTimestamp__());
        }
        digiTaskState__ = DIGI_TASK_STATE_SEND_NEW_DIGIPLUG;
        return true;
    }
    if (!digiTrainsToRemove__.empty() || !digiTrainsToAdd__.empty()) {
        const bool remove = !digiTrainsToRemove__.empty();
        // Without a track connection there is no plug to send the request to, so the whole table
        // is dropped. The state is still idle, and returning true makes it choose again; the table
        // is empty now, so the loop moves on.
        if (powerPlugs__.empty()) {
            (remove ? digiTrainsToRemove__ : digiTrainsToAdd__).clear();
            LOGGER(remove ? "Keine Gleisanschlüsse zum Entfernen eines Zuges vorhanden"
                          : "Keine Gleisanschlüsse zum Hinzufügen eines Zuges vorhanden",
                   LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return true;
        }
        digiTaskState__ = remove ? DIGI_TASK_STATE_SEND_REMOVE_TRAIN : DIGI_TASK_STATE_SEND_ADD_TRAIN;
        return true;
    }
    if (updatesDue) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Update Train; actTimest: %d", boardTimestamp__());
        determineNextDigiStopStartTimestamp__(&digiStopStartTimestamp__, brain_, static_cast<int>(updates));
        digiTaskState__ = DIGI_TASK_STATE_SEND_DATA;
        return true;
    }
    return false;
}

// Works in two halves: it sends the digital switch to newly queued plugs, then checks on each pass
// which of the sent plugs report the digital state. Plugs travel from digiPlugsToAdd__ over
// digiPlugsSentAdd__ to digiPlugs__, and the last set holds the confirmed ones.
bool BaseManager::digiTaskSendNewDigiPlugs__()
{
    if (!digiPlugsToAdd__.empty()) {
        for (PlugView* plug : digiPlugsToAdd__) {
            if (digiPlugs__.count(plug) != 0) {
                CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                "pV %d bereits in digiPlugs__ enthalten", plug->getID());
                continue;
            }
            if (brickOfPlug__(plug) == nullptr) {
                continue;
            }
            // The new plug and those already switched must share one start stamp, so the others
            // are restarted with the same pair. With two confirmed plugs, one sent and this one,
            // the count is 4 and the lead 28 steps.
            determineNextDigiStopStartTimestamp__(&digiStopStartTimestamp__, brain_,
                                                  static_cast<int>(digiPlugs__.size() + digiPlugsSentAdd__.size() + 1));
            sendDigitalRestartToDigiPlugs__(digiPlugs__);
            sendDigitalRestartToDigiPlugs__(digiPlugsSentAdd__);
            sendAsciiMessageToId__(plug->serialNumber(), "ruvo submode digi %d %d 1", plug->extractDirection(0, true),
                                   digiStopStartTimestamp__.start);
            digiPlugsSentAdd__.insert(plug);
        }
        // Skipped plugs leave the queue as well, so a plug without a brick has to be queued again.
        digiPlugsToAdd__.clear();
        digiTimeoutTimer__.step(true);
    }
    const bool logNow = digiLogOutputTimer__.step(false) > digiLogOutputPeriod__;
    for (plug_set_t::iterator it = digiPlugsSentAdd__.begin(); it != digiPlugsSentAdd__.end();) {
        PlugView* plug = *it;
        Brick* brick = brickOfPlug__(plug);
        if (brick == nullptr) {
            CLogger::getInstance()->warning("error: plug has no brick", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                            __FUNCTION__);
            it = digiPlugsSentAdd__.erase(it);
        } else if (brick->getState() == hardware::BRICK_SM_DIGITAL) {
            LOGGER("added to digiPlugs__", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            digiPlugs__.insert(plug);
            it = digiPlugsSentAdd__.erase(it);
        } else {
            if (logNow) {
                LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d", brick->getStateAsInt());
            }
            ++it;
        }
    }
    if (digiPlugsSentAdd__.empty()) {
        LOGGER("step3: all sent digi plugs are digital", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        digiTaskState__ = DIGI_TASK_STATE_IDLE;
        return false;
    }
    if (digiLogOutputTimer__.step(false) > digiLogOutputPeriod__) {
        LOGGER("abwarten...", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        digiLogOutputTimer__.step(true);
    }
    // Plugs that are not digital yet get the switch again with a new pair, and the confirmed plugs
    // restart with it to stay in step. The timer restarts after each round, so there is one repeat
    // per timeout and no upper limit.
    if (digiTimeoutTimer__.step(false) > digiTimeout__) {
        determineNextDigiStopStartTimestamp__(&digiStopStartTimestamp__, brain_,
                                              static_cast<int>(digiPlugs__.size() + digiPlugsSentAdd__.size()));
        sendDigitalRestartToDigiPlugs__(digiPlugs__);
        for (PlugView* plug : digiPlugsSentAdd__) {
            sendAsciiMessageToId__(plug->serialNumber(), "ruvo submode digi %d %d 1", plug->extractDirection(0, true),
                                   digiStopStartTimestamp__.start);
            sendAsciiMessageToId__(plug->serialNumber(), "sysmode ?");
        }
        digiTimeoutTimer__.step(true);
    }
    // The idle state comes back here while plugs wait, between the batches
    // of the committed trains.
    digiTaskState__ = DIGI_TASK_STATE_IDLE;
    return false;
}

// Starts the next addition, or hands over to the retry handler while one is still in process. It
// takes the first queued train without a slot and discards null entries and trains that already
// have one. The chosen train is not erased from digiTrainsToAdd__ here, and digiTaskSendData__
// looks for it there.
bool BaseManager::digiTaskSendAddTrain__()
{
    digiTaskState__ = DIGI_TASK_STATE_IDLE;
    if (addDigiTrainInProcess__.trainInProcess != nullptr) {
        handleRetryForDigiTrainAddRemInProcess__(DIGI_TASK_STATE_SEND_ADD_TRAIN);
        return false;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Add Train; actTimest: %d", boardTimestamp__());
    TrainView* chosen = nullptr;
    int slot = -1;
    while (chosen == nullptr && !digiTrainsToAdd__.empty()) {
        digi_trains_action_manage_t::iterator first = digiTrainsToAdd__.begin();
        TrainView* train = first->second;
        slot = train == nullptr ? -1 : digitalSlot(train);
        if (train == nullptr) {
            digiTrainsToAdd__.erase(first);
        } else if (slot < 0) {
            slot = getNextFreeDigiSlot__();
            if (slot < DIGI_SLOTS) {
                chosen = train;
            } else {
                CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                                "Zug %d kann nicht hinzugefügt werden, alle Plätze im Array belegt",
                                                first->first);
                // The text is built from the table, so it must be sent before the table is
                // cleared. With no free slot the other queued trains could not be added either.
                sendNotificationToWebFormatted_(NOTIFICATION_ID_WARNING_DIGI_LOC_ADD_NO_FREE_SLOTS_DECODER_ARRAY,
                                                getAllDigiTrainsIdNameInAction__(digiTrainsToAdd__),
                                                WEB_NOTIFICATION_TYPE_WARNING);
                digiTrainsToAdd__.clear();
            }
        } else {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "!Fehler! : Der hinzugefügte Zug %d hat bereits den Slot: %d",
                                            first->first, slot);
            digiTrainsToAdd__.erase(first);
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d", static_cast<int>(powerPlugs__.size()));
    determineNextDigiStopStartTimestamp__(&digiStopStartTimestamp__, brain_, static_cast<int>(powerPlugs__.size()));
    for (PlugView* plug : powerPlugs__) {
        if (isActivePlug__(plug)) {
            digiSendAddNewTrainAtPlugToBrick__(chosen, plug, slot);
        }
    }
    return false;
}

// Mirror of the add step: here a queued train must hold a slot, and entries without a train or a
// slot are discarded because there is nothing to remove.
bool BaseManager::digiTaskSendRemoveTrain__()
{
    digiTaskState__ = DIGI_TASK_STATE_IDLE;
    if (removeDigiTrainInProcess__.trainInProcess != nullptr) {
        handleRetryForDigiTrainAddRemInProcess__(DIGI_TASK_STATE_SEND_REMOVE_TRAIN);
        return false;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Remove Train; actTimest: %d", boardTimestamp__());
    TrainView* chosen = nullptr;
    while (chosen == nullptr && !digiTrainsToRemove__.empty()) {
        digi_trains_action_manage_t::iterator first = digiTrainsToRemove__.begin();
        if (first->second != nullptr && digitalSlot(first->second) >= 0) {
            chosen = first->second;
        } else {
            digiTrainsToRemove__.erase(first);
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    determineNextDigiStopStartTimestamp__(&digiStopStartTimestamp__, brain_, static_cast<int>(powerPlugs__.size()));
    for (PlugView* plug : powerPlugs__) {
        if (isActivePlug__(plug)) {
            digiSendRemoveTrainAtPlugToBrick__(chosen, plug);
        }
    }
    return false;
}

// Turns the three update tables into lines that share the pair settled by the idle step, then
// sends them as general calls. The slot number in the line tells which train is meant: slot 4 with
// stamps 119 and 120 and a functions value of 5 gives "digi fnc 4 119 120 5".
bool BaseManager::digiTaskSendData__()
{
    digiTaskState__ = DIGI_TASK_STATE_IDLE;
    const std::string stamps =
        " " + std::to_string(digiStopStartTimestamp__.stop) + " " + std::to_string(digiStopStartTimestamp__.start);
    // A line for a train without a slot would name no decoder on the bricks:
    // a train still being added keeps its update for the batch after its
    // add, any other one loses it.
    auto takeSlotted = [&](digi_trains_action_manage_t& table) {
        digi_trains_action_manage_t slotted;
        digi_trains_action_manage_t waiting;
        for (const std::pair<const int, TrainView*>& entry : table) {
            if (entry.second == nullptr) {
                continue;
            }
            if (digitalSlot(entry.second) >= 0) {
                slotted.insert(entry);
            } else if (digiTrainsToAdd__.count(entry.first) != 0) {
                waiting.insert(entry);
            }
        }
        // The swap leaves just the trains still being added in the table; the slotted ones are
        // handed out and will not be sent again.
        table.swap(waiting);
        return slotted;
    };
    std::vector<std::string> lines;
    for (const std::pair<const int, TrainView*>& entry : takeSlotted(digiTrainsToChangeDirectionMM1__)) {
        lines.push_back("digi chgDirMM1 " + std::to_string(digitalSlot(entry.second)) + stamps);
    }
    for (const std::pair<const int, TrainView*>& entry : takeSlotted(digiTrainsToUpdateSpeed__)) {
        TrainView* train = entry.second;
        train_parameters_for_brick_t params;
        generateTrainParamsForBrick__(&params, train, GEN_TRAIN_PARAMS_CAUSE_DIGITAL_UPDATE);
        lines.push_back("digi dirSpd " + std::to_string(digitalSlot(train)) + stamps + " " +
                        std::to_string(train->getDirForBrick()) + " " +
                        std::to_string(calcDigiTrainSpeedStepFromPwm__(train, params.startPwm)) + " " +
                        std::to_string(calcDigiTrainSpeedStepFromPwm__(train, params.endPwm)) + " " +
                        std::to_string(params.durationCnt));
    }
    for (const std::pair<const int, TrainView*>& entry : takeSlotted(digiTrainsToUpdateFunctions__)) {
        parameter::IProp* functions = entry.second->getValueP("functions");
        lines.push_back("digi fnc " + std::to_string(digitalSlot(entry.second)) + stamps + " " +
                        std::to_string(functions == nullptr ? 0L : functions->asLong()));
    }
    for (const std::string& line : lines) {
        LOGGER(line, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // The line is passed as an argument to a fixed format, so its own text is not read as a
        // format.
        sendAsciiMessageAsGeneralCall__("%s", line.c_str());
    }
    return false;
}

} // namespace railroadcontrol
} // namespace norvane
