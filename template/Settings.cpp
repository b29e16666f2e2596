/*
 * Keeps the settings in memory: the constructor gives defaults and the setters replace them one at
 * a time. Most setters store what they get, while those for the accessory voltage, the minimum PWM
 * and the overcurrent delays refuse values out of range and keep the former one. Fade times are
 * held in seconds and turned into int milliseconds only when read through the AsInt getters. Some
 * answers combine several members, such as initialized() and isAcPowerModeUsed(), so one setter
 * can change more than its own getter.
 */
#include "template/Settings.h"

#include <cmath>
#include <limits>

namespace norvane {

namespace {

// Highest accessory voltage accepted, itself included.
const int MAX_ACCESSORY_VOLTAGE = 24;
// The settings page's overcurrent delays go up to 20 s; the bricks get them
// in milliseconds, which must fit an int whatever a stored row holds.
const int MAX_OVERCURRENT_DELAY_S = 20;
// Highest value setMinPwm() accepts. With 0 as the lowest, -1 stays free to mark a minimum PWM
// that was never set.
const int MAX_MIN_PWM = 1000;

// Seconds as whole milliseconds, truncated toward zero; values beyond the int
// range are held at its ends rather than overflowing.
int secondsToMilliseconds(double seconds)
{
    // Computed as a double, so that the range can be checked before the cast: converting a double
    // that does not fit an int is undefined. 0.25 s gives 250, and 0.0019 s gives 1.9 and then 1.
    const double ms = seconds * 1000.0;
    // NaN compares false with both limits below and would otherwise reach the cast.
    if (std::isnan(ms)) {
        return 0;
    }
    // 3000000 s would be 3000000000 ms and comes back as the largest int, 2147483647 where int has
    // 32 bits.
    if (ms >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (ms <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(ms);
}

} // namespace

// The -1 in minPWM__ keeps a new object uninitialized, although its track type is already a known
// one. Backup and restore start with the microSD card as source, the update with an upload.
Settings::Settings()
    : Observable(),
      language__(),
      trackType__(TRACK_TYPE_Z),
      voltage__(8),
      accessoryVoltage__(8),
      pureDigital__(false),
      middleRail__(false),
      signalSystem__(SIGNAL_SYSTEM_GERMAN),
      minPWM__(-1),
      digitalProtocolDCC__(false),
      digitalProtocolMM2__(false),
      autoCorrectTurnouts__(false),
      demoEnabled__(false),
      autoAcquireDigitalAddress__(false),
      autoSetTrain__(false),
      occDCThStop__(0),
      occDigiTh__(0),
      occACThOffset__(0),
      occACThMultiplicator__(0.0),
      signalFadeEnabled__(false),
      signalFadeIn__(0.0),
      signalFadeOut__(0.0),
      signalFadeWait__(0.0),
      signalBlockStateNotification__(false),
      offsetMMAddrDetect__(0),
      currLimitSettingsVisible__(false),
      dcPwmFrequency_Hz__(0),
      ocurLimitBrickM_mA__(0),
      ocurLimitBrickH_mA__(0),
      ocurDlyLimit_s__(0),
      ocurDlyStopHBridge_s__(0),
      noTurnouts__(false),
      logLevel__(0),
      showPlugs__(0),
      backupSource__(SETTINGS_FILE_SOURCE_MICROSD),
      restoreSource__(SETTINGS_FILE_SOURCE_MICROSD),
      backupFileName__(),
      restoreFileName__(),
      updateSource__(SETTINGS_FILE_SOURCE_UPLOAD),
      updateFileName__(),
      digitalProtocolMM1__(false),
      detectedMuxOrPsAndBrickM__(false),
      detectedMuxOrPsAndBrickH__(false)
{
}

Settings::~Settings() {}

// Since the default track type is known, a new object turns initialized with the first successful
// setMinPwm(). That half stays true, as the setter refuses -1, but setting TRACK_TYPE_UNKNOWN
// makes the result false again.
bool Settings::initialized() const
{
    return trackType__ != TRACK_TYPE_UNKNOWN && minPWM__ != -1;
}

// Needs both a middle rail and a layout that is not purely digital; a purely digital middle-rail
// layout gives false.
bool Settings::isAcPowerModeUsed() const
{
    return middleRail__ && !pureDigital__;
}

int Settings::getStandardElementLengthInMm() const
{
    // The type is read from the singleton, not from this object's trackType__.
    switch (TSingleton<Settings>::getInstance()->getTrackType()) {
    case TRACK_TYPE_Z:
        return 110;
    case TRACK_TYPE_N:
        return 120;
    case TRACK_TYPE_TT:
        return 150;
    case TRACK_TYPE_0:
        return 360;
    case TRACK_TYPE_1:
        return 600;
    case TRACK_TYPE_G:
        return 900;
    case TRACK_TYPE_UNKNOWN:
    case TRACK_TYPE_H0:
    default:
        // Unknown and unlisted types measure like H0, so lengths stay usable.
        return 180;
    }
}

// The reference is to the member itself: it shows later setLanguage() calls and lasts only as long
// as this object. Copy the string to keep the present value.
const std::string& Settings::getLanguage() const
{
    return language__;
}

void Settings::setLanguage(const std::string& language)
{
    language__ = language;
}

track_type_t Settings::getTrackType() const
{
    return trackType__;
}

// Also decides getStandardElementLengthInMm() and takes part in initialized().
void Settings::setTrackType(track_type_t trackType)
{
    trackType__ = trackType;
}

int Settings::getVoltage() const
{
    return voltage__;
}

void Settings::setVoltage(int voltage)
{
    voltage__ = voltage;
}

int Settings::getAccessoryVoltage() const
{
    return accessoryVoltage__;
}

// A refused value is dropped without a report: 0 and 24 are taken, 25 leaves the former voltage in
// place.
void Settings::setAccessoryVoltage(int voltage)
{
    if (voltage >= 0 && voltage <= MAX_ACCESSORY_VOLTAGE) {
        accessoryVoltage__ = voltage;
    }
}

bool Settings::isPureDigital() const
{
    return pureDigital__;
}

// Also affects isAcPowerModeUsed(): with a middle rail, true here switches its answer to false.
void Settings::setPureDigital(bool pureDigital)
{
    pureDigital__ = pureDigital;
}

bool Settings::isMiddleRail() const
{
    return middleRail__;
}

void Settings::setMiddleRail(bool middleRail)
{
    middleRail__ = middleRail;
}

signal_system_t Settings::getSignalSystem() const
{
    return signalSystem__;
}

// The number is cast without comparing it with the enumerators, so passing a valid signal_system_t
// value is up to the caller.
void Settings::setSignalSystem(int signalSystem)
{
    signalSystem__ = static_cast<signal_system_t>(signalSystem);
}

int Settings::getMinPwm() const
{
    return minPWM__;
}

// Returns 0 when the value was stored and -1 when it was refused: 1000 is taken, 1001 leaves the
// former value. A caller that ignores the result cannot tell the two apart.
int Settings::setMinPwm(int minPwm)
{
    if (minPwm < 0 || minPwm > MAX_MIN_PWM) {
        return -1;
    }
    minPWM__ = minPwm;
    return 0;
}

bool Settings::isDigitalProtocolDcc() const
{
    return digitalProtocolDCC__;
}

void Settings::setDigitalProtocolDcc(bool enabled)
{
    digitalProtocolDCC__ = enabled;
}

bool Settings::isDigitalProtocolMm2() const
{
    return digitalProtocolMM2__;
}

void Settings::setDigitalProtocolMm2(bool enabled)
{
    digitalProtocolMM2__ = enabled;
}

void Settings::setDigitalProtocolMm1(bool enabled)
{
    digitalProtocolMM1__ = enabled;
}

bool Settings::isAutoCorrectTurnouts() const
{
    return autoCorrectTurnouts__;
}

void Settings::setAutoCorrectTurnouts(bool enabled)
{
    autoCorrectTurnouts__ = enabled;
}

bool Settings::getDemoEnabled() const
{
    return demoEnabled__;
}

void Settings::setDemoEnabled(bool enabled)
{
    demoEnabled__ = enabled;
}

bool Settings::isAutoAcquireDigitalAddress() const
{
    return autoAcquireDigitalAddress__;
}

void Settings::setAutoAcquireDigitalAddress(bool enabled)
{
    autoAcquireDigitalAddress__ = enabled;
}

bool Settings::isAutoSetTrain() const
{
    return autoSetTrain__;
}

void Settings::setAutoSetTrain(bool enabled)
{
    autoSetTrain__ = enabled;
}

int Settings::getOccDcThStop() const
{
    return occDCThStop__;
}

void Settings::setOccDcThStop(int threshold)
{
    occDCThStop__ = threshold;
}

int Settings::getOccDigiTh() const
{
    return occDigiTh__;
}

void Settings::setOccDigiTh(int threshold)
{
    occDigiTh__ = threshold;
}

int Settings::getOccAcThOffset() const
{
    return occACThOffset__;
}

void Settings::setOccAcThOffset(int offset)
{
    occACThOffset__ = offset;
}

double Settings::getOccAcThMultiplicator() const
{
    return occACThMultiplicator__;
}

// The argument's type picks the overload: the int 150 is a percentage and stores 1.5, while the
// double 150.0 goes to the overload below and is stored as the factor 150.
void Settings::setOccAcThMultiplicator(int percent)
{
    // Dividing by 100.0 keeps the fraction; with an integer 100, 75 percent would become 0.
    occACThMultiplicator__ = percent / 100.0;
}

// Takes the factor in the form getOccAcThMultiplicator() returns it, so a value read there can be
// stored again unchanged.
void Settings::setOccAcThMultiplicator(double multiplicator)
{
    occACThMultiplicator__ = multiplicator;
}

bool Settings::isSignalFadeEnabled() const
{
    return signalFadeEnabled__;
}

void Settings::setSignalFadeEnabled(bool enabled)
{
    signalFadeEnabled__ = enabled;
}

double Settings::getSignalFadeIn() const
{
    return signalFadeIn__;
}

// The fade-in time in milliseconds: 0.5 s gives 500, and NaN gives 0.
int Settings::getSignalFadeInAsInt() const
{
    return secondsToMilliseconds(signalFadeIn__);
}

// Stored as given; the limits of int apply only in getSignalFadeInAsInt(), and getSignalFadeIn()
// still returns the full value.
void Settings::setSignalFadeIn(double seconds)
{
    signalFadeIn__ = seconds;
}

double Settings::getSignalFadeOut() const
{
    return signalFadeOut__;
}

// Fractions of a millisecond are cut off, not rounded.
int Settings::getSignalFadeOutAsInt() const
{
    return secondsToMilliseconds(signalFadeOut__);
}

void Settings::setSignalFadeOut(double seconds)
{
    signalFadeOut__ = seconds;
}

double Settings::getSignalFadeWait() const
{
    return signalFadeWait__;
}

// Converted on each call, so it follows the last setSignalFadeWait().
int Settings::getSignalFadeWaitAsInt() const
{
    return secondsToMilliseconds(signalFadeWait__);
}

void Settings::setSignalFadeWait(double seconds)
{
    signalFadeWait__ = seconds;
}

bool Settings::isSignalBlockStateNotificationEnabled() const
{
    return signalBlockStateNotification__;
}

void Settings::setSignalBlockStateNotification(bool enabled)
{
    signalBlockStateNotification__ = enabled;
}

int Settings::getOffsetMMAddrDetect() const
{
    return offsetMMAddrDetect__;
}

void Settings::setOffsetMMAddrDetect(int offset)
{
    offsetMMAddrDetect__ = offset;
}

bool Settings::isCurrentLimitingSettingsVisible() const
{
    return currLimitSettingsVisible__;
}

void Settings::setCurrentLimitingSettingsVisible(bool visible)
{
    currLimitSettingsVisible__ = visible;
}

int Settings::getDcPwmFrequency_Hz() const
{
    return dcPwmFrequency_Hz__;
}

void Settings::setDcPwmFrequency_Hz(int frequency)
{
    dcPwmFrequency_Hz__ = frequency;
}

int Settings::getOcurLimitBrickM_mA() const
{
    return ocurLimitBrickM_mA__;
}

void Settings::setOcurLimitBrickM_mA(int limit)
{
    ocurLimitBrickM_mA__ = limit;
}

int Settings::getOcurLimitBrickH_mA() const
{
    return ocurLimitBrickH_mA__;
}

void Settings::setOcurLimitBrickH_mA(int limit)
{
    ocurLimitBrickH_mA__ = limit;
}

int Settings::getOcurDelayLimit_s() const
{
    return ocurDlyLimit_s__;
}

// Takes whole seconds from 0 to 20, both included; 20 s is 20000 ms. Any other value is ignored
// without a report.
void Settings::setOcurDelayLimit_s(int delay)
{
    if (delay >= 0 && delay <= MAX_OVERCURRENT_DELAY_S) {
        ocurDlyLimit_s__ = delay;
    }
}

int Settings::getOcurDelayStopHBrigde_s() const
{
    return ocurDlyStopHBridge_s__;
}

// Has the same range as the delay above but its own member, so setting one leaves the other alone;
// 21 or -1 keeps the former delay.
void Settings::setOcurDelayStopHBrigde_s(int delay)
{
    if (delay >= 0 && delay <= MAX_OVERCURRENT_DELAY_S) {
        ocurDlyStopHBridge_s__ = delay;
    }
}

bool Settings::isNoTurnouts() const
{
    return noTurnouts__;
}

void Settings::setNoTurnouts(bool noTurnouts)
{
    noTurnouts__ = noTurnouts;
}

int Settings::getLogLevel() const
{
    return logLevel__;
}

void Settings::setLogLevel(int level)
{
    logLevel__ = level;
}

int Settings::getShowPlugs() const
{
    return showPlugs__;
}

void Settings::setShowPlugs(int showPlugs)
{
    showPlugs__ = showPlugs;
}

int Settings::getBackupSource() const
{
    return backupSource__;
}

// Callers pass a plain int; it is cast unchecked to settings_file_source_t, and the getter hands
// it back as an int.
void Settings::setBackupSource(int source)
{
    backupSource__ = static_cast<settings_file_source_t>(source);
}

int Settings::getRestoreSource() const
{
    return restoreSource__;
}

void Settings::setRestoreSource(int source)
{
    restoreSource__ = static_cast<settings_file_source_t>(source);
}

// A reference to the member, empty until a name is set; a later setBackupFileName() changes what
// it shows.
const std::string& Settings::getBackupFileName() const
{
    return backupFileName__;
}

void Settings::setBackupFileName(const std::string& name)
{
    backupFileName__ = name;
}

const std::string& Settings::getRestoreFileName() const
{
    return restoreFileName__;
}

void Settings::setRestoreFileName(const std::string& name)
{
    restoreFileName__ = name;
}

int Settings::getUpdateSource() const
{
    return updateSource__;
}

// Independent of the backup and restore sources, so each of the three operations can use a
// different one.
void Settings::setUpdateSource(int source)
{
    updateSource__ = static_cast<settings_file_source_t>(source);
}

const std::string& Settings::getUpdateFileName() const
{
    return updateFileName__;
}

void Settings::setUpdateFileName(const std::string& name)
{
    updateFileName__ = name;
}

// False until the setter reports otherwise, so it can mean not detected as well as not yet
// reported. The flag for brick H is kept separately.
bool Settings::isDetectedMuxOrPsAndBrickM() const
{
    return detectedMuxOrPsAndBrickM__;
}

void Settings::setDetectedMuxOrPsAndBrickM(bool detected)
{
    detectedMuxOrPsAndBrickM__ = detected;
}

bool Settings::isDetectedMuxOrPsAndBrickH() const
{
    return detectedMuxOrPsAndBrickH__;
}

void Settings::setDetectedMuxOrPsAndBrickH(bool detected)
{
    detectedMuxOrPsAndBrickH__ = detected;
}

} // namespace norvane
