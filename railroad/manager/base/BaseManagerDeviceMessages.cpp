/*
 * Sorts the messages that arrive from the bricks and carries out what the base manager owes each
 * kind. processMessageAndDelayShortCircuitMsg__ stands ahead of processMessage__: it parks bridge
 * errors of train bricks as copies in bricksWithShortCircuitMsg__ and lets the rest through.
 * processMessage__ then branches on the information type, testing the payload length before a
 * handler reads data bytes. What no handler here claims goes to the brick's controller, found by
 * the plug serial in brickControllers__.
 */
#include <exception>
#include <memory>
#include <string>

#include "comm/protocols/application/asciiservice/CAsciiServiceRegRst.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgOccState.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgPnpId.h"
#include "hardware/brain/Brain.h"
#include "hardware/common/ACCalibration.h"
#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/CalibrationView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brick;
using hardware::RailroadBrickController;
using protocols::RuvoAppMsg;
using protocols::RuvoAppMsgOccState;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

const int64_t US_PER_MS = 1000;
// How long a bridge error or overcurrent of a train brick is held back: a
// short spike followed by another occupancy state never reaches the mode.
const int64_t SHORT_CIRCUIT_HOLD_MS = 1500;
// The sync state a brick asks to be answered with a sync time stamp.
const int SYNC_STATE_ANSWERED = 6;
const int SYNC_FREQUENCY_LIMIT_HZ = 1000;
const int DECODER_SLOT_BYTES = 2;
// Reasons 5 to 11 belong to the base manager. Of these 5, 6 and 11 have handlers of their own,
// which leaves 7 to 10 as refusals.
const int FIRST_DECODER_SLOT_REASON = 5;
const int LAST_DECODER_SLOT_REASON = 11;
const int DECODER_SLOT_ADD_DONE = 5;
const int DECODER_SLOT_REMOVE_DONE = 6;
const int DECODER_SLOT_NO_SPACE_ACCEL_TABLE = 11;
const unsigned int CALIBRATION_VALUES = 10;
// Ten values of two bytes make 20 bytes, the least a calibration message must hold.
const int CALIBRATION_BYTES = 2 * CALIBRATION_VALUES;
const int CALIBRATION_STEP = 100;

int64_t nowMs()
{
    return static_cast<int64_t>(tools::ClockSource::getInstance()->microseconds()) / US_PER_MS;
}

// Serials come from the devices: a log gets them escaped.
std::string shown(const hardware::Serial& serial)
{
    return tools::TextTools::escaped(serial.getAsStr());
}

// A mux mode counts as a train mode here, so its bridge errors are held back and its sync requests
// answered as well. A missing controller or mode gives false.
bool isTrainMode(const RailroadBrickController* controller)
{
    if (controller == nullptr || controller->getWorkingMode() == nullptr) {
        return false;
    }
    hardware::brick_working_mode_type_t type = controller->getWorkingMode()->getType();
    return type == hardware::BRICK_WORKING_MODE_TRAIN || type == hardware::BRICK_WORKING_MODE_MUX;
}

} // namespace

// Must come before the first access to data(), since the handlers index the bytes without a test
// of their own. A short message is logged and dropped; a longer one passes.
bool BaseManager::hasDataBytes__(Brick* brick, RuvoAppMsg* msg, int needed)
{
    if (msg->getDataSize() >= needed) {
        return true;
    }
    CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                    "short message dropped: brick %s, information type %d, %d of %d data bytes",
                                    shown(brick->serial()).c_str(), static_cast<int>(msg->informationType()),
                                    msg->getDataSize(), needed);
    return false;
}

// Only occupancy states of train bricks can be delayed. Other messages go straight on and leave a
// held one in place.
void BaseManager::processMessageAndDelayShortCircuitMsg__(Brick* brick, RuvoAppMsg* msg)
{
    const hardware::Serial pnp = brick->getPnpSerial();
    std::map<hardware::Serial, RailroadBrickController*>::iterator controller = brickControllers__.find(pnp);
    if (controller == brickControllers__.end() || !isTrainMode(controller->second) ||
        msg->informationType() != RuvoAppMsg::IT_OCC_STATE) {
        processMessage__(brick, msg);
        return;
    }
    RuvoAppMsgOccState::occ_check_detect_state_t state = RuvoAppMsgOccState::state(*msg);
    if (state != RuvoAppMsgOccState::OCC_DET_ST_BRIDGE_ERROR &&
        state != RuvoAppMsgOccState::OCC_DET_ST_BRIDGE_OVERCURRENT) {
        // Another occupancy state shows that the short circuit was a spike, so the held copy goes
        // first and the new state is then processed. An error held at 10000 ms is due at 11500; a
        // free state at 10400 deletes it and the mode learns only of that state.
        dropHeldShortCircuit__(pnp);
        processMessage__(brick, msg);
        return;
    }
    // The first message sets the due time. Repeats are ignored, because restarting the time with
    // each of them would put off a lasting short circuit for as long as the brick keeps reporting
    // it.
    if (bricksWithShortCircuitMsg__.find(pnp) == bricksWithShortCircuitMsg__.end()) {
        // The map keeps a copy of its own, independent of the caller's message, and whoever
        // removes the entry must delete it. The flag has to be set along with the entry.
        bricksWithShortCircuitMsg__[pnp] = std::make_pair(nowMs() + SHORT_CIRCUIT_HOLD_MS, new RuvoAppMsg(*msg));
        bricksWithShortCircuitMsgPresent__ = true;
    }
}

void BaseManager::dropHeldShortCircuit__(const hardware::Serial& serial)
{
    auto held = bricksWithShortCircuitMsg__.find(serial);
    if (held == bricksWithShortCircuitMsg__.end()) {
        return;
    }
    delete held->second.second;
    bricksWithShortCircuitMsg__.erase(held);
    // The flag mirrors whether the map holds anything; other bricks may still have a held message,
    // so it can't simply be cleared.
    bricksWithShortCircuitMsgPresent__ = !bricksWithShortCircuitMsg__.empty();
}

void BaseManager::processMessage__(Brick* brick, RuvoAppMsg* msg)
{
    if (brick == nullptr || msg == nullptr) {
        CLogger::getInstance()->error("empty or invalid message received", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                      __FUNCTION__);
        return;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "msg->informationType() : %d",
           static_cast<int>(msg->informationType()));
    switch (msg->informationType()) {
    case RuvoAppMsg::IT_PNP_ID:
        // Exceptions from the registration are logged and end here, so one bad plug message does
        // not break off the caller's processing.
        try {
            registerPnp__(brick, msg);
        } catch (const std::exception& error) {
            CLogger::getInstance()->error(error.what(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } catch (...) {
            CLogger::getInstance()->error("unknown error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
        break;
    case RuvoAppMsg::IT_SYNC_STATE:
        if (hasDataBytes__(brick, msg, 1)) {
            // The answer comes first, but the controller gets the message in either case, even if
            // no answer was due or possible.
            answerSyncState__(brick, msg);
            processMessageWithBrickController__(brick, msg);
        }
        break;
    case RuvoAppMsg::IT_DECODER_SLOT:
        if (hasDataBytes__(brick, msg, DECODER_SLOT_BYTES)) {
            processDecoderSlot__(brick, msg);
        }
        break;
    case RuvoAppMsg::IT_INIT_INFO:
        processInitInfo__(brick, msg);
        break;
    case RuvoAppMsg::IT_OVERCURRENT:
        processOvercurrent__(brick);
        break;
    case RuvoAppMsg::IT_AC_CALIBRATION:
        if (hasDataBytes__(brick, msg, CALIBRATION_BYTES)) {
            processAcCalibration__(brick, msg);
        }
        break;
    default:
        processMessageWithBrickController__(brick, msg);
        break;
    }
}

void BaseManager::answerSyncState__(Brick* brick, RuvoAppMsg* msg)
{
    // At 1000 Hz the request is still answered, above that it is not. The caller has made sure
    // that byte 0 exists.
    if (msg->data()[0] != SYNC_STATE_ANSWERED || Settings::getInstance()->getDcPwmFrequency_Hz() > SYNC_FREQUENCY_LIMIT_HZ) {
        return;
    }
    const std::string pnp = shown(brick->getPnpSerial());
    std::map<hardware::Serial, RailroadBrickController*>::iterator found = brickControllers__.find(brick->getPnpSerial());
    if (found == brickControllers__.end()) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Für PnPSerial %s wurde kein RailroadBrickController gefunden", pnp.c_str());
        return;
    }
    if (found->second == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Für PnPSerial %s ist RailroadBrickController ein nullptr", pnp.c_str());
        return;
    }
    if (found->second->getWorkingMode() == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Für PnPSerial %s ist kein BrickWM vorhanden", pnp.c_str());
        return;
    }
    // The tests above only explain in the log why no answer goes out. A brick in another mode, or
    // a base without a brain, ends silently.
    if (isTrainMode(found->second) && brain_ != nullptr) {
        const int stamp = determineNextTimestampForAnalogNumTrains__(brain_, 1);
        // A negative stamp means the time base gave no usable time. Nothing is sent then, as the
        // bricks would otherwise get a moment that does not exist.
        if (stamp < 0) {
            CLogger::getInstance()->error("board time base unavailable: no pwm sync", LOG_LEVEL_BASIC, __FILE__,
                                          __LINE__, __FUNCTION__);
        } else {
            sendAsciiMessageAsGeneralCall__("pwm sync %d", stamp);
        }
    }
}

// Byte 0 holds the reason, byte 1 the slot. Reason 8 falls into the default branch and is a
// refusal; 4 or 12 lies outside the range and goes to the controller.
void BaseManager::processDecoderSlot__(Brick* brick, RuvoAppMsg* msg)
{
    const int reason = msg->data()[0];
    const int slot = msg->data()[1];
    switch (reason) {
    case DECODER_SLOT_ADD_DONE:
        digiAddDone__(brick, slot);
        break;
    case DECODER_SLOT_REMOVE_DONE:
        digiRemoveDone__(brick, slot);
        break;
    case DECODER_SLOT_NO_SPACE_ACCEL_TABLE:
        digiNoSpaceInAccelTable__(slot);
        break;
    default:
        if (reason < FIRST_DECODER_SLOT_REASON || reason > LAST_DECODER_SLOT_REASON) {
            processMessageWithBrickController__(brick, msg);
        } else {
            digiAddRefused__(reason, slot);
        }
        break;
    }
}

// An init message means that the brick starts anew, so its old plug state is cleared first. A
// controller kept for it in the bootloader map is then disconnected, deleted and erased, in this
// order, since the disconnect still needs the object.
void BaseManager::processInitInfo__(Brick* brick, RuvoAppMsg* msg)
{
    LOGGER(tools::TextTools::escaped(msg->print()), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    unplug__(brick, RuvoAppMsg::BRICK);
    std::map<Brick*, RailroadBrickController*>::iterator found = bootloaderBrickControllers__.find(brick);
    if (found != bootloaderBrickControllers__.end()) {
        found->second->disconnect();
        delete found->second;
        bootloaderBrickControllers__.erase(found);
    }
}

void BaseManager::processOvercurrent__(Brick* brick)
{
    sendNotificationToWeb_("Überstrom am BRICK. Bitte beseitigen Sie die Ursache!",
                           NOTIFICATION_ID_INFO_SHORTCUT_PLEASE_RESOLVE, WEB_NOTIFICATION_TYPE_INFO);
    // Plug views are keyed by serial and a number; the lookup uses number 0.
    std::map<std::pair<hardware::Serial, int>, PlugView*>::iterator plug =
        plugsMap__.find(std::make_pair(brick->getPnpSerial(), 0));
    int subtype = 0;
    // For a power supply plug the web manager is told which plug is overloaded and the brick gets
    // no reset. In all other cases, also when no plug view is found, the reset is sent.
    if (plug != plugsMap__.end() && intValue__(plug->second, "subtype", subtype) &&
        subtype == trackplan::PLUG_TYPE_POWERSUPPLY) {
        sendAction_(MANAGER_TYPE_WEB, INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOADED, plug->second->getID());
        return;
    }
    protocols::CAsciiServiceRegRst reset;
    sendMessageToBrick__(brick, &reset);
}

// Stores the ten measured values in the calibration for this plug, brick and voltage, hands it to
// the train mode and, if it is new, asks for a view object to keep it.
void BaseManager::processAcCalibration__(Brick* brick, RuvoAppMsg* msg)
{
    hardware::Serial plugSerial("0000000000000000");
    int plugId = 0;
    // The map leads from plug serial to brick, so the way back is a walk over all entries.
    // Clearing startCalibration marks the run as finished on the plug's view.
    for (std::pair<const hardware::Serial, Brick*>& entry : pnps__) {
        if (entry.second != brick) {
            continue;
        }
        plugSerial = entry.first;
        std::map<std::pair<hardware::Serial, int>, PlugView*>::iterator view =
            plugsMap__.find(std::make_pair(entry.first, 0));
        if (view != plugsMap__.end()) {
            plugId = view->second->getID();
            view->second->setParValue("startCalibration", 0);
        }
    }
    const std::string brickSerial = brick->serial().getAsStr();
    const int voltage = Settings::getInstance()->getVoltage();
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d, %s, %d", plugId, shown(brick->serial()).c_str(),
           voltage);

    // Filled only when no stored calibration fits. It later tells the new case from the known one,
    // so that a repeat does not create a second view.
    std::unique_ptr<hardware::ACCalibration> created;
    hardware::ACCalibration* calibration = nullptr;
    // The voltage is part of the key: measuring the same plug and brick at 18 V after 16 V makes a
    // second calibration and leaves the first untouched.
    auto known = calibrations__.find(std::make_tuple(plugId, brickSerial, voltage));
    if (known != calibrations__.end() && known->second->viewObjectModel() != nullptr) {
        LOGGER("calibrierung bereits vorhanden", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        calibration = known->second->viewObjectModel();
    } else {
        LOGGER("neue Kalibrierung wird erstellt", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        created.reset(new hardware::ACCalibration());
        calibration = created.get();
    }
    // The brick sends no value for the zero point, so index 0 is set here and the received values
    // take 1 to 10.
    calibration->setValue(0, 0);
    const uint8_t* data = msg->data();
    for (unsigned int k = 0; k < CALIBRATION_VALUES; ++k) {
        // The brick sends each value low byte first.
        if (calibration->setValueFromTwoBytes(k + 1, data[2 * k + 1], data[2 * k]) == 0) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Kalibrierung %d :%u",
                   static_cast<int>(CALIBRATION_STEP * (k + 1)), calibration->getValue(k + 1));
        } else {
            LOGGER("Kalibrierung konnte nicht gesetzt werden", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        }
    }
    hardware::BrickWMTrain* train = dynamic_cast<hardware::BrickWMTrain*>(workingModeOf__(plugSerial));
    if (train != nullptr) {
        train->setCalibration(calibration);
    }
    if (created) {
        std::unique_ptr<IBaseObject> object(
            TRailroadObjectFactory<IBaseObject*>::getInstance()->getObject(OBJECT_TYPE_CALIBRATION));
        CalibrationView* view = dynamic_cast<CalibrationView*>(object.get());
        // A view is requested only if the factory gave the right type and fill reports 0;
        // otherwise the values go no further than the train mode.
        if (view != nullptr && view->fill(plugId, brickSerial, voltage, calibration) == 0) {
            requestNew(view);
        }
    }
    // The standing PWM is a setting of a track output: a brick whose plug
    // no longer drives track (removed, pulled, switched off) is not given it.
    if (train != nullptr) {
        sendAsciiMessageToId__(plugSerial, "ruvo train pwm %d", Settings::getInstance()->getMinPwm());
    }
}

// Last stop for messages that the base manager does not handle itself. The controller's return
// value is the only sign of failure: anything but 0 is logged, and the message is not tried again.
void BaseManager::processMessageWithBrickController__(Brick* brick, RuvoAppMsg* msg)
{
    const hardware::Serial pnp = brick->getPnpSerial();
    std::map<hardware::Serial, RailroadBrickController*>::iterator found = brickControllers__.find(pnp);
    if (found == brickControllers__.end()) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "No brick controller for BRIDGE %s in BRICK %s", shown(pnp).c_str(),
                                        shown(brick->serial()).c_str());
        return;
    }
    if (found->second == nullptr) {
        CLogger::getInstance()->warning("brickController is nullptr", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                        __FUNCTION__);
        return;
    }
    if (found->second->processMessage(msg) != 0) {
        CLogger::getInstance()->error("Message from BRICK could not be processed", LOG_LEVEL_BASIC, __FILE__,
                                      __LINE__, __FUNCTION__);
    }
}

} // namespace railroadcontrol
} // namespace norvane
