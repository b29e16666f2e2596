/*
 * Keeps one process-wide set of plain values: setters write single settings and readers ask for
 * them at the moment of use. Since a change is not announced, a reader that caches a value goes on
 * with the old one after the next setter call. initialized() tells whether the record has been
 * filled; before that a getter may still give what the constructor put there. isAcPowerModeUsed
 * and getStandardElementLengthInMm are answers worked out from other settings, so they can change
 * along with the rail, digital and track type setters.
 */
#ifndef NORVANE_TEMPLATE_SETTINGS_H
#define NORVANE_TEMPLATE_SETTINGS_H

#include <string>

#include "template/observer/Observable.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {

// The writers store unchecked integers in these, so each has int as its
// underlying type and can hold any such value.
enum track_type_t : int {
    // A stored integer can match none of these names, 8 for instance, so a switch over the track
    // type needs a default branch.
    TRACK_TYPE_UNKNOWN = 0,
    TRACK_TYPE_Z = 1,
    TRACK_TYPE_N = 2,
    TRACK_TYPE_TT = 3,
    TRACK_TYPE_H0 = 4,
    TRACK_TYPE_0 = 5,
    TRACK_TYPE_1 = 6,
    TRACK_TYPE_G = 7
};

enum signal_system_t : int {
    SIGNAL_SYSTEM_GERMAN = 0,
    SIGNAL_SYSTEM_SWISS = 1
};

// Backup, restore and update each hold one of these, yet their getters and setters use plain int:
// the compiler does not stop a number such as 2, which has no name here.
enum settings_file_source_t : int {
    SETTINGS_FILE_SOURCE_MICROSD = 0,
    SETTINGS_FILE_SOURCE_UPLOAD = 1
};

// The process's record of layout and installation settings. The settings view
// fills it from the settings objects; everybody else reads it when needed, so
// no writer notifies observers.
class Settings : public TSingleton<Settings>, public Observable {
public:
    ~Settings() override;

    // True once the settings objects were seen: a track type and a minimum PWM are set.
    bool initialized() const;
    // AC power mode: middle rail without pure digital operation.
    bool isAcPowerModeUsed() const;
    // Length of one straight standard track element for the process's track type.
    int getStandardElementLengthInMm() const;

    const std::string& getLanguage() const;
    void setLanguage(const std::string& language);

    track_type_t getTrackType() const;
    // Takes the enum, so a caller with a plain integer has to cast it; the fixed underlying type
    // keeps that cast well defined for any int. setSignalSystem takes the int itself.
    void setTrackType(track_type_t trackType);

    int getVoltage() const;
    void setVoltage(int voltage);

    // The setter returns nothing when it ignores a value: after 25 the earlier voltage still
    // stands. A caller that must know reads the value back.
    int getAccessoryVoltage() const;
    // Values outside 0..24 volts are ignored.
    void setAccessoryVoltage(int voltage);

    // Works together with the middle rail flag: AC power mode needs a middle rail and pure digital
    // off, so changing either one can switch the mode.
    bool isPureDigital() const;
    void setPureDigital(bool pureDigital);

    bool isMiddleRail() const;
    void setMiddleRail(bool middleRail);

    signal_system_t getSignalSystem() const;
    void setSignalSystem(int signalSystem);

    int getMinPwm() const;
    // 0 when stored, -1 when refused (outside 0..1000).
    int setMinPwm(int minPwm);

    bool isDigitalProtocolDcc() const;
    void setDigitalProtocolDcc(bool enabled);

    bool isDigitalProtocolMm2() const;
    void setDigitalProtocolMm2(bool enabled);

    void setDigitalProtocolMm1(bool enabled);

    bool isAutoCorrectTurnouts() const;
    void setAutoCorrectTurnouts(bool enabled);

    bool getDemoEnabled() const;
    void setDemoEnabled(bool enabled);

    bool isAutoAcquireDigitalAddress() const;
    void setAutoAcquireDigitalAddress(bool enabled);

    bool isAutoSetTrain() const;
    void setAutoSetTrain(bool enabled);

    int getOccDcThStop() const;
    void setOccDcThStop(int threshold);

    int getOccDigiTh() const;
    void setOccDigiTh(int threshold);

    int getOccAcThOffset() const;
    void setOccAcThOffset(int offset);

    // Gives the factor, not the percentage: 1.5 after the int setter received 150.
    double getOccAcThMultiplicator() const;
    // A percentage: 150 stores 1.5.
    void setOccAcThMultiplicator(int percent);
    // The type of the argument picks the overload: 2 is taken as two percent and stored as 0.02,
    // while 2.0 comes here.
    void setOccAcThMultiplicator(double multiplicator);

    bool isSignalFadeEnabled() const;
    void setSignalFadeEnabled(bool enabled);

    double getSignalFadeIn() const;
    int getSignalFadeInAsInt() const;
    void setSignalFadeIn(double seconds);

    double getSignalFadeOut() const;
    int getSignalFadeOutAsInt() const;
    void setSignalFadeOut(double seconds);

    double getSignalFadeWait() const;
    int getSignalFadeWaitAsInt() const;
    void setSignalFadeWait(double seconds);

    bool isSignalBlockStateNotificationEnabled() const;
    void setSignalBlockStateNotification(bool enabled);

    int getOffsetMMAddrDetect() const;
    void setOffsetMMAddrDetect(int offset);

    bool isCurrentLimitingSettingsVisible() const;
    void setCurrentLimitingSettingsVisible(bool visible);

    int getDcPwmFrequency_Hz() const;
    void setDcPwmFrequency_Hz(int frequency);

    int getOcurLimitBrickM_mA() const;
    void setOcurLimitBrickM_mA(int limit);

    int getOcurLimitBrickH_mA() const;
    void setOcurLimitBrickH_mA(int limit);

    int getOcurDelayLimit_s() const;
    // Values outside 0..20 seconds are ignored.
    void setOcurDelayLimit_s(int delay);

    int getOcurDelayStopHBrigde_s() const;
    // Values outside 0..20 seconds are ignored.
    void setOcurDelayStopHBrigde_s(int delay);

    bool isNoTurnouts() const;
    void setNoTurnouts(bool noTurnouts);

    int getLogLevel() const;
    void setLogLevel(int level);

    int getShowPlugs() const;
    void setShowPlugs(int showPlugs);

    int getBackupSource() const;
    void setBackupSource(int source);

    int getRestoreSource() const;
    void setRestoreSource(int source);

    const std::string& getBackupFileName() const;
    void setBackupFileName(const std::string& name);

    const std::string& getRestoreFileName() const;
    void setRestoreFileName(const std::string& name);

    int getUpdateSource() const;
    void setUpdateSource(int source);

    const std::string& getUpdateFileName() const;
    void setUpdateFileName(const std::string& name);

    bool isDetectedMuxOrPsAndBrickM() const;
    void setDetectedMuxOrPsAndBrickM(bool detected);

    bool isDetectedMuxOrPsAndBrickH() const;
    void setDetectedMuxOrPsAndBrickH(bool detected);

private:
    // The constructor is private, so TSingleton needs this to create the instance.
    friend class TSingleton<Settings>;
    Settings();
    // A copy would be a second record that later setter calls on the shared one no longer reach.
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Members are initialized in the order declared here, whatever order the constructor's list
    // has, so digitalProtocolMM1__ comes after the file names.
    std::string language__;
    track_type_t trackType__;
    int voltage__;
    int accessoryVoltage__;
    bool pureDigital__;
    bool middleRail__;
    signal_system_t signalSystem__;
    int minPWM__;
    bool digitalProtocolDCC__;
    bool digitalProtocolMM2__;
    bool autoCorrectTurnouts__;
    bool demoEnabled__;
    bool autoAcquireDigitalAddress__;
    bool autoSetTrain__;
    int occDCThStop__;
    int occDigiTh__;
    int occACThOffset__;
    double occACThMultiplicator__;
    bool signalFadeEnabled__;
    double signalFadeIn__;
    double signalFadeOut__;
    double signalFadeWait__;
    bool signalBlockStateNotification__;
    int offsetMMAddrDetect__;
    bool currLimitSettingsVisible__;
    int dcPwmFrequency_Hz__;
    int ocurLimitBrickM_mA__;
    int ocurLimitBrickH_mA__;
    int ocurDlyLimit_s__;
    int ocurDlyStopHBridge_s__;
    bool noTurnouts__;
    int logLevel__;
    int showPlugs__;
    settings_file_source_t backupSource__;
    settings_file_source_t restoreSource__;
    std::string backupFileName__;
    std::string restoreFileName__;
    settings_file_source_t updateSource__;
    std::string updateFileName__;
    bool digitalProtocolMM1__;
    bool detectedMuxOrPsAndBrickM__;
    bool detectedMuxOrPsAndBrickH__;
};

} // namespace norvane

#endif
