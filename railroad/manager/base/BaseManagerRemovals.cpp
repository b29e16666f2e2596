/*
 * Drops the manager's references to a plug, calibration or train that is being removed. removing_
 * picks the handler by the object's type, and the handlers clear the tables that hold raw pointers
 * to it, which would otherwise dangle. A train is taken off its bricks before its records are
 * cleared, because finding its slot may need them. If there is no time base yet, the removal is
 * stored by slot and brick serial instead of being sent.
 */
#include <iterator>
#include <set>
#include <utility>

#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/CalibrationView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brick;
using hardware::Serial;
using trackplan::PlugView;

namespace {

const char* const NO_SERIAL = "0000000000000000";

// Erases the entries with this value, whatever their keys: removing P from {1: P, 2: Q, 3: P}
// leaves {2: Q}. erase returns the next entry, which keeps the loop valid.
template <typename Map, typename Value>
void eraseValue(Map& map, const Value& value)
{
    for (auto entry = map.begin(); entry != map.end();) {
        entry = entry->second == value ? map.erase(entry) : std::next(entry);
    }
}

// Drops the plug from every train's entry of a plug table.
void erasePlug(BaseManager::trainId_set_pair_plug_channel_t& table, PlugView* plug)
{
    for (auto& train : table) {
        for (auto held = train.second.begin(); held != train.second.end();) {
            // Compares the plug and ignores the channel, so one held under several channels goes
            // completely. The train's entry stays even if it ends up empty.
            held = held->first == plug ? train.second.erase(held) : std::next(held);
        }
    }
}

} // namespace

// Objects of other types pass through without effect.
void BaseManager::removing_(IBaseObject* obj)
{
    if (PlugView* plug = dynamic_cast<PlugView*>(obj)) {
        forgetPlug__(plug);
    } else if (CalibrationView* calibration = dynamic_cast<CalibrationView*>(obj)) {
        forgetCalibration__(calibration);
    } else if (TrainView* train = dynamic_cast<TrainView*>(obj)) {
        forgetTrain__(train);
    }
}

void BaseManager::forgetPlug__(PlugView* plug)
{
    const Serial serial = plug->serialNumber();
    // Erased by value, because the key depends on the channel under which the plug was filed.
    eraseValue(plugsMap__, plug);
    // A serial without brick is only there to say that its object was set up.
    hardware::PnpContainer::iterator known = pnps__.find(serial);
    // An entry that has a brick stays, since it still tells where the serial was reported.
    if (known != pnps__.end() && known->second == nullptr) {
        pnps__.erase(known);
    }
    for (plug_set_t* plugs : {&powerPlugs__, &digiPlugs__, &digiPlugsToAdd__, &digiPlugsSentAdd__,
                               &digiPlugsAwaitingSlots__, &virtualPlugs__}) {
        plugs->erase(plug);
    }
    // Derived from the set, so it has to be recomputed after the erase above.
    virtualPlugsPresent__ = !virtualPlugs__.empty();
    for (auto read = unprocessedPlugs__.begin(); read != unprocessedPlugs__.end();) {
        if (read->second->getPlugView() != plug) {
            ++read;
            continue;
        }
        // Called before the erase, as its arguments are read from the entry's key.
        expireEepromRead__(read->first.first, read->first.second);
        read = unprocessedPlugs__.erase(read);
    }
    // A plug whose creation was asked for and that goes before it was set up
    // would hold up its brick's other new plugs for good.
    for (std::pair<Brick* const, std::pair<bool, Serial>>& request : newPlugInBrick__) {
        if (request.second.first && request.second.second == serial) {
            request.second = std::make_pair(false, Serial(NO_SERIAL));
        }
    }
    erasePlug(trainPlugLists__, plug);
    erasePlug(pureDigiTrainPlugInMuxMap__, plug);
    for (std::pair<const Serial, hardware::RailroadBrickController*>& controller : brickControllers__) {
        if (controller.second == nullptr || controller.second->getWorkingMode() == nullptr) {
            continue;
        }
        // The plug's own controller is disconnected but remains in the map, where
        // initBrickController__ can reuse it. Other controllers, such as that of a box, just lose
        // the plug.
        if (controller.first == serial) {
            // The mode of the brick that carries the plug in its socket.
            controller.second->disconnect();
        } else {
            controller.second->removeObject(plug);
        }
    }
    dropHeldShortCircuit__(serial);
}

void BaseManager::forgetCalibration__(CalibrationView* calibration)
{
    eraseValue(calibrations__, calibration);
    for (auto plug = calibrations2__.begin(); plug != calibrations2__.end();) {
        plug->second.erase(calibration);
        // A group left without calibrations is dropped too, so no empty sets pile up.
        plug = plug->second.empty() ? calibrations2__.erase(plug) : std::next(plug);
    }
    // The manager made the values when the calibration came.
    calibration->deleteViewObjectModel();
}

void BaseManager::forgetTrain__(TrainView* train)
{
    // Has to come first: it reads the add in process, which is reset further down.
    takeTrainOffBricks__(train);
    digiTrains__.erase(train);
    for (digi_trains_action_manage_t* table :
         {&digiTrainsToAdd__, &digiTrainsToRemove__, &digiSlotsOccupiedMap__, &digiTrainsToChangeDirectionMM1__,
          &digiTrainsToUpdateSpeed__, &digiTrainsToUpdateFunctions__}) {
        eraseValue(*table, train);
    }
    for (add_remove_digi_train_in_process_t* record : {&addDigiTrainInProcess__, &removeDigiTrainInProcess__}) {
        if (record->trainInProcess == train) {
            setAddRemDTrainInProcessToDefaultValues__(record);
        }
    }
    int id = 0;
    intValue__(train, "id", id);
    trainPlugLists__.erase(id);
    pureDigiTrainPlugInMuxMap__.erase(id);
}

// Frees the train's slot on the bricks that hold it, or stops an analog train. A digital train
// with neither a slot nor an add in process needs nothing.
void BaseManager::takeTrainOffBricks__(TrainView* train)
{
    int slot = getTrainDigiSlot__(train);
    if (slot < 0 && addDigiTrainInProcess__.trainInProcess == train) {
        // The bricks that confirmed the add already hold the train there.
        slot = addDigiTrainInProcess__.slotInLocDecArray;
    }
    if (slot >= 0) {
        // Nobody waits for the bricks' confirmations: the train is gone then.
        std::set<Serial> bricks;
        for (PlugView* plug : powerPlugs__) {
            if (isActivePlug__(plug) && digiBrickAtPlug__(train, plug, "Rem") != nullptr) {
                bricks.insert(plug->serialNumber());
            }
        }
        // A negative board time means that no stop and start times can be set yet. The serials are
        // merged into those already stored for the slot: with A stored for slot 3, a removal for B
        // leaves both there.
        if (boardTimestamp__() < 0) {
            digiRemovalsAwaitingTimeBase__[slot].insert(bricks.begin(), bricks.end());
            return;
        }
        digiSendRemovalToBricks__(slot, bricks);
        return;
    }
    if (train->isDigital()) {
        return;
    }
    // The speeds are zeroed before the drive parameters are sent, so that these describe a
    // standing train.
    for (const char* speed : {"speed", "startSpeed", "endSpeed"}) {
        train->setPar(speed, 0.0);
    }
    sendAnalogTrainDriveParams__(train, GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
}

// Takes serials instead of brick pointers, so a removal that had to wait can be checked against
// pnps__ when it is sent.
void BaseManager::digiSendRemovalToBricks__(int slot, const std::set<Serial>& bricks)
{
    // One stop and start pair is set for the whole group, based on the number of serials passed
    // in, including those whose brick has gone.
    determineNextDigiStopStartTimestamp__(&digiStopStartTimestamp__, brain_, static_cast<int>(bricks.size()));
    for (const Serial& serial : bricks) {
        hardware::PnpContainer::iterator holder = pnps__.find(serial);
        // A brick gone meanwhile holds no slot any more.
        Brick* brick = holder == pnps__.end() ? nullptr : holder->second;
        hardware::BrickWMTrain* mode = brick == nullptr ? nullptr : digiTrainModeOf__(brick, "Rem", true);
        if (mode != nullptr) {
            mode->removeDigiTrain(slot, digiStopStartTimestamp__.stop, digiStopStartTimestamp__.start);
        }
    }
}

} // namespace railroadcontrol
} // namespace norvane
