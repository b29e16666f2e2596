// The commands of the settings pages, the Wi-Fi settings and the password
// reset: which programs run with which arguments, what the browsers are
// told, and that browsers are served while a program runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/tests/WebManagerRig.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::Settings;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using norvane::testsupport::TempFolder;
using norvane::testsupport::WebsocketTestClient;

namespace {

// Every command is one recording script: it appends its name and each
// argument in brackets as one line to "runs", and exits with the status
// found in "status-<name>" (0 without one; "hang" makes it wait for ever).
std::string commandConfig(TempFolder& folder, const std::string& extra = "")
{
    // The run is recorded before the status is looked up, so a program that hangs still leaves its
    // line in "runs". The brackets show where one argument ends: "a b" passed whole gives [a b],
    // split it would give [a] [b]. With no status file, cat prints nothing and the script exits
    // with 0. The exec lets sleep take over the script's own process, so ending that process ends
    // the wait.
    std::string script = folder.script(
        "record.sh", "name=$1\nshift\nline=$name\nfor a in \"$@\"; do line=\"$line [$a]\"; done\necho \"$line\" >> " +
                         folder.file("runs") + "\nstatus=$(cat " + folder.file("status-") +
                         "$name 2>/dev/null)\n[ \"$status\" = hang ] && exec sleep 600\nexit ${status:-0}\n");
    std::string config;
    // The program's name is a fixed first argument of the shared script; what the web manager
    // appends comes after it. A backup of b.sql thus shows up as "backup [b.sql]".
    for (const char* name : {"shutdown", "backup", "restore", "remove_backup", "update", "wifi_password",
                             "wifi_name", "reset_password"}) {
        config += std::string(name) + "_command = " + script + " " + name + "\n";
    }
    return config + extra;
}

// Drives the settings handler directly and observes it from three sides: the lines the programs
// leave in "runs", the frames the browser gets and the messages queued for other managers. Each of
// these looks takes away what it returns, so a check covers only what happened since the one
// before, and the order of checks matters.
class WebManagerSettingsRequestsTest : public ::testing::Test {
protected:
    // The rig reads its configuration while it is built, so the script folder has to exist first.
    // Members are built in the order of their declaration, which puts commands before rig.
    WebManagerSettingsRequestsTest() : commands(), rig(commandConfig(commands)) {}

    void SetUp() override
    {
        rig.startUp();
        browser = &rig.connectServed();
        // Drops the messages sent during start-up, so that a test finds only those its own
        // requests cause.
        rig.peers.received();
    }

    void TearDown() override
    {
        // The settings are one instance for the whole process; names, source or voltage left here
        // would carry over into the next test.
        Settings* settings = Settings::getInstance();
        settings->setBackupFileName("");
        settings->setRestoreFileName("");
        settings->setUpdateFileName("");
        settings->setUpdateSource(norvane::SETTINGS_FILE_SOURCE_MICROSD);
        settings->setVoltage(0);
    }

    // The request as the browser sent it, handled; then turns until every
    // program and pause is over.
    Json::Value request(const std::string& text)
    {
        // The handler changes the page in place, for example setting a start flag back to "0". The
        // changed copy is returned so that tests can look at it.
        Json::Value handled = parsedJson(text);
        rig.web->processWebRequestSettings__(handled);
        settle();
        return handled;
    }

    // Idle means that nothing runs and nothing waits. The number of turns is limited, so a program
    // that never ends makes the expectation fail instead of blocking the test.
    void settle() { EXPECT_TRUE(rig.turnUntil([&] { return rig.web->systemCommands__.idle(); })); }

    // What the browser got since the last look.
    std::vector<Json::Value> news()
    {
        // One more turn lets frames still waiting in the web manager reach the browser before its
        // texts are read.
        rig.turn();
        std::vector<Json::Value> frames = WebManagerRig::frames(*browser, seen);
        seen = browser->texts().size();
        return frames;
    }

    // The ids of the notifications among the news, with their types.
    std::vector<std::pair<int, int>> notifications()
    {
        std::vector<std::pair<int, int>> shown;
        for (const Json::Value& frame : news()) {
            // A fresh state arrives as an array, which cannot be indexed by a member name, hence
            // the check for an object first. Frames other than notifications are dropped here and
            // do not show up in a later news().
            if (frame.isObject() && frame["target"] == "notifications") {
                shown.emplace_back(frame["id"].asInt(), frame["type"].asInt());
            }
        }
        return shown;
    }

    std::string runs()
    {
        std::string text = commands.read("runs");
        // Emptying the file makes the next call return only later runs.
        commands.write("runs", "");
        return text;
    }

    TempFolder commands;
    WebManagerRig rig;
    // Owned by the rig's list of browsers. The list holds pointers, so this address stays valid
    // when further browsers connect.
    WebsocketTestClient* browser = nullptr;
    // Starts behind the first text, the initial state that connectServed() waited for, so news()
    // begins with what the test causes.
    size_t seen = 1;
};

const int INFO = WEB_NOTIFICATION_TYPE_INFO;
const int ERROR = WEB_NOTIFICATION_TYPE_ERROR;

TEST_F(WebManagerSettingsRequestsTest, PageCommandsRunTheirProgramWithTheNamesAsSingleArgumentsAndReportTheStatus)
{
    // Quotes, a semicolon, blanks, a hash sign and a tab in one file name: the program must get
    // all of it unchanged as a single argument.
    const std::string hostile = "'; touch x #\" a\tb";
    struct Case {
        const char* request;
        std::string backupName;
        std::string restoreName;
        // Written to the status file and so the exit status of the program. For the backup 0 leads
        // to 11000036, 2 to 11000037, 3 to 11000038 and 9 to 11000039; for the restore 0 to
        // 11000031, 1 to 11000034, 2 to 11000033, 3 to 11000035 and 4 to 11000032.
        const char* backupStatus;
        const char* restoreStatus;
        // Empty where no program may start: with an empty file name, which is still reported as an
        // error, and with pages that are ignored silently, such as a number 1 in place of the text
        // "1", a restore value of "3", a parameter that is no object or an id that is a number.
        std::string runs;
        std::vector<std::pair<int, int>> shown;
    } const cases[] = {
        {R"({"id": "s6", "parameter": {"backupStart": {"value": "1"}, "restoreStart": {"value": "1"}}})", "b.sql",
         "RUVO_r.sql", "0", "0", "backup [b.sql]\nrestore [RUVO_r.sql] [1]\n", {{11000036, INFO}, {11000031, INFO}}},
        {R"({"id": "s6", "parameter": {"backupStart": {"value": "1"}}})", "", "", "0", "0", "", {{11000038, ERROR}}},
        {R"({"id": "s6", "parameter": {"backupStart": {"value": "1"}}})", "b", "", "3", "0", "backup [b]\n",
         {{11000038, ERROR}}},
        {R"({"id": "s6", "parameter": {"backupStart": {}}})", "b", "", "0", "0", "", {}},
        {R"({"id": "s6", "parameter": {"backupStart": {"value": "1"}}})", "b", "", "2", "0", "backup [b]\n",
         {{11000037, ERROR}}},
        {R"({"id": "s6", "parameter": {"backupStart": {"value": "1"}}})", "b", "", "9", "0", "backup [b]\n",
         {{11000039, ERROR}}},
        {R"({"id": "s6", "parameter": {"restoreStart": {"value": "1"}}})", "", "RUVO", "0", "3",
         "restore [RUVO] [1]\n", {{11000035, ERROR}}},
        {R"({"id": "s6", "parameter": {"restoreStart": {"value": "1"}}})", "", "RUVO", "0", "1",
         "restore [RUVO] [1]\n", {{11000034, ERROR}}},
        {R"({"id": "s6", "parameter": {"restoreStart": {"value": "1"}}})", "", "RUVO", "0", "2",
         "restore [RUVO] [1]\n", {{11000033, ERROR}}},
        {R"({"id": "s6", "parameter": {"restoreStart": {"value": "1"}}})", "", "RUVO", "0", "4",
         "restore [RUVO] [1]\n", {{11000032, ERROR}}},
        {R"({"id": "s6", "parameter": {"restoreStart": {"value": "1"}}})", "", "", "0", "0", "", {{11000032, ERROR}}},
        {R"({"id": "s6", "parameter": {"backupStart": {"value": "1"}, "restoreStart": {"value": "1"}}})",
         hostile, "RUVO" + hostile, "0", "0",
         "backup [" + hostile + "]\nrestore [RUVO" + hostile + "] [1]\n", {{11000036, INFO}, {11000031, INFO}}},
        {R"({"id": "s6", "parameter": {"backupStart": {"value": 1}, "restoreStart": {"value": "3"}}})", "b", "RUVO",
         "0", "0", "", {}},
        {R"({"id": "s6", "parameter": "backupStart"})", "b", "RUVO", "0", "0", "", {}},
        {R"({"id": 6, "parameter": {"backupStart": {"value": "1"}}})", "b", "RUVO", "0", "0", "", {}},
    };
    for (const Case& c : cases) {
        // Names and statuses are all set anew for each case, so no case depends on the one before.
        Settings::getInstance()->setBackupFileName(c.backupName);
        Settings::getInstance()->setRestoreFileName(c.restoreName);
        commands.write("status-backup", c.backupStatus);
        commands.write("status-restore", c.restoreStatus);
        Json::Value handled = request(c.request);
        EXPECT_EQ(runs(), c.runs) << c.request;
        EXPECT_EQ(notifications(), c.shown) << c.request;
        for (const char* flag : {"backupStart", "restoreStart"}) {
            // Some cases have a number as id or a text as parameter; the type checks keep those
            // from being indexed like objects. In the other cases a start flag still at "1" after
            // handling counts as a failure.
            if (handled["id"].isString() && handled["parameter"].isObject() && handled["parameter"][flag].isObject() &&
                handled["parameter"][flag]["value"] == "1") {
                ADD_FAILURE() << flag << " stays set: " << handled;
            }
        }
    }
    EXPECT_TRUE(commands.read("x").empty());
}

TEST_F(WebManagerSettingsRequestsTest, AnUpdatePassesFolderAndNameJoinedAndTellsWhetherItStarted)
{
    TempFolder sources;
    // Gives the commands again along with the upload folder, so the programs are still the
    // recording script. The folder's name contains a blank to show that folder and file name
    // arrive as one argument.
    ASSERT_EQ(sources.configure(commandConfig(commands, "upload_folder = /srv/up loads/\n")), 0);
    Settings::getInstance()->setUpdateSource(norvane::SETTINGS_FILE_SOURCE_UPLOAD);
    Settings::getInstance()->setUpdateFileName("RUVO 2.tar");
    const char* start = R"({"id": "s8", "parameter": {"updateStart": {"value": "1"}}})";
    Json::Value handled = request(start);
    EXPECT_EQ(handled["parameter"]["updateStart"]["value"], "0");
    EXPECT_EQ(runs(), "update [/srv/up loads/RUVO 2.tar]\n");
    // The first notification comes with every update that has a file name; the second depends on
    // the exit status, 11000021 for 0 and 11000022 for the 1 set below.
    EXPECT_EQ(notifications(), (std::vector<std::pair<int, int>>{{11000020, INFO}, {11000021, INFO}}));
    EXPECT_EQ(rig.web->openNotifications__.count("11000020"), 1u);

    commands.write("status-update", "1");
    request(start);
    EXPECT_EQ(notifications(), (std::vector<std::pair<int, int>>{{11000020, INFO}, {11000022, ERROR}}));

    Settings::getInstance()->setUpdateFileName("");
    request(start);
    // Only one line for two requests: it belongs to the update that failed with status 1. Without
    // a file name no program runs and 11000023 is the sole notification.
    EXPECT_EQ(runs(), "update [/srv/up loads/RUVO 2.tar]\n");
    EXPECT_EQ(notifications(), (std::vector<std::pair<int, int>>{{11000023, ERROR}}));
}

TEST_F(WebManagerSettingsRequestsTest, RemovingABackupClearsTheNameLogsAFailureAndSendsEveryBrowserAFreshState)
{
    Settings::getInstance()->setRestoreFileName("RUVO_old.sql");
    // The same flag starts a restore with "1" and removes the backup file with "2".
    const char* removal = R"({"id": "s6", "parameter": {"restoreStart": {"value": "2"}}})";
    Json::Value handled = request(removal);
    EXPECT_EQ(handled["parameter"]["restoreStart"]["value"], "0");
    EXPECT_EQ(handled["parameter"]["restoreFileName"]["value"], "");
    EXPECT_EQ(runs(), "remove_backup [RUVO_old.sql]\n");
    std::vector<Json::Value> sent = news();
    // A single frame that is an array, the form of an initial state, rather than a notification.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].isArray());

    commands.write("status-remove_backup", "1");
    // The name was emptied in the handled page only; the settings still hold RUVO_old.sql, so the
    // repeated request names the same file and its failure is logged with it.
    std::string log = capturedOutput([&] { request(removal); });
    EXPECT_TRUE(contains(log, "removing backup file RUVO_old.sql failed with status 1")) << log;
}

TEST_F(WebManagerSettingsRequestsTest, EveryShutdownPageRequestGoesBackAsItCameAfterTheShutdownWhenOneWasAsked)
{
    const std::string plain = R"({"id": "s5", "target": "system"})";
    request(plain);
    EXPECT_EQ(runs(), "");
    EXPECT_EQ(news(), std::vector<Json::Value>{parsedJson(plain)});

    const std::string shutdown = R"({"id": "s5", "parameter": {"shutdown": {"value": "1"}}})";
    long before = rig.slept;
    request(shutdown);
    // The pause passes on the test clock: slept adds up the microseconds of every wait, so six
    // seconds cost the test no real time.
    EXPECT_GE(rig.slept - before, 6000000) << "the pause after the shutdown command";
    EXPECT_EQ(runs(), "shutdown\n");
    std::vector<Json::Value> sent = news();
    // The order counts: first the notification of the shutdown, then the page itself, unchanged,
    // with its flag still at "1".
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["id"], 11000040);
    EXPECT_EQ(sent[1], parsedJson(shutdown));
}

TEST_F(WebManagerSettingsRequestsTest, ANewTrackVoltageGoesOnlyToObjectsWhoseVoltageChanges)
{
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_ACCESSORY, 20, R"({"voltage": {"value": 12}})");
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_ACCESSORY, 21, R"({"voltage": {"value": 16}})");
    // The two objects caused frames and perhaps messages of their own; both are cleared away so
    // that the checks below see only the effect of the voltage requests.
    news();
    rig.peers.received();
    Settings::getInstance()->setVoltage(12);
    // Takes the waiting messages and returns the object ids in them, checking on the way that each
    // is addressed to the plan manager.
    auto sentIds = [&] {
        std::vector<int> ids;
        for (const Json::Value& message : rig.peers.received()) {
            EXPECT_EQ(message["to"], MANAGER_TYPE_PLAN);
            ids.push_back(message["command"]["content"]["id"].asInt());
        }
        return ids;
    };
    // No number, numbers out of range, a number with a unit behind it and an empty text: each is
    // logged as refused and no object is sent.
    for (const char* refused : {"abc", "999", "25", "-1", "12V", ""}) {
        std::string log = capturedOutput([&] {
            request(std::string(R"({"id": "sysGeneral", "parameter": {"voltage": {"value": ")") + refused +
                    "\"}}}");
        });
        EXPECT_TRUE(contains(log, "refused")) << refused << ": " << log;
        EXPECT_EQ(sentIds(), std::vector<int>{}) << refused;
    }
    request(R"({"id": "sysGeneral", "parameter": {"voltage": {"value": "12"}}})");
    // The setting is 12 already, so nothing goes out, not even for object 21, which holds 16.
    EXPECT_EQ(sentIds(), std::vector<int>{});
    request(R"({"id": "sysGeneral", "parameter": {"voltage": {"value": "16"}}})");
    // From 12 to 16 only object 20 changes; object 21 has had 16 from the start. The web manager's
    // own copy of object 20 follows, while the browsers get no frame.
    EXPECT_EQ(sentIds(), std::vector<int>{20});
    EXPECT_EQ(rig.object(20, OBJECT_TYPE_ACCESSORY)->getPar("voltage")->getP("value")->asInt(), 16);
    EXPECT_EQ(news(), std::vector<Json::Value>{});
    // Without a value the page means its default of 8 V, never 0 V.
    request(R"({"id": "sysGeneral", "parameter": {"voltage": {}}})");
    // Both objects stand at 16 by now, so the default of 8 changes both.
    EXPECT_EQ(sentIds(), (std::vector<int>{20, 21}));
    EXPECT_EQ(rig.object(21, OBJECT_TYPE_ACCESSORY)->getPar("voltage")->getP("value")->asInt(), 8);
}

TEST_F(WebManagerSettingsRequestsTest, TheBasicPageAnswersSaveOnlyWithParametersAndRestartsOnOne)
{
    request(R"({"id": "sysGeneral", "action": "save"})");
    request(R"({"id": "sysGeneral", "parameter": 5, "action": "save"})");
    // Neither a missing parameter nor one that is a number gets an answer.
    EXPECT_EQ(news(), std::vector<Json::Value>{});
    request(R"({"id": "sysGeneral", "parameter": {"Restart": {"value": "0"}}, "action": "save"})");
    EXPECT_EQ(news(), std::vector<Json::Value>{parsedJson(
                          R"({"target": "system", "id": "sysGeneral", "parameter": {"resetDCDirections": {"value": "0"}}})")});
    EXPECT_EQ(rig.restarts(), 0);
    request(R"({"id": "sysGeneral", "parameter": {"Restart": {"value": "1"}}})");
    // The restart needs no "save" action; the value "1" alone triggers it, while the "0" above did
    // not.
    EXPECT_EQ(rig.restarts(), 1);
}

TEST_F(WebManagerSettingsRequestsTest, BrowsersAreServedWhileAProgramRunsAndOneThatOverrunsIsAFailure)
{
    TempFolder limits;
    ASSERT_EQ(limits.configure(commandConfig(commands, "backup_time_limit = 30\n")), 0);
    Settings::getInstance()->setBackupFileName("b");
    commands.write("status-backup", "hang");
    Json::Value handled = parsedJson(R"({"id": "s6", "parameter": {"backupStart": {"value": "1"}}})");
    // Called directly because request() would wait for the end of a program that hangs.
    rig.web->processWebRequestSettings__(handled);
    rig.turn(5);
    rig.web->sendNotificationMsgTextString__("meanwhile", static_cast<notification_id_t>(11000064),
                                             WEB_NOTIFICATION_TYPE_INFO, false);
    // The notification reaches the browser although the backup has not ended, which the next check
    // confirms.
    EXPECT_EQ(notifications(), (std::vector<std::pair<int, int>>{{11000064, INFO}}));
    EXPECT_FALSE(rig.web->systemCommands__.idle());
    // Moves the clock to the limit of 30 seconds. The overrun is then reported with 11000039, the
    // same error as for the exit status 9.
    rig.clock.advance(30, 0);
    settle();
    EXPECT_EQ(notifications(), (std::vector<std::pair<int, int>>{{11000039, ERROR}}));
}

TEST_F(WebManagerSettingsRequestsTest, WhatWaitsBehindARunningCommandIsBoundedAndARefusedPageIsTold)
{
    TempFolder limits;
    ASSERT_EQ(limits.configure(commandConfig(commands, "backup_time_limit = 30\n")), 0);
    Settings::getInstance()->setBackupFileName("b");
    commands.write("status-backup", "hang");
    const Json::Value backup = parsedJson(R"({"id": "s6", "parameter": {"backupStart": {"value": "1"}}})");
    Json::Value handled = backup;
    rig.web->processWebRequestSettings__(handled);
    size_t refused = 0;
    // Queues a shutdown page that asks for no shutdown: it runs no program and is only sent back,
    // yet it has to wait its turn behind the backup. The padding sets its size, and a refusal is
    // recognised by the log.
    auto shutdownPage = [&](size_t padding) {
        Json::Value page = parsedJson(R"({"id": "s5", "parameter": {}})");
        page["parameter"]["pad"]["value"] = std::string(padding, 'p');
        std::string log = capturedOutput([&] { rig.web->processWebRequestSettings__(page); });
        refused += contains(log, "settings page s5 refused") ? 1 : 0;
    };
    // About a megabyte of pages waits: 16 of 62 KB.
    for (int i = 0; i < 20; ++i) {
        shutdownPage(62000);
    }
    // 16 pages hold 992000 characters of padding; a 17th would bring them to 1054000. The last 4
    // of the 20 are therefore refused.
    EXPECT_EQ(refused, 4u);
    // 64 steps wait at most: the backup, the 16 and 47 small ones.
    refused = 0;
    for (int i = 0; i < 60; ++i) {
        shutdownPage(0);
    }
    // The backup and the 16 large pages leave 64 - 17 = 47 places, so 13 of the 60 small pages are
    // refused. That small ones are taken at all shows that the size limit had not closed the queue
    // to them.
    EXPECT_EQ(refused, 13u);
    handled = backup;
    std::string log = capturedOutput([&] { rig.web->processWebRequestSettings__(handled); });
    EXPECT_TRUE(contains(log, "settings page s6 refused")) << log;
    // This error belongs to the refused second backup; the first one is still hanging and has
    // reported nothing.
    EXPECT_EQ(notifications(), (std::vector<std::pair<int, int>>{{11000039, ERROR}}));

    rig.clock.advance(30, 0);
    settle();
    size_t echoed = 0;
    for (const Json::Value& frame : news()) {
        echoed += frame.isObject() && frame["id"] == "s5" ? 1 : 0;
    }
    // Every accepted page comes back once the backup is ended: 16 large and 47 small ones. The
    // refused pages are not made up for later.
    EXPECT_EQ(echoed, 63u);
    // The refused backup never started, so the hanging one is the only run.
    EXPECT_EQ(runs(), "backup [b]\n");
}

// Another page's password typed in the same frame stays out of the log.
TEST_F(WebManagerSettingsRequestsTest, TheRestoreLogsItsPageWithoutPasswords)
{
    // The setting's name is the key under which the page below carries the value, and isPassword
    // marks that value as one to keep out of the log.
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_SETTINGS, 72,
            R"({"name": {"value": "wifiKey"}, "isPassword": {"value": 1}, "settingSubtype": {"value": 20}})");
    Settings::getInstance()->setRestoreFileName("RUVO_r.sql");
    std::string log = capturedOutput([&] {
        request(R"({"id": "s6", "parameter": {"restoreStart": {"value": "1"}, "wifiKey": {"value": "geheim"}}})");
    });
    EXPECT_EQ(runs(), "restore [RUVO_r.sql] [1]\n");
    // The page must still be logged; without this check a log that says nothing at all would pass
    // as well.
    EXPECT_TRUE(contains(log, "restoreStart")) << log;
    EXPECT_FALSE(contains(log, "geheim")) << log;
}

// Adds two settings to the started rig: 70 with subtype 20, whose value goes to the wifi_password
// program, and 71 with subtype 18, whose value goes to wifi_name.
class WebManagerWifiTest : public WebManagerSettingsRequestsTest {
protected:
    void SetUp() override
    {
        WebManagerSettingsRequestsTest::SetUp();
        rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_SETTINGS, 70,
                R"({"name": {"value": "wifiKey"}, "settingSubtype": {"value": 20}, "stringValue": {"value": "old"}})");
        rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_SETTINGS, 71,
                R"({"name": {"value": "wifiName"}, "settingSubtype": {"value": 18}, "stringValue": {"value": "net"}})");
        news();
        rig.peers.received();
    }

    // The browser's new value handed to the Wi-Fi step; what the setting
    // holds once every program is over.
    std::string change(int id, const std::string& value)
    {
        IWebObject* setting = rig.object(id, OBJECT_TYPE_SETTINGS);
        // Records the new text as a wish beside the current value. The handler takes the wish away
        // at once, and the value itself changes only after the program has ended with 0, so the
        // old text is returned after a refusal or a failure.
        setting->getPar("stringValue")->getP("value")->request(value.c_str());
        rig.web->processWebRequestWifiSetting__(setting);
        EXPECT_FALSE(setting->requested()) << "the change waits for the program";
        settle();
        return setting->getPar("stringValue")->getP("value")->asChar();
    }
};

TEST_F(WebManagerWifiTest, RefusedTextsKeepTheOldValueWithAnOpenErrorAndRunNothing)
{
    struct Case {
        int setting;
        std::string value;
        std::vector<std::pair<int, int>> shown;
    } const cases[] = {
        {70, "pa?ss", {{11000024, ERROR}}}, {70, "a b", {{11000024, ERROR}}},  {70, "a#", {{11000024, ERROR}}},
        {70, "$x", {{11000024, ERROR}}},    {70, "a\\b", {{11000024, ERROR}}}, {70, "a\nb", {{11000024, ERROR}}},
        {70, "", {}},                       {71, "", {{11000027, ERROR}}},     {71, "n\tet", {{11000027, ERROR}}},
        {71, "n?", {{11000027, ERROR}}},   {70, "-x", {{11000024, ERROR}}},   {71, "-n", {{11000027, ERROR}}},
    };
    for (const Case& c : cases) {
        // No case may change a setting, so each one starts from the same old text.
        std::string before = c.setting == 70 ? "old" : "net";
        EXPECT_EQ(change(c.setting, c.value), before) << c.value;
        // An empty password is ignored without a notification, while an empty name is an error. A
        // leading dash is refused for both.
        EXPECT_EQ(notifications(), c.shown) << c.value;
    }
    EXPECT_EQ(runs(), "");
    EXPECT_EQ(rig.peers.received().size(), 0u);
    // The open notifications are kept by id, so many refusals of the same kind leave one entry.
    EXPECT_EQ(rig.web->openNotifications__.count("11000024"), 1u);
    EXPECT_EQ(rig.web->openNotifications__.count("11000027"), 1u);
}

TEST_F(WebManagerWifiTest, AnAcceptedValueChangesTheSettingOnlyWhenTheProgramTookIt)
{
    // An apostrophe and an exclamation mark are allowed and reach the program unchanged as one
    // argument.
    EXPECT_EQ(change(70, "it's!"), "it's!");
    EXPECT_EQ(runs(), "wifi_password [it's!]\n");
    EXPECT_EQ(notifications(), (std::vector<std::pair<int, int>>{{11000025, INFO}}));
    std::vector<Json::Value> sent = rig.peers.received();
    // The plan manager is told once, after the program has accepted the value; after the failed
    // name change below it gets no message.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["to"], MANAGER_TYPE_PLAN);
    EXPECT_EQ(sent[0]["command"]["content"]["id"], 70);

    commands.write("status-wifi_name", "1");
    // The program runs but ends with 1, so the setting keeps "net" and the error stays open.
    EXPECT_EQ(change(71, "home"), "net");
    EXPECT_EQ(runs(), "wifi_name [home]\n");
    EXPECT_EQ(notifications(), (std::vector<std::pair<int, int>>{{11000029, ERROR}}));
    EXPECT_EQ(rig.web->openNotifications__.count("11000029"), 1u);
    EXPECT_EQ(rig.peers.received().size(), 0u);
}

TEST_F(WebManagerSettingsRequestsTest, APasswordResetOfTheBaseManagerRunsOnceAMinuteLater)
{
    auto reset = [&](manager_type_t from) {
        rig.deliver(from, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF, R"({"actionID": 6, "ids": []})");
    };
    reset(MANAGER_TYPE_PLAN);
    // The same action from the plan manager has no effect; only the base manager may ask for the
    // reset.
    EXPECT_EQ(notifications(), (std::vector<std::pair<int, int>>{}));
    reset(MANAGER_TYPE_BASE);
    std::vector<Json::Value> sent = news();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], parsedJson(R"({"target": "notifications", "type": 4, "id": 11000042,
                                      "parameter": {"label": {"value": "Passwort zurücksetzen"}}})"));
    EXPECT_EQ(rig.web->openNotifications__.count("11000042"), 1u);
    reset(MANAGER_TYPE_BASE);
    // The second request while one is pending adds no further subtask.
    EXPECT_EQ(rig.web->subtasks_.size(), 1u) << "one reset pending at most";

    // The program must not run after 59 seconds; the one second added below completes the minute.
    rig.clock.advance(59, 0);
    rig.turn();
    EXPECT_EQ(runs(), "");
    rig.clock.advance(1, 0);
    std::string log = capturedOutput([&] {
        // This turn finds the subtask due and starts the program; settle() then waits for its end,
        // so both the log text and the run are there to check.
        rig.turn();
        settle();
    });
    EXPECT_TRUE(contains(log, "TIME TO SHUTDOWN")) << log;
    EXPECT_EQ(runs(), "reset_password\n");
    // A subtask that has run is removed, so the reset does not repeat in later turns.
    EXPECT_TRUE(rig.web->subtasks_.empty());
}

} // namespace
