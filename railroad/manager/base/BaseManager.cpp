/*
 * Builds the manager, drives its start-up and steady work through one state variable, and frees
 * what it owns at the end. The task is called again and again and does one step per call, from
 * hardware initialisation through the requests for stored objects to the run turns. A waiting step
 * leaves the state alone until its condition holds, so the next call simply tries again. The order
 * counts: the plan manager is told READY only once no object request is open, and trains and
 * accessories are asked for after the readiness check succeeds.
 */
#include "railroad/manager/base/BaseManager.h"

#include <algorithm>
#include <deque>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "hardware/brain/Brain.h"
#include "railroad/railroadobjects/views/CalibrationView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/Delay.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

const int INIT_HARDWARE_SUB_SUBSTATE_START = 10;
const int INIT_HARDWARE_TIMEOUT_TURNS = 100;
const int64_t US_PER_MS = 1000;

} // namespace

BaseManager::BaseManager(hardware::Brain* brain, bool standalone)
    : RailroadManager<IBaseObject*>(MANAGER_TYPE_BASE, brain, standalone),
      state__(BASE_MANAGER_STATE_POR),
      initHardwareSubstate__(0),
      initHardwareSubSubstate__(INIT_HARDWARE_SUB_SUBSTATE_START),
      noPasswordReset__(false),
      suspiciousBricks__(),
      baseDetectTimeCounter__(0),
      basecounter__(0),
      portcounter__(1),
      pingMsgsWithoutAnswer__(0),
      fwUpdateCounter__(0),
      initHardwareTaskTimeoutCounter__(INIT_HARDWARE_TIMEOUT_TURNS),
      failInits__(0),
      baseCanBeActivated__(true),
      detectAddr__(nullptr),
      bricksToUpdate__(),
      bootloaders__(),
      bootloaderBrickControllers__(),
      newPlugInBrick__(),
      waitingNewPlugsInBrick__(),
      tempRequestedBricks__(),
      virtualPlugs__(),
      virtualPlugsPresent__(false),
      pluggedCONs__(),
      pluggedCONsPresent__(false),
      calibrations__(),
      calibrations2__(),
      plugsMap__(),
      pnps__(),
      boxes__(),
      powerPlugs__(),
      digiPlugs__(),
      brickControllers__(),
      bricksWithShortCircuitMsg__(),
      bricksWithShortCircuitMsgPresent__(false),
      i2cGeneralCallAddr__(new interfaces::CI2cAddress(0)),
      digiStopStartTimestamp__(),
      digiTaskState__(DIGI_TASK_STATE_IDLE),
      digiLogOutputTimer__(),
      digiTimeoutTimer__(),
      digiLogOutputPeriod__(1.0, physics::TIME_UNIT_SECONDS),
      digiTimeout__(10.0, physics::TIME_UNIT_SECONDS),
      addDigiTrainInProcess__(),
      removeDigiTrainInProcess__(),
      emergencyStop__(0),
      trainPlugLists__(),
      pureDigiTrainPlugInMuxMap__()
{
    // An inherited field, so it is set here and not in the initialiser list.
    messagesPerTurn_ = MESSAGES_PER_TURN;
    if (brain_ != nullptr) {
        brain_->startOKBlink();
    }
    // The integer division drops the rest: 2,500,999 microseconds become 2500 ms.
    digiStopStartTimestamp__.startTimeInMsSinceEpochForStart =
        static_cast<int64_t>(tools::ClockSource::getInstance()->microseconds()) / US_PER_MS;
}

BaseManager::~BaseManager()
{
    for (std::pair<hardware::Brick* const, hardware::RailroadBrickController*>& entry : bootloaderBrickControllers__) {
        delete entry.second;
    }
    for (std::pair<const hardware::Serial, hardware::RailroadBrickController*>& entry : brickControllers__) {
        delete entry.second;
    }
    for (std::pair<CRuvoBL*, physics::TimeStepper*>& entry : bootloaders__) {
        delete entry.first;
        delete entry.second;
    }
    // These plugs still wait for their creation and are owned by this table. None of them may also
    // be in the object store, or it would be deleted twice.
    for (std::pair<hardware::Brick* const, plug_set_t>& waiting : waitingNewPlugsInBrick__) {
        for (trackplan::PlugView* plug : waiting.second) {
            delete plug;
        }
    }
    // The value is a pair of time and message; a report still held back at the end belongs to this
    // table.
    for (auto& held : bricksWithShortCircuitMsg__) {
        delete held.second.second;
    }
    // Starts as null, and deleting null does nothing, so this also holds when no detection address
    // was ever set.
    delete detectAddr__;
    delete i2cGeneralCallAddr__;
    // The working modes that pointed into the store are gone; the plugs go
    // before the objects they watch, a calibration with the values the
    // manager made for it.
    std::deque<IBaseObject*>& stored = objectstorage.objects->elements;
    // Needs every object alive, since the cast reads its type. Order within each group stays:
    // train, plug A, calibration, plug B becomes plug A, plug B, train, calibration.
    std::stable_partition(stored.begin(), stored.end(),
                          [](IBaseObject* obj) { return dynamic_cast<trackplan::PlugView*>(obj) != nullptr; });
    for (IBaseObject* obj : stored) {
        if (CalibrationView* calibration = dynamic_cast<CalibrationView*>(obj)) {
            calibration->deleteViewObjectModel();
        }
        delete obj;
    }
    // The deque still holds the pointers just deleted.
    stored.clear();
    objectstorage.objects->namedElements.clear();
}

int BaseManager::task()
{
    switch (state__) {
    case BASE_MANAGER_STATE_POR:
        state__ = BASE_MANAGER_STATE_INIT_HARDWARE;
        break;
    case BASE_MANAGER_STATE_INIT_HARDWARE:
        initHardwareTask__();
        break;
    case BASE_MANAGER_STATE_ASK_FOR_OBJECTS:
        askForObjects__();
        break;
    case BASE_MANAGER_STATE_WAIT_FOR_OBJECTS:
        waitForObjects__();
        break;
    case BASE_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER:
        waitForTrackplanManager__();
        break;
    case BASE_MANAGER_STATE_RUN:
        // The turn runs first and its result picks the pause: 100 us after a busy turn, 5000 us
        // after a quiet one.
        tools::Delay::getInstance()->us(runTurn__() ? BUSY_BUS_PAUSE_US : QUIET_BUS_POLL_PERIOD_US);
        break;
    }
    return 0;
}

void BaseManager::askForObjects__()
{
    if (!isDatabaseReady_()) {
        tools::Delay::getInstance()->ms(100);
        return;
    }
    // Both requests go out before the state changes. The next state only checks for open requests
    // and would pass at once if none had been made.
    getElements(OBJECT_TYPE_PLUG);
    getElements(OBJECT_TYPE_CALIBRATION);
    LOGGER("BaseManager waits for Plugs", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    state__ = BASE_MANAGER_STATE_WAIT_FOR_OBJECTS;
}

void BaseManager::waitForObjects__()
{
    if (!hasNoUnfulfilledRequests()) {
        return;
    }
    LOGGER("BaseManager waits for TrackplanManager", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    CCommand ready(CMD_TYPE_READY, 0, parameter::CONTAINER_TYPE_NDEF);
    sendTo_(MANAGER_TYPE_PLAN, &ready);
    sendNotificationToWeb_("Hardware ist initiiert. Der Gleisplan wird initiiert...", NOTIFICATION_ID_INFO_INITIALIZATION,
                           WEB_NOTIFICATION_TYPE_INFO);
    // Leaving the state in the same call keeps READY and the notification from being sent again.
    state__ = BASE_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER;
}

void BaseManager::waitForTrackplanManager__()
{
    if (!isBossReady_()) {
        tools::Delay::getInstance()->ms(1);
        return;
    }
    // Nothing waits for these answers: the run state is set in this same call, so its first turns
    // must cope without trains or accessories.
    getElements(OBJECT_TYPE_TRAIN);
    getElements(OBJECT_TYPE_ACCESSORY);
    sendBaseVoltage__();
    generatePlugViewForBrickNim__();
    LOGGER("BaseManager goes in run state", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    state__ = BASE_MANAGER_STATE_RUN;
}

// On false, `value` keeps what the caller put there. A stored 0 returns true, so it can be told
// from a missing parameter.
bool BaseManager::intValue__(parameter::IParameterisable* obj, const char* name, int& value)
{
    parameter::IPar* par = obj->getPar(name);
    parameter::IProp* prop = par != nullptr ? par->getP("value") : nullptr;
    if (prop == nullptr) {
        return false;
    }
    value = static_cast<int>(prop->asInt());
    return true;
}

} // namespace railroadcontrol
} // namespace norvane
