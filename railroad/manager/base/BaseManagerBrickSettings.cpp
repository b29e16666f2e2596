// Settings that live in the bricks and bases: a changed settings object
// sends its new value to the devices that need it.
#include <string>

#include "hardware/brain/Brain.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/BrickTables.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/SettingsView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using hardware::BrickWM;
using hardware::Serial;
using trackplan::PlugView;

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

// Settings come in volts and seconds, the bricks take millivolts and milliseconds; 18 V goes out
// as 18000.
const int MV_PER_V = 1000;
const int MS_PER_S = 1000;
// A box brick's output stands this far above the accessory voltage.
const int BOX_VOLTAGE_OFFSET_MV = 6300;
const char* const NO_SERIAL = "0000000000000000";

// The working mode of a plug's brick; null after a warning when there is
// none, silently for a plug in a box.
BrickWM* modeForSetting(const std::map<Serial, hardware::RailroadBrickController*>& controllers, const Serial& plug,
                        bool inABox)
{
    // A missing entry and an entry holding null count as the same case: there is no controller to
    // ask for a mode.
    auto controller = controllers.find(plug);
    if (controller == controllers.end() || controller->second == nullptr) {
        // A boxed plug may lack a controller without a log entry; a controller that has no mode is
        // logged below whatever inABox says.
        if (!inABox) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "%s: nicht in brickControllers__ gefunden", plug.getAsStr().c_str());
        }
        return nullptr;
    }
    BrickWM* mode = controller->second->getWorkingMode();
    if (mode == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s: no BrickWM present",
                                        plug.getAsStr().c_str());
    }
    return mode;
}


} // namespace

void BaseManager::processSettingChange__(SettingsView* settingsV)
{
    if (settingsV == nullptr) {
        LOGGER("no settings object", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    // Before the run state the working modes' set-up sends the values.
    int subtype = 0;
    // The state is tested first, so outside the run state the subtype is not even read. Without a
    // readable subtype the change is dropped silently.
    if (state__ != BASE_MANAGER_STATE_RUN || !intValue__(settingsV, "settingSubtype", subtype)) {
        return;
    }
    Settings* settings = Settings::getInstance();
    switch (subtype) {
    case SETTING_SUBTYPE_VOLTAGE:
        sendTrackVoltage__();
        break;
    case SETTING_SUBTYPE_MINPWM:
        sendMinPwm__();
        break;
    case SETTING_SUBTYPE_ACCESSORY_VOLTAGE:
        sendAccessoryVoltage__();
        break;
    case SETTING_SUBTYPE_OCC_DC_TH_STOP:
        // The record holds one DC threshold, for driving and standing.
        sendAsciiMessageAsGeneralCall__("ruvo occ dcThDrive %d", settings->getOccDcThStop());
        // Both commands carry the same number, so the two thresholds stay equal on the bricks.
        sendAsciiMessageAsGeneralCall__("ruvo occ dcThStop %d", settings->getOccDcThStop());
        break;
    case SETTING_SUBTYPE_OCC_DIGI_TH:
        sendAsciiMessageAsGeneralCall__("ruvo occ digiThStop %d", settings->getOccDigiTh());
        sendAsciiMessageAsGeneralCall__("ruvo occ digiThDrive %d", settings->getOccDigiTh());
        break;
    // Offset and multiplicator share one path, since a change of either goes out through the
    // calibrations and not as a command of its own.
    case SETTING_SUBTYPE_OCC_AC_TH_OFFSET:
    case SETTING_SUBTYPE_OCC_AC_TH_MULTIPLICATOR:
        resendAcCalibrations__();
        break;
    case SETTING_SUBTYPE_OFFSET_MM_ADDR_DETECT:
        sendAsciiMessageAsGeneralCall__("digi set mmAddrDetOff %d", settings->getOffsetMMAddrDetect());
        break;
    case SETTING_SUBTYPE_DC_PWM_FREQUENCY:
        sendDcPwmFrequency__();
        break;
    case SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M:
    case SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_H:
        sendOvercurrentLimit__(subtype);
        break;
    // The second number is the sum of both delays, not the bridge delay alone. With a limit delay
    // of 2 s and a stop delay of 3 s the command is "reg dlys 2000 5000".
    case SETTING_SUBTYPE_OVERCURRENT_DELAY_LIMIT:
        sendAsciiMessageAsGeneralCall__(
            "reg dlys %d %d", settings->getOcurDelayLimit_s() * MS_PER_S,
            (settings->getOcurDelayStopHBrigde_s() + settings->getOcurDelayLimit_s()) * MS_PER_S);
        break;
    // The stop delay enters only the sum, so one number is enough here: 2 s and 3 s give "reg
    // stopDly 5000". It must stay the same sum as in the case above, or the result would depend on
    // which setting changed last.
    case SETTING_SUBTYPE_OVERCURRENT_DELAY_STOP_HBRIDGE:
        sendAsciiMessageAsGeneralCall__(
            "reg stopDly %d", (settings->getOcurDelayLimit_s() + settings->getOcurDelayStopHBrigde_s()) * MS_PER_S);
        break;
    default:
        break;
    }
}

// Walks the known plug serials and picks the receivers by the working mode of their controller,
// not by the plug's subtype. Modes other than train, digital bus and mux are left out, because the
// accessory voltage has its own path.
void BaseManager::sendTrackVoltage__()
{
    const int voltage = Settings::getInstance()->getVoltage() * MV_PER_V;
    for (const std::pair<const Serial, hardware::Brick*>& entry : pnps__) {
        BrickWM* mode = modeForSetting(brickControllers__, entry.first, isInABox__(entry.first));
        if (mode != nullptr && (mode->getType() == hardware::BRICK_WORKING_MODE_TRAIN ||
                                mode->getType() == hardware::BRICK_WORKING_MODE_DIGITALBUS ||
                                mode->getType() == hardware::BRICK_WORKING_MODE_MUX)) {
            // The same millivolts go out under both command forms; a change to the value has to
            // reach the two lines together.
            mode->processAsciiMessageToBrick("reg mv %d", voltage);
            mode->processAsciiMessageToBrick("ruvo reg mv %d", voltage);
        }
    }
}

// Box and charlie modes take the accessory voltage, the box with its offset added. A setting of 16
// V sends 16000 to a charlie brick and 16000 + 6300 = 22300 to a box brick.
void BaseManager::sendAccessoryVoltage__()
{
    const int voltage = Settings::getInstance()->getAccessoryVoltage() * MV_PER_V;
    for (const std::pair<const Serial, hardware::Brick*>& entry : pnps__) {
        BrickWM* mode = modeForSetting(brickControllers__, entry.first, isInABox__(entry.first));
        if (mode == nullptr) {
            continue;
        }
        if (mode->getType() == hardware::BRICK_WORKING_MODE_BOX) {
            mode->processAsciiMessageToBrick("reg mv %d", voltage + BOX_VOLTAGE_OFFSET_MV);
        } else if (mode->getType() == hardware::BRICK_WORKING_MODE_CHARLIE) {
            mode->processAsciiMessageToBrick("reg mv %d", voltage);
        }
    }
    // Runs after the loop even if no brick took the voltage, so the base's own output is handled
    // in the same change.
    sendBaseVoltage__();
}

// Sends the minimum PWM to the outputs that nothing else drives, and to the mux plugs as their
// detection PWM. A plug can get both commands: a mux plug with no train and no partner passes both
// tests.
void BaseManager::sendMinPwm__()
{
    Settings* settings = Settings::getInstance();
    const int minPwm = settings->getMinPwm();
    for (PlugView* plug : powerPlugs__) {
        int train = 0;
        PlugView* connected = plug->getConnectedPlug();
        // A train's drive and a paired plug's partner decide those outputs.
        if (intValue__(plug, "trainID", train) && train == 0 && connected == nullptr) {
            sendAsciiMessageToId__(plug->serialNumber(), "ruvo train pwm %d", minPwm);
        }
        if (plug->getSubtype() != trackplan::PLUG_TYPE_MUX) {
            continue;
        }
        sendAsciiMessageToId__(plug->serialNumber(), "ruvo muxDetPwm %d", minPwm);
        // The cast gives null for a mode of another kind, so a plug of subtype mux whose brick
        // works in a different mode fails the test below.
        hardware::BrickWMMux* mux = dynamic_cast<hardware::BrickWMMux*>(workingModeOf__(plug->serialNumber()));
        // The partner was left out above because it is paired. It gets the minimum PWM only in AC
        // power mode and while the mux at this plug has its detection enabled; otherwise its
        // output stays as it is.
        if (settings->isAcPowerModeUsed() && connected != nullptr && mux != nullptr &&
            mux->isMuxDetectionModeEnabled()) {
            sendAsciiMessageToId__(connected->serialNumber(), "ruvo train pwm %d", minPwm);
        }
    }
}

// Hands a null calibration to each train mode among the power plugs instead of sending values from
// here. Plugs with other modes are passed over by the cast.
void BaseManager::resendAcCalibrations__()
{
    for (PlugView* plug : powerPlugs__) {
        hardware::BrickWMTrain* mode =
            dynamic_cast<hardware::BrickWMTrain*>(modeForSetting(brickControllers__, plug->serialNumber(), false));
        if (mode != nullptr) {
            mode->setCalibration(nullptr);
        }
    }
}

// Bricks take an index instead of a frequency. A frequency that the table lacks is not an error:
// the 25 kHz index set beforehand stays in place, a warning is logged and the command is still
// sent.
void BaseManager::sendDcPwmFrequency__()
{
    const int frequency = Settings::getInstance()->getDcPwmFrequency_Hz();
    int index = DC_PWM_FREQ_BRICK_IDX_25KHZ;
    auto found = dcPwmFreqHzToIdxForBrick.find(static_cast<dc_pwm_frequency_t>(frequency));
    if (found != dcPwmFreqHzToIdxForBrick.end()) {
        index = found->second;
    } else {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                        "Für DC-PWM-Freq %d kein Index für BRICK bestimmbar, nutze Freq-Index %d",
                                        frequency, index);
    }
    // One stamp ahead for all, so that every brick switches at once.
    const int timeStamp = brain_ == nullptr ? -1 : determineNextTimestampForAnalogNumTrains__(brain_, 1);
    sendAsciiMessageAsGeneralCall__("ruvo train dcPwmFrq %d %d", index, timeStamp);
}

// Works for one brick size per call. A subtype other than the M one is taken as H, so the caller
// must pass one of these two subtypes only.
void BaseManager::sendOvercurrentLimit__(int subtype)
{
    Settings* settings = Settings::getInstance();
    const bool brickM = subtype == SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M;
    const hardware::brick_subtype_t size = brickM ? hardware::BRICK_SUBTYPE_M : hardware::BRICK_SUBTYPE_H;
    const std::unordered_map<cur_lim_brick_m_h_ma_t, ocur_limit_values_t>& table =
        brickM ? ocurLimitsBrick_M : ocurLimitsBrick_H;
    int limit = brickM ? settings->getOcurLimitBrickM_mA() : settings->getOcurLimitBrickH_mA();
    // On a middle rail layout that is not purely digital the user's setting is overruled by the
    // largest limit of the size.
    if (!settings->isPureDigital() && settings->isMiddleRail()) {
        limit = brickM ? CUR_LIM_BRICK_M_MAX_MA : CUR_LIM_BRICK_H_MAX_MA;
    }
    // The lookup is done once before the loop: a limit without table values ends the call before a
    // brick has been sent anything, so no brick gets a limit with unmatched DAC values.
    auto values = table.find(static_cast<cur_lim_brick_m_h_ma_t>(limit));
    if (values == table.end()) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                      "%s: Eingestellte Strombegrenzung %d nicht in zugehöriger map enthalten",
                                      brickM ? "BRICK-M" : "BRICK-H", limit);
        return;
    }
    for (PlugView* plug : powerPlugs__) {
        const Serial serial = plug->serialNumber();
        // Plugs without a real serial are passed over before the lookup, which would otherwise log
        // a warning for each of them.
        if (serial.getAsStr() == NO_SERIAL) {
            continue;
        }
        hardware::PnpContainer::iterator holder = pnps__.find(serial);
        if (holder == pnps__.end()) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                            "Plug-Serial %s ist nicht in pnps__ enthalten.", serial.getAsStr().c_str());
            continue;
        }
        // The brick itself tells its size, so M plugs are untouched by a change of the H limit and
        // the other way round.
        if (holder->second != nullptr && holder->second->getSubtype() == size) {
            // The order is fixed by the command: the limit in mA, its DAC value, then the mA and
            // DAC values of the 2x stage.
            sendAsciiMessageToId__(serial, "reg ocurVals %d %d %d %d", limit,
                                   static_cast<int>(values->second.ocurLimit_DAC),
                                   static_cast<int>(values->second.ocurLimit_mA_2x),
                                   static_cast<int>(values->second.ocurLimit_DAC_2x));
        }
    }
}

} // namespace railroadcontrol
} // namespace norvane
