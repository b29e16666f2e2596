// Browser frames as the web manager reads and dispatches them: what each
// kind of request leads to, what a hostile frame does not, and how the
// changes of one poll go out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/manager/web/CompactJson.h"
#include "railroad/tests/WebRequestRig.h"
#include "template/Settings.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// The state is 1, so the edits below that set it to 2 are real changes that have to be sent on.
const char* const TURNOUT = R"({"name": {"value": "W7"}, "state": {"value": 1}})";
// A selection of fixed values.
const char* const PWM_FREQUENCY_SETTING = R"({"name": {"value": "dcPwmFrequency"}, "settingSubtype": {"value": 64},
    "parameterType": {"value": 10}, "controlType": {"value": 6}, "intValue": {"value": 25000}})";

// The update-form SETs among the messages: {"to", "id", "parameter"}.
std::vector<Json::Value> sets(const std::vector<Json::Value>& sent)
{
    // Commands of other types are left out, so an empty result says only that no SET was sent;
    // tests that need more check the messages themselves.
    std::vector<Json::Value> found;
    for (const Json::Value& message : sent) {
        if (message["command"]["type"] == CMD_TYPE_SET) {
            Json::Value entry;
            entry["to"] = message["to"];
            entry["id"] = message["command"]["content"]["id"];
            // For an edit this holds just the parameters that changed, which lets a test see what
            // was sent on and not only that something was.
            entry["parameter"] = message["command"]["content"]["parameter"];
            found.push_back(entry);
        }
    }
    return found;
}

TEST(WebManagerRequestsTest, EachKindOfFrameReachesItsHandler)
{
    // Each frame has to leave its text in the log, which shows which handler took it. The measure
    // cases also show the conversion to millimetres: 2.5 becomes 25.0, and the text "0.5" becomes
    // 5.0.
    struct Case {
        const char* frame;
        const char* logged;
        // Echoed to both browsers, written anew.
        const char* echo;
        // NEW commands sent to the plan manager.
        size_t news;
    };
    // A new micro element without a place in the request is refused.
    const Case cases[] = {
        {"{}", "NEW?", nullptr, 0},
        {R"({"action": "remove"})", "NEW?", nullptr, 0},
        {R"({"action": "remove", "id": 0})", "NEW?", nullptr, 0},
        // A text id has no integer value: it finds nothing and is echoed.
        {R"({"action": "remove", "id": "0" /* shown to nobody */})", "object not found",
         R"({"action": "remove", "id": "0"})", 0},
        // The plan editor's switch: "editMode" defaults to true.
        {R"({"id": 65, "parameter": {}})", "Object not in the storage : 65", nullptr, 0},
        {R"({"id": 65, "parameter": {}})", "nothing changed", nullptr, 0},
        // The page gives centimetres.
        {R"({"target": "plan", "type": "measure", "parameter": {"length": 2.5}})", R"("length":25.0)", nullptr, 1},
        {R"({"target": "plan", "type": "measure", "parameter": {"length": "0.5"}})", R"("length":5.0)", nullptr, 1},
    };
    // One rig serves all cases, so the check after the loop tells whether any of them touched
    // turnout 7.
    WebRequestRig web;
    web.store(OBJECT_TYPE_TURNOUT, 7, TURNOUT);
    for (const Case& c : cases) {
        std::string log = web.poll(c.frame);
        EXPECT_TRUE(contains(log, c.logged)) << c.frame << "\n" << log;
        // Sender and watcher are held to the same result: an echo goes to the browser that asked
        // as well.
        for (norvane::testsupport::WebsocketTestClient* browser : {web.sender, web.watcher}) {
            std::vector<Json::Value> shown = web.shown(*browser);
            if (c.echo == nullptr) {
                EXPECT_TRUE(shown.empty()) << c.frame;
            } else {
                ASSERT_EQ(shown.size(), 1u) << c.frame;
                EXPECT_EQ(shown[0], parsedJson(c.echo));
            }
        }
        std::vector<Json::Value> sent = web.sent();
        // All messages are counted, not just NEW commands, so a case with 0 news must send nothing
        // at all.
        EXPECT_EQ(sent.size(), c.news) << c.frame;
        for (const Json::Value& message : sent) {
            EXPECT_EQ(message["to"], MANAGER_TYPE_PLAN) << c.frame;
            EXPECT_EQ(message["command"]["type"], CMD_TYPE_NEW) << c.frame;
        }
    }
    // An object counts as undeployed while it has a change not yet sent on; none of the frames may
    // leave one behind.
    EXPECT_FALSE(web.rig.object(7, OBJECT_TYPE_TURNOUT)->undeployed());
}

TEST(WebManagerRequestsTest, ANumericActionClosesANotificationAndEndsThePollAfterWhatCameBefore)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TURNOUT, 7, TURNOUT);
    // The notification has to be open first, or the close below would have nothing to take away.
    web.rig.web->sendNotificationMsgTextString__("Stecker", static_cast<notification_id_t>(11000063),
                                                 WEB_NOTIFICATION_TYPE_ERROR, true);
    // The frames from opening the notification must be out of the way, because the watcher's
    // frames are counted exactly below.
    web.settle();

    // The third frame logs "nothing changed" when it is handled. That line is missing after this
    // poll and appears after the next, which shows where the poll stopped.
    std::string log = web.poll({R"({"id": 7, "parameter": {"state": {"value": 2}}})",
                                R"({"action": 1, "id": 11000063})", R"({"id": 65, "parameter": {}})"});
    EXPECT_TRUE(contains(log, "send noti close back")) << log;
    EXPECT_FALSE(contains(log, "nothing changed")) << log;
    // Open notifications are kept under the text form of their id, though the frame gave a number.
    EXPECT_EQ(web.rig.web->openNotifications__.count("11000063"), 0u);
    // The turnout changed before the close is deployed all the same.
    std::vector<Json::Value> deployed = sets(web.sent());
    ASSERT_EQ(deployed.size(), 1u);
    EXPECT_EQ(deployed[0]["id"], 7);
    std::vector<Json::Value> shown = web.shown(*web.watcher);
    // The close is echoed as it is read, while the turnout's reply goes out with the changes at
    // the end of the poll. Hence the close comes first, although its frame was sent second.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], parsedJson(R"({"action": 1, "id": 11000063})"));
    EXPECT_EQ(shown[1]["id"], 7);

    // The frame behind the close waited for the next poll.
    log = web.poll(std::vector<std::string>());
    EXPECT_TRUE(contains(log, "nothing changed")) << log;
}

TEST(WebManagerRequestsTest, ASystemRequestSetsSettingsByNameAndAnswersTheShowChoices)
{
    WebRequestRig web;
    // Requests address settings by the "name" value and not by object id: "wifiKey" leads to
    // object 301 and "signalFadeIn" to 302.
    web.store(OBJECT_TYPE_SETTINGS, 301,
              R"({"name": {"value": "wifiKey"}, "settingSubtype": {"value": 20}, "parameterType": {"value": 11},
                  "isPassword": {"value": 1}, "stringValue": {"value": "alt"}})");
    web.store(OBJECT_TYPE_SETTINGS, 302,
              R"({"name": {"value": "signalFadeIn"}, "settingSubtype": {"value": 58}, "parameterType": {"value": 10},
                  "intValue": {"value": 100}})");

    // A request that names no known setting changes nothing, but the show
    // choices are answered.
    std::string log = web.poll(R"({"id": "s1", "target": "system", "parameter": {"unknown": {"value": 1},
        "showWifiPassword": {"value": "1"}, "showPin": {"value": 0}}})");
    std::vector<Json::Value> shown = web.shown(*web.watcher);
    // Each show choice gets a frame of its own. The pin's answer bears the id "s2" although the
    // request came for "s1", and the unknown member is in neither.
    ASSERT_EQ(shown.size(), 2u);
    // A choice of 0 keeps the field a password field and 1 does not. The choice comes back as text
    // even where the request gave a number.
    EXPECT_EQ(shown[0], parsedJson(R"({"id": "s2", "target": "system", "parameter": {
        "pin": {"setup": {"password": true}}, "showPin": {"value": "0"}}})"));
    EXPECT_EQ(shown[1], parsedJson(R"({"id": "s1", "target": "system", "parameter": {
        "wifiKey": {"setup": {"password": false}}, "showWifiPassword": {"value": "1"}}})"));
    EXPECT_TRUE(web.sent().empty());

    // A setting named by its "name" is changed and sent on; the Wi-Fi key
    // waits for the installation's script to take it. The password never
    // reaches the log.
    log = web.poll(R"({"id": "s1", "target": "system", "parameter": {"wifiKey": {"value": "geheim123"},
        "signalFadeIn": {"value": 250}}})");
    // The log keeps the request's member but puts *** in place of its value, so both the absence
    // of the password and the mask are checked.
    EXPECT_FALSE(contains(log, "geheim123")) << log;
    EXPECT_TRUE(contains(log, R"("wifiKey":{"value":"***"})")) << log;
    std::vector<Json::Value> deployed = sets(web.sent());
    // Only the fade time is sent on. The Wi-Fi key was changed by the same request, yet it leads
    // to no SET.
    ASSERT_EQ(deployed.size(), 1u);
    EXPECT_EQ(deployed[0]["id"], 302);
    // The request's plain "value" ends up in the setting's intValue, the parameter that held its
    // number in the store.
    EXPECT_EQ(deployed[0]["parameter"]["intValue"]["value"], 250);
}

TEST(WebManagerRequestsTest, ASettingTakesOnlyAValueItsPageOffers)
{
    // The three settings start with "de", 25000 and 2, so each accepted value below differs from
    // the stored one and must lead to a SET.
    WebRequestRig web;
    web.store(OBJECT_TYPE_SETTINGS, 310,
              R"({"name": {"value": "language"}, "settingSubtype": {"value": 6}, "parameterType": {"value": 3},
                  "controlType": {"value": 1}, "stringValue": {"value": "de"}})");
    web.store(OBJECT_TYPE_SETTINGS, 311, PWM_FREQUENCY_SETTING);
    web.store(OBJECT_TYPE_SETTINGS, 312,
              R"({"name": {"value": "overcurrentDelayLimit"}, "settingSubtype": {"value": 67},
                  "parameterType": {"value": 10}, "controlType": {"value": 2}, "intValue": {"value": 2}})");
    // A member has to be an object with a "value"; an empty object or a bare text is skipped. A
    // value that is there can still be refused, because it is not among the choices (12345), of
    // the wrong kind (true) or out of range (3000000 and "0").
    struct Case {
        const char* parameter;
        const char* logged;
        // The setting sent on with its new value, none when 0.
        int id;
        int value;
    } const cases[] = {
        {R"({"language": {}})", "setting language without a value skipped", 0, 0},
        {R"({"language": "en"})", "setting language without a value skipped", 0, 0},
        {R"({"dcPwmFrequency": {"value": "12345"}})", "value refused for setting dcPwmFrequency", 0, 0},
        {R"({"dcPwmFrequency": {"value": true}})", "value refused for setting dcPwmFrequency", 0, 0},
        {R"({"overcurrentDelayLimit": {"value": 3000000}})", "value refused for setting overcurrentDelayLimit", 0, 0},
        {R"({"overcurrentDelayLimit": {"value": "0"}})", "value refused for setting overcurrentDelayLimit", 0, 0},
        {R"({"dcPwmFrequency": {"value": "5000"}})", "", 311, 5000},
        {R"({"overcurrentDelayLimit": {"value": 20}})", "", 312, 20},
    };
    for (const Case& c : cases) {
        std::string log =
            web.poll(std::string(R"({"id": "s3", "target": "system", "parameter": )") + c.parameter + "}");
        EXPECT_TRUE(contains(log, c.logged)) << c.parameter << "\n" << log;
        std::vector<Json::Value> deployed = sets(web.sent());
        // A refused value must not reach the plan manager in any form, not even replaced by the
        // nearest one allowed.
        if (c.id == 0) {
            EXPECT_TRUE(deployed.empty()) << c.parameter;
            continue;
        }
        ASSERT_EQ(deployed.size(), 1u) << c.parameter;
        EXPECT_EQ(deployed[0]["id"], c.id);
        // The text "5000" has been turned into the number 5000 by now.
        EXPECT_EQ(deployed[0]["parameter"]["intValue"]["value"], c.value);
    }
    // Neither request for the language was accepted, so the stored "de" must have outlasted the
    // whole loop.
    EXPECT_STREQ(web.rig.object(310, OBJECT_TYPE_SETTINGS)->getPar("stringValue")->getP("value")->asChar(), "de");
}

// However big the frame, a request's work and its log line stay bounded.
TEST(WebManagerRequestsTest, ARequestOfThousandsOfMembersIsTakenInPartAndLoggedInPart)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_SETTINGS, 311, PWM_FREQUENCY_SETTING);
    // The frame gets one real setting and 5000 unknown members, 5001 in all. With 1000 taken, 4001
    // are left out, the number the log has to name.
    Json::Value frame;
    frame["id"] = "s3";
    frame["target"] = "system";
    frame["parameter"]["dcPwmFrequency"]["value"] = "5000";
    for (int m = 0; m < 5000; ++m) {
        // Counting from 100000 gives all names the same length, so their order as text is that of
        // their numbers. All begin with "z" and so sort behind "dcPwmFrequency".
        frame["parameter"]["z" + std::to_string(100000 + m)]["value"] = m;
    }
    std::string text = norvane::railroadcontrol::CompactJson::write(frame);
    std::string log = web.poll(text);
    // If this fails, only the start of the log is printed, since the frame alone is over 100,000
    // bytes long.
    EXPECT_TRUE(contains(log, "request with more than 1000 members: 4001 members left out")) << log.substr(0, 2000);
    EXPECT_TRUE(contains(log, "... (" + std::to_string(text.size()) + " bytes)")) << log.substr(0, 2000);
    // The unshortened frame could not fit under this limit: each added member takes at least 22
    // bytes, 110,000 for all of them.
    EXPECT_LT(log.size(), 20000u);
    // The members first by name are taken.
    std::vector<Json::Value> deployed = sets(web.sent());
    ASSERT_EQ(deployed.size(), 1u);
    EXPECT_EQ(deployed[0]["parameter"]["intValue"]["value"], 5000);
}

TEST(WebManagerRequestsTest, TheCvEditorPageChangesNoStoredObject)
{
    // "state" is a parameter of the stored turnout, so a request matched by parameter name alone
    // would find something to change.
    WebRequestRig web;
    web.store(OBJECT_TYPE_TURNOUT, 7, TURNOUT);
    std::string log = web.poll(R"({"id": "s11", "target": "system", "parameter": {"state": {"value": 2}}})");
    // The page's id is not even looked up as an object's; a lookup would have left this line in
    // the log.
    EXPECT_FALSE(contains(log, "Object not in the storage")) << log;
    EXPECT_FALSE(web.rig.object(7, OBJECT_TYPE_TURNOUT)->undeployed());
    EXPECT_TRUE(sets(web.sent()).empty());
}

TEST(WebManagerRequestsTest, HostileFramesChangeAndSendNothing)
{
    // Each frame must leave its text in the log, so that a case cannot pass merely because the
    // frame was never read.
    struct Case {
        const char* frame;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"id": 7, "parameter": )", "Json string could not be parsed: frame of 23 bytes"},
        {"[1, 2]", "Json string could not be parsed"},
        {"5", "Json string could not be parsed"},
        {R"("text")", "Json string could not be parsed"},
        {R"({"id": 1e300, "parameter": {"state": {"value": 2}}})", "e+300,"},
        {R"({"id": -1, "parameter": {"state": {"value": 2}}})", "Object not in the storage : -1"},
        {R"({"id": "NaN", "parameter": {"state": {"value": 2}}})", R"("id":"NaN")"},
        {R"({"id": 99, "parameter": {"state": {"value": 2}}})", "Object not in the storage : 99"},
        {R"({"id": 7, "parameter": 5})", R"("parameter":5)"},
        {R"({"id": 7, "parameter": [1]})", R"("parameter":[1])"},
        {R"({"id": 7, "parameter": {"state": {"value": "zwei"}}})", "object requested nach unview: 0"},
        {R"({"id": 7, "parameter": {"state": {"value": "NaN"}}})", "object requested nach unview: 0"},
        {R"({"id": 7, "parameter": {"state": {"value": 1e300}}})", "object requested nach unview: 0"},
        {R"({"action": [], "id": {}, "target": 5, "type": null})", R"("action":[])"},
    };
    // Nesting beyond what the reader takes.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // A single rig takes all the frames in turn. One that upset the web manager would show up in
    // the cases after it.
    WebRequestRig web;
    web.store(OBJECT_TYPE_TURNOUT, 7, TURNOUT);
    // The log names the frame's size only, here 5000 opening and 5000 closing brackets.
    EXPECT_TRUE(contains(web.poll(deep), "Json string could not be parsed: frame of 10000 bytes"));
    // What a frame that does not parse carries, a password perhaps, stays out of the log.
    EXPECT_FALSE(contains(web.poll(R"({"id": "s1", "parameter": {"wifiKey": {"value": "geheim123"})"), "geheim123"));
    // The cases fail at different stages: some are no JSON object, some have an id that fits no
    // stored object, and some reach turnout 7 with a state that is no usable number. The outcome
    // has to be the same for all.
    for (const Case& c : cases) {
        std::string log = web.poll(c.frame);
        EXPECT_TRUE(contains(log, c.logged)) << c.frame << "\n" << log;
        EXPECT_TRUE(web.sent().empty()) << c.frame;
        EXPECT_TRUE(web.shown(*web.watcher).empty()) << c.frame;
        // Even a value refused late must not leave the turnout marked as changed, or a later poll
        // would send it on.
        EXPECT_FALSE(web.rig.object(7, OBJECT_TYPE_TURNOUT)->undeployed()) << c.frame;
    }
}

TEST(WebManagerRequestsTest, AFrameOfTheConfiguredSizeIsTakenWholeOneByteMoreIsNot)
{
    // The limit is set low so that frames right at its edge are easy to build.
    WebRequestRig web("websocket_max_frame = 300\n");
    // A request for id 65 changes no object but logs "nothing changed" once it is handled, which
    // makes it a plain sign that a frame got through.
    std::string head = R"({"id": 65, "parameter": {"pad": ")";
    std::string tail = R"("}})";
    // The head has 33 bytes and the tail 3, so 264 letters fill the frame to exactly 300.
    std::string whole = head + std::string(300 - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(whole.size(), 300u);
    EXPECT_TRUE(contains(web.poll(whole), "nothing changed"));

    // One more letter, 265, gives 301 bytes of equally valid JSON, so only the size can be the
    // reason it is not taken.
    std::string longer = head + std::string(301 - head.size() - tail.size(), 'x') + tail;
    EXPECT_FALSE(contains(web.poll(longer), "nothing changed"));
    // The connection goes on.
    EXPECT_TRUE(contains(web.poll(whole), "nothing changed"));
}

TEST(WebManagerRequestsTest, AnEditReachesThePlanManagerOnceAndEveryBrowserGetsTheReply)
{
    // 9 is stored before 7 and edited before it, so the order 7, 9 expected below can come from
    // neither.
    WebRequestRig web;
    web.store(OBJECT_TYPE_TURNOUT, 9, TURNOUT);
    web.store(OBJECT_TYPE_TURNOUT, 7, TURNOUT);
    // All three frames fall into one poll. Two of them edit object 9, which must still lead to a
    // single SET.
    web.poll({R"({"id": 9, "parameter": {"state": {"value": 2}}})",
              R"({"id": 7, "parameter": {"state": {"value": 2}}})",
              R"({"id": 9, "parameter": {"name": {"value": "W9"}}})"});

    std::vector<Json::Value> deployed = sets(web.sent());
    // The changes are gathered over the poll and sent by ascending id, one SET for each object.
    ASSERT_EQ(deployed.size(), 2u);
    EXPECT_EQ(deployed[0]["to"], MANAGER_TYPE_PLAN);
    EXPECT_EQ(deployed[0]["id"], 7);
    EXPECT_EQ(deployed[0]["parameter"], parsedJson(R"({"state": {"value": 2}})"));
    EXPECT_EQ(deployed[1]["id"], 9);
    // The SET for 9 carries both of its edits, the state from the first frame and the name from
    // the third.
    EXPECT_EQ(deployed[1]["parameter"], parsedJson(R"({"state": {"value": 2}, "name": {"value": "W9"}})"));
    for (norvane::testsupport::WebsocketTestClient* browser : {web.sender, web.watcher}) {
        std::vector<Json::Value> shown = web.shown(*browser);
        // The replies are gathered like the SETs: one for each object, so two frames and not
        // three, for the sender too.
        ASSERT_EQ(shown.size(), 2u) << (browser == web.sender ? "sender" : "watcher") << " "
                                    << (shown.empty() ? "" : shown[0].toStyledString());
        EXPECT_EQ(shown[0]["id"], 7);
        EXPECT_EQ(shown[1]["id"], 9);
    }
}

TEST(WebManagerRequestsTest, ATurnoutEditOnALayoutWithoutTurnoutsIsOnlyEchoed)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TURNOUT, 7, TURNOUT);
    // Settings is one instance shared by the whole process, so this value also holds for tests
    // that run afterwards unless it is set back.
    norvane::Settings::getInstance()->setNoTurnouts(true);
    // The id stands in the frame twice; the repetition does not keep it from being read and
    // echoed.
    web.poll(R"({"id": 7, "parameter": {"state": {"value": 2}}, "id": 7})");
    EXPECT_TRUE(web.sent().empty());
    std::vector<Json::Value> shown = web.shown(*web.watcher);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], parsedJson(R"({"id": 7, "parameter": {"state": {"value": 2}}})"));
    // The edit must not stay behind as a pending change, which a later poll could still send to
    // the plan manager.
    EXPECT_FALSE(web.rig.object(7, OBJECT_TYPE_TURNOUT)->undeployed());
    norvane::Settings::getInstance()->setNoTurnouts(false);
}

TEST(WebManagerRequestsTest, ABrowserSendingBrokenFramesHoldsUpAnotherOneByAtMostOnePoll)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TURNOUT, 7, TURNOUT);
    // The sender's frames all come before the watcher's one, the worst case for a manager that
    // works through them in order of arrival.
    for (int i = 0; i < 1000; ++i) {
        web.sender->sendText("{broken");
    }
    web.watcher->sendText(R"({"id": 7, "parameter": {"state": {"value": 2}}})");
    // Both browsers' frames are all in the web manager's sockets first.
    for (int round = 0; round < WebRequestRig::MOST_ROUNDS && !(web.sender->delivered() && web.watcher->delivered());
         ++round) {
        web.rig.pollBrowsers();
        usleep(100);
    }
    ASSERT_TRUE(web.sender->delivered() && web.watcher->delivered());
    // Turns are counted until the first SET appears. The limit of 20 ends the loop should the edit
    // never come through.
    int polls = 0;
    std::vector<Json::Value> deployed;
    while (deployed.empty() && polls < 20) {
        // The output is captured and dropped, since each broken frame may write a line to it.
        norvane::testsupport::capturedOutput([&] { web.rig.turn(); });
        ++polls;
        deployed = sets(web.sent());
    }
    // One poll may go to the sender's broken frames, so the watcher's edit has to be through by
    // the second. Working off all 1000 first would take longer.
    EXPECT_LE(polls, 2);
    ASSERT_EQ(deployed.size(), 1u);
    EXPECT_EQ(deployed[0]["id"], 7);
}

TEST(WebManagerRequestsTest, ReadsRequestValuesAsThePlanEditingStepsWantThem)
{
    // The functions are called directly here, so the plain rig without browsers is enough.
    WebManagerRig rig;
    struct Case {
        const char* parameter;
        int asInt;
        bool isFive;
    };
    // Numbers are taken both as such and as text. A missing member, a text that is no number, an
    // array, or a parameter that is no object with "x" gives the caller's default, here -1.
    const Case cases[] = {
        {R"({})", -1, false},
        {R"({"x": {"value": "7"}})", 7, false},
        {R"({"x": {"value": 7}})", 7, false},
        {R"({"x": {"value": "5"}})", 5, true},
        {R"({"x": {"value": 5}})", 5, true},
        {R"({"x": {"value": "sieben"}})", -1, false},
        {R"({"x": {"value": [5]}})", -1, false},
        {R"({"x": 5})", -1, false},
        {R"([5])", -1, false},
    };
    for (const Case& c : cases) {
        Json::Value parameter = parsedJson(c.parameter);
        EXPECT_EQ(rig.web->getParameterValueAsInt__(parameter, "x", -1), c.asInt) << c.parameter;
        // The wanted value is 5 and the default -1, so whatever cannot be read counts as not
        // wanted.
        EXPECT_EQ(rig.web->hasParameterWantedValue__(parameter, "x", 5, -1), c.isFive) << c.parameter;
    }
    // The default is compared like a value that was sent: with 5 as both the wanted value and the
    // default, a missing parameter matches.
    EXPECT_TRUE(rig.web->hasParameterWantedValue__(parsedJson("{}"), "x", 5, 5));
    // A text that cannot be converted is not replaced silently; the log names the parameter and
    // the text.
    std::string log = norvane::testsupport::capturedOutput(
        [&] { rig.web->getParameterValueAsInt__(parsedJson(R"({"x": {"value": "sieben"}})"), "x", -1); });
    EXPECT_TRUE(contains(log, "Parameter \"x\" 'sieben' nicht in int wandelbar")) << log;

    // The target decides how the type is read: "turnout" is a track element on the plan but
    // unknown in the setup. On the plan an empty type means a micro element.
    EXPECT_EQ(rig.web->getObjectType__(TARGET_ITEM, "trainItem", "1"), OBJECT_TYPE_LOCOMOTIVE);
    EXPECT_EQ(rig.web->getObjectType__(TARGET_PLAN, "turnout", ""), OBJECT_TYPE_TRACKPLANELEMENT);
    EXPECT_EQ(rig.web->getObjectType__(TARGET_SETUP, "turnout", ""), OBJECT_TYPE_UNKNOWN);
    EXPECT_EQ(rig.web->getObjectType__(TARGET_PLAN, "", ""), OBJECT_TYPE_TRACKPLANMICROELEMENT);
}

} // namespace
