/*
 * Forwards calls from tests into a BaseManager, so that they can step it and look at what each
 * step left behind. The wrapper keeps nothing but a reference to the manager: accessors that
 * return references hand out the manager's own containers, and the other methods pass their
 * arguments straight on. A test typically fills containers such as pnps() or brickControllers(),
 * calls one step directly or runs turn(), and then reads the containers back. Messages that a step
 * leaves in the outbox go out when flush() is called.
 */
#ifndef NORVANE_RAILROAD_MANAGER_BASE_TESTS_BASEMANAGERACCESS_H
#define NORVANE_RAILROAD_MANAGER_BASE_TESTS_BASEMANAGERACCESS_H

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "railroad/manager/base/BaseManager.h"

namespace norvane {
namespace railroadcontrol {

// The base manager's inside, for its tests.
class BaseManagerAccess {
public:
    // Binds by reference and copies nothing, so several access objects on one manager see the same
    // state.
    explicit BaseManagerAccess(BaseManager& manager) : manager__(manager) {}

    // The brick sizes are announced once per process: a rig that stands for
    // a new process forgets them.
    static void forgetAnnouncedBrickSizes()
    {
        // Both flags are static members of BaseManager, shared by all managers in the process.
        // That is why this method is static too and needs no manager object.
        BaseManager::detectedBrickM__ = false;
        BaseManager::detectedBrickH__ = false;
    }

    BaseManager::base_manager_states_t state() const { return manager__.state__; }
    // Writes the state member directly, so no transition code runs and the test has to set up
    // whatever the new state relies on.
    void setState(BaseManager::base_manager_states_t state) { manager__.state__ = state; }
    // One turn of the message loop.
    void turn() { manager__.loopTurn_(); }
    // Sends what waits in the outbox.
    void flush()
    {
        // One task() call need not empty the outbox, so it is repeated until the count is 0. The
        // loop has no other exit: a task() that left a message queued for good would never let it
        // return.
        while (manager__.interoffice_.numOutMessages() != 0) {
            manager__.interoffice_.task();
        }
    }
    // This accessor and the ones like it return the live container, not a copy. Tests also write
    // through them, for example to map a plug serial to its brick, and the manager sees the entry
    // at its next access.
    hardware::PnpContainer& pnps() { return manager__.pnps__; }
    std::map<hardware::Serial, hardware::Serial>& boxes() { return manager__.boxes__; }
    std::map<std::pair<hardware::Serial, int>, trackplan::PlugView*>& plugsMap() { return manager__.plugsMap__; }
    BaseManager::plug_set_t& powerPlugs() { return manager__.powerPlugs__; }
    std::map<hardware::Serial, hardware::RailroadBrickController*>& controllers() { return manager__.brickControllers__; }
    std::map<std::tuple<int, std::string, int>, CalibrationView*>& calibrations() { return manager__.calibrations__; }
    std::pair<bool, hardware::Serial> newPlugRequest(hardware::Brick* brick) { return manager__.newPlugRequest__(brick); }
    size_t waitingNewPlugs(hardware::Brick* brick) { return manager__.waitingNewPlugsInBrick__[brick].size(); }
    void sendBaseVoltage() { manager__.sendBaseVoltage__(); }
    void initHardware(trackplan::PlugView* plug) { manager__.initHardware__(plug); }
    void newPlugReceived(const hardware::Serial& serial) { manager__.newPlugReceived__(serial); }
    void dispatch(hardware::Brick* brick, protocols::RuvoAppMsg* msg)
    {
        // Hands the message to the manager at once, without passing through the message loop, so
        // its effects can be checked right after the call.
        manager__.processMessageAndDelayShortCircuitMsg__(brick, msg);
    }
    size_t bootloaderControllers() const { return manager__.bootloaderBrickControllers__.size(); }
    TRuvoObjectContainer<IBaseObject*>& objects() { return *manager__.objectstorage.objects; }

    // Gives the same map as controllers(); a change made through one name shows through the other.
    std::map<hardware::Serial, hardware::RailroadBrickController*>& brickControllers()
    {
        return manager__.brickControllers__;
    }
    BaseManager::plug_set_t& digiPlugs() { return manager__.digiPlugs__; }
    BaseManager::trainId_set_pair_plug_channel_t& trainPlugLists() { return manager__.trainPlugLists__; }
    BaseManager::digi_trains_action_manage_t& digiTrainsToAdd() { return manager__.digiTrainsToAdd__; }
    // Returns the manager's own result code unchanged, as processUpdates() does, so tests can
    // check it besides the side effects.
    int processNew(IBaseObject* obj) { return manager__.processNew_(obj); }
    int processUpdates(IBaseObject* obj) { return manager__.processUpdates_(obj); }
    void sendUpdate(IBaseObject* obj, ruvoize_type_t form) { manager__.sendUpdate__(obj, form); }
    void updatePlugDigitalBus(trackplan::PlugView* plug) { manager__.updatePlugDigitalBus__(plug, false); }

    void sendText(const hardware::Serial& plug, const std::string& text)
    {
        // The text travels as the argument of a "%s" format. Passed as the format itself, a
        // percent sign in it would be read as a conversion.
        manager__.sendAsciiMessageToId__(plug, "%s", text.c_str());
    }
    void sendGeneralCall(const std::string& text) { manager__.sendAsciiMessageAsGeneralCall__("%s", text.c_str()); }
    void sendDecoderType(const hardware::Serial& plug, int decoderType)
    {
        manager__.sendDecoderTypeToBrick__(plug, decoderType);
    }
    void sendCommand(const hardware::Serial& plug, const std::string& command, int decoderType, bool useChannel,
                     int channel)
    {
        manager__.sendCommandToBrick__(plug, command, decoderType, useChannel, channel);
    }

    // Train drive.
    BaseManager::train_parameters_for_brick_t trainParams(TrainView* train,
                                                          BaseManager::generate_train_parameters_cause_t cause)
    {
        // The manager fills this local struct through the pointer and the caller gets it by value,
        // so a test may keep or alter the result without touching the manager.
        BaseManager::train_parameters_for_brick_t params;
        manager__.generateTrainParamsForBrick__(&params, train, cause);
        return params;
    }
    int speedStep(TrainView* train, int pwm) { return manager__.calcDigiTrainSpeedStepFromPwm__(train, pwm); }
    void drive(TrainView* train, BaseManager::generate_train_parameters_cause_t cause)
    {
        manager__.sendAnalogTrainDriveParams__(train, cause);
    }
    void changeDirectionAC(TrainView* train) { manager__.checkAndExecuteDirectionChangeTrainAC__(train); }
    void muxDeactivate(hardware::BrickWMMux* mux, const hardware::Serial& plug) { manager__.muxDeactivate__(mux, plug); }
    void checkBrickType(hardware::Brick* brick) { manager__.checkBrickTypeForMuxOrPsAndSendAction__(brick); }

    // Digital trains.
    void digiTask() { manager__.digiTask__(); }
    BaseManager::digi_stop_start_timestamp_t& digiStamps() { return manager__.digiStopStartTimestamp__; }
    void nextDigiStamps(int count)
    {
        // The static helper writes through the pointer into the manager's own stamps, so the
        // result is read back with digiStamps().
        BaseManager::determineNextDigiStopStartTimestamp__(&manager__.digiStopStartTimestamp__, manager__.brain_,
                                                          count);
    }
    static int64_t resendDelay(int actual, int start)
    {
        // Static like the calculation behind it: the delay depends on the two arguments and needs
        // no manager object.
        return BaseManager::calcDelayAddRemDigiTrainResend__(actual, start);
    }
    int nextFreeDigiSlot() const { return manager__.getNextFreeDigiSlot__(); }
    BaseManager::digi_trains_action_manage_t& digiSlots() { return manager__.digiSlotsOccupiedMap__; }
    BaseManager::digi_trains_action_manage_t& digiTrainsToRemove() { return manager__.digiTrainsToRemove__; }
    BaseManager::digi_trains_action_manage_t& digiSpeedUpdates() { return manager__.digiTrainsToUpdateSpeed__; }
    BaseManager::digi_trains_action_manage_t& digiFunctionUpdates() { return manager__.digiTrainsToUpdateFunctions__; }
    BaseManager::digi_trains_action_manage_t& digiMm1Directions()
    {
        return manager__.digiTrainsToChangeDirectionMM1__;
    }
    std::set<TrainView*>& digiTrains() { return manager__.digiTrains__; }
    // Plugs waiting to be added sit in this set, which is separate from digiPlugs(). An action
    // that turns a plug digital is visible here before a turn has run.
    BaseManager::plug_set_t& digiPlugsToAdd() { return manager__.digiPlugsToAdd__; }
    BaseManager::plug_set_t& digiPlugsSentAdd() { return manager__.digiPlugsSentAdd__; }
    BaseManager::plug_set_t& digiPlugsAwaitingSlots() { return manager__.digiPlugsAwaitingSlots__; }
    void addDigiPlug(trackplan::PlugView* plug) { manager__.addDigiPlug__(plug); }
    BaseManager::add_remove_digi_train_in_process_t& addInProcess() { return manager__.addDigiTrainInProcess__; }
    BaseManager::add_remove_digi_train_in_process_t& removeInProcess() { return manager__.removeDigiTrainInProcess__; }
    void updateTrain(TrainView* train) { manager__.updateTrain__(train); }
    void updateEmergency(bool on) { manager__.updateEmergency__(on); }
    BaseManager::trainId_set_pair_plug_channel_t& pureDigiMuxPlugs() { return manager__.pureDigiTrainPlugInMuxMap__; }
    void removePureDigiMuxPlug(int train, trackplan::PlugView* plug)
    {
        manager__.removePlugFromPureDigiTrainPlugInMuxMap__(train, plug);
    }
    void addTrainOnPlug(TrainView* train, trackplan::PlugView* plug, int slot)
    {
        manager__.digiSendAddNewTrainAtPlugToBrick__(train, plug, slot);
    }
    // Virtual plugs and plug master data.
    void generatePlugViewForBrickNim() { manager__.generatePlugViewForBrickNim__(); }
    trackplan::masterData_t virtualMasterData(trackplan::item_subtype_t itemSubtype)
    {
        return manager__.generateVirtualMasterData__(itemSubtype);
    }
    bool setTerminalBlockName(trackplan::PlugView* plug) { return manager__.setTerminalBlockPVDefaultName__(plug); }
    void pluginVirtual(hardware::Brick* brick, int channel, const hardware::Serial& serial,
                       trackplan::item_subtype_t itemSubtype)
    {
        manager__.pluginVirtual__(brick, channel, serial, itemSubtype);
    }
    std::vector<std::pair<hardware::Serial, hardware::Brick*>>& pluggedCONs() { return manager__.pluggedCONs__; }
    void processBinary(hardware::Brick* brick, protocols::CBinaryEepromMsg* msg)
    {
        manager__.processBinaryMessage__(brick, msg);
    }
    size_t unprocessedPlugs() const { return manager__.unprocessedPlugs__.size(); }
    std::set<hardware::Brick*>& requestedBricks() { return manager__.tempRequestedBricks__; }
    // Actions and settings.
    void settingChanged(SettingsView* settings) { manager__.processSettingChange__(settings); }
    // Packs id and ids into the pair that the manager expects and calls the handler directly. A
    // command that should pass through the queue and its checks has to be delivered as a message
    // instead.
    void action(int id, const std::vector<int>& ids) { manager__.processAction_(std::make_pair(id, ids)); }
    void actionContent(int id, Json::Value content)
    {
        // The manager receives a pointer to this by-value parameter. The caller's Json stays as it
        // was, and the pointer is valid only until the call returns.
        manager__.processActionCmdContent_(std::make_pair(id, &content));
    }
    // Same map as digiMm1Directions(), keyed by train id.
    BaseManager::digi_trains_action_manage_t& mm1DirectionChanges()
    {
        return manager__.digiTrainsToChangeDirectionMM1__;
    }

private:
    // Not owned: the manager must outlive this object. Being a reference, it also cannot be
    // pointed at another manager later.
    BaseManager& manager__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
