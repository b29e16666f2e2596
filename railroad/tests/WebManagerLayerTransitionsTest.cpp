// Layer transitions and their twins on the target layer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "railroad/tests/WebRequestRig.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// What the plan manager got: the values of the SETs by id, the NEW
// elements and the removed ids.
struct PlanCommands {
    // A later SET of the same id replaces the earlier one, so the size of this map counts changed
    // elements and not messages.
    std::map<int, Json::Value> sets;
    std::vector<Json::Value> news;
    std::vector<int> removals;
};

// Keeps what goes to the plan manager and drops messages to other managers, so the tests can count
// commands without regard to that traffic.
PlanCommands planCommands(const std::vector<Json::Value>& sent)
{
    PlanCommands found;
    for (const Json::Value& message : sent) {
        if (message["to"] != MANAGER_TYPE_PLAN) {
            continue;
        }
        const Json::Value& command = message["command"];
        const Json::Value& content = command["content"];
        if (command["type"] == CMD_TYPE_SET) {
            found.sets[content["id"].asInt()] = content["parameter"];
        } else if (command["type"] == CMD_TYPE_NEW) {
            found.news.push_back(content["parameter"]);
        } else if (command["type"] == CMD_TYPE_REMOVE) {
            found.removals.push_back(content["id"].asInt());
        }
    }
    return found;
}

// A parameter that is absent reads as 0, because jsoncpp turns null into 0. Where absence matters,
// the tests compare with a null value or count the SETs instead.
int value(const Json::Value& parameters, const char* name)
{
    return parameters[name]["value"].asInt();
}

// The layer goes into both "layer" and "z1", and the target layer into "itemID", where 0 means
// unlinked. transition(1, 4, 7, 2) lies on layer 1 at (4, 7) and leads to layer 2.
std::string transition(int layer, int x, int y, int target, int rotation = 0)
{
    return R"({"subtype": {"value": 10}, "layer": {"value": )" + std::to_string(layer) + R"(}, "z1": {"value": )" +
           std::to_string(layer) + R"(}, "x1": {"value": )" + std::to_string(x) + R"(}, "y1": {"value": )" +
           std::to_string(y) + R"(}, "itemID": {"value": )" + std::to_string(target) +
           R"(}, "rotation": {"value": )" + std::to_string(rotation) + "}}";
}

// The value is pasted in as raw JSON, so a text needs its own quotes. That lets a test send
// numbers out of range and texts as well.
std::string target(int id, const std::string& value)
{
    return R"({"id": )" + std::to_string(id) + R"(, "parameter": {"itemID": {"value": )" + value + "}}}";
}

// Before the first poll 31 and 32 are partners (layer 2 to 3 and back) and 30 is free. Linking 30
// to layer 2 has to change three elements: 30 to 2, 31 to 1, and 32, which lost its partner, to 0.
TEST(WebManagerLayerTransitionsTest, ANewTargetPairsTheTransitionWithTheTwinThereAndReleasesItsOldPartner)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 30, transition(1, 4, 7, 0));
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 31, transition(2, 4, 7, 3));
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 32, transition(3, 4, 7, 2));
    // Elsewhere on layers 2 and 3.
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 33, transition(2, 5, 7, 3));
    // Together with 33 this is a second pair with the same layers and targets, one cell further.
    // The exact count of three SETs below shows that a partner is looked up by its place too.
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 34, transition(3, 5, 7, 2));
    web.poll(target(30, "2"));
    PlanCommands plan = planCommands(web.sent());
    EXPECT_TRUE(plan.news.empty());
    EXPECT_TRUE(plan.removals.empty());
    ASSERT_EQ(plan.sets.size(), 3u);
    EXPECT_EQ(value(plan.sets[30], "itemID"), 2);
    EXPECT_EQ(value(plan.sets[31], "itemID"), 1);
    EXPECT_EQ(value(plan.sets[32], "itemID"), 0);
    // The web manager's own copy has to change along with the command, because the next poll works
    // on it.
    EXPECT_EQ(web.rig.object(32, OBJECT_TYPE_TRACKPLANELEMENT)->getPar("itemID")->getP("value")->asInt(), 0);

    // Another target: the layer-2 twin is released in place, and layer 3
    // holds the new twin (here the old one of 31).
    web.poll(target(30, "3"));
    plan = planCommands(web.sent());
    EXPECT_TRUE(plan.news.empty());
    EXPECT_TRUE(plan.removals.empty());
    ASSERT_EQ(plan.sets.size(), 3u);
    EXPECT_EQ(value(plan.sets[30], "itemID"), 3);
    EXPECT_EQ(value(plan.sets[31], "itemID"), 0);
    // The SET that releases the twin carries no position, so the element stays where it is.
    EXPECT_EQ(plan.sets[31]["x1"], Json::Value());
    // 32 was unlinked by the first poll and lies on (4, 7) of layer 3, so it is reused and no new
    // element is asked for.
    EXPECT_EQ(value(plan.sets[32], "itemID"), 1);
}

// The new twin is turned by half a circle and kept below 360: 90 gives 270, and 200 gives 380 -
// 360 = 20. A rotation of 360 or more is also reduced on the transition itself: 725 - 720 = 5,
// with 185 for the twin.
TEST(WebManagerLayerTransitionsTest, WithoutATwinOnTheTargetLayerOneIsMadeInPlaceOfWhatLiesThere)
{
    struct Case {
        int rotation;
        int twinRotation;
        int corrected; // -1: the rotation stays
    };
    const Case cases[] = {
        {90, 270, -1}, {200, 20, -1}, {0, 180, -1}, {180, 0, -1}, {400, 220, 40}, {540, 0, 180}, {725, 185, 5},
    };
    for (const Case& c : cases) {
        // A new rig for each case, since the poll removes element 40 and changes 30.
        WebRequestRig web;
        web.store(OBJECT_TYPE_TRACKPLANELEMENT, 30, transition(1, 4, 7, 0, c.rotation));
        // Lies on the very cell the twin needs and is no transition (subtype 1, not 10), so it has
        // to give way. Element 41 lies one row further and has to stay.
        web.store(OBJECT_TYPE_TRACKPLANELEMENT, 40,
                  R"({"subtype": {"value": 1}, "layer": {"value": 2}, "x1": {"value": 4}, "y1": {"value": 7}})");
        web.store(OBJECT_TYPE_TRACKPLANELEMENT, 41,
                  R"({"subtype": {"value": 1}, "layer": {"value": 2}, "x1": {"value": 4}, "y1": {"value": 8}})");
        web.poll(target(30, "2"));
        PlanCommands plan = planCommands(web.sent());
        EXPECT_EQ(plan.removals, std::vector<int>{40}) << c.rotation;
        ASSERT_EQ(plan.news.size(), 1u) << c.rotation;
        const Json::Value& twin = plan.news[0];
        EXPECT_EQ(value(twin, "subtype"), 10);
        EXPECT_EQ(value(twin, "layer"), 2);
        EXPECT_EQ(value(twin, "z1"), 2);
        // The twin leads back to layer 1, where the transition lies.
        EXPECT_EQ(value(twin, "itemID"), 1);
        EXPECT_EQ(value(twin, "x1"), 4);
        EXPECT_EQ(value(twin, "y1"), 7);
        EXPECT_EQ(value(twin, "rotation"), c.twinRotation) << c.rotation;
        // A rotation within range must be left out of the SET, not sent again unchanged.
        EXPECT_EQ(plan.sets[30]["rotation"].isNull(), c.corrected < 0) << c.rotation;
        if (c.corrected >= 0) {
            EXPECT_EQ(value(plan.sets[30], "rotation"), c.corrected) << c.rotation;
        }
        // Other frames may reach the watcher in the same poll, so the removals are picked out
        // before they are compared.
        std::vector<Json::Value> removed;
        for (const Json::Value& frame : web.shown(*web.watcher)) {
            if (frame["action"] == "remove") {
                removed.push_back(frame);
            }
        }
        EXPECT_EQ(removed, std::vector<Json::Value>{parsedJson(R"({"action": "remove", "id": 40, "target": "plan"})")});
        EXPECT_EQ(web.rig.object(40, OBJECT_TYPE_TRACKPLANELEMENT), nullptr);
    }
}

// 30 and 31 start as partners on layers 1 and 2. Target 0 unlinks both sides, while a refused
// target must leave both without a SET.
TEST(WebManagerLayerTransitionsTest, UnlinkingOnlyReleasesTheTwinAndTheOwnLayerIsRefused)
{
    struct Case {
        // Raw JSON for target(), hence the inner quotes around the text "zwei".
        const char* target;
        int twinTarget; // requested on the layer-2 twin; -1 none
        bool deployed;  // the transition's own new target
        const char* log;
    };
    const Case cases[] = {
        {"0", 0, true, "setting itemId of old element to zero"},
        {"1", -1, false, "Ziellayer 1 ist der eigene Layer"},
        {"1e300", -1, false, "itemID is not integer"},
        {R"("zwei")", -1, false, "itemID is not integer"},
    };
    for (const Case& c : cases) {
        WebRequestRig web;
        web.store(OBJECT_TYPE_TRACKPLANELEMENT, 30, transition(1, 4, 7, 2));
        web.store(OBJECT_TYPE_TRACKPLANELEMENT, 31, transition(2, 4, 7, 1));
        // Nothing lies on layer 0; this one only shows that it is not looked at.
        web.store(OBJECT_TYPE_TRACKPLANELEMENT, 39,
                  R"({"subtype": {"value": 1}, "layer": {"value": 0}, "x1": {"value": 4}, "y1": {"value": 7}})");
        std::string log = web.poll(target(30, c.target));
        PlanCommands plan = planCommands(web.sent());
        EXPECT_TRUE(plan.news.empty()) << c.target;
        EXPECT_TRUE(plan.removals.empty()) << c.target;
        // count() is used because operator[] on the map would add the missing id and hide that no
        // SET was sent.
        EXPECT_EQ(plan.sets.count(31) != 0, c.twinTarget >= 0) << c.target;
        if (c.twinTarget >= 0) {
            EXPECT_EQ(value(plan.sets[31], "itemID"), c.twinTarget) << c.target;
        }
        EXPECT_EQ(plan.sets.count(30) != 0, c.deployed) << c.target;
        EXPECT_TRUE(contains(log, c.log)) << log;
    }
}

// Two decoys surround the twin: 36 shares the cell but lies on layer 3, and 35 lies on the target
// layer but on another cell. Both lead to layer 1 like the real twin 31, so layer and place must
// both match.
TEST(WebManagerLayerTransitionsTest, AMovedTransitionTakesItsTwinAlong)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 30, transition(1, 4, 7, 2));
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 36, transition(3, 4, 7, 1));
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 35, transition(2, 6, 6, 1));
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 31, transition(2, 4, 7, 1));
    // x1 comes as a plain number here, without the "value" object that the stored parameters have.
    web.poll(R"({"id": 30, "parameter": {"x1": 5}})");
    PlanCommands plan = planCommands(web.sent());
    ASSERT_EQ(plan.sets.size(), 2u);
    EXPECT_EQ(value(plan.sets[30], "x1"), 5);
    EXPECT_EQ(value(plan.sets[31], "x1"), 5);
    EXPECT_TRUE(plan.news.empty());
}

// Calls the method directly instead of through a browser request. Layer 0 is turned down with a
// log line before anything is sent.
TEST(WebManagerLayerTransitionsTest, ReleasingATransitionSendsItAtOnce)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 31, transition(2, 4, 7, 1));
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 32, transition(2, 4, 7, 1));
    std::string log = capturedOutput([&] { web.rig.web->disconnectLayerTransition__(0, 4, 7); });
    EXPECT_TRUE(contains(log, "TrackplanElement mit \"layer\" == 0 existiert nicht. Keine Suche!")) << log;
    EXPECT_TRUE(web.sent().empty());

    log = capturedOutput([&] { web.rig.web->disconnectLayerTransition__(2, 4, 7); });
    EXPECT_TRUE(contains(log, "EWS 31 Verknüpfung aufheben, itemID = 0: Layer: 2, x: 4, y: 7")) << log;
    PlanCommands plan = planCommands(web.sent());
    // 31 and 32 lie on the same cell of the same layer; the search stops at the first match, so 32
    // keeps its link.
    ASSERT_EQ(plan.sets.size(), 1u);
    EXPECT_EQ(value(plan.sets[31], "itemID"), 0);
    std::vector<Json::Value> shown = web.shown(*web.watcher);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["id"], 31);
    // Browsers get the bare number, while the command to the plan manager wraps it in "value".
    EXPECT_EQ(shown[0]["parameter"]["itemID"], 0);
}

// The twin outlives its partner: it gets a SET with target 0 and is not removed, so that it
// doesn't lead to a transition that is gone.
TEST(WebManagerLayerTransitionsTest, ARemovedTransitionReleasesItsTwin)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 30, transition(1, 4, 7, 2));
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 31, transition(2, 4, 7, 1));
    web.poll(R"({"action": "remove", "id": 30})");
    PlanCommands plan = planCommands(web.sent());
    EXPECT_EQ(plan.removals, std::vector<int>{30});
    ASSERT_EQ(plan.sets.size(), 1u);
    EXPECT_EQ(value(plan.sets[31], "itemID"), 0);
}

} // namespace
