#ifndef NORVANE_RAILROAD_MANAGER_BASE_BASEMANAGER_H
#define NORVANE_RAILROAD_MANAGER_BASE_BASEMANAGER_H

#include <cstdarg>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "comm/MasterData.h"
#include "comm/Serial.h"
#include "comm/protocols/application/bootloader/RuvoBL.h"
#include "hardware/pnp/PnpContainer.h"
#include "physics/si/Time.h"
#include "physics/timing/TimeStepper.h"
#include "railroad/hardware/brick/RailroadBrickController.h"
#include "railroad/manager/EepromManager.h"
#include "railroad/manager/RailroadManager.h"

namespace norvane {
namespace interfaces {
class CI2cAddress;
} // namespace interfaces

namespace protocols {
class CAsciiServiceMsg;
class CBinaryEepromMsg;
class IApplicationMsg;
class RuvoAppMsg;
} // namespace protocols

namespace hardware {
class BrickWM;
class BrickWMMux;
class BrickWMTrain;
} // namespace hardware

namespace railroadcontrol {

namespace trackplan {
class PlugView;
} // namespace trackplan

class CalibrationView;
class SensorSwitchView;
class SettingsView;
class TrainView;

// The manager process that owns the bus hardware: bases, bricks, the plugs in
// them and the AC calibrations. It waits for the database and plan managers,
// then polls the bricks in every turn, hands their messages on, carries out
// the objects' pending actions and sends the command lines the objects'
// states ask for.
class BaseManager : public RailroadManager<IBaseObject*> {
public:
    enum base_manager_states_t {
        BASE_MANAGER_STATE_POR = 0,
        BASE_MANAGER_STATE_INIT_HARDWARE = 1,
        BASE_MANAGER_STATE_ASK_FOR_OBJECTS = 2,
        BASE_MANAGER_STATE_WAIT_FOR_OBJECTS = 3,
        BASE_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER = 4,
        BASE_MANAGER_STATE_RUN = 5
    };

    enum digi_task_state_t {
        DIGI_TASK_STATE_IDLE = 0,
        DIGI_TASK_STATE_SEND_NEW_DIGIPLUG = 1,
        DIGI_TASK_STATE_SEND_ADD_TRAIN = 2,
        DIGI_TASK_STATE_SEND_REMOVE_TRAIN = 3,
        DIGI_TASK_STATE_SEND_DATA = 4
    };

    enum generate_train_parameters_cause_t {
        GEN_TRAIN_PARAMS_CAUSE_ANALOG_NEW_BLOCK = 0,
        GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE = 1,
        GEN_TRAIN_PARAMS_CAUSE_DIGITAL_UPDATE = 2
    };

    struct digi_stop_start_timestamp_t {
        int stop = -1;
        int start = -1;
        int64_t startTimeInMsSinceEpochForStart = 0;
    };

    struct add_remove_digi_train_in_process_t {
        int slotInLocDecArray = -1;
        TrainView* trainInProcess = nullptr;
        int maxRetryCnt = 3;
        bool resendTimeSet = false;
        int64_t timeToResend = INT64_MAX;
        std::unordered_map<std::string, hardware::Brick*> bricks;
    };

    struct train_parameters_for_brick_t {
        int trainId = 0;
        int decoderType = 0;
        bool activateMux = false;
        int startPwm = 0;
        int endPwm = 0;
        int durationCnt = 0;
        int kickStartPwm = 0;
    };

    typedef std::set<trackplan::PlugView*> plug_set_t;
    typedef std::unordered_map<int, TrainView*> digi_trains_action_manage_t;
    typedef std::unordered_map<int, std::set<std::pair<trackplan::PlugView*, int>>> trainId_set_pair_plug_channel_t;

    // Polls of one brick in one turn at most; what is left waits for the
    // next turn, so that one busy brick cannot hold up the others.
    static const int MAX_POLLS_PER_BRICK = 16;
    // Messages taken from the inbox before one turn of the manager's work.
    static const size_t MESSAGES_PER_TURN = 100;
    // The pause after a run turn in which a brick had something: it may
    // have more soon.
    static const long BUSY_BUS_PAUSE_US = 100;
    // After a run turn in which no brick had anything and nothing waits to
    // be sent, the next poll is due this much later: about the time one
    // poll of four bricks takes on the real bus at its standard 100 kHz.
    static const long QUIET_BUS_POLL_PERIOD_US = 5000;
    // The longest command line for one plug and for the general call.
    static const int MAX_PLUG_LINE_LENGTH = 98;
    static const int MAX_GENERAL_CALL_LINE_LENGTH = 254;
    // The first extended DCC address as the decoder reports it.
    static const int DCC_EXTENDED_ADDRESS_BASE = 49152;

    // Without a board (null) the manager sends nothing to devices; a
    // standalone one has no queues.
    explicit BaseManager(hardware::Brain* brain, bool standalone = false);
    ~BaseManager() override;

    // One step of the start-up and run state machine; always 0.
    int task() override;
    // Handles the received message; at a stop only as far as stored data goes.
    int interpreter() override;

    BaseManager(const BaseManager&) = delete;
    BaseManager& operator=(const BaseManager&) = delete;

protected:
    // At a stop: takes everything the communication manager had for it, up
    // to its own stop mark, and hands the plug edits among it to the
    // database manager before it ends.
    void finishAtStop_(uint64_t deadlineUs) override;
    int processUpdates_(IBaseObject* obj) override;
    int processNew_(IBaseObject* obj) override;
    // Removes an object; a plug leaves its brick first.
    int processRemoveRequest_(IMessage* msg) override;
    // Everything the manager keeps about the object lets go of it before the
    // store deletes it; a train leaves the bricks first.
    void removing_(IBaseObject* obj) override;

private:
    friend class BaseManagerAccess;

    // A message taken at a stop: nothing reaches the bus any more, so only
    // plug edits are applied and passed on, creations and removals only
    // passed on; the rest is dropped.
    void interpretAtStop__();

    // The states of task().
    void askForObjects__();
    void waitForObjects__();
    void waitForTrackplanManager__();
    // One turn of the run state; whether a brick had something for the
    // manager or the bus still has something to send.
    bool runTurn__();
    // Polls every brick and hands on what it sent; whether any brick sent something.
    bool pollBricks__();
    void handleBrickMessage__(hardware::Brick* brick, protocols::IApplicationMsg* msg);
    void releaseHeldShortCircuit__(hardware::Brick* brick);
    void setUpVirtualPlugs__();
    void plugInFoundCons__();
    void plugInTerminalBlocks__(hardware::Brick* brick, const hardware::Serial& con);
    void stepBootloaderControllers__();
    void handlePendingActions__();
    void handleAction__(IBaseObject* obj, const InternalNotification& action);
    void processDigitalAddress__(trackplan::PlugView* plug, const std::vector<int>& ids);
    void processCvEditorResult__(IBaseObject* obj, int action, const std::vector<int>& ids);

    // Hardware initialisation.
    void initHardwareTask__();
    void sendBaseVoltage__();
    // A bootloader reply of a brick met in the run state: the brick's dummy
    // controller walks it back into its application. Always 0.
    int processBinaryBootloaderMessage__(hardware::Brick* brick, protocols::IApplicationMsg* msg);

    // Device status messages.
    void processMessageAndDelayShortCircuitMsg__(hardware::Brick* brick, protocols::RuvoAppMsg* msg);
    void processMessage__(hardware::Brick* brick, protocols::RuvoAppMsg* msg);
    void processMessageWithBrickController__(hardware::Brick* brick, protocols::RuvoAppMsg* msg);
    void answerSyncState__(hardware::Brick* brick, protocols::RuvoAppMsg* msg);
    void processDecoderSlot__(hardware::Brick* brick, protocols::RuvoAppMsg* msg);
    void processInitInfo__(hardware::Brick* brick, protocols::RuvoAppMsg* msg);
    void processOvercurrent__(hardware::Brick* brick);
    void processAcCalibration__(hardware::Brick* brick, protocols::RuvoAppMsg* msg);
    // False after a log line naming brick and information type when the
    // message carries fewer data bytes than its handler reads.
    static bool hasDataBytes__(hardware::Brick* brick, protocols::RuvoAppMsg* msg, int needed);

    // Plug set-up.
    void initHardware__(trackplan::PlugView* plug);
    void initBrickController__(hardware::Brick* brick, trackplan::PlugView* plug, const hardware::Serial& pnpSerial);
    // Adds the plug to the working mode of the box that holds it, and sets a
    // box's kind for it; false when the box has no working mode.
    bool addToBox__(trackplan::PlugView* plug, int channel, const hardware::Serial& serial);
    // Puts the brick of a plug in its own socket into the plug's kind when
    // the brick is in the charlieplexed mode.
    void setCharlieModus__(trackplan::PlugView* plug, const hardware::Serial& serial);
    void newPlugReceived__(const hardware::Serial& serial);
    void unplugRemovedPlug__(trackplan::PlugView* plug);

    // Removals: one forget per kind of object, over every table that holds it.
    void forgetPlug__(trackplan::PlugView* plug);
    void forgetCalibration__(CalibrationView* calibration);
    void forgetTrain__(TrainView* train);
    // The digital remove of a train with a slot, the analogue stop otherwise.
    void takeTrainOffBricks__(TrainView* train);
    // Whether the plug's "active" is set.
    static bool isActivePlug__(trackplan::PlugView* plug);
    // Sends the bricks under the serials a remove of the slot, stamped now.
    void digiSendRemovalToBricks__(int slot, const std::set<hardware::Serial>& bricks);
    // Drops the occupancy report held back for the brick of that plug serial.
    void dropHeldShortCircuit__(const hardware::Serial& serial);

    // Plug registration.
    void registerPnp__(hardware::Brick* brick, protocols::RuvoAppMsg* msg);
    void plugin__(hardware::Brick* brick, int channel, const hardware::Serial& serial);
    void requestUnknownPlug__(hardware::Brick* brick, int channel, const hardware::Serial& serial);
    void connectKnownPlug__(trackplan::PlugView* plug, int channel, const hardware::Serial& serial);
    // The position `channel` of the brick is empty; only the socket (0) counts.
    void unplug__(hardware::Brick* brick, int channel);
    void unplug__(const hardware::Serial& serial);
    IBaseObject* findBySerialNumber__(const hardware::Serial& serial);
    bool isInABox__(const hardware::Serial& serial) const;
    // The brick's entry of `newPlugInBrick__`, made idle when there is none.
    std::pair<bool, hardware::Serial>& newPlugRequest__(hardware::Brick* brick);
    hardware::RailroadBrickController* controllerOf__(const hardware::Serial& serial) const;
    // The controller of the box that holds the plug; null when there is none.
    hardware::RailroadBrickController* boxControllerOf__(const hardware::Serial& serial) const;
    void deactivateOvercurrentDetection__(hardware::Brick* brick);
    void generatePlugViewForBrickNim__();
    trackplan::masterData_t generateVirtualMasterData__(trackplan::item_subtype_t itemSubtype);
    void processBinaryMessage__(hardware::Brick* brick, protocols::CBinaryEepromMsg* msg);

    // Sending to bricks.
    void sendMessageToBrick__(hardware::Brick* brick, protocols::IApplicationMsg* msg);
    void sendMessageToId__(const hardware::Serial& id, protocols::IApplicationMsg* msg);
    // A text from a view, the database or a browser goes in as the argument
    // of "%s", never as the format.
    void sendAsciiMessageToId__(const hardware::Serial& id, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    void sendMessageAsGeneralCall__(protocols::CAsciiServiceMsg* brickMsg);
    void sendAsciiMessageAsGeneralCall__(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A drive line, kept by the brick's train mode while that brick
    // switches to AC sync.
    void sendDriveLineToId__(const hardware::Serial& id, const std::string& line);
    void sendDecoderTypeToBrick__(const hardware::Serial& pnpID, int decoderType);
    void sendCommandToBrick__(const hardware::Serial& bridgeSerial, const std::string& command, int decoderType,
                              bool useChannel, int channel);
    // Formats a line into `line`; false after an error line when it is
    // longer than `limit`: a cut line could set a device wrong.
    static bool formatLine__(int limit, std::string& line, const char* format, va_list args)
        __attribute__((format(printf, 3, 0)));

    // The int value of a parameter; false when the object has no such value.
    static bool intValue__(parameter::IParameterisable* obj, const char* name, int& value);

    // Object updates, settings and digital trains.
    void sendUpdate__(IBaseObject* obj, ruvoize_type_t form);
    // The steps of a plug update; false when the plug is not plugged in and
    // was dealt with in full.
    bool processPlugUpdate__(trackplan::PlugView* plug);
    // A plug without type: its partner, item, state and current are reset.
    void unlinkPlug__(trackplan::PlugView* plug);
    // Asks the mode of the plug's brick, or of its box, for the kind the plug needs.
    void applyWorkingModeKind__(trackplan::PlugView* plug, bool isInABox);
    static void logKindResult__(int result, const char* undefined, const char* refused);
    // Deploys a track's train and polarity, which the plan manager set
    // itself; true when one of them was undeployed.
    bool deployTrainAndPolarity__(trackplan::PlugView* plug);

    // Plug outputs: true when the plug changed in a way to be reported.
    bool updatePlugPowerSupply__(trackplan::PlugView* plug);
    bool updateBridgeChannels__(trackplan::PlugView* plug);
    bool updateTrackPlug__(trackplan::PlugView* plug);
    void updatePlugCharlie__(trackplan::PlugView* plug, bool sendInAnyCase);
    // With sendInAnyCase the debounce time goes out also when unchanged.
    int updateSensor__(SensorSwitchView* sensor, bool sendInAnyCase);
    // The plug's brick runs digital, or is about to.
    bool isDigiPlug__(trackplan::PlugView* plug) const;
    TrainView* findTrain__(int id);
    hardware::BrickWM* workingModeOf__(const hardware::Serial& serial) const;
    void processSettingChange__(SettingsView* settings);
    void addDigiPlug__(trackplan::PlugView* plug);
    void digiTask__();
    // Digital trains: slots, stamps and the task that serialises their
    // traffic to the bricks.
    void removeDigiPlug__(trackplan::PlugView* plug);
    static void determineNextDigiStopStartTimestamp__(digi_stop_start_timestamp_t* ts, hardware::Brain* brain,
                                                      int numIterationsPerCommand);
    int getNextFreeDigiSlot__() const;
    int getTrainDigiSlot__(TrainView* train) const;
    static void setAddRemDTrainInProcessToDefaultValues__(add_remove_digi_train_in_process_t* record);
    static std::string getActualDigiTrainIdNameToAddRem__(const add_remove_digi_train_in_process_t& record);
    static std::string getAllDigiTrainsIdNameInAction__(const digi_trains_action_manage_t& table);
    static int64_t monotonicMs__();
    int boardTimestamp__() const;
    // The states of digiTask__; false when the task ends its pass.
    bool digiTaskIdle__();
    bool digiTaskSendNewDigiPlugs__();
    bool digiTaskSendAddTrain__();
    bool digiTaskSendRemoveTrain__();
    bool digiTaskSendData__();
    void sendDigitalRestartToDigiPlugs__(const plug_set_t& plugs);
    hardware::Brick* brickOfPlug__(trackplan::PlugView* plug);
    // A track connection's brick was set up: it learns the digital trains
    // and every occupied slot.
    void setUpDigiTrackConnection__(hardware::RailroadBrickController* controller, trackplan::PlugView* plug);
    // Sends the plug's brick an add for every occupied slot, stamped now.
    void digiSendOccupiedSlotsToPlug__(trackplan::PlugView* plug);
    // Adding and removing one train on every brick, confirmed brick by brick.
    // The brick under the plug for "Add" or "Rem"; null after a log line.
    hardware::Brick* digiBrickAtPlug__(TrainView* train, trackplan::PlugView* plug, const char* label);
    void digiSendAddNewTrainAtPlugToBrick__(TrainView* train, trackplan::PlugView* plug, int slot);
    void digiSendAddNewTrainToBrick__(hardware::Brick* brick, TrainView* train, int slot);
    void digiSendRemoveTrainAtPlugToBrick__(TrainView* train, trackplan::PlugView* plug);
    void digiSendRemoveTrainToBrick__(hardware::Brick* brick, TrainView* train);
    // The train working mode of the brick's controller, or null after a log
    // line starting with `label`.
    hardware::BrickWMTrain* digiTrainModeOf__(hardware::Brick* brick, const char* label, bool warn);
    void storeParamsAddRemTrainInProcess__(add_remove_digi_train_in_process_t* record,
                                           digi_trains_action_manage_t* table, hardware::Brick* brick,
                                           TrainView* train, int slot);
    static int64_t calcDelayAddRemDigiTrainResend__(int actualTimestamp, int startTimestamp);
    void handleRetryForDigiTrainAddRemInProcess__(digi_task_state_t state);
    void giveUpDigiTrainAddRem__(add_remove_digi_train_in_process_t* record, digi_trains_action_manage_t* table,
                                 const char* label);
    // The bricks' answers to an add or remove: slot done or add refused.
    void digiAddDone__(hardware::Brick* brick, int slot);
    void digiRemoveDone__(hardware::Brick* brick, int slot);
    void digiAddRefused__(int reason, int slot);
    void digiNoSpaceInAccelTable__(int slot);
    // A train that no brick drives stands: speed and target 0 here and, through
    // the plan manager, in its model and every browser.
    void stopTrainNoBrickDrives__(TrainView* train);
    // Train updates and the emergency stop.
    void updateTrain__(TrainView* train);
    void updateTrainActive__(TrainView* train);
    void updateTrainDecoder__(TrainView* train);
    void checkTrainStoppedAndDeactivateMux__(TrainView* train);
    void updateTrainAddress__(TrainView* train);
    void updateTrainSpeedSteps__(TrainView* train);
    void updateTrainDigital__(TrainView* train);
    void updateEmergency__(bool on);
    // Sends the present emergency-stop state's lines to every device
    // (`toAll`) or to those it has not reached yet; `tellUser` names the
    // ones it fails to reach in one notification.
    void deliverEmergency__(bool toAll, bool tellUser);
    // The run turn's retry of the deliveries that failed, on the process clock.
    void retryEmergency__();
    // "trainID" of a track plug in pure digital operation: a multiplexer's
    // channel follows its digital train.
    void updatePureDigitalTrackPlug__(trackplan::PlugView* plug, int oldId, int newId);
    void addPlugToPureDigiTrainPlugInMuxMap__(int trainID, trackplan::PlugView* plug);
    void removePlugFromPureDigiTrainPlugInMuxMap__(int trainID, trackplan::PlugView* plug);
    // The plug table of the operating mode and its name.
    trainId_set_pair_plug_channel_t& trainPlugTableOfMode__(const char*& name);

    // Train drive: ramps, the analog drive with its common time stamp,
    // multiplexer channels and the AC direction change.
    void generateTrainParamsForBrick__(train_parameters_for_brick_t* params, TrainView* train,
                                       generate_train_parameters_cause_t cause);
    int calcDigiTrainSpeedStepFromPwm__(TrainView* train, int pwm);
    static int determineNextTimestampForAnalogNumTrains__(hardware::Brain* brain, int count);
    // -1 (at once) for a train under at most one plug.
    static int determineNextTimestampForAnalogDirPwmChange__(hardware::Brain* brain,
                                                             const trainId_set_pair_plug_channel_t& lists,
                                                             int trainId);
    void sendAnalogTrainDriveParams__(TrainView* train, generate_train_parameters_cause_t cause);
    // 0 when the plug's line may go out; `serial` becomes the AC bridge's
    // when that drives the multiplexer channel.
    int activateMuxFor__(trackplan::PlugView* plug, const train_parameters_for_brick_t& params,
                         hardware::Serial& serial);
    // The multiplexer's own plug view for a plug in it, or null with a warning.
    trackplan::PlugView* boxPlugOf__(const hardware::Serial& serial);
    void checkAndExecuteDirectionChangeTrainAC__(TrainView* train);
    bool isActAndReqDirUnequalUnknown__(TrainView* train);
    void changeDirectionTrainAC__(int trainId);
    void muxDeactivate__(hardware::BrickWMMux* mux, const hardware::Serial& serial);
    hardware::BrickWM* getBrickWorkingMode__(const hardware::Serial& serial);
    // The run turn's give-up of multiplexer AC direction changes left waiting.
    void giveUpStaleMuxAcDirectionChanges__();
    hardware::BrickWMMux* plugIsInMux__(const hardware::Serial& serial);
    void checkBrickTypeForMuxOrPsAndSendAction__(hardware::Brick* brick);

protected:
    // Actions and action contents from the other managers; always 0.
    int processAction_(const std::pair<int, std::vector<int>>& action) override;
    int processActionCmdContent_(const std::pair<int, Json::Value*>& actionCmdContent) override;

private:
    // Actions: decoder addresses, the CV editor, brick-only direction
    // changes, resent plug states and virtual plug-ins.
    void askDigitalAddress__(int action, const std::vector<int>& ids);
    // `state`: the train working mode's acquisition state.
    void acquireAddressOn__(trackplan::PlugView* plug, int state);
    // The plugs that may carry the train: its track list, else every digital plug.
    std::vector<trackplan::PlugView*> candidatePlugsOf__(int trainId) const;
    void changeDirectionBrickOnly__(int trainId);
    void resendPlugState__(const std::vector<int>& ids);
    void processCvEditorRequest__(int action, const Json::Value& content);
    void virtualPluginCon__(const Json::Value& content);
    void virtualPluginBridge__(const Json::Value& content);
    void virtualPluginBrick__(const Json::Value& content);
    // Ends the decoder operations whose bricks stay silent.
    void endOverdueDecoderOperations__();
    // A member of an action's content; a missing one gives the fallback.
    // False after a log line when it is there but no int.
    static bool intMember__(const Json::Value& content, const char* name, int fallback, int& value);

    // Settings sent to the bricks.
    void sendTrackVoltage__();
    void sendAccessoryVoltage__();
    void sendMinPwm__();
    void resendAcCalibrations__();
    void sendDcPwmFrequency__();
    void sendOvercurrentLimit__(int subtype);

    // Set once the manager finishes at a stop.
    bool stopping__ = false;
    // Start-up and hardware.
    base_manager_states_t state__;
    int initHardwareSubstate__;
    int initHardwareSubSubstate__;
    bool noPasswordReset__;
    std::set<int> suspiciousBricks__;
    int baseDetectTimeCounter__;
    int basecounter__;
    int portcounter__;
    int pingMsgsWithoutAnswer__;
    int fwUpdateCounter__;
    int initHardwareTaskTimeoutCounter__;
    int failInits__;
    bool baseCanBeActivated__;
    interfaces::CI2cAddress* detectAddr__;
    std::list<int> bricksToUpdate__;
    std::list<std::pair<CRuvoBL*, physics::TimeStepper*>> bootloaders__;
    std::map<hardware::Brick*, hardware::RailroadBrickController*> bootloaderBrickControllers__;

    // Plugs, plug-and-play, calibrations and brick controllers.
    std::map<hardware::Brick*, std::pair<bool, hardware::Serial>> newPlugInBrick__;
    std::map<hardware::Brick*, plug_set_t> waitingNewPlugsInBrick__;
    std::set<hardware::Brick*> tempRequestedBricks__;
    plug_set_t virtualPlugs__;
    bool virtualPlugsPresent__;
    std::vector<std::pair<hardware::Serial, hardware::Brick*>> pluggedCONs__;
    bool pluggedCONsPresent__;
    std::map<std::tuple<int, std::string, int>, CalibrationView*> calibrations__;
    std::map<int, std::set<CalibrationView*>> calibrations2__;
    std::map<std::pair<hardware::Serial, int>, trackplan::PlugView*> plugsMap__;
    hardware::PnpContainer pnps__;
    std::map<hardware::Serial, hardware::Serial> boxes__;
    plug_set_t powerPlugs__;
    plug_set_t digiPlugs__;
    std::map<hardware::Serial, hardware::RailroadBrickController*> brickControllers__;
    std::map<hardware::Serial, std::pair<int64_t, protocols::RuvoAppMsg*>> bricksWithShortCircuitMsg__;
    bool bricksWithShortCircuitMsgPresent__;
    interfaces::CI2cAddress* i2cGeneralCallAddr__;

    // Digital trains.
    digi_stop_start_timestamp_t digiStopStartTimestamp__;
    digi_task_state_t digiTaskState__;
    plug_set_t digiPlugsToAdd__;
    plug_set_t digiPlugsSentAdd__;
    // Track connections set up while the time base was unavailable: their
    // bricks learn the occupied slots once it is back.
    plug_set_t digiPlugsAwaitingSlots__;
    // Slots of trains removed while the time base was unavailable, with the
    // serials of the bricks that still hold them: their removes go out once
    // it is back, before any add can reuse the slot.
    std::map<int, std::set<hardware::Serial>> digiRemovalsAwaitingTimeBase__;
    digi_trains_action_manage_t digiTrainsToAdd__;
    digi_trains_action_manage_t digiTrainsToRemove__;
    digi_trains_action_manage_t digiSlotsOccupiedMap__;
    digi_trains_action_manage_t digiTrainsToChangeDirectionMM1__;
    digi_trains_action_manage_t digiTrainsToUpdateSpeed__;
    digi_trains_action_manage_t digiTrainsToUpdateFunctions__;
    std::set<TrainView*> digiTrains__;
    physics::TimeStepper digiLogOutputTimer__;
    physics::TimeStepper digiTimeoutTimer__;
    physics::Time digiLogOutputPeriod__;
    physics::Time digiTimeout__;
    add_remove_digi_train_in_process_t addDigiTrainInProcess__;
    add_remove_digi_train_in_process_t removeDigiTrainInProcess__;
    // Whether the next idle pass serves the committed trains' batch first
    // while an add, remove or plug switch waits.
    bool digiDataTurn__ = true;
    int emergencyStop__;
    // The bricks and bases the present emergency-stop state has not reached,
    // and when they are tried again (process clock, ms).
    std::set<const hardware::Hardware*> emergencyUndelivered__;
    int64_t emergencyRetryAtMs__ = 0;

    // Analog trains, and pure-digital trains in multiplexers.
    trainId_set_pair_plug_channel_t trainPlugLists__;
    trainId_set_pair_plug_channel_t pureDigiTrainPlugInMuxMap__;
    // The brick-size notices, each sent once per process.
    static bool detectedBrickM__;
    static bool detectedBrickH__;

    // The steps of initHardwareTask__.
    enum base_manager_init_hardware_substates_t {
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_POR = 0,
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BASES_CHECK_FIRMWARE = 1,
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BASES_UPDATE_FIRMWARE = 2,
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_INIT_DETECT_BRICKS = 3,
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_GOTO_NEXT_BRICK = 4,
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_CHECK_FIRMWARE = 5,
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_WAIT_FOR_BOOTLOADER_INIT = 6,
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_UPDATE_FIRMWARE = 7,
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_CHANGE_I2CADDRESS_IN_BOOTLOADER_MODUS = 8,
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_BRICKS_UPDATE_MULTIPLE_BRICKS = 9,
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_READY = 10,
        BASE_MANAGER_INIT_HARDWARE_SUBSTATE_ERROR = 11
    };

    // Hardware initialisation steps: detection of bases and bricks.
    void setDetectAddress__(int address);
    // The working address of the brick at the port being scanned.
    int scannedBrickAddress__() const;
    void initHardwarePor__();
    void checkBaseFirmware__();
    void updateBaseFirmware__();
    void initDetectBricks__();
    void gotoNextBrick__();
    void checkBrickFirmware__();
    // Pings the detection address: true when nobody acknowledges, so no
    // further device waits there. A device that acknowledges but never
    // reports ends the start once it has had its pings.
    bool nobodyAtDetectAddress__(const char* device);
    void waitForBootloaderInit__();
    void changeI2cAddressInBootloader__();
    // True after a log line once the bootloader at the scanned port has had
    // its time; the port is then held in reset and the scan goes on.
    bool bootloaderWaitExpired__();
    void giveUpScannedBrick__(const char* why);
    void initHardwareReady__();
    void initHardwareError__();
    bool passwordResetWanted__() const;
    // Tells the user which bricks still run outdated firmware, once.
    void reportBricksLeftOutdated__();

    // Firmware update of the collected bricks, in batches.
    void updateMultipleBricks__();
    void startUpdateBatch__();
    void runUpdateBatch__();
    void finishUpdateBatch__();
    // Sends the client's pending message, falling back to 127 after ten failures.
    void sendToBootloader__(CRuvoBL* client, uint8_t* bytes, uint32_t size);
    bool sendWithRetries__(protocols::IApplicationMsg* msg, interfaces::CI2cAddress* address);
    // Drops the bricks that had their batches; true when there was one.
    bool dropBricksOutOfBatches__();

    // Object updates: multiplexer checks, analogue trains and plug links.
    // False only for a plug in a multiplexer that does not let it be activated.
    bool plugMuxCheck__(const hardware::Serial& serial);
    void sendTrainToBlocks__(IBaseObject* obj);
    // After an object update: the drive of an analogue train whose drive changed.
    void updateHardware__(IBaseObject* obj);
    // Links the plug with the plug of that id, or unlinks it when there is none.
    void findAndConnectPlug__(trackplan::PlugView* plug, int id);
    // The digital items of the plug to its digital-bus brick.
    void updatePlugDigitalBus__(trackplan::PlugView* plug, bool sendInAnyCase);

    // Bounds of the start-up that the devices cannot stretch.
    int64_t bootloaderDeadlineUs__ = 0;
    int addressPings__ = 0;
    std::map<int, int> updateBatchesOfBrick__;
    std::list<int> bricksLeftOutdated__;
    // Virtual plugs and the plugs' master data read from their EEPROMs.
    // The plug's place: the brick's own plug, or a plug in the brick's box.
    void recordPlugPosition__(hardware::Brick* brick, int channel, const hardware::Serial& serial);
    // Asks for the plug object's creation, or lets it wait while the brick
    // has another request outstanding.
    void requestPlugCreation__(hardware::Brick* brick, std::unique_ptr<trackplan::PlugView> plug);
    int pluginVirtual__(hardware::Brick* brick, int channel, const hardware::Serial& serialNumber,
                        trackplan::item_subtype_t itemSubtype);
    // A terminal block whose name was never changed is named after its CON
    // and its number; true when it was renamed.
    bool setTerminalBlockPVDefaultName__(trackplan::PlugView* pV);
    void requestPlugData__(trackplan::PlugView* pV);
    void requestEepromData__(hardware::Brick* brick, int channel);
    // Sends the read request and marks the brick busy until the read ends.
    void startEepromRead__(hardware::Brick* brick, int channel);
    // The brick's read ended: the next waiting plug of the brick is read.
    void endEepromRead__(hardware::Brick* brick);
    // A read that failed or fell silent is asked again, at most
    // MAX_EEPROM_READ_RETRIES times, then given up.
    void checkEepromReads__();
    void expireEepromRead__(hardware::Brick* brick, int channel);
    // The binary EEPROM answer that this message asks for.
    uint8_t eepromAnswer__(hardware::Brick* brick, int channel, protocols::CBinaryEepromMsg* msg, bool& completed);
    void completePlugData__(hardware::Brick* brick, int channel);

    struct eeprom_read_t {
        int channel = 0;
        int64_t deadlineMs = 0;
        int quietTurns = 0;
        int retries = 0;
    };
    static const int MAX_EEPROM_READ_RETRIES = 3;
    // A read without a message from its brick for this long, and for this
    // many turns (a turn may block longer), has failed.
    static const int64_t EEPROM_READ_TIMEOUT_MS = 2000;
    static const int EEPROM_READ_QUIET_TURNS = 8;
    std::map<std::pair<hardware::Brick*, int>, std::unique_ptr<EepromManager>> unprocessedPlugs__;
    std::map<hardware::Brick*, eeprom_read_t> eepromReads__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
