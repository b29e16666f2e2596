/*
 * Checks what managerInterpreter does with a setting: which field of the shared Settings record
 * its subtype writes, and how many change notifications it leaves on the setting. The tests build
 * a setting with makeSetting, apply it, then read the record back and drain the queue with
 * takeNotifications. The record and the logger are single instances that keep their values from
 * test to test, so each test first puts the fields it compares into a known state. Applying a
 * setting twice separates settings that notify on every call from those that notify only on a
 * difference.
 */
#include <gtest/gtest.h>

#include <functional>

#include "railroad/tests/TestSettings.h"
#include "testsupport/CapturedOutput.h"
#include "tools/CLogger.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testsettings;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

const int TEXT = 3;
const int NUMBER = 10;
const int DECIMAL = 11;

// The numbers are the notifications expected from two applications of one value: none, one for the
// call that changed the record, or one for each call. The table test compares the queue size with
// them directly, so they must stay counts.
enum queue_t { QUEUE_NO = 0, QUEUE_ON_CHANGE = 1, QUEUE_ALWAYS = 2 };

Settings* record()
{
    return Settings::getInstance();
}

// Applies the setting twice and gives the notifications both calls queued.
std::vector<InternalNotification> applyTwice(SettingsView& setting)
{
    // The second call meets a record that already holds the value, if the setter took it. A
    // setting that compares first is then silent, one that notifies unconditionally queues again.
    EXPECT_TRUE(setting.managerInterpreter());
    EXPECT_TRUE(setting.managerInterpreter());
    return takeNotifications(setting);
}

} // namespace

TEST(SettingsInterpreterTest, IntegerSettingsReachTheRecordAndQueueAsTheManagersNeed)
{
    // Subtype 40 goes from 100 to 250: the first call finds a difference and queues, the second
    // finds 250 and does not, which makes 1. Subtype 12 goes from 14 to 16 and queues on both
    // calls, which makes 2. Subtype 54 is stored as a whole number of hundredths, so 150 reads
    // back as 1.5.
    struct Case {
        int subtype;
        int before; // applied first, so that the record differs
        int value;
        std::function<bool()> applied;
        queue_t queue;
    } cases[] = {
        {1, 1, 4, [] { return record()->getTrackType() == TRACK_TYPE_H0; }, QUEUE_NO},
        {2, 0, 1, [] { return record()->isNoTurnouts(); }, QUEUE_NO},
        {3, 1, 0, [] { return !record()->getDemoEnabled(); }, QUEUE_NO},
        {12, 14, 16, [] { return record()->getVoltage() == 16; }, QUEUE_ALWAYS},
        {13, 0, 1, [] { return record()->getSignalSystem() == SIGNAL_SYSTEM_SWISS; }, QUEUE_ON_CHANGE},
        {14, 0, 1, [] { return record()->isDigitalProtocolDcc(); }, QUEUE_NO},
        {16, 0, 1, [] { return record()->isDigitalProtocolMm2(); }, QUEUE_NO},
        {30, 0, 1, [] { return record()->getBackupSource() == 1; }, QUEUE_NO},
        {33, 0, 1, [] { return record()->getRestoreSource() == 1; }, QUEUE_NO},
        {40, 100, 250, [] { return record()->getMinPwm() == 250; }, QUEUE_ON_CHANGE},
        {41, 0, 1, [] { return record()->isPureDigital(); }, QUEUE_ON_CHANGE},
        {42, 1, 0, [] { return record()->getUpdateSource() == 0; }, QUEUE_NO},
        {44, 0, 1, [] { return record()->isMiddleRail(); }, QUEUE_ON_CHANGE},
        {45, 12, 16, [] { return record()->getAccessoryVoltage() == 16; }, QUEUE_ALWAYS},
        {46, 0, 1, [] { return record()->isAutoAcquireDigitalAddress(); }, QUEUE_NO},
        {48, 0, 1, [] { return record()->isAutoSetTrain(); }, QUEUE_NO},
        {50, 1, 30, [] { return record()->getOccDcThStop() == 30; }, QUEUE_ON_CHANGE},
        {51, 1, 31, [] { return record()->getOccDigiTh() == 31; }, QUEUE_ON_CHANGE},
        {52, 0, 1, [] { return record()->getShowPlugs() == 1; }, QUEUE_NO},
        {53, 1, 32, [] { return record()->getOccAcThOffset() == 32; }, QUEUE_ON_CHANGE},
        {54, 100, 150, [] { return record()->getOccAcThMultiplicator() == 1.5; }, QUEUE_ON_CHANGE},
        {56, 0, 1, [] { return record()->isAutoCorrectTurnouts(); }, QUEUE_NO},
        {57, 0, 1, [] { return record()->isSignalFadeEnabled(); }, QUEUE_NO},
        {61, 0, 1, [] { return record()->isSignalBlockStateNotificationEnabled(); }, QUEUE_ON_CHANGE},
        {62, 1, 9, [] { return record()->getOffsetMMAddrDetect() == 9; }, QUEUE_ALWAYS},
        {63, 0, 1, [] { return record()->isCurrentLimitingSettingsVisible(); }, QUEUE_NO},
        {64, 50, 5000, [] { return record()->getDcPwmFrequency_Hz() == 5000; }, QUEUE_ALWAYS},
        {65, 250, 500, [] { return record()->getOcurLimitBrickM_mA() == 500; }, QUEUE_ALWAYS},
        {66, 1500, 2000, [] { return record()->getOcurLimitBrickH_mA() == 2000; }, QUEUE_ALWAYS},
        {67, 1, 5, [] { return record()->getOcurDelayLimit_s() == 5; }, QUEUE_ALWAYS},
        {68, 1, 6, [] { return record()->getOcurDelayStopHBrigde_s() == 6; }, QUEUE_ALWAYS},
    };
    for (const Case& c : cases) {
        // Applying the starting value makes the later change a real one, whatever an earlier test
        // left in the record. Its own notifications are drained here, or they would be added to
        // the count below.
        std::unique_ptr<SettingsView> setting = makeSetting({"s", 7, c.subtype, NUMBER, 6, c.before});
        setting->managerInterpreter();
        takeNotifications(*setting);

        setting->setPar("intValue", c.value);
        std::vector<InternalNotification> queued = applyTwice(*setting);
        EXPECT_TRUE(c.applied()) << c.subtype;
        // A wrong count ends the whole test at this subtype, while the checks around it only
        // record a failure and go on.
        ASSERT_EQ(queued.size(), static_cast<size_t>(c.queue)) << c.subtype;
        for (const InternalNotification& notification : queued) {
            EXPECT_EQ(notification.getInId(), INTERNAL_NOTIFICATION_ACTION_SETTING_CHANGED) << c.subtype;
            EXPECT_TRUE(notification.getIds().empty()) << c.subtype;
        }
    }
}

TEST(SettingsInterpreterTest, TextAndDecimalSettingsReachTheRecordWithoutNotification)
{
    struct Case {
        int subtype;
        int parameterType;
        const char* text;
        double real;
        std::function<bool()> applied;
    } cases[] = {
        {6, TEXT, "en", 0, [] { return record()->getLanguage() == "en"; }},
        {31, TEXT, "RUVO_backup", 0, [] { return record()->getBackupFileName() == "RUVO_backup"; }},
        {34, TEXT, "RUVO_restore", 0, [] { return record()->getRestoreFileName() == "RUVO_restore"; }},
        {39, TEXT, "RUVO_update", 0, [] { return record()->getUpdateFileName() == "RUVO_update"; }},
        {58, DECIMAL, "", 0.4, [] { return record()->getSignalFadeIn() == 0.4; }},
        {59, DECIMAL, "", 0.6, [] { return record()->getSignalFadeOut() == 0.6; }},
        {60, DECIMAL, "", 1.2, [] { return record()->getSignalFadeWait() == 1.2; }},
    };
    for (const Case& c : cases) {
        // Only the slot that belongs to the value kind is filled with something meaningful: the
        // decimal rows carry an empty text, the text rows a zero.
        std::unique_ptr<SettingsView> setting = makeSetting({"s", 7, c.subtype, c.parameterType, 1, -1, c.real, c.text});
        EXPECT_TRUE(applyTwice(*setting).empty()) << c.subtype;
        EXPECT_TRUE(c.applied()) << c.subtype;
    }
}

TEST(SettingsInterpreterTest, ChangeTestsCompareBeforeTheSetterDecides)
{
    // Pure digital 2 against a record holding true: 1 differs from 2, so it
    // queues on every call, and the record stays true.
    record()->setPureDigital(true);
    // The record can hold only true or false, which reads back as 1 or 0, so a stored 2 can never
    // become equal to it.
    std::unique_ptr<SettingsView> pureDigital = makeSetting({"pureDigital", 7, 41, 13, 6, 2});
    EXPECT_EQ(applyTwice(*pureDigital).size(), 2u);
    EXPECT_TRUE(record()->isPureDigital());

    // Values the setters refuse leave the record and are still notified.
    record()->setAccessoryVoltage(12);
    std::unique_ptr<SettingsView> accessoryVoltage = makeSetting({"accessoryVoltage", 3, 45, NUMBER, 6, 30});
    EXPECT_EQ(applyTwice(*accessoryVoltage).size(), 2u);
    EXPECT_EQ(record()->getAccessoryVoltage(), 12);

    record()->setMinPwm(100);
    // In the table above this subtype queues once for two calls. Here the refused 2000 leaves 100
    // in the record, so the second call sees the same difference again and the count is 2.
    std::unique_ptr<SettingsView> minPwm = makeSetting({"minPwm", 3, 40, NUMBER, 2, 2000});
    EXPECT_EQ(applyTwice(*minPwm).size(), 2u);
    EXPECT_EQ(record()->getMinPwm(), 100);
}

TEST(SettingsInterpreterTest, OnlyTheAcceptedValueIsApplied)
{
    record()->setVoltage(12);
    std::unique_ptr<SettingsView> voltage = makeSetting({"voltage", 7, 12, NUMBER, 6, 14});
    Json::Value edit;
    edit["value"] = "18";
    // The edit is only kept as a request next to the current value. The voltage therefore goes
    // from 12 to 14 on the first application, and to 18 only after acceptChange has made the
    // request current.
    voltage->unview(edit);
    voltage->managerInterpreter();
    EXPECT_EQ(record()->getVoltage(), 14);
    voltage->acceptChange();
    voltage->managerInterpreter();
    EXPECT_EQ(record()->getVoltage(), 18);
}

TEST(SettingsInterpreterTest, LogLevelSwitchesBetweenOffAndBasic)
{
    tools::CLogger* logger = tools::CLogger::getInstance();
    // A setting of 5 gives the same basic level as 1, so the number acts as a switch and not as a
    // level. The order also covers switching the log off and on again.
    struct Case {
        int value;
        tools::log_level_t level;
    } cases[] = {{5, tools::LOG_LEVEL_BASIC}, {0, tools::LOG_LEVEL_OFF}, {1, tools::LOG_LEVEL_BASIC}};
    for (const Case& c : cases) {
        std::unique_ptr<SettingsView> logLevel = makeSetting({"logLevel", 7, 4, NUMBER, 6, c.value});
        std::string log = capturedOutput([&] { EXPECT_TRUE(logLevel->managerInterpreter()); });
        EXPECT_EQ(logger->getLogLevel(), c.level) << c.value;
        // The test line is expected in the output exactly when the new level lets it through,
        // which shows that the level is set before the line is logged.
        EXPECT_EQ(contains(log, "testloglevel"), c.level != tools::LOG_LEVEL_OFF) << c.value;
        EXPECT_FALSE(logLevel->hasNotifications());
    }
    // The logger is shared by the whole test program, so it is left at the basic level for tests
    // that look for log lines.
    logger->setLogLevel(tools::LOG_LEVEL_BASIC);
}

TEST(SettingsInterpreterTest, SubtypesWithoutRecordFieldChangeNothing)
{
    record()->setVoltage(12);
    record()->setTrackType(TRACK_TYPE_N);
    // The list mixes negative and zero, gaps between handled subtypes and numbers beyond the last
    // one. The applied value 7 differs from the 12 volts set above, so a stray write to the
    // voltage would show.
    for (int subtype : {-1, 0, 5, 7, 11, 18, 20, 29, 32, 47, 55, 69, 1000}) {
        std::unique_ptr<SettingsView> setting = makeSetting({"s", 7, subtype, NUMBER, 6, 7});
        EXPECT_TRUE(applyTwice(*setting).empty()) << subtype;
        EXPECT_EQ(record()->getVoltage(), 12) << subtype;
        EXPECT_EQ(record()->getTrackType(), TRACK_TYPE_N) << subtype;
    }
}
