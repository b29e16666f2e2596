// Plugs and the items they drive share their names and states.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "railroad/tests/WebRequestRig.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::Settings;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// The SETs among the messages: (receiver, id) -> parameters.
std::map<std::pair<int, int>, Json::Value> sets(const std::vector<Json::Value>& sent)
{
    std::map<std::pair<int, int>, Json::Value> found;
    for (const Json::Value& message : sent) {
        if (message["command"]["type"] == CMD_TYPE_SET) {
            // A later SET to the same receiver and id replaces the earlier one, so the size of the
            // map counts different objects per receiver, not messages.
            found[{message["to"].asInt(), message["command"]["content"]["id"].asInt()}] =
                message["command"]["content"]["parameter"];
        }
    }
    return found;
}

// The ids of the objects the browsers were shown.
std::vector<int> shownIds(const std::vector<Json::Value>& frames)
{
    std::vector<int> ids;
    for (const Json::Value& frame : frames) {
        // An initial state is an array and is passed over. The isObject() test must come first,
        // because jsoncpp does not allow looking up a key in an array.
        if (frame.isObject() && frame["id"].isInt()) {
            ids.push_back(frame["id"].asInt());
        }
    }
    return ids;
}

// Holds the process-wide setting for the life of a scope, so that it is also reset when a failed
// ASSERT leaves the test early.
class PureDigital {
public:
    explicit PureDigital(bool on) { Settings::getInstance()->setPureDigital(on); }
    // Sets false rather than the value found before, so these objects must not be nested.
    ~PureDigital() { Settings::getInstance()->setPureDigital(false); }
};

TEST(WebManagerPlugSyncTest, ANameTypedForAnItemNamesThePlugThatDrivesItAlone)
{
    struct Case {
        int itemType;
        int plugType;
        int module;
        bool pureDigital;
        // Raw JSON put into the request as it stands: "Weiche 1" with its quotes is a string,
        // while a bare 7 is a number and is refused as a name.
        const char* name; // the browser's "value"
        bool renamed;
    };
    // Longer than the item's column: the item refuses it, so must its plug.
    const std::string tooLong = "\"" + std::string(300, 'x') + "\"";
    // The rows with module 14 differ in the mode: the supply's name reaches the plug in pure
    // digital mode and not otherwise. The last three keep a plug that can be renamed and vary the
    // name: a number, an empty string, and 300 characters.
    const Case cases[] = {
        {OBJECT_TYPE_TURNOUT, 9, 5, false, R"("Weiche 1")", true},
        {OBJECT_TYPE_SIGNAL, 10, 5, false, R"("Einfahrt")", true},
        // A two-channel bridge feeds two power supplies.
        {OBJECT_TYPE_TURNOUT, 5, 14, false, R"("Weiche 1")", false},
        {OBJECT_TYPE_POWERSUPPLY, 5, 14, false, R"("Strom")", false},
        {OBJECT_TYPE_POWERSUPPLY, 5, 14, true, R"("Strom")", true},
        {OBJECT_TYPE_TURNOUT, 9, 5, false, "7", false},
        {OBJECT_TYPE_TURNOUT, 9, 5, false, R"("")", false},
        {OBJECT_TYPE_TURNOUT, 9, 5, false, tooLong.c_str(), false},
    };
    for (const Case& c : cases) {
        // Declared before the rig, so the mode is set when the rig is built and reset after the
        // rig is gone.
        PureDigital mode(c.pureDigital);
        WebRequestRig web;
        web.store(OBJECT_TYPE_PLUG, 12,
                  R"({"name": {"value": "alt"}, "subtype": {"value": )" + std::to_string(c.plugType) +
                      R"(}, "itemSubtype": {"value": )" + std::to_string(c.module) + "}}");
        // plugID ties the item to plug 12. Both start with the name "alt", so a new name on the
        // plug can only come from the request.
        web.store(c.itemType, 40, R"({"name": {"value": "alt"}, "plugID": {"value": 12}})");
        std::string log =
            web.poll(std::string(R"({"id": 40, "parameter": {"name": {"value": )") + c.name + "}}}");
        std::map<std::pair<int, int>, Json::Value> deployed = sets(web.sent());
        std::pair<int, int> plug(MANAGER_TYPE_BASE, 12);
        // Only the SET for the plug is judged here; whatever goes out for the item itself is left
        // open.
        EXPECT_EQ(deployed.count(plug), c.renamed ? 1u : 0u) << c.itemType << " " << c.name;
        if (c.renamed) {
            EXPECT_EQ(deployed[plug]["name"]["value"], parsedJson(c.name)) << c.itemType;
            EXPECT_TRUE(contains(log, "des Obj 40 bei plug 12 gesetzt")) << log;
        }
    }
}

TEST(WebManagerPlugSyncTest, AStateChosenOnAPlugGoesToTheFirstItemOfItsClass)
{
    struct Case {
        int plugType;
        std::vector<int> items; // object types, ids 40, 41, ... in store order
        int changed;            // id of the item that takes the state; 0 none
    };
    // In the fourth row a signal comes before a turnout on a plug of type 9. The search stops at
    // the first linked item, finds it of the wrong class and does not go on to the turnout 41, so
    // no item takes the state.
    const Case cases[] = {
        {9, {OBJECT_TYPE_TURNOUT, OBJECT_TYPE_TURNOUT}, 40},
        {10, {OBJECT_TYPE_SIGNAL}, 40},
        {7, {OBJECT_TYPE_ACCESSORY}, 40},
        {9, {OBJECT_TYPE_SIGNAL, OBJECT_TYPE_TURNOUT}, 0},
        {9, {}, 0},
    };
    for (const Case& c : cases) {
        WebRequestRig web;
        web.store(OBJECT_TYPE_PLUG, 12,
                  R"({"name": {"value": "P"}, "state": {"value": 0}, "subtype": {"value": )" +
                      std::to_string(c.plugType) + R"(}, "itemSubtype": {"value": 5}})");
        int id = 40;
        for (int type : c.items) {
            web.store(type, id++, R"({"plugID": {"value": 12}, "state": {"value": 0}})");
        }
        // The browser addresses the plug, id 12, not the item. Which item takes the state is left
        // to the web manager.
        std::string log = web.poll(R"({"id": 12, "parameter": {"state": {"value": 1}}})");
        std::map<std::pair<int, int>, Json::Value> deployed = sets(web.sent());
        std::vector<int> shown = shownIds(web.shown(*web.watcher));
        if (c.changed == 0) {
            // The plug still goes its way.
            EXPECT_EQ(deployed.count({MANAGER_TYPE_BASE, 12}), 1u) << c.plugType;
            EXPECT_EQ(deployed.size(), 1u) << c.plugType;
            // Two different reasons lead here, and the log tells them apart: no linked item at
            // all, or a first item, 40, that does not fit the plug.
            EXPECT_TRUE(contains(log, c.items.empty() ? "Für PlugView 12 ist kein verknüpfter View zu finden"
                                                      : "gefundener Accessory-/Signal-/Turnout-View 40 für Plug 12 "
                                                        "nicht änderbar"))
                << log;
            continue;
        }
        // The one SET is the item's, to the plan manager. The plug itself must not be sent to the
        // base manager as well.
        EXPECT_EQ(deployed.size(), 1u) << c.plugType;
        std::pair<int, int> item(MANAGER_TYPE_PLAN, c.changed);
        ASSERT_EQ(deployed.count(item), 1u) << c.plugType;
        EXPECT_EQ(deployed[item]["state"]["value"], 1) << c.plugType;
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.changed), shown.end()) << c.plugType;
        EXPECT_TRUE(contains(log, "state Plug 12 wird über View 40 geändert.")) << log;
    }
}

TEST(WebManagerPlugSyncTest, AnAccessorySwitchedOffByThePlanManagerShowsItsPlugOff)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_PLUG, 12,
              R"({"name": {"value": "P"}, "state": {"value": 1}, "subtype": {"value": 7},
                  "itemSubtype": {"value": 5}})");
    web.store(OBJECT_TYPE_ACCESSORY, 40, R"({"plugID": {"value": 12}, "state": {"value": 1}})");
    // The ids of this action name the plug, 12, and not the accessory, 40, which is found through
    // its plugID.
    web.rig.deliver(MANAGER_TYPE_PLAN, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF, R"({"actionID": 27, "ids": [12]})");
    // The accessory goes to the plan manager, the plug to the browsers only.
    std::map<std::pair<int, int>, Json::Value> deployed = sets(web.sent());
    // A size of one proves that the plug was not sent to the base manager. Its new state is
    // therefore read from the stored object below, where it went from 1 to 6 like the accessory's.
    ASSERT_EQ(deployed.size(), 1u);
    EXPECT_EQ(deployed[std::make_pair(static_cast<int>(MANAGER_TYPE_PLAN), 40)]["state"]["value"], 6);
    EXPECT_EQ(web.rig.object(12, OBJECT_TYPE_PLUG)->getPar("state")->getP("value")->asInt(), 6);
    std::vector<int> shown = shownIds(web.shown(*web.watcher));
    EXPECT_NE(std::find(shown.begin(), shown.end(), 40), shown.end());

    // No accessory on that plug, and a short action: only logged.
    std::string log = capturedOutput([&] {
        // No accessory has plugID 13, so the search comes back empty; the second action has no id
        // to search with.
        web.rig.deliver(MANAGER_TYPE_PLAN, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF, R"({"actionID": 27, "ids": [13]})");
        web.rig.deliver(MANAGER_TYPE_PLAN, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF, R"({"actionID": 27, "ids": []})");
    });
    EXPECT_TRUE(contains(log, "übergebenes IWebObject ist nullptr oder kein AccessoryView")) << log;
    EXPECT_TRUE(contains(log, "action 27 with 0 ids ignored")) << log;
    // The accessory's SET was already taken by the earlier call, so an empty list means that
    // neither of these two actions sent anything.
    EXPECT_TRUE(web.sent().empty());
}

TEST(WebManagerPlugSyncTest, ChoosingTheStateAnItemHasMakesTheBrickApplyItAgain)
{
    struct Case {
        int plugId;
        const char* state;
        std::vector<Json::Value> actions;
    };
    // The turnout is stored with state 1. Choosing 1 again sends the action with the plug's id
    // first and the item's second; without a plug, plugID 0, there is nothing to apply; 2 differs
    // from the stored state and sends no action.
    const Case cases[] = {
        {12, "1", {action(MANAGER_TYPE_BASE, R"({"actionID": 39, "ids": [12, 40]})")}},
        {0, "1", {}},
        // A new state takes the ordinary way.
        {12, "2", {}},
    };
    for (const Case& c : cases) {
        WebRequestRig web;
        web.store(OBJECT_TYPE_TURNOUT, 40,
                  R"({"plugID": {"value": )" + std::to_string(c.plugId) + R"(}, "state": {"value": 1}})");
        web.poll(std::string(R"({"id": 40, "parameter": {"state": {"value": )") + c.state + "}}}");
        // The whole list is compared, so a second action or ids in another order would fail too.
        EXPECT_EQ(actions(web.sent()), c.actions) << c.plugId << " " << c.state;
    }
}

} // namespace
