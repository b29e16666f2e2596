// The steps around a browser's change of an object, and the follow-ups of
// the deployment at the end of a poll.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "railroad/tests/WebRequestRig.h"
#include "template/Settings.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using norvane::testsupport::WebsocketTestClient;

namespace {

// id -> parameters of the SETs among the messages.
std::map<int, Json::Value> deployed(const std::vector<Json::Value>& sent)
{
    // Keyed by object id alone: a later SET for the same id replaces the earlier one whole,
    // without merging parameters, and the receiving manager is not kept. A test that cares about
    // the order or the receiver has to walk the messages itself.
    std::map<int, Json::Value> found;
    for (const Json::Value& message : sent) {
        // Action commands are left out here; the tests compare those through actions().
        if (message["command"]["type"] == CMD_TYPE_SET) {
            found[message["command"]["content"]["id"].asInt()] = message["command"]["content"]["parameter"];
        }
    }
    return found;
}

// Follows one emergency stop through its life: raised by a speed target of -1, shown to the
// browsers already connected and to one that joins later, not raised a second time while open, and
// ended by the answer to its notification.
TEST(WebManagerEditsTest, AnEmergencyStopIsShownToEveryBrowserUntilOneClosesIt)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRAIN, 50, R"({"name": {"value": "ICE"}, "speed": {"value": 40}})");
    const Json::Value stop = parsedJson(R"({"id": "emergencyNoti", "target": "notifications",
        "parameter": {"label": {"value": "NOTHALT AKTIVIERT"}}, "type": 3})");

    web.poll(R"({"id": 50, "parameter": {"speed": {"target": -1}}})");
    // The sender has to see the notification as well as the watcher. Just the first message is
    // compared, so others may follow it.
    for (WebsocketTestClient* browser : {web.sender, web.watcher}) {
        std::vector<Json::Value> shown = web.shown(*browser);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0], stop);
    }
    // The stop reaches the base manager as action 3 with ids [1]; closing the notification further
    // down sends the same action with [0].
    EXPECT_EQ(actions(web.sent()),
              std::vector<Json::Value>{action(MANAGER_TYPE_BASE, R"({"actionID": 3, "ids": [1]})")});
    // This browser connects while the notification is open, so it cannot have got the message
    // above. It finds the stop as the last entry of the array in its first text.
    WebsocketTestClient& late = web.rig.connectServed();
    Json::Value state = parsedJson(late.texts()[0]);
    EXPECT_EQ(state[state.size() - 1], stop);

    // While it lasts, another stop sends nothing.
    web.poll(R"({"id": 50, "parameter": {"speed": {"target": -1}}})");
    // Relies on sent() no longer holding the action of the first stop.
    EXPECT_TRUE(actions(web.sent()).empty());
    // The watcher may still be sent other things, so the check is for the notification's id and
    // not for silence. A message without an id passes, as a missing member reads as null.
    for (const Json::Value& shown : web.shown(*web.watcher)) {
        EXPECT_NE(shown["id"], "emergencyNoti");
    }

    web.poll(R"({"action": "1", "id": "emergencyNoti"})");
    EXPECT_EQ(actions(web.sent()),
              std::vector<Json::Value>{action(MANAGER_TYPE_BASE, R"({"actionID": 3, "ids": [0]})")});
    // Both pieces of state must go: the open notification and the flag that marks the stop as
    // lasting.
    EXPECT_EQ(web.rig.web->openNotifications__.count("emergencyNoti"), 0u);
    EXPECT_FALSE(web.rig.web->emergencyStop__);
}

// A change of direction has three outcomes here: an action for the base manager, a refusal with a
// log line, or a plain SET of the train.
TEST(WebManagerEditsTest, ATrainTurnsOnlyAtStandstill)
{
    struct Case {
        const char* train;
        const char* frame;
        // Empty both for a refusal and for a plain SET; the flag below tells the two apart.
        std::vector<Json::Value> actions;
        bool refused;
    };
    // Decoder type 2 turns on the brick alone when asked for the direction
    // it has.
    const Case cases[] = {
        {R"({"decoderType": {"value": 2}, "direction": {"value": 1}, "speed": {"value": 0}})",
         R"({"id": 50, "parameter": {"direction": 1}})",
         {action(MANAGER_TYPE_BASE, R"({"actionID": 37, "ids": [50]})")}, false},
        {R"({"decoderType": {"value": 1}, "direction": {"value": 1}, "speed": {"value": 30}})",
         R"({"id": 50, "parameter": {"direction": -1}})", {}, true},
        // Without a direction yet the speed is not asked.
        {R"({"decoderType": {"value": 1}, "direction": {"value": 0}, "speed": {"value": 30}})",
         R"({"id": 50, "parameter": {"direction": -1}})", {}, false},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case keeps the train and the messages of the previous one out of
        // the checks.
        WebRequestRig web;
        web.store(OBJECT_TYPE_TRAIN, 50, c.train);
        std::string log = web.poll(c.frame);
        std::vector<Json::Value> sent = web.sent();
        EXPECT_EQ(actions(sent), c.actions) << c.train;
        EXPECT_EQ(contains(log, "speed > 0: direction change not allowed"), c.refused) << c.train;
        // A SET of the train is expected just when neither of the other outcomes applies. The
        // first case has an action and the second is refused, so both expect none; the third has
        // no action and no refusal, so train 50 must be among the SETs.
        EXPECT_EQ(deployed(sent).count(50) != 0, !c.refused && c.actions.empty()) << c.train;
    }
}

// Leaving the editor acts on two flags, one for a changed plan and one for an added measurement.
// The same frame is sent three times, with the first flag set, then the second, then neither.
TEST(WebManagerEditsTest, LeavingThePlanEditorHasTheChangedPlanReanalysedAndReloaded)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 40, R"({"subtype": {"value": 4}, "x2": {"value": 10}})");
    web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 41, R"({"subtype": {"value": 2}, "x2": {"value": 10}})");
    const char* const leave = R"({"id": 65, "parameter": {"editMode": false}})";
    // New elements count as changes of the plan; here the editor starts afresh.
    web.rig.web->somethingChangedOnTrackplan__ = false;

    // Switching an accessory is no edit of the plan.
    web.poll(R"({"id": 40, "parameter": {"x2": {"value": 20}}})");
    // Elements 40 and 41 get the same change, x2 from 10 to 20, and differ in subtype: 4 leaves
    // the flag alone, 2 sets it.
    EXPECT_FALSE(web.rig.web->somethingChangedOnTrackplan__);
    web.poll(R"({"id": 41, "parameter": {"x2": {"value": 20}}})");
    EXPECT_TRUE(web.rig.web->somethingChangedOnTrackplan__);
    // The browsers' messages are compared as a whole below, so those of the two edits must be out
    // of the way first.
    web.settle();

    web.poll(leave);
    EXPECT_EQ(actions(web.sent()),
              std::vector<Json::Value>{action(MANAGER_TYPE_PLAN, R"({"actionID": 4, "ids": [0]})")});
    for (WebsocketTestClient* browser : {web.sender, web.watcher}) {
        EXPECT_EQ(web.shown(*browser), std::vector<Json::Value>{parsedJson(R"({"target": "locationReload"})")});
    }
    // Were the flag to stay set, the later leaves would ask for the analysis and the reload again.
    EXPECT_FALSE(web.rig.web->somethingChangedOnTrackplan__);

    // The plan flag is false by now, so this leave shows the measurement's own path: action 25 in
    // place of 4, and no reload.
    web.rig.web->measurementAdded__ = true;
    web.poll(leave);
    EXPECT_EQ(actions(web.sent()),
              std::vector<Json::Value>{action(MANAGER_TYPE_PLAN, R"({"actionID": 25, "ids": [0]})")});
    EXPECT_TRUE(web.shown(*web.watcher).empty());
    EXPECT_FALSE(web.rig.web->measurementAdded__);

    // Both flags are spent, so the third leave just logs and sends nothing to the managers.
    EXPECT_TRUE(contains(web.poll(leave), "nothing changed"));
    EXPECT_TRUE(web.sent().empty());
}

// Object ids grow past the switch's id: an element may have it as well.
TEST(WebManagerEditsTest, TheEditorSwitchIsToldApartFromAnElementWithItsId)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 65, R"({"subtype": {"value": 5}, "x1": {"value": 2}})");
    // Set directly so that leaving has something to do; otherwise it would end in "nothing
    // changed" and prove nothing about the id.
    web.rig.web->somethingChangedOnTrackplan__ = true;
    web.settle();

    // Id 65 now fits both the stored element and the switch; what differs from the edit below is
    // the parameter, editMode against x1.
    web.poll(R"({"id": 65, "parameter": {"editMode": false}})");
    EXPECT_EQ(actions(web.sent()),
              std::vector<Json::Value>{action(MANAGER_TYPE_PLAN, R"({"actionID": 4, "ids": [0]})")});
    EXPECT_EQ(web.shown(*web.watcher), std::vector<Json::Value>{parsedJson(R"({"target": "locationReload"})")});

    // The element itself is still edited under its id.
    web.poll(R"({"id": 65, "parameter": {"x1": 3}})");
    // The browser sent x1 as a bare number, yet it is deployed under "value".
    EXPECT_EQ(deployed(web.sent())[65]["x1"]["value"], 3);
}

// The module is the plug's stored itemSubtype, and the choice arrives as a parameter of the plug.
// The action goes out for fitting pairs; a zero, a text that is no number, or a module that does
// not fit gives none.
TEST(WebManagerEditsTest, ChoosingAConnectorBoxOrATerminalBlockPlugsItInVirtually)
{
    struct Case {
        int module;
        const char* parameter;
        const char* action; // null: none
    };
    // The choice may come as text or as a number: "28" on module 31 gives itemSubtype 34, 29 on
    // module 32 gives 35. Terminal block "3" is sent on as the number 3, but on module 5 the same
    // choice does nothing.
    const Case cases[] = {
        {31, R"({"subtype": {"value": "28"}})", R"({"actionID": 19, "id": 80, "itemSubtype": 34})"},
        {32, R"({"subtype": {"value": 29}})", R"({"actionID": 19, "id": 80, "itemSubtype": 35})"},
        {31, R"({"subtype": {"value": "5"}})", nullptr},
        {31, R"({"subtype": {"value": "x"}})", nullptr},
        {34, R"({"terminalBlock": {"value": "3"}})", R"({"actionID": 20, "id": 80, "terminalBlock": 3})"},
        {33, R"({"terminalBlock": {"value": "0"}})", nullptr},
        {35, R"({"terminalBlock": {"value": "drei"}})", nullptr},
        {5, R"({"terminalBlock": {"value": "3"}})", nullptr},
    };
    for (const Case& c : cases) {
        WebRequestRig web;
        web.store(OBJECT_TYPE_PLUG, 80,
                  R"({"name": {"value": "P"}, "itemSubtype": {"value": )" + std::to_string(c.module) + "}}");
        web.poll(std::string(R"({"id": 80, "parameter": )") + c.parameter + "}");
        // Stays empty for the cases without an action, so the comparison below also catches an
        // action that should not have been sent.
        std::vector<Json::Value> expected;
        if (c.action != nullptr) {
            expected.push_back(action(MANAGER_TYPE_BASE, c.action));
        }
        EXPECT_EQ(actions(web.sent()), expected) << c.module << " " << c.parameter;
    }
}

// The plug names the element, not the item: 80 is connected to element 60, whose itemID leads to
// signal 70, and the signal then gets plugID 80 and the plug's name in place of "S".
TEST(WebManagerEditsTest, APlugConnectedToAnElementWithAnItemGivesTheItemItsIdAndName)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_SIGNAL, 70, R"({"name": {"value": "S"}, "plugID": {"value": 0}})");
    web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 60, R"({"subtype": {"value": 2}, "itemID": {"value": 70}})");
    web.store(OBJECT_TYPE_PLUG, 80,
              R"({"name": {"value": "Ausfahrt"}, "subtype": {"value": 10}, "itemSubtype": {"value": 5},
                  "connectedItem": {"value": 0}})");
    web.poll(R"({"id": 80, "parameter": {"connectedItem": {"value": 60}}})");
    std::map<int, Json::Value> sets = deployed(web.sent());
    // Must come before the lookups, since operator[] on the map would quietly add an empty entry
    // for a missing id.
    ASSERT_EQ(sets.count(70), 1u);
    EXPECT_EQ(sets[70]["plugID"]["value"], 80);
    EXPECT_EQ(sets[70]["name"]["value"], "Ausfahrt");
}

TEST(WebManagerEditsTest, ATrackTypeBringsTheSettingsThatFollowFromItInTheSamePass)
{
    // Settings of subtype n have the id 100 + n.
    const std::vector<int> subtypes = {1, 41, 44, 12, 45, 40, 51, 65, 66, 64, 67, 68, 63};
    // The frames ask for trackType and pureDigital by name. Settings not listed here are stored
    // under the name "other".
    const std::map<int, const char*> names = {{1, "trackType"}, {41, "pureDigital"}, {44, "middleRail"}};
    struct Case {
        const char* parameter;
        bool middleRail;
        std::map<int, int> values; // id -> requested "intValue"
    };
    // The two pureDigital cases differ in one result: setting 140 becomes 190 without a middle
    // rail and 275 with it. Neither expects 101 or 144, as the track type and the middle rail are
    // inputs there and stay as they are.
    const Case cases[] = {
        {R"({"trackType": {"value": 2}})", false,
         {{101, 2}, {112, 12}, {145, 12}, {140, 100}, {151, 10}, {165, 500}, {166, 1500},
          {164, 25000}, {167, 5}, {168, 5}, {163, 0}}},
        // The record's track type is H0 (4).
        {R"({"pureDigital": {"value": 1}})", false,
         {{141, 1}, {112, 19}, {145, 16}, {140, 190}, {151, 15}, {165, 1200}, {166, 5200},
          {164, 25000}, {167, 5}, {168, 5}, {163, 0}}},
        {R"({"pureDigital": {"value": 1}})", true,
         {{141, 1}, {112, 19}, {145, 16}, {140, 275}, {151, 15}, {165, 1200}, {166, 5200},
          {164, 25000}, {167, 5}, {168, 5}, {163, 0}}},
        // No row: only the fixed values.
        {R"({"trackType": {"value": 0}})", false, {{101, 0}, {164, 25000}, {167, 5}, {168, 5}, {163, 0}}},
    };
    // H0, neither pure digital nor middle rail unless the case says so; all
    // others 1, so that every value asked for is a change.
    auto initial = [](int subtype, bool middleRail) {
        switch (subtype) {
        case 1:
            return std::string("4");
        case 41:
            return std::string("0");
        case 44:
            return std::string(middleRail ? "1" : "0");
        default:
            return std::string("1");
        }
    };
    for (const Case& c : cases) {
        WebRequestRig web;
        // The settings that follow are stored too, so that a SET for them can show up in the
        // result.
        for (int subtype : subtypes) {
            std::map<int, const char*>::const_iterator name = names.find(subtype);
            web.store(OBJECT_TYPE_SETTINGS, 100 + subtype,
                      std::string(R"({"name": {"value": ")") + (name != names.end() ? name->second : "other") +
                          R"("}, "settingSubtype": {"value": )" + std::to_string(subtype) +
                          R"(}, "parameterType": {"value": 10}, "intValue": {"value": )" +
                          initial(subtype, c.middleRail) + "}}");
        }
        web.poll(std::string(R"({"id": "s3", "target": "system", "parameter": )") + c.parameter + "}");
        std::map<int, int> values;
        // These are the messages of a single poll, so the derived values must go out together with
        // the setting that was asked for.
        for (const auto& set : deployed(web.sent())) {
            values[set.first] = set.second["intValue"]["value"].asInt();
        }
        // Whole maps are compared: a setting that is missing, has another value or was deployed
        // needlessly fails the case.
        EXPECT_EQ(values, c.values) << c.parameter << (c.middleRail ? " middle rail" : "");
    }
}

// The setting goes from 0 to 1, a real change, and the reload must be the first message for the
// sender as well as the watcher.
TEST(WebManagerEditsTest, ShowingPlugsReloadsEveryBrowser)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_SETTINGS, 152,
              R"({"name": {"value": "showPlugs"}, "settingSubtype": {"value": 52}, "parameterType": {"value": 10},
                  "intValue": {"value": 0}})");
    web.poll(R"({"id": "s4", "target": "system", "parameter": {"showPlugs": {"value": 1}}})");
    for (WebsocketTestClient* browser : {web.sender, web.watcher}) {
        std::vector<Json::Value> shown = web.shown(*browser);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0], parsedJson(R"({"target": "locationReload"})"));
    }
}

// Both frames arrive in one poll, the placing on block 2000001 first and the speed of train 50
// second. The order is read from the messages to the plan manager.
TEST(WebManagerEditsTest, ASpeedGivenInThePollThatPlacesTheTrainReachesThePlanManagerAfterThePlacing)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRAIN, 50,
              R"({"name": {"value": "ICE"}, "trainMembers": {"value": "3"}, "decoderType": {"value": 7}})");
    web.store(OBJECT_TYPE_BLOCK, 2000001, R"({"notification": {"value": true}})");
    web.poll(std::vector<std::string>{R"({"id": 2000001, "parameter": {"itemID": {"value": 50}}})",
                                      R"({"id": 50, "parameter": {"speed": {"target": 60}}})"});
    // Placing a train stops it: the speed must come after the placing.
    std::vector<int> order;
    for (const Json::Value& message : web.sent()) {
        const Json::Value& content = message["command"]["content"];
        if (message["command"]["type"] == CMD_TYPE_SET && message["to"] == MANAGER_TYPE_PLAN) {
            // Asks for the parameter as well as the id, so that another SET of the same block or
            // train does not count as the placing or the speed.
            if (content["id"] == 2000001 && content["parameter"].isMember("itemID")) {
                order.push_back(2000001);
            } else if (content["id"] == 50 && content["parameter"].isMember("speedTarget")) {
                // The browser's "speed" with a "target" arrives at the manager as speedTarget.
                order.push_back(50);
            }
        }
    }
    // Comparing the full list also fails if either SET is missing or sent twice.
    EXPECT_EQ(order, (std::vector<int>{2000001, 50}));
}

// The bumper refers to two micro elements, 21 and 22, of which just 21 is stored. The turn from 0
// to 90 still goes through for the bumper.
TEST(WebManagerEditsTest, ABumperWithoutItsSignalIsDeployedAloneWithAWarning)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 21, R"({"subtype": {"value": 1}})");
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 20,
              R"({"subtype": {"value": 9}, "rotation": {"value": 0}, "connDelimME": {"value": 21},
                  "connSigME": {"value": 22}})");
    std::string log = web.poll(R"({"id": 20, "parameter": {"rotation": 90}})");
    EXPECT_TRUE(contains(log, "Bumper wObj:20: conn delim:21 present, signal:22 is nullptr")) << log;
    std::map<int, Json::Value> sets = deployed(web.sent());
    // Element 21 exists but must not be deployed either: with its partner missing, the bumper goes
    // out by itself.
    EXPECT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets.count(20), 1u);
}

// Plug 82 is the counterpart: renamed in the same poll but with itemSubtype 5 instead of 31, it is
// deployed, which shows that the absence of 81 comes from its module and not from a poll that sent
// nothing.
TEST(WebManagerEditsTest, APlugOnAnExtensionModuleIsNeverDeployedFromHere)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_PLUG, 81, R"({"name": {"value": "P"}, "itemSubtype": {"value": 31}})");
    web.store(OBJECT_TYPE_PLUG, 82, R"({"name": {"value": "Q"}, "itemSubtype": {"value": 5}})");
    web.poll(std::vector<std::string>{R"({"id": 81, "parameter": {"name": {"value": "P2"}}})",
                                      R"({"id": 82, "parameter": {"name": {"value": "Q2"}}})"});
    std::map<int, Json::Value> sets = deployed(web.sent());
    EXPECT_EQ(sets.count(81), 0u);
    EXPECT_EQ(sets.count(82), 1u);
}

} // namespace
