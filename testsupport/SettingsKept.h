/*
 * Takes a snapshot of the shared settings record on construction and writes it back on
 * destruction, so a scope is all a test needs to undo its changes. The nested record does both
 * halves: its constructor reads through the getters, its restore() writes through the matching
 * setters. The snapshot must therefore be made before the first change, and what is changed before
 * it stays changed. Objects in nested scopes unwind correctly: if the outer one saw voltage 16 and
 * the inner one 18, the inner puts back 18 and then the outer 16.
 */
#ifndef NORVANE_TESTSUPPORT_SETTINGSKEPT_H
#define NORVANE_TESTSUPPORT_SETTINGSKEPT_H

#include <string>

#include "template/Settings.h"

namespace norvane {
namespace testsupport {

// Puts the process's settings record back as it was when this was made, so
// that a test changing settings leaves none of it to the next test of the
// process. (The MM1 protocol flag cannot be read, so it is not kept.)
class SettingsKept {
public:
    // The snapshot is read through settings__, so that pointer has to be set first; the order in
    // which the two members are declared ensures it.
    SettingsKept() : settings__(Settings::getInstance()), kept__(*settings__) {}
    // Runs on every way out of the scope, also when a failed ASSERT returns early from the test
    // body.
    ~SettingsKept() { kept__.restore(*settings__); }

    // A copy would restore the same snapshot a second time when it ends, and could so undo changes
    // made after the first restore.
    SettingsKept(const SettingsKept&) = delete;
    SettingsKept& operator=(const SettingsKept&) = delete;

private:
    // A setting takes part only if it appears three times: as a member, in the constructor and in
    // restore(). One left out of restore() is read but silently leaks into the next test.
    struct Values {
        explicit Values(const Settings& s)
            : language(s.getLanguage()), trackType(s.getTrackType()), voltage(s.getVoltage()),
              accessoryVoltage(s.getAccessoryVoltage()), pureDigital(s.isPureDigital()),
              middleRail(s.isMiddleRail()), signalSystem(s.getSignalSystem()), minPwm(s.getMinPwm()),
              dcc(s.isDigitalProtocolDcc()), mm2(s.isDigitalProtocolMm2()),
              autoCorrectTurnouts(s.isAutoCorrectTurnouts()), demo(s.getDemoEnabled()),
              autoAcquireDigitalAddress(s.isAutoAcquireDigitalAddress()), autoSetTrain(s.isAutoSetTrain()),
              occDcThStop(s.getOccDcThStop()), occDigiTh(s.getOccDigiTh()), occAcThOffset(s.getOccAcThOffset()),
              occAcThMultiplicator(s.getOccAcThMultiplicator()), signalFade(s.isSignalFadeEnabled()),
              signalFadeIn(s.getSignalFadeIn()), signalFadeOut(s.getSignalFadeOut()),
              signalFadeWait(s.getSignalFadeWait()),
              signalBlockStateNotification(s.isSignalBlockStateNotificationEnabled()),
              offsetMMAddrDetect(s.getOffsetMMAddrDetect()),
              currentLimitingVisible(s.isCurrentLimitingSettingsVisible()),
              dcPwmFrequency(s.getDcPwmFrequency_Hz()), ocurLimitM(s.getOcurLimitBrickM_mA()),
              ocurLimitH(s.getOcurLimitBrickH_mA()), ocurDelayLimit(s.getOcurDelayLimit_s()),
              ocurDelayStop(s.getOcurDelayStopHBrigde_s()), noTurnouts(s.isNoTurnouts()),
              logLevel(s.getLogLevel()), showPlugs(s.getShowPlugs()), backupSource(s.getBackupSource()),
              restoreSource(s.getRestoreSource()), backupFileName(s.getBackupFileName()),
              restoreFileName(s.getRestoreFileName()), updateSource(s.getUpdateSource()),
              updateFileName(s.getUpdateFileName()), detectedM(s.isDetectedMuxOrPsAndBrickM()),
              detectedH(s.isDetectedMuxOrPsAndBrickH())
        {
        }

        // Writes every member back, whether the test changed it or not. The setters run one after
        // another, so code reading the record meanwhile can find some settings restored and others
        // not yet.
        void restore(Settings& s) const
        {
            s.setLanguage(language);
            s.setTrackType(trackType);
            s.setVoltage(voltage);
            s.setAccessoryVoltage(accessoryVoltage);
            s.setPureDigital(pureDigital);
            s.setMiddleRail(middleRail);
            s.setSignalSystem(signalSystem);
            s.setMinPwm(minPwm);
            s.setDigitalProtocolDcc(dcc);
            s.setDigitalProtocolMm2(mm2);
            s.setAutoCorrectTurnouts(autoCorrectTurnouts);
            s.setDemoEnabled(demo);
            s.setAutoAcquireDigitalAddress(autoAcquireDigitalAddress);
            s.setAutoSetTrain(autoSetTrain);
            s.setOccDcThStop(occDcThStop);
            s.setOccDigiTh(occDigiTh);
            s.setOccAcThOffset(occAcThOffset);
            s.setOccAcThMultiplicator(occAcThMultiplicator);
            s.setSignalFadeEnabled(signalFade);
            s.setSignalFadeIn(signalFadeIn);
            s.setSignalFadeOut(signalFadeOut);
            s.setSignalFadeWait(signalFadeWait);
            s.setSignalBlockStateNotification(signalBlockStateNotification);
            s.setOffsetMMAddrDetect(offsetMMAddrDetect);
            s.setCurrentLimitingSettingsVisible(currentLimitingVisible);
            s.setDcPwmFrequency_Hz(dcPwmFrequency);
            s.setOcurLimitBrickM_mA(ocurLimitM);
            s.setOcurLimitBrickH_mA(ocurLimitH);
            s.setOcurDelayLimit_s(ocurDelayLimit);
            s.setOcurDelayStopHBrigde_s(ocurDelayStop);
            s.setNoTurnouts(noTurnouts);
            s.setLogLevel(logLevel);
            s.setShowPlugs(showPlugs);
            s.setBackupSource(backupSource);
            s.setRestoreSource(restoreSource);
            s.setBackupFileName(backupFileName);
            s.setRestoreFileName(restoreFileName);
            s.setUpdateSource(updateSource);
            s.setUpdateFileName(updateFileName);
            s.setDetectedMuxOrPsAndBrickM(detectedM);
            s.setDetectedMuxOrPsAndBrickH(detectedH);
        }

        // The texts are copies of their own, so they keep the old value when the test sets a new
        // one.
        std::string language;
        track_type_t trackType;
        int voltage;
        int accessoryVoltage;
        bool pureDigital;
        bool middleRail;
        int signalSystem;
        int minPwm;
        bool dcc;
        bool mm2;
        bool autoCorrectTurnouts;
        bool demo;
        bool autoAcquireDigitalAddress;
        bool autoSetTrain;
        int occDcThStop;
        int occDigiTh;
        int occAcThOffset;
        double occAcThMultiplicator;
        bool signalFade;
        // Fractions need the double: an int member would turn 0.5 into 0 on the way back.
        double signalFadeIn;
        double signalFadeOut;
        double signalFadeWait;
        bool signalBlockStateNotification;
        int offsetMMAddrDetect;
        bool currentLimitingVisible;
        // This and the next four carry their units only in the accessor names: _Hz here, _mA for
        // the two limits, _s for the two delays.
        int dcPwmFrequency;
        int ocurLimitM;
        int ocurLimitH;
        int ocurDelayLimit;
        int ocurDelayStop;
        bool noTurnouts;
        int logLevel;
        int showPlugs;
        int backupSource;
        int restoreSource;
        std::string backupFileName;
        std::string restoreFileName;
        int updateSource;
        std::string updateFileName;
        bool detectedM;
        bool detectedH;
    };

    // Not owned. Must stay declared above kept__, since members are initialised in the order of
    // their declaration.
    Settings* settings__;
    Values kept__;
};

} // namespace testsupport
} // namespace norvane

#endif
