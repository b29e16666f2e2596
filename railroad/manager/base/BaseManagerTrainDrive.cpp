/*
 * Works out what an analog train needs from the bricks under it and sends it to them. The train's
 * speeds become PWM values and a ramp length, multiplexers are activated, and then the plugs
 * listed for the train in trainPlugLists__ get their lines with one common time stamp. The same
 * lists serve the reversing of AC trains, by a pulse from the brick or through the bridge
 * connected to a multiplexer. boxes__ leads from a plug to its box, and brickControllers__ from
 * there to the working mode. Digital speed steps, links between plugs and the reporting of
 * detected bricks are handled separately.
 */
#include <cmath>
#include <map>
#include <string>

#include "comm/InternalNotification.h"
#include "hardware/brain/Brain.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/constants.h"
#include "railroad/railroadobjects/BrickTables.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

using hardware::BrickWM;
using hardware::BrickWMMux;
using hardware::Serial;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

// The board's time base counts 0 to 998.
const int TIMESTAMPS = 999;
// Lead of the common stamp per brick to be told.
const int TIMESTAMP_LEAD_PER_PLUG = 10;
// Length of one count of durationCnt: a ramp of 4000 ms is sent as 80.
const double RAMP_STEP_MS = 50.0;
const double SPEED_STEP_RANGE = 999.0;

// A missing value reads as 0.0, so a caller cannot tell it from a stored 0.
double doubleValue(parameter::Parameterisable* object, const char* name)
{
    parameter::IProp* value = object->getValueP(name);
    return value == nullptr ? 0.0 : value->asDouble();
}

int intValue(parameter::Parameterisable* object, const char* name)
{
    parameter::IProp* value = object->getValueP(name);
    return value == nullptr ? 0 : value->asInt();
}

// Sets a value that follows from others and deploys it at once: it is no
// change anybody asked for.
template <typename V>
void setDeployed(parameter::Parameterisable* object, const char* name, V value)
{
    if (object->setPar(name, value) == 0) {
        object->getPar(name)->deployChange();
    }
}

} // namespace

// Static, so the memory of a detected brick is shared by all BaseManager objects of the process.
bool BaseManager::detectedBrickM__ = false;
bool BaseManager::detectedBrickH__ = false;

// Turns the train's speeds into the PWM ramp for its bricks. With a ramp under way this also
// writes to the train: driveDuration and startSpeed are replaced by what is left, so a repeated
// call at the same speed finds nothing more to shorten.
void BaseManager::generateTrainParamsForBrick__(train_parameters_for_brick_t* params, TrainView* train,
                                                generate_train_parameters_cause_t cause)
{
    params->trainId = intValue(train, "id");
    params->decoderType = intValue(train, "decoderType");
    const double actual = doubleValue(train, "speed");
    double start = doubleValue(train, "startSpeed");
    const double end = doubleValue(train, "endSpeed");
    double duration = doubleValue(train, "driveDuration");

    // A ramp under way goes on from where the train is now, over the rest
    // of its time.
    bool useActual = false;
    // In a new block the ramp counts as under way when the actual speed has left the start speed;
    // on a hardware update, when the start speed is not 0. Any other cause keeps the full ramp.
    if (cause == GEN_TRAIN_PARAMS_CAUSE_ANALOG_NEW_BLOCK) {
        useActual = actual != start;
    } else if (cause == GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE) {
        useActual = start != 0.0;
    }
    if (useActual && start != end) {
        // Start 100, end 0, duration 4000 ms and actual 50 leave |50 - 0| * 4000 / |100 - 0| =
        // 2000 ms. The test start != end keeps the divisor from being 0.
        duration = std::fabs(actual - end) * duration / std::fabs(start - end);
        setDeployed(train, "driveDuration", static_cast<int>(duration));
        start = actual;
        setDeployed(train, "startSpeed", start);
    }

    const bool analog = !train->isDigital();
    const double vmax = doubleValue(train, "speedMax");
    const int minPwm = intValue(train, "speedIntMin");
    const int maxPwm = intValue(train, "speedIntMax");
    // The PWM of a standing train: 0 for a digital one, speedIntStart for an analog one.
    const int stopped = analog ? intValue(train, "speedIntStart") : 0;
    const int s = TrainView::calculatePWM(minPwm, maxPwm, start, vmax);
    const int e = TrainView::calculatePWM(minPwm, maxPwm, end, vmax);

    params->activateMux = s > 0 || e > 0;
    // A start from standstill begins at the lowest driving PWM; when neither speed gives a PWM,
    // both ends are the standstill value.
    params->startPwm = s > 0 ? s : (e > 0 ? minPwm : stopped);
    params->endPwm = e > 0 ? e : stopped;

    double d = duration;
    // Nothing to ramp when both ends are equal. A start from standstill to exactly minPwm also has
    // equal ends, but there s is 0, so it keeps its duration as long as minPwm is not the
    // standstill value.
    if (params->startPwm == params->endPwm && (s > 0 || params->startPwm == stopped)) {
        d = 0.0;
    } else if (params->endPwm <= stopped && analog && minPwm > stopped) {
        // The ramp ends at standstill: below the lowest driving PWM the
        // train goes on slowing at the same rate.
        const double msPerPwm = params->startPwm > minPwm ? duration / (params->startPwm - minPwm) : duration;
        // With start 500, minPwm 200, standstill 100 and 3000 ms, the 300 PWM down to minPwm take
        // 10 ms each; the last 100 add 1000 ms, so d is 4000 and durationCnt 80.
        d = (minPwm - stopped) * msPerPwm + duration;
    }
    params->durationCnt = static_cast<int>(std::ceil(d / RAMP_STEP_MS));
    // The kick lies halfway between lowest and highest PWM (200 and 1000 give 600). It is for
    // analog trains that begin at minPwm and do not ramp to a stop; 0 means no kick.
    const bool kick = analog && params->startPwm == minPwm && params->endPwm > stopped &&
                      train->getValueP("useKickStart") != nullptr && train->getValueP("useKickStart")->asBool();
    params->kickStartPwm = kick ? (minPwm + maxPwm) / 2 : 0;
}

// Maps a PWM to a speed step of the train's decoder. The top PWM gives the highest step directly;
// the values below it are divided evenly by stepSize, and offset shifts the step numbers up. A PWM
// out of range and an unsupported setting give 0. PWM 500 gives 499 / 76.8, cut to 6, plus 1: step
// 7 with 14 DCC steps, and 8 for MM, whose offset is 1.
int BaseManager::calcDigiTrainSpeedStepFromPwm__(TrainView* train, int pwm)
{
    double stepSize = 0.0;
    int highest = 0;
    int offset = 0;
    const int decoderType = intValue(train, "decoderType");
    switch (decoderType) {
    case DECODER_TYPE_DCC_TRAIN: {
        const int speedSteps = intValue(train, "speedSteps");
        auto steps = speedStepsToIntVarForBrick.find(speedSteps);
        if (steps == speedStepsToIntVarForBrick.end()) {
            CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                          "'Anzahl Fahrstufen' %d ist nicht in speedStepsToIntVarForBrick enthalten.",
                                          speedSteps);
            return 0;
        }
        switch (steps->second) {
        case SPEED_STEPS_14:
            stepSize = SPEED_STEP_RANGE / 13;
            highest = 14;
            break;
        case SPEED_STEPS_28:
            stepSize = SPEED_STEP_RANGE / 27;
            highest = 28;
            break;
        // With 128 steps PWM 500 gives 499 / 7.992, cut to 62, plus 1 and 1, so 64; PWM 1 lands on
        // step 2.
        case SPEED_STEPS_128:
            stepSize = SPEED_STEP_RANGE / 125;
            highest = 127;
            offset = 1;
            break;
        default:
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "'Anzahl Fahrstufen' %d wird bei DCC nicht unterstützt", speedSteps);
            return 0;
        }
        break;
    }
    case DECODER_TYPE_MM1_TRAIN:
    case DECODER_TYPE_MM2_TRAIN:
        stepSize = SPEED_STEP_RANGE / 13;
        highest = 15;
        offset = 1;
        break;
    default:
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "decoder_type_t %d wird nicht unterstützt", decoderType);
        return 0;
    }
    if (pwm == PWM_MAX_VALUE) {
        return highest;
    }
    if (pwm <= PWM_MIN_VALUE || pwm > PWM_MAX_VALUE) {
        return 0;
    }
    return static_cast<int>((pwm - 1) / stepSize) + offset + 1;
}

int BaseManager::determineNextTimestampForAnalogNumTrains__(hardware::Brain* brain, int count)
{
    // Three plugs at board time 990 give (990 + 30) % 999 = 21, past the wrap-around. The lead
    // grows with the count, as more lines have to be out before the stamp is reached.
    const int board = brain->getTimestamp();
    // Without a time base the bricks switch at once (-1), not at a made-up stamp.
    return board < 0 ? -1 : (board + TIMESTAMP_LEAD_PER_PLUG * count) % TIMESTAMPS;
}

int BaseManager::determineNextTimestampForAnalogDirPwmChange__(hardware::Brain* brain,
                                                               const trainId_set_pair_plug_channel_t& lists,
                                                               int trainId)
{
    if (lists.empty()) {
        return -1;
    }
    auto train = lists.find(trainId);
    if (train == lists.end()) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "TrainID %d ist nicht in trainPlugLists enthalten.", trainId);
        return -1;
    }
    const int count = static_cast<int>(train->second.size());
    // A single entry has no other to keep step with, so it switches at once. The count is of plug
    // and channel pairs.
    return count <= 1 ? -1 : determineNextTimestampForAnalogNumTrains__(brain, count);
}

void BaseManager::sendTrainToBlocks__(IBaseObject* obj)
{
    TrainView* train = dynamic_cast<TrainView*>(obj);
    if (train == nullptr) {
        LOGGER("Error: obj not a TrainView", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    sendAnalogTrainDriveParams__(train, GEN_TRAIN_PARAMS_CAUSE_ANALOG_NEW_BLOCK);
}

void BaseManager::sendAnalogTrainDriveParams__(TrainView* train, generate_train_parameters_cause_t cause)
{
    if (trainPlugLists__.empty()) {
        return;
    }
    train_parameters_for_brick_t params;
    generateTrainParamsForBrick__(&params, train, cause);
    auto entry = trainPlugLists__.find(params.trainId);
    if (entry == trainPlugLists__.end()) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "TrainID %d ist nicht in trainPlugLists__ enthalten.", params.trainId);
        return;
    }
    // Multiplexers switch first: their activation waits, and the one stamp
    // taken after it must still lie ahead when the last brick gets its line.
    // A plug's line goes where its activation points it (with AC power the
    // multiplexer's bridge); a plug whose activation failed gets none.
    std::map<PlugView*, Serial> targets;
    for (const auto& plugChannel : entry->second) {
        PlugView* plug = plugChannel.first;
        if (plug != nullptr && !plug->isBridgePEV()) {
            Serial serial = plug->serialNumber();
            // serial is a copy that the call may change to the bridge's; only after success does
            // it become the plug's target.
            if (activateMuxFor__(plug, params, serial) == 0) {
                targets.emplace(plug, serial);
            }
        }
    }
    // One stamp for all: every brick under the train switches at once.
    const int stamp = determineNextTimestampForAnalogDirPwmChange__(brain_, trainPlugLists__, params.trainId);
    size_t refused = 0;
    for (const auto& plugChannel : entry->second) {
        PlugView* plug = plugChannel.first;
        if (plug == nullptr || (!plug->isBridgePEV() && targets.count(plug) == 0)) {
            continue;
        }
        const int channel = plugChannel.second;
        const Serial serial = plug->isBridgePEV() ? plug->serialNumber() : targets.at(plug);
        // Stamp, direction, start PWM, end PWM, ramp counts and kick start, in this order; a
        // bridge PEV adds the channel, counted from 1.
        std::string line = "ruvo train chgDirPwm " + std::to_string(stamp) + " ";
        if (plug->isBridgePEV()) {
            if (params.decoderType == DECODER_TYPE_ANALOG_AC) {
                sendNotificationToWeb_(NOTIFICATION_ID_ERROR_AC_TRAINS_ON_BRIDGEPEV, WEB_NOTIFICATION_TYPE_INFO);
                // Counts only the AC refusals. The train is stopped below only when every entry
                // was refused this way, so a single plug that was sent its line prevents the stop.
                ++refused;
                continue;
            }
            line += std::to_string(plug->extractDirection(channel, false));
        } else {
            line += std::to_string(plug->extractDirection(0, true));
        }
        line += " " + std::to_string(params.startPwm) + " " + std::to_string(params.endPwm) + " " +
                std::to_string(params.durationCnt) + " " + std::to_string(params.kickStartPwm);
        if (plug->isBridgePEV()) {
            line += " " + std::to_string(channel + 1);
        }
        sendDecoderTypeToBrick__(serial, params.decoderType);
        sendDriveLineToId__(serial, line);
    }
    // The plan manager answers with the stopped train, which comes back here:
    // a train already at 0 is not stopped again.
    if (refused != 0 && refused == entry->second.size() &&
        (doubleValue(train, "speedTarget") != 0.0 || doubleValue(train, "speed") != 0.0)) {
        stopTrainNoBrickDrives__(train);
    }
}

// Returns 0 when the plug can be sent its line and leaves in serial where to send it. A plug
// outside a multiplexer, or a train without a driving PWM, passes with 0 and an unchanged serial.
// With AC power, 1 means that no plug was found for the multiplexer and 2 that no bridge is
// connected to it; otherwise the result is that of activate.
int BaseManager::activateMuxFor__(PlugView* plug, const train_parameters_for_brick_t& params, Serial& serial)
{
    BrickWMMux* mux = plugIsInMux__(serial);
    if (mux == nullptr || !params.activateMux) {
        return 0;
    }
    int result = mux->activate(serial, false);
    if (!Settings::getInstance()->isAcPowerModeUsed()) {
        return result;
    }
    // With AC power the bridge connected to the multiplexer drives the channel.
    mux->setMuxRelaisStateExternAndEnableCh();
    PlugView* own = boxPlugOf__(serial);
    if (own == nullptr) {
        return 1;
    }
    if (own->getConnectedPlug() == nullptr) {
        sendNotificationToWeb_(NOTIFICATION_ID_WARNING_MUX_NOT_CONNECTED_WITH_BRIDGE_GOX,
                               WEB_NOTIFICATION_TYPE_WARNING);
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Zug:%d, Plug id:%d %s: Kein muxPlugV oder BRIDGE-GOX nicht verbunden",
                                        params.trainId, plug->getID(), serial.getAsStr().c_str());
        return 2;
    }
    serial = own->getConnectedPlug()->serialNumber();
    return result;
}

// Goes from a plug to its box's serial in boxes__ and from there to the PlugView entered in
// plugsMap__ at channel 0. end() stands in for a miss in boxes__, so both misses end in the same
// warning and null.
PlugView* BaseManager::boxPlugOf__(const Serial& serial)
{
    auto box = boxes__.find(serial);
    auto own = box == boxes__.end() ? plugsMap__.end() : plugsMap__.find(std::make_pair(box->second, 0));
    if (own == plugsMap__.end()) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "%s: nicht in boxes__ oder gefunden aber nicht in plugsMap__ enthalten",
                                        serial.getAsStr().c_str());
        return nullptr;
    }
    return own->second;
}

// True while a direction change is requested and neither the actual nor the requested direction is
// UNKNOWN. The reversing command carries no direction, so with one side unknown it could not be
// said whether it is needed.
bool BaseManager::isActAndReqDirUnequalUnknown__(TrainView* train)
{
    parameter::IProp* direction = train->getValueP("direction");
    return direction != nullptr && direction->requested() && direction->asInt() != TrainView::UNKNOWN &&
           direction->ReqAsInt() != TrainView::UNKNOWN;
}

void BaseManager::checkAndExecuteDirectionChangeTrainAC__(TrainView* train)
{
    if (train == nullptr || intValue(train, "decoderType") != DECODER_TYPE_ANALOG_AC) {
        return;
    }
    parameter::IPar* direction = train->getPar("direction");
    if (direction == nullptr || direction->getP("value") == nullptr || !direction->getP("value")->requested()) {
        return;
    }
    if (isActAndReqDirUnequalUnknown__(train)) {
        changeDirectionTrainAC__(intValue(train, "id"));
    }
    // Accepted and deployed even when no command went out, so that a request from or to UNKNOWN
    // does not stay pending. Comes after the check, which needs the request still open.
    direction->acceptChange();
    direction->deployChange();
}

void BaseManager::changeDirectionTrainAC__(int trainId)
{
    auto entry = trainPlugLists__.find(trainId);
    if (entry == trainPlugLists__.end()) {
        return;
    }
    for (const auto& plugChannel : entry->second) {
        PlugView* plug = plugChannel.first;
        if (plug == nullptr) {
            continue;
        }
        const Serial serial = plug->serialNumber();
        if (boxes__.find(serial) == boxes__.end()) {
            // The brick itself gives the pulse that reverses the train.
            sendAsciiMessageToId__(serial, "ruvo train chgDirAC");
            continue;
        }
        LOGGER("MUX-AC: Fahrtrichtungswechsel angefordert", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        BrickWMMux* mux = plugIsInMux__(serial);
        if (mux == nullptr) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "ChangeDir Train:%d on %s: no BrickWMMux", trainId,
                                            serial.getAsStr().c_str());
            continue;
        }
        // A stale earlier change is given up first, so that it does not stand in the way of the
        // new one.
        mux->abandonStaleAcDirectionChange();
        // Only a multiplexer in detection mode is given the change; another is skipped with a
        // warning, and the loop goes on to the train's remaining plugs.
        if (!mux->isMuxDetectionModeEnabled()) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "ChangeDir Train:%d: MUX not in detection mode", trainId);
            continue;
        }
        const Serial boxSerial = boxes__.find(serial)->second;
        PlugView* own = dynamic_cast<PlugView*>(findBySerialNumber__(boxSerial));
        if (own == nullptr) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "Gleisanschluss:%d : PlugView der MUX:%s ist nullptr", plug->getID(),
                                            boxSerial.getAsStr().c_str());
            return;
        }
        PlugView* bridge = own->getConnectedPlug();
        if (bridge == nullptr) {
            sendNotificationToWeb_(NOTIFICATION_ID_WARNING_MUX_NOT_CONNECTED_WITH_BRIDGE_GOX,
                                   WEB_NOTIFICATION_TYPE_WARNING);
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "MUX:%d: Verbundenes PlugView ist nullptr", own->getID());
            return;
        }
        hardware::BrickWMTrain* bridgeMode = nullptr;
        auto controller = brickControllers__.find(bridge->serialNumber());
        if (controller == brickControllers__.end() || controller->second == nullptr) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                   "pvMuxBridgeGox:%d %s : RailroadBrickController nicht bestimmbar", bridge->getID(),
                   bridge->serialNumber().getAsStr().c_str());
        } else {
            bridgeMode = dynamic_cast<hardware::BrickWMTrain*>(controller->second->getWorkingMode());
        }
        if (bridgeMode == nullptr) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "Gleisanschluss:%d in MUX:%d : connectePlug:%d bwmTrain == nullptr",
                                            plug->getID(), own->getID(), bridge->getID());
            continue;
        }
        // From here the multiplexer runs the change with the bridge's train mode;
        // giveUpStaleMuxAcDirectionChanges__ ends it if no report comes.
        mux->startMuxAcDirectionChange(serial, bridgeMode);
    }
}

// Takes the plug's channel off the multiplexer. With AC power the relay is then set back to the
// internal DC input, and the bridge that drove the channel is told to go to the minimum PWM, again
// with its decoder type sent before the drive line.
void BaseManager::muxDeactivate__(BrickWMMux* mux, const Serial& serial)
{
    if (mux == nullptr) {
        CLogger::getInstance()->error("BrickWMMux is nullptr", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    mux->deactivate(serial);
    if (!Settings::getInstance()->isAcPowerModeUsed()) {
        return;
    }
    mux->setMuxRelaisState(hardware::MUX_INPUT_RELAIS_STATE_DC_INTERNAL);
    PlugView* own = boxPlugOf__(serial);
    if (own != nullptr && own->getConnectedPlug() != nullptr) {
        const Serial bridge = own->getConnectedPlug()->serialNumber();
        sendDecoderTypeToBrick__(bridge, DECODER_TYPE_ANALOG_AC);
        sendDriveLineToId__(bridge, "ruvo train pwm " + std::to_string(Settings::getInstance()->getMinPwm()));
    }
}

void BaseManager::giveUpStaleMuxAcDirectionChanges__()
{
    // A multiplexer that never reports must not hold its direction change
    // until the next request.
    for (const auto& controller : brickControllers__) {
        BrickWM* mode = controller.second == nullptr ? nullptr : controller.second->getWorkingMode();
        if (mode != nullptr && mode->getType() == hardware::BRICK_WORKING_MODE_MUX) {
            static_cast<BrickWMMux*>(mode)->abandonStaleAcDirectionChange();
        }
    }
}

// Gives null, with a warning, for a serial without a controller, so callers must test the result,
// and check the kind of mode before they cast it.
BrickWM* BaseManager::getBrickWorkingMode__(const Serial& serial)
{
    auto controller = brickControllers__.find(serial);
    if (controller == brickControllers__.end() || controller->second == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "%s: No RailroadBrickController or nullptr", serial.getAsStr().c_str());
        return nullptr;
    }
    return controller->second->getWorkingMode();
}

// Null has several meanings: the plug is in no box, its box has no working mode, or the box is not
// a multiplexer. The type is checked before the static_cast, which would not notice a wrong one.
BrickWMMux* BaseManager::plugIsInMux__(const Serial& serial)
{
    auto box = boxes__.find(serial);
    if (box == boxes__.end()) {
        return nullptr;
    }
    BrickWM* mode = getBrickWorkingMode__(box->second);
    return mode != nullptr && mode->getType() == hardware::BRICK_WORKING_MODE_MUX ? static_cast<BrickWMMux*>(mode)
                                                                                 : nullptr;
}

bool BaseManager::plugMuxCheck__(const Serial& serial)
{
    BrickWMMux* mux = plugIsInMux__(serial);
    return mux == nullptr || mux->activateable(serial);
}

// An id without a plug, or the plug's own id, removes the link, so a plug is not connected to
// itself here.
void BaseManager::findAndConnectPlug__(PlugView* plug, int id)
{
    PlugView* partner = dynamic_cast<PlugView*>(objectstorage.objects->findObject(id, OBJECT_TYPE_PLUG));
    // While the objects are still loading, "connectedPlug" holds what the
    // database stored; only later links are written back.
    const bool store = state__ > BASE_MANAGER_STATE_WAIT_FOR_OBJECTS;
    if (partner == nullptr || partner == plug) {
        plug->setConnectedPlug(nullptr, store);
    } else {
        plug->setConnectedPlug(partner, store);
    }
}

// Once both types have been seen the first test ends the call. The flag is set before the web
// manager is told, so each type is reported once, however many such bricks follow.
void BaseManager::checkBrickTypeForMuxOrPsAndSendAction__(hardware::Brick* brick)
{
    if (brick == nullptr || (detectedBrickM__ && detectedBrickH__)) {
        return;
    }
    if (brick->getSubtype() == hardware::BRICK_SUBTYPE_M && !detectedBrickM__) {
        detectedBrickM__ = true;
        Settings::getInstance()->setDetectedMuxOrPsAndBrickM(true);
        sendAction_(MANAGER_TYPE_WEB, INTERNAL_NOTIFICATION_ACTION_MUX_OR_PS_DETECTED_BRICK_M, 1);
    } else if (brick->getSubtype() == hardware::BRICK_SUBTYPE_H && !detectedBrickH__) {
        detectedBrickH__ = true;
        Settings::getInstance()->setDetectedMuxOrPsAndBrickH(true);
        sendAction_(MANAGER_TYPE_WEB, INTERNAL_NOTIFICATION_ACTION_MUX_OR_PS_DETECTED_BRICK_H, 1);
    }
}

} // namespace railroadcontrol
} // namespace norvane
