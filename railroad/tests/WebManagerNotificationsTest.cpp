// User notifications in the browsers: the web manager's own, those of other
// managers, which of them a browser that connects later still sees, and
// the services that the CV editor page calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/tests/WebManagerRig.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using norvane::testsupport::WebsocketTestClient;

namespace {

// The language of the settings record while it lives.
class Language {
public:
    // The settings are one object shared by the tests of this program. The destructor resets the
    // language even when an ASSERT leaves a test early, so it doesn't carry over to the next.
    explicit Language(const std::string& language) { norvane::Settings::getInstance()->setLanguage(language); }
    ~Language() { norvane::Settings::getInstance()->setLanguage(""); }
};

// Lets the tests write ids as plain numbers, the way they appear in the frames.
notification_id_t id(int n)
{
    return static_cast<notification_id_t>(n);
}

// gtest makes a new fixture for each test, so each starts with a manager that is fully started,
// one connected browser and the start-up notification kept.
class WebManagerNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.startUp();
        browser = &rig.connectServed();
    }

    // What the browser got since the last look.
    std::vector<Json::Value> news()
    {
        // The manager needs a turn to pass on what is pending, so the frames are read only after
        // it.
        rig.turn();
        std::vector<Json::Value> frames = WebManagerRig::frames(*browser, seen);
        // Moves the mark behind the last text, so the next call returns newer frames only.
        seen = browser->texts().size();
        return frames;
    }

    WebManagerRig rig;
    WebsocketTestClient* browser = nullptr;
    // Starts at 1 because the first text a browser gets is the initial state, which is no news.
    size_t seen = 1;
};

// A message without a text in the chosen language is still sent, with its type and id and an empty
// label. The rows cover both causes: codes that have no text and a language that isn't known.
TEST_F(WebManagerNotificationsTest, OwnMessagesTakeTheTextOfTheLanguageAndAnEmptyLabelWithoutOne)
{
    struct Case {
        const char* language;
        web_message_codes_t code;
        const char* label;
    } const cases[] = {
        {"en", WEB_MESSAGE_CODE_BYE, "Bye bye!"},
        {"de", WEB_MESSAGE_CODE_BYE, "Auf Wiedersehen!"},
        {"de", WEB_MESSAGE_CODE_BACKUP_STARTING, "Datenbanksicherung startet. RUVO startet dazu neu."},
        {"de", WEB_ERROR_WIFI_PASSWORD_INVALID_CHARACTERS,
         "WLAN-Passwort enthält unerlaubte Sonderzeichen: ' ', #, $, \\ oder ?"},
        {"en", WEB_MESSAGE_CODE_SENSOR_CONNECTOR_INVALID, "No connector selected."},
        {"de", WEB_MESSAGE_CODE_SYSTEM_STARTED, ""},
        {"en", WEB_MESSAGE_CODE_PASSWORD_ERROR_UNALLOWED_CHARACTERS, ""},
        {"de", WEB_MESSAGE_CODE_PASSWORD_CHANGED, ""},
        {"fr", WEB_MESSAGE_CODE_BYE, ""},
        {"", WEB_MESSAGE_CODE_BYE, ""},
    };
    for (const Case& c : cases) {
        // Lives for one row, so the language is reset before the next one sets its own.
        Language language(c.language);
        rig.web->sendNotification__(c.code, id(11000040), WEB_NOTIFICATION_TYPE_INFO, false);
        // The whole frame is compared, so an extra member would fail as well as a wrong label.
        Json::Value expected;
        expected["target"] = "notifications";
        expected["type"] = 0;
        expected["id"] = 11000040;
        expected["parameter"]["label"]["value"] = c.label;
        EXPECT_EQ(news(), std::vector<Json::Value>{expected}) << c.language << " " << c.code;
    }
    // The last argument of sendNotification__ was false in each row, so none of these messages was
    // kept.
    EXPECT_EQ(rig.web->openNotifications__.size(), 1u); // the start-up notification
}

// Notifications are kept by id: "zweite" replaces "erste" under 11000063. sendCloseNotification__
// takes it away in the connected browsers but leaves it in the kept ones, so a later browser still
// gets it.
TEST_F(WebManagerNotificationsTest, AKeptNotificationStaysForLaterBrowsersUntilABrowserClosesIt)
{
    rig.web->sendNotificationMsgTextString__("erste", id(11000063), WEB_NOTIFICATION_TYPE_ERROR, true);
    rig.web->sendNotificationMsgTextString__("zweite", id(11000063), WEB_NOTIFICATION_TYPE_WARNING, true);
    rig.web->sendCloseNotification__(id(11000063));
    rig.web->sendNotificationMsgTextString__("nicht behalten", id(11000064), WEB_NOTIFICATION_TYPE_INFO, false);
    std::vector<Json::Value> sent = news();
    // Both texts, the close and the unkept message each go out as a frame of their own, in the
    // order of the calls; the close is the third.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2], parsedJson(R"({"target": "notifications", "action": "remove", "id": 11000063})"));

    WebsocketTestClient& late = rig.connectServed();
    Json::Value state = parsedJson(late.texts()[0]);
    // 11000017 is the start-up notification. 11000064 is missing because it was sent with false as
    // its last argument.
    expectInitialState(state, {}, {11000017, 11000063});
    EXPECT_EQ(state[state.size() - 1], parsedJson(R"({"target": "notifications", "type": 1, "id": 11000063,
                                                      "parameter": {"label": {"value": "zweite"}}})"));
}

TEST_F(WebManagerNotificationsTest, NotificationsOfOtherManagersAreShownAndKeptEvenTwoOfOneIdInOneTurn)
{
    // Sends the command as the base manager would: the severity is the subject of the command, the
    // id and the text are in its content.
    auto notify = [&](int notification, const std::string& text) {
        rig.peers.send(MANAGER_TYPE_BASE, MANAGER_TYPE_WEB, CMD_TYPE_NOTIFICATION, WEB_NOTIFICATION_TYPE_WARNING,
                       CONTAINER_TYPE_NDEF,
                       R"({"type": )" + std::to_string(notification) + R"(, "value": ")" + text + R"("})");
    };
    // Reanalysis notice and result come in one turn.
    notify(11000017, "Gleisplan wird analysiert");
    // Sent before the manager has had a turn, so both wait together. The second must not swallow
    // the first: both are shown, though only the later text is kept under the id.
    notify(11000017, "Gleisplan analysiert");
    std::vector<Json::Value> sent = news();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["parameter"]["label"]["value"], "Gleisplan wird analysiert");
    EXPECT_EQ(sent[1]["parameter"]["label"]["value"], "Gleisplan analysiert");
    EXPECT_EQ(sent[1]["type"], WEB_NOTIFICATION_TYPE_WARNING);

    notify(11000012, "zwölf");
    notify(11000002, "zwei");
    EXPECT_EQ(news().size(), 2u);
    // The initial state lists the kept notifications by id, so 11000002 comes before 11000012
    // although it was sent later, and 11000017 comes last.
    WebsocketTestClient& late = rig.connectServed();
    Json::Value state = parsedJson(late.texts()[0]);
    expectInitialState(state, {}, {11000002, 11000012, 11000017});
    EXPECT_EQ(state[state.size() - 1]["parameter"]["label"]["value"], "Gleisplan analysiert");
}

// Until the plan manager has answered, notifications are collected and not shown. 11000012 is sent
// first, but 11000002 goes out first.
TEST(WebManagerNotificationsStartUpTest, NotificationsQueuedWhileThePlanManagerIsAwaitedGoOutInIdOrder)
{
    WebManagerRig rig;
    // Stops the start-up at the point where the manager still waits for the plan manager, unlike
    // startUp() in the fixture.
    rig.untilPlanManager();
    WebsocketTestClient& browser = rig.connectServed();
    for (int notification : {11000012, 11000002}) {
        rig.peers.send(MANAGER_TYPE_BASE, MANAGER_TYPE_WEB, CMD_TYPE_NOTIFICATION, WEB_NOTIFICATION_TYPE_INFO,
                       CONTAINER_TYPE_NDEF, R"({"type": )" + std::to_string(notification) + R"(, "value": "x"})");
    }
    rig.turn(2);
    std::vector<Json::Value> sent = WebManagerRig::frames(browser, 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["id"], 11000002);
    EXPECT_EQ(sent[1]["id"], 11000012);
    // The queued notifications are kept like those that arrive later.
    EXPECT_EQ(rig.web->openNotifications__.size(), 2u);
}

// Browsers close a connection on a text frame that isn't valid UTF-8, so one bad name could lock
// out each new browser. The state is therefore sent without objects and with an error notification
// in their place.
TEST_F(WebManagerNotificationsTest, AnInitialStateThatIsNoValidUtf8IsReplacedByOneWithoutObjects)
{
    Language language("de");
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 3, R"({"name": {"value": "Keller"}})");
    // 0xC3 opens a two-byte character, but "(" is no valid second byte. The name is set on the
    // stored object directly, after the layer has arrived with a proper one.
    rig.object(3, OBJECT_TYPE_LAYER)->getPar("name")->getP("value")->set("Kel\xc3(er");
    WebsocketTestClient* late = nullptr;
    std::string log = capturedOutput([&] { late = &rig.connectServed(); });
    EXPECT_TRUE(contains(log, "is not valid utf8")) << log;
    Json::Value state = parsedJson(late->texts()[0]);
    // Layer 3 is left out, while the kept start-up notification is still there beside the error
    // 11000077.
    expectInitialState(state, {}, {11000017, 11000077});
    EXPECT_EQ(state[state.size() - 1], parsedJson(R"({"target": "notifications", "type": 2, "id": 11000077,
        "parameter": {"label": {"value": "Ungültiges Zeichen in Initialisierungs-Nachricht."}}})"));
}

// These methods are what the page uses to reach browsers and managers through the web manager. Two
// calls end in browser frames and three in messages to managers.
TEST_F(WebManagerNotificationsTest, TheServicesOfTheCvEditorPageReachBrowsersAndManagers)
{
    Language language("en");
    // Empties the list of messages from the start-up, so the count of three below covers this test
    // alone.
    rig.peers.received();
    Json::Value page = parsedJson(R"({"target": "system", "id": "s11"})");
    rig.web->sendToWebSocketViaWebM(page);
    rig.web->sendNotificationViaWebM(NOTIFICATION_ID_INFO_CVE_NO_TRAIN_SELECTED, WEB_NOTIFICATION_TYPE_INFO, false);
    rig.web->sendActionViaWebM(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_CVE_ASK_DIGITAL_ADDRESS, 50);
    rig.web->sendActionCmdContentViaWebM(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_CVE_ASK_CV_VALUE,
                                         parsedJson(R"({"trainID": 50, "cvNumber": 29})"));
    // Fills "29" into the text for the language and sends the result as a message, not straight to
    // the browsers. That is why the browser has two frames below and not three.
    rig.web->sendNotificationToWebFormattedViaWebM(NOTIFICATION_ID_INFO_CVE_FAILED_WRITE_CV, "29",
                                                   WEB_NOTIFICATION_TYPE_INFO);
    std::vector<Json::Value> shown = news();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], page);
    EXPECT_EQ(shown[1]["parameter"]["label"]["value"], "No train selected.");
    // The kept notifications are stored under the id as text, hence the string.
    EXPECT_TRUE(rig.web->openNotifications__.count("11000044") == 0);

    std::vector<Json::Value> sent = rig.peers.received();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["to"], MANAGER_TYPE_BASE);
    // The single id 50 is packed into a list.
    EXPECT_EQ(sent[0]["command"]["content"], parsedJson(R"({"actionID": 11, "ids": [50]})"));
    // The given members are placed beside the action id, not nested under a name of their own.
    EXPECT_EQ(sent[1]["command"]["content"], parsedJson(R"({"actionID": 15, "trainID": 50, "cvNumber": 29})"));
    // The formatted one comes back to the web manager as a notification.
    EXPECT_EQ(sent[2]["to"], MANAGER_TYPE_WEB);
    EXPECT_EQ(sent[2]["command"]["content"]["type"], 11000049);
    EXPECT_EQ(sent[2]["command"]["content"]["value"],
              "Writing CV 29 failed. Is CV or value of CV supported by the decoder?");
}

} // namespace
