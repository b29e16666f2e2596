// Internal actions of other managers and the notifications that objects
// queue for the browsers.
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

// Gives the tests a started web manager with one served browser and three linked objects:
// accessory 12 on plug 3, signal 40 on plug 4, and plan element 41 carrying item 12. A test sends
// an action with act(), then reads the browser's side with news() and the other managers' side
// with rig.peers.
class WebManagerActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.startUp();
        browser = &rig.connectServed();
        rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_ACCESSORY, 12, R"({"plugID": {"value": 3}})");
        rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_SIGNAL, 40, R"({"plugID": {"value": 4}})");
        rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANELEMENT, 41, R"({"itemID": {"value": 12}})");
        // Reads off the frames and messages that the setup itself caused. The tests compare exact
        // lists and counts, so anything left here would be taken for the result of their action.
        news();
        rig.peers.received();
    }

    // The action as `from` sends it, handled; the log of its turn.
    std::string act(int action, const std::string& ids, manager_type_t from = MANAGER_TYPE_PLAN)
    {
        // The ids are pasted in as JSON text, so they must form an array: "[3]" ends up as the
        // member "ids": [3] beside the action's number.
        return capturedOutput([&] {
            rig.deliver(from, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF,
                        R"({"actionID": )" + std::to_string(action) + R"(, "ids": )" + ids + "}");
        });
    }

    // Runs one turn of the manager and returns the frames the browser got since the last call.
    // Calling it just to drop the result is how a test starts from an empty slate.
    std::vector<Json::Value> news()
    {
        rig.turn();
        std::vector<Json::Value> frames = WebManagerRig::frames(*browser, seen);
        // Moved on only after the frames were read. Moving it earlier would skip the very frames
        // this call should return.
        seen = browser->texts().size();
        return frames;
    }

    // Reads a stored value straight from the manager's object. Nothing is checked for null, so the
    // id must exist with exactly this type and have the parameter.
    long value(long id, int type, const char* name)
    {
        return rig.object(id, type)->getPar(name)->getP("value")->asLong();
    }

    WebManagerRig rig;
    // Points at the client that the rig hands out by reference in SetUp, so the fixture does not
    // delete it.
    WebsocketTestClient* browser = nullptr;
    // Number of browser texts already dealt with. Starting at 1 leaves the first text out of what
    // news() returns.
    size_t seen = 1;
};

// The action names a plug, while the warning belongs on a plan element, so two links are followed:
// plug 3 leads to accessory 12, and element 41 carries item 12. If either link is absent, nothing
// is shown.
TEST_F(WebManagerActionsTest, AnOverloadedBrickIsShownOnThePlanElementOfTheItemOnItsPlug)
{
    act(INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOADED, "[9]", MANAGER_TYPE_BASE);
    act(INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOADED, "[4]", MANAGER_TYPE_BASE);
    EXPECT_EQ(news(), std::vector<Json::Value>{}) << "no plug 9; the signal on plug 4 is on no element";
    act(INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOADED, "[3]", MANAGER_TYPE_BASE);
    // The whole frame is compared: besides the message it offers the choice that reports the
    // overcurrent as removed, and it takes the connector field out of the form.
    EXPECT_EQ(news(), std::vector<Json::Value>{parsedJson(R"({"id": 41, "target": "plan",
        "notification": "Überstrom! Der BRICK wurde abgeschaltet",
        "parameter": {"overcurrentRemoved": {"value": "0", "values": {"1": "Beseitigt"},
                                             "setup": {"type": "select", "group": 1, "live": true}},
                      "connector": {"setup": {"type": null}}}})")});
}

// The last id in the list is the new plug and those before it are the items to move. Of 12, 41, 99
// and 40, the plan element 41 has the wrong type and 99 does not exist; the two good ones still
// move to plug 7.
TEST_F(WebManagerActionsTest, ItemsAreReconnectedToTheLastIdAndOtherIdsAreRefusedWithALogLine)
{
    std::string log = act(INTERNAL_NOTIFICATION_ACTION_ASK_RECONNECT_OBJECTS, "[12, 41, 99, 40, 7]");
    EXPECT_TRUE(contains(log, "gesuchter Accessory-/Signal-/TurnoutView 41 hat nicht den erwarteten Typ")) << log;
    EXPECT_TRUE(contains(log, "Für ID 99 ist keine View zu finden")) << log;
    EXPECT_EQ(value(12, OBJECT_TYPE_ACCESSORY, "plugID"), 7);
    EXPECT_EQ(value(40, OBJECT_TYPE_SIGNAL, "plugID"), 7);
    // One message goes out per moved item, in the order of the list. The refused ids leave no
    // message, hence two and not four.
    std::vector<Json::Value> sent = rig.peers.received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["command"]["content"]["id"], 12);
    EXPECT_EQ(sent[1]["command"]["content"]["id"], 40);
    EXPECT_EQ(sent[1]["to"], MANAGER_TYPE_PLAN);

    // With a single id there is a plug but no item before it, so accessory 12 stays on plug 7 and
    // does not go to 5.
    act(INTERNAL_NOTIFICATION_ACTION_ASK_RECONNECT_OBJECTS, "[5]");
    EXPECT_EQ(value(12, OBJECT_TYPE_ACCESSORY, "plugID"), 7);
}

TEST_F(WebManagerActionsTest, ActionsWithTooFewIdsOrNoneOfOursChangeNothing)
{
    struct Case {
        int action;
        const char* ids;
        // True if the log must say that the ids were ignored. False marks actions that change
        // nothing here and must not be reported as refused either.
        bool refused;
    } const cases[] = {
        {INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOADED, "[]", true},
        {INTERNAL_NOTIFICATION_ACTION_ASK_RECONNECT_OBJECTS, "[]", true},
        {INTERNAL_NOTIFICATION_ACTION_TRAIN_PWM_V1KMH_VMAX_SET, "[50, 80]", true},
        {INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOAD_RESOLVED, "[3]", false},
        {INTERNAL_NOTIFICATION_ACTION_MEASUREMENT_ADDED, "[12]", false},
    };
    // All cases share one fixture. That works because none of them may leave a change, and the
    // checks in the loop read off frames and messages before the next action.
    for (const Case& c : cases) {
        std::string log = act(c.action, c.ids, MANAGER_TYPE_BASE);
        EXPECT_EQ(contains(log, "ids ignored"), c.refused) << c.action << ": " << log;
        EXPECT_EQ(news(), std::vector<Json::Value>{}) << c.action;
        EXPECT_EQ(rig.peers.received().size(), 0u) << c.action;
    }
    // After the whole row the accessory is still on plug 3, as SetUp stored it.
    EXPECT_EQ(value(12, OBJECT_TYPE_ACCESSORY, "plugID"), 3);
}

// The three ids are not all ids: 50 is the train, 80 its PWM value at 1 km/h and 900 the one at
// top speed. With only two of them the action is refused, as the case table above shows.
TEST_F(WebManagerActionsTest, ATrainsCalibrationIsStoredAndShownButSentToNoManager)
{
    // Sent before train 50 exists, so the values have no place to go and only a log line results.
    std::string log = act(INTERNAL_NOTIFICATION_ACTION_TRAIN_PWM_V1KMH_VMAX_SET, "[50, 80, 900]");
    EXPECT_TRUE(contains(log, "Für ID 50 konnte kein TrainView gefunden werden")) << log;
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRAIN, 50, R"({"name": {"value": "ICE"}})");
    news();
    act(INTERNAL_NOTIFICATION_ACTION_TRAIN_PWM_V1KMH_VMAX_SET, "[50, 80, 900]");
    EXPECT_EQ(value(50, OBJECT_TYPE_TRAIN, "pwmAt1kmh"), 80);
    EXPECT_EQ(value(50, OBJECT_TYPE_TRAIN, "pwmAtSpeedMax"), 900);
    // The new values must not count as waiting to be deployed, which fits the last check: no
    // message went to another manager.
    EXPECT_FALSE(rig.object(50, OBJECT_TYPE_TRAIN)->undeployed());
    std::vector<Json::Value> sent = news();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["target"], "items");
    EXPECT_EQ(sent[0]["type"], "train");
    EXPECT_EQ(sent[0]["id"], 50);
    EXPECT_TRUE(sent[0]["parameter"]["statusTrainCali"]["values"].isMember("1"));
    EXPECT_EQ(rig.peers.received().size(), 0u);
}

// Four notifications are queued and three have an effect: two reach the browser, one becomes a
// command to the web manager, and the unknown number 99 is dropped without stopping those after
// it.
TEST_F(WebManagerActionsTest, QueuedObjectNotificationsAreShownInOrderAndTheQueueIsEmptied)
{
    // The expected text further down is German, so the language is fixed first. Settings is shared
    // by the whole test program, which is why the end of the test sets it again.
    norvane::Settings::getInstance()->setLanguage("de");
    IWebObject* accessory = rig.object(12, OBJECT_TYPE_ACCESSORY);
    accessory->putNextAction(InternalNotification(INTERNAL_NOTIFICATION_CON_PLUGID_INVALID));
    accessory->putNextAction(InternalNotification(static_cast<internal_notification_id_t>(99)));
    accessory->putNextAction(InternalNotification(INTERNAL_NOTIFICATION_NOT_UTF8_ENCODED_FILENAME_FOUND, 3));
    accessory->putNextAction(InternalNotification(INTERNAL_NOTIFICATION_CON_DIGITAL_SLOT_INVALID));
    // Called directly, so the queue is already empty before news() runs the turn that brings the
    // frames to the browser.
    rig.web->processObjectNotifications__(accessory);
    EXPECT_FALSE(accessory->hasNotifications());
    std::vector<Json::Value> shown = news();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["id"], 11000069);
    EXPECT_EQ(shown[0]["type"], WEB_NOTIFICATION_TYPE_WARNING);
    EXPECT_EQ(shown[1]["id"], 11000071);
    EXPECT_EQ(shown[1]["type"], WEB_NOTIFICATION_TYPE_ERROR);
    // The notification about file names takes another way than the two above: it goes out as a
    // command addressed to the web manager itself. Its value 3 appears as the count in the text.
    std::vector<Json::Value> sent = rig.peers.received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["to"], MANAGER_TYPE_WEB);
    EXPECT_EQ(sent[0]["command"]["content"]["type"], 11000076);
    EXPECT_EQ(sent[0]["command"]["content"]["value"],
              "µSD oder Upload mit ungültigen Zeichen im Dateinamen. 3 Datei(en) ignoriert.");
    norvane::Settings::getInstance()->setLanguage("");
}

// An id that is not found must not end the list: 99 stands between 12 and 40, and 40 is still
// removed.
TEST_F(WebManagerActionsTest, ObjectsAskedToBeRemovedAreRemovedInOrderAndGoneOnesLogged)
{
    std::string log = act(INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_OBJECTS, "[12, 99, 40]");
    EXPECT_TRUE(contains(log, "Objekt mit ID 99 nicht mehr gefunden!")) << log;
    EXPECT_TRUE(contains(log, "Objekt mit ID 12 gelöscht")) << log;
    std::vector<Json::Value> removals;
    for (const Json::Value& frame : news()) {
        // A removal can bring other frames with it, so only the remove frames are kept, in the
        // order they came.
        if (frame["action"] == "remove") {
            removals.push_back(frame);
        }
    }
    EXPECT_EQ(removals, (std::vector<Json::Value>{parsedJson(R"({"action": "remove", "id": 12, "target": "items"})"),
                                                  parsedJson(R"({"action": "remove", "id": 40, "target": "items"})")}));

    // A plug removal: only the first id counts, and the plug's entry is
    // told first that it no longer waits for the user.
    log = act(INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_BRICK_E_F_CON_PV, "[41, 12]", MANAGER_TYPE_BASE);
    std::vector<Json::Value> sent = news();
    // Other frames may come first, so the test looks at the last two. The check also guards the
    // index size() - 2, which would wrap around with fewer than two frames.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], parsedJson(R"({"notification": "false", "id": 41, "target": "items",
                                                    "type": "plug"})"));
    EXPECT_EQ(sent.back(), parsedJson(R"({"action": "remove", "id": 41, "target": "items"})"));
    log = act(INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_BRICK_E_F_CON_PV, "[]", MANAGER_TYPE_BASE);
    EXPECT_TRUE(contains(log, "action 22 with 0 ids ignored: it needs 1")) << log;
    EXPECT_EQ(news(), std::vector<Json::Value>{});
}

// The action has to do two things: set the flag for its brick size, and show the browser the
// matching current limit if there is one. Only an M limit is stored here, so the H action sets its
// flag silently.
TEST_F(WebManagerActionsTest, ABrickSizeWithAMultiplexerOrSupplyShowsItsCurrentLimitSetting)
{
    norvane::Settings* settings = norvane::Settings::getInstance();
    // The flags live in the shared Settings object. They are cleared first so that the checks for
    // true depend on the actions, and cleared again at the end for the tests that follow.
    settings->setDetectedMuxOrPsAndBrickM(false);
    settings->setDetectedMuxOrPsAndBrickH(false);
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_SETTINGS, 80,
            R"({"name": {"value": "limitM"}, "settingTypes": {"value": 3}, "settingSubtype": {"value": 65},
                "intValue": {"value": 500}})");
    // Drops the frames that storing the setting caused, so the single frame expected later must
    // come from the M action.
    news();

    act(INTERNAL_NOTIFICATION_ACTION_MUX_OR_PS_DETECTED_BRICK_H, "[]", MANAGER_TYPE_BASE);
    EXPECT_TRUE(settings->isDetectedMuxOrPsAndBrickH());
    EXPECT_EQ(news(), std::vector<Json::Value>{}) << "no setting for H bricks";

    act(INTERNAL_NOTIFICATION_ACTION_MUX_OR_PS_DETECTED_BRICK_M, "[]", MANAGER_TYPE_BASE);
    EXPECT_TRUE(settings->isDetectedMuxOrPsAndBrickM());
    std::vector<Json::Value> sent = news();
    ASSERT_EQ(sent.size(), 1u);
    // The setting renders as a part of its page.
    EXPECT_EQ(sent[0]["target"], "system") << sent[0];
    EXPECT_EQ(sent[0]["id"], "s3") << sent[0];
    settings->setDetectedMuxOrPsAndBrickM(false);
    settings->setDetectedMuxOrPsAndBrickH(false);
}

} // namespace
