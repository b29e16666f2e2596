/*
 * Checks the process-wide settings record: its defaults, the ranges its setters enforce, the
 * values it derives on reading, and that each tested accessor pair has a field of its own. All
 * tests reach the same record through settings(), and what one test stores is still there for the
 * next. Each test therefore sets the values it depends on first, and the defaults are examined in
 * a separate process.
 */
#include "template/Settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

using norvane::Settings;
using namespace norvane;

namespace {

// Hands out the one shared record, so a change made through any call shows in all later ones.
Settings* settings()
{
    return Settings::getInstance();
}

// Compares the record with the expected defaults in one chain, so a single deviating value makes
// the whole answer false. The default minimum PWM of -1 lies outside the range setMinPwm()
// accepts; once a test has set it, that setter cannot bring the default back.
bool hasDefaults(const Settings& s)
{
    return s.getLanguage().empty() && s.getTrackType() == TRACK_TYPE_Z && s.getVoltage() == 8 &&
           s.getAccessoryVoltage() == 8 && !s.isPureDigital() && !s.isMiddleRail() &&
           s.getSignalSystem() == SIGNAL_SYSTEM_GERMAN && s.getMinPwm() == -1 && !s.isDigitalProtocolDcc() &&
           !s.isDigitalProtocolMm2() && !s.isAutoCorrectTurnouts() && !s.getDemoEnabled() &&
           !s.isAutoAcquireDigitalAddress() && !s.isAutoSetTrain() && s.getOccDcThStop() == 0 &&
           s.getOccDigiTh() == 0 && s.getOccAcThOffset() == 0 && s.getOccAcThMultiplicator() == 0.0 &&
           !s.isSignalFadeEnabled() && s.getSignalFadeIn() == 0.0 && s.getSignalFadeOut() == 0.0 &&
           s.getSignalFadeWait() == 0.0 && !s.isSignalBlockStateNotificationEnabled() &&
           s.getOffsetMMAddrDetect() == 0 && !s.isCurrentLimitingSettingsVisible() && s.getDcPwmFrequency_Hz() == 0 &&
           s.getOcurLimitBrickM_mA() == 0 && s.getOcurLimitBrickH_mA() == 0 && s.getOcurDelayLimit_s() == 0 &&
           s.getOcurDelayStopHBrigde_s() == 0 && !s.isNoTurnouts() && s.getLogLevel() == 0 && s.getShowPlugs() == 0 &&
           s.getBackupSource() == SETTINGS_FILE_SOURCE_MICROSD &&
           s.getRestoreSource() == SETTINGS_FILE_SOURCE_MICROSD && s.getBackupFileName().empty() &&
           s.getRestoreFileName().empty() && s.getUpdateSource() == SETTINGS_FILE_SOURCE_UPLOAD &&
           s.getUpdateFileName().empty() && !s.isDetectedMuxOrPsAndBrickM() && !s.isDetectedMuxOrPsAndBrickH() &&
           !s.initialized() && !s.isAcPowerModeUsed();
}

// The record is made once per process; a fresh process (not a fork of this
// one, whose record other tests may have changed) shows the defaults.
TEST(SettingsDeathTest, ANewRecordHoldsTheDefaults)
{
    // In this style the child process starts the test binary again and runs this test from its
    // beginning, instead of continuing from a copy of the current memory.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report back only by its exit code: 0 stands for matching defaults, 1 for any
    // difference.
    EXPECT_EXIT(std::exit(hasDefaults(*settings()) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(SettingsTest, AccessoryVoltageMinimumPwmAndOvercurrentDelaysKeepTheirRanges)
{
    struct Case {
        int value;
        bool stored;
    };
    const Case cases[] = {{-1, false}, {0, true}, {24, true}, {25, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Stores a known valid value first. A refused value must leave this 12 standing, while an
        // accepted one replaces it; 0 and 24 are the last values accepted on either side.
        settings()->setAccessoryVoltage(12);
        settings()->setAccessoryVoltage(c.value);
        EXPECT_EQ(settings()->getAccessoryVoltage(), c.stored ? c.value : 12);
    }

    // The bricks get the overcurrent delays in milliseconds: no value whose
    // milliseconds, or the sum of both, would leave an int is kept.
    const Case delayCases[] = {{-1, false}, {0, true}, {20, true}, {21, false}, {3000000, false}, {INT_MAX, false}};
    // With 20 s as the upper bound both delays together reach at most 40000 ms. 3000000 s would be
    // 3000000000 ms, more than the 2147483647 a 32-bit int can hold.
    for (const Case& c : delayCases) {
        SCOPED_TRACE(c.value);
        // The two starting values differ, so a refusal that left one delay with the other's value
        // would show.
        settings()->setOcurDelayLimit_s(5);
        settings()->setOcurDelayStopHBrigde_s(6);
        settings()->setOcurDelayLimit_s(c.value);
        settings()->setOcurDelayStopHBrigde_s(c.value);
        EXPECT_EQ(settings()->getOcurDelayLimit_s(), c.stored ? c.value : 5);
        EXPECT_EQ(settings()->getOcurDelayStopHBrigde_s(), c.stored ? c.value : 6);
    }

    const Case pwmCases[] = {{-1, false}, {0, true}, {1000, true}, {1001, false}};
    for (const Case& c : pwmCases) {
        SCOPED_TRACE(c.value);
        // This setter reports its outcome, 0 when stored and -1 when refused, so both the return
        // value and the stored value are checked. The starting value has to be accepted, or the
        // comparison with 500 would mean nothing.
        ASSERT_EQ(settings()->setMinPwm(500), 0);
        EXPECT_EQ(settings()->setMinPwm(c.value), c.stored ? 0 : -1);
        EXPECT_EQ(settings()->getMinPwm(), c.stored ? c.value : 500);
    }
}

TEST(SettingsTest, InitializedAndStandardElementLengthFollowTheTrackType)
{
    // The default record, with track type Z and a minimum PWM of -1, does not count as
    // initialized, so both are given valid values here.
    settings()->setTrackType(TRACK_TYPE_H0);
    ASSERT_EQ(settings()->setMinPwm(300), 0);
    EXPECT_TRUE(settings()->initialized());
    EXPECT_EQ(settings()->getStandardElementLengthInMm(), 180);

    // The minimum PWM stays at 300; changing the track type alone is enough to turn the answer
    // back to false.
    settings()->setTrackType(TRACK_TYPE_UNKNOWN);
    EXPECT_FALSE(settings()->initialized());

    struct Case {
        // Held as a plain int so that the table can also carry 8 and -3, which have no enumerator.
        int type;
        int length;
    };
    // Types outside the enumerators are stored unchecked and measure like H0.
    const Case cases[] = {{TRACK_TYPE_UNKNOWN, 180}, {TRACK_TYPE_Z, 110}, {TRACK_TYPE_N, 120},
                          {TRACK_TYPE_TT, 150},      {TRACK_TYPE_H0, 180}, {TRACK_TYPE_0, 360},
                          {TRACK_TYPE_1, 600},       {TRACK_TYPE_G, 900}, {8, 180},
                          {-3, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        settings()->setTrackType(static_cast<track_type_t>(c.type));
        EXPECT_EQ(settings()->getTrackType(), c.type);
        EXPECT_EQ(settings()->getStandardElementLengthInMm(), c.length);
    }
}

TEST(SettingsTest, OccupancyMultiplicatorTakesAPercentageOrAFactor)
{
    // 150 is taken as a percentage and divided by 100, while 0.37 below is taken as a factor and
    // kept. The cases do not fix where between the two the reading changes.
    settings()->setOccAcThMultiplicator(150);
    EXPECT_DOUBLE_EQ(settings()->getOccAcThMultiplicator(), 1.5);
    settings()->setOccAcThMultiplicator(0.37);
    EXPECT_DOUBLE_EQ(settings()->getOccAcThMultiplicator(), 0.37);
    // A negative number is divided as well and keeps its sign: -5 / 100 = -0.05.
    settings()->setOccAcThMultiplicator(-5);
    EXPECT_DOUBLE_EQ(settings()->getOccAcThMultiplicator(), -0.05);
}

TEST(SettingsTest, SignalFadeTimesReadAsTruncatedMilliseconds)
{
    struct Case {
        double seconds;
        int milliseconds;
    };
    // Seconds times 1000, cut towards zero: 1.2345 s is 1234.5 ms and reads 1234, and -0.0015 s is
    // -1.5 ms and reads -1, where rounding down would give -2. 1e12 s is far outside an int, so
    // the result stops at the nearest limit. Not-a-number has no nearest limit and reads 0.
    const Case cases[] = {{0.75, 750},
                          {1.2345, 1234},
                          {-0.0015, -1},
                          {1e12, std::numeric_limits<int>::max()},
                          {-1e12, std::numeric_limits<int>::min()},
                          {std::nan(""), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        settings()->setSignalFadeIn(c.seconds);
        settings()->setSignalFadeOut(c.seconds);
        settings()->setSignalFadeWait(c.seconds);
        EXPECT_EQ(settings()->getSignalFadeInAsInt(), c.milliseconds);
        EXPECT_EQ(settings()->getSignalFadeOutAsInt(), c.milliseconds);
        EXPECT_EQ(settings()->getSignalFadeWaitAsInt(), c.milliseconds);
    }
    // The plain getters return the seconds as stored, fractions included. Three different values
    // show that the times are separate fields, which the loop above, giving all three the same
    // value, could not.
    settings()->setSignalFadeIn(0.5);
    settings()->setSignalFadeOut(1.5);
    settings()->setSignalFadeWait(2.5);
    EXPECT_EQ(settings()->getSignalFadeIn(), 0.5);
    EXPECT_EQ(settings()->getSignalFadeOut(), 1.5);
    EXPECT_EQ(settings()->getSignalFadeWait(), 2.5);
}

TEST(SettingsTest, AcPowerModeNeedsMiddleRailWithoutPureDigital)
{
    struct Case {
        bool middleRail;
        bool pureDigital;
        bool ac;
    };
    // All four combinations of the two flags; only middle rail on with pure digital off gives AC.
    const Case cases[] = {{false, false, false}, {false, true, false}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        settings()->setMiddleRail(c.middleRail);
        settings()->setPureDigital(c.pureDigital);
        // The message prints both flags as digits, so a failure with 10 means middle rail on and
        // pure digital off.
        EXPECT_EQ(settings()->isAcPowerModeUsed(), c.ac) << c.middleRail << c.pureDigital;
    }
}

// Each writer reaches its own field: distinct values everywhere, then all
// read back, so no pair of accessors shares or swaps a field.
TEST(SettingsTest, EveryWriterStoresIntoItsOwnField)
{
    // All values are written before the first one is read. A setter that hit a neighbour's field
    // would thus spoil a value that is still to be checked.
    Settings& s = *settings();
    s.setLanguage("en");
    s.setVoltage(16);
    s.setSignalSystem(SIGNAL_SYSTEM_SWISS);
    s.setOccDcThStop(11);
    s.setOccDigiTh(12);
    s.setOccAcThOffset(13);
    s.setOffsetMMAddrDetect(14);
    s.setDcPwmFrequency_Hz(15);
    s.setOcurLimitBrickM_mA(1600);
    s.setOcurLimitBrickH_mA(1700);
    // Both delays have to stay within 0 to 20, or the setter would ignore them and the old value
    // would be read back.
    s.setOcurDelayLimit_s(18);
    s.setOcurDelayStopHBrigde_s(19);
    s.setLogLevel(3);
    s.setShowPlugs(2);
    // Backup and update get the opposite of their defaults. With two enumerators for three fields,
    // two of them have to share a value: restore and update.
    s.setBackupSource(SETTINGS_FILE_SOURCE_UPLOAD);
    s.setRestoreSource(SETTINGS_FILE_SOURCE_MICROSD);
    s.setUpdateSource(SETTINGS_FILE_SOURCE_MICROSD);
    s.setBackupFileName("backup.tar");
    s.setRestoreFileName("restore.tar");
    s.setUpdateFileName("update.tar");
    // No read below belongs to this write; being done before all the reads, it would show up if it
    // changed one of the fields they check.
    s.setDigitalProtocolMm1(true);

    EXPECT_EQ(s.getLanguage(), "en");
    EXPECT_EQ(s.getVoltage(), 16);
    EXPECT_EQ(s.getSignalSystem(), SIGNAL_SYSTEM_SWISS);
    EXPECT_EQ(s.getOccDcThStop(), 11);
    EXPECT_EQ(s.getOccDigiTh(), 12);
    EXPECT_EQ(s.getOccAcThOffset(), 13);
    EXPECT_EQ(s.getOffsetMMAddrDetect(), 14);
    EXPECT_EQ(s.getDcPwmFrequency_Hz(), 15);
    EXPECT_EQ(s.getOcurLimitBrickM_mA(), 1600);
    EXPECT_EQ(s.getOcurLimitBrickH_mA(), 1700);
    EXPECT_EQ(s.getOcurDelayLimit_s(), 18);
    EXPECT_EQ(s.getOcurDelayStopHBrigde_s(), 19);
    EXPECT_EQ(s.getLogLevel(), 3);
    EXPECT_EQ(s.getShowPlugs(), 2);
    EXPECT_EQ(s.getBackupSource(), SETTINGS_FILE_SOURCE_UPLOAD);
    EXPECT_EQ(s.getRestoreSource(), SETTINGS_FILE_SOURCE_MICROSD);
    EXPECT_EQ(s.getUpdateSource(), SETTINGS_FILE_SOURCE_MICROSD);
    EXPECT_EQ(s.getBackupFileName(), "backup.tar");
    EXPECT_EQ(s.getRestoreFileName(), "restore.tar");
    EXPECT_EQ(s.getUpdateFileName(), "update.tar");

    // Values beyond the enumerators are stored unchecked and read back as given.
    s.setSignalSystem(7);
    s.setUpdateSource(9);
    EXPECT_EQ(s.getSignalSystem(), 7);
    EXPECT_EQ(s.getUpdateSource(), 9);

    // Pairs a setter with its getter as member pointers, so that one loop can run the same check
    // over all the flags in the table.
    struct Flag {
        void (Settings::*set)(bool);
        bool (Settings::*get)() const;
    };
    const Flag flags[] = {
        {&Settings::setPureDigital, &Settings::isPureDigital},
        {&Settings::setMiddleRail, &Settings::isMiddleRail},
        {&Settings::setDigitalProtocolDcc, &Settings::isDigitalProtocolDcc},
        {&Settings::setDigitalProtocolMm2, &Settings::isDigitalProtocolMm2},
        {&Settings::setAutoCorrectTurnouts, &Settings::isAutoCorrectTurnouts},
        {&Settings::setDemoEnabled, &Settings::getDemoEnabled},
        {&Settings::setAutoAcquireDigitalAddress, &Settings::isAutoAcquireDigitalAddress},
        {&Settings::setAutoSetTrain, &Settings::isAutoSetTrain},
        {&Settings::setSignalFadeEnabled, &Settings::isSignalFadeEnabled},
        {&Settings::setSignalBlockStateNotification, &Settings::isSignalBlockStateNotificationEnabled},
        {&Settings::setCurrentLimitingSettingsVisible, &Settings::isCurrentLimitingSettingsVisible},
        {&Settings::setNoTurnouts, &Settings::isNoTurnouts},
        {&Settings::setDetectedMuxOrPsAndBrickM, &Settings::isDetectedMuxOrPsAndBrickM},
        {&Settings::setDetectedMuxOrPsAndBrickH, &Settings::isDetectedMuxOrPsAndBrickH},
    };
    const size_t count = sizeof(flags) / sizeof(flags[0]);
    // Each round turns on exactly one flag and turns off the rest. If flags 0 and 1 shared a
    // field, round 0 would write true and then false into it, and flag 0 would read false where
    // true is expected.
    for (size_t on = 0; on < count; ++on) {
        for (size_t i = 0; i < count; ++i) {
            const Flag& flag = flags[i];
            (s.*flag.set)(i == on);
        }
        // Reads in a loop of its own, after all writes of the round; checking each flag right
        // after its own write would miss damage done by a later setter.
        for (size_t i = 0; i < count; ++i) {
            const Flag& flag = flags[i];
            EXPECT_EQ((s.*flag.get)(), i == on) << "flag " << i << " with flag " << on << " set";
        }
    }
}

} // namespace
