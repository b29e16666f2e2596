// One track element per cell, and the item an element names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/tests/WebRequestRig.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// The ids of the commands of this type among the messages, with their
// receiver: {"to": ..., "id": ...}.
std::vector<Json::Value> commands(const std::vector<Json::Value>& sent, int type)
{
    // The order of the messages is kept, so the comparisons below check the order of commands as
    // well. A message without a command type reads as null, matches no type and is passed over.
    std::vector<Json::Value> found;
    for (const Json::Value& message : sent) {
        if (message["command"]["type"] == type) {
            Json::Value entry;
            entry["to"] = message["to"];
            entry["id"] = message["command"]["content"]["id"];
            found.push_back(entry);
        }
    }
    return found;
}

// An expected entry in the form commands() returns, so that a test can compare whole vectors and
// thereby rule out surplus commands too.
Json::Value command(int to, int id)
{
    Json::Value entry;
    entry["to"] = to;
    entry["id"] = id;
    return entry;
}

std::string element(int x, int y, int layer)
{
    // This is the stored form, with each value wrapped as {"value": ...}; the changes in the cases
    // below give bare numbers instead.
    return R"({"subtype": {"value": 1}, "rotation": {"value": 0}, "x1": {"value": )" + std::to_string(x) +
           R"(}, "y1": {"value": )" + std::to_string(y) + R"(}, "layer": {"value": )" + std::to_string(layer) + "}}";
}

TEST(WebManagerPositionsTest, AnElementMovedOntoAnOccupiedCellRemovesTheFirstElementThere)
{
    // Each change is sent for element 12, stored at (3,3) on layer 1. What a change leaves out
    // keeps its stored value: {"x1": 5, "y1": 5} leads to (5,5) on layer 1, where 9 and 10 lie,
    // and only 9 has to go.
    struct Case {
        const char* change;
        std::vector<int> removed;
    };
    const Case cases[] = {
        {R"({"x1": 5, "y1": 5})", {9}},
        // The cell of element 12 holds nothing else.
        {R"({"rotation": 90})", {}},
        // Layer 2 of that cell is another cell.
        {R"({"x1": 5, "y1": 5, "layer": 2})", {}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh rig, because a move or a removal would alter the cells the next
        // case starts from.
        WebRequestRig web;
        web.store(OBJECT_TYPE_TRACKPLANELEMENT, 9, element(5, 5, 1));
        // Left on the same cell by earlier data.
        web.store(OBJECT_TYPE_TRACKPLANELEMENT, 10, element(5, 5, 1));
        web.store(OBJECT_TYPE_TRACKPLANELEMENT, 12, element(3, 3, 1));
        std::string log = web.poll(std::string(R"({"id": 12, "parameter": )") + c.change + "}");
        std::vector<Json::Value> sent = web.sent();
        std::vector<Json::Value> removals;
        std::vector<Json::Value> shownRemovals;
        // With removed = {9} the plan manager must get one REMOVE for 9 and the watcher one
        // matching frame. With an empty list both expectations are empty, so an unwanted removal
        // fails the comparison.
        for (int id : c.removed) {
            removals.push_back(command(MANAGER_TYPE_PLAN, id));
            shownRemovals.push_back(parsedJson(R"({"target": "plan", "action": "remove", "id": )" +
                                               std::to_string(id) + "}"));
        }
        EXPECT_EQ(commands(sent, CMD_TYPE_REMOVE), removals) << c.change;
        std::vector<Json::Value> shown;
        // Frames without the remove action, such as a reply to the change itself, are left out of
        // this comparison.
        for (const Json::Value& frame : web.shown(*web.watcher)) {
            if (frame["action"] == "remove") {
                shown.push_back(frame);
            }
        }
        EXPECT_EQ(shown, shownRemovals) << c.change;
        EXPECT_EQ(web.rig.object(9, OBJECT_TYPE_TRACKPLANELEMENT) == nullptr, !c.removed.empty()) << c.change;
        EXPECT_NE(web.rig.object(10, OBJECT_TYPE_TRACKPLANELEMENT), nullptr) << c.change;
        EXPECT_EQ(contains(log, "Doppeltes Element bei: x1:5 y1:5 layer:1. Lösche ID:9"), !c.removed.empty()) << log;
        // Element 12 is sent on in every case, by a single SET, whether or not another element had
        // to make room.
        EXPECT_EQ(commands(sent, CMD_TYPE_SET), std::vector<Json::Value>{command(MANAGER_TYPE_PLAN, 12)})
            << c.change;
    }
}

TEST(WebManagerPositionsTest, AnElementNamingAnotherItemRemovesTheOldOneAndShowsTheNewOne)
{
    // itemID is put into the request without quotes, so "23" arrives as the number 23. The reply
    // lists, in order, the parts of one array frame.
    struct Case {
        int type;
        int subtype;
        int oldItem;
        const char* itemID; // the browser's value
        std::vector<Json::Value> reply; // empty: none
    };
    const Json::Value own = parsedJson(R"({"id": 60, "target": "plan", "notification": false})");
    const Json::Value shown = parsedJson(R"({"id": 23, "notification": false})");
    const Json::Value removal =
        parsedJson(R"({"action": "remove", "id": 17, "target": "items", "notification": false})");
    const Case cases[] = {
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 2, 17, "23", {removal, shown, own}},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 2, 0, "23", {shown, own}},
        // A turnout track element as well.
        {OBJECT_TYPE_TRACKPLANELEMENT, 3, 17, "0", {removal, own}},
        // An item no longer stored is only logged.
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 2, 18, "23", {shown, own}},
        // Stored data in which the element names itself: it stays.
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 2, 60, "23", {shown, own}},
        // A layer transition names its target layer there.
        {OBJECT_TYPE_TRACKPLANELEMENT, 10, 17, "23", {}},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 2, 17, "17", {}},
    };
    for (const Case& c : cases) {
        WebRequestRig web;
        // 17 is the old item and 23 the new one. Nothing is stored under 18, which lets one case
        // name an item that is gone.
        web.store(OBJECT_TYPE_SIGNAL, 17, R"({"name": {"value": "alt"}, "plugID": {"value": 0}})");
        // A new item waits for its kind to be chosen.
        web.store(OBJECT_TYPE_SIGNAL, 23,
                  R"({"name": {"value": "neu"}, "plugID": {"value": 0}, "notification": {"value": 1}})");
        web.store(c.type, 60,
                  R"({"subtype": {"value": )" + std::to_string(c.subtype) + R"(}, "itemID": {"value": )" +
                      std::to_string(c.oldItem) + "}}");
        std::string log = web.poll(std::string(R"({"id": 60, "parameter": {"itemID": {"value": )") + c.itemID + "}}}");
        std::vector<Json::Value> replies;
        // The combined reply is an array, so frames that are single objects are passed over.
        for (const Json::Value& frame : web.shown(*web.watcher)) {
            if (frame.isArray()) {
                replies.push_back(frame);
            }
        }
        std::vector<Json::Value> sent = web.sent();
        // No item changes hands in these cases: a layer transition names a layer, and 17 is set to
        // 17 again.
        if (c.reply.empty()) {
            EXPECT_TRUE(replies.empty()) << c.subtype << " " << c.itemID;
            EXPECT_TRUE(commands(sent, CMD_TYPE_REMOVE).empty()) << c.subtype << " " << c.itemID;
            continue;
        }
        ASSERT_EQ(replies.size(), 1u) << c.subtype << " " << c.itemID;
        ASSERT_EQ(replies[0].size(), c.reply.size()) << replies[0];
        for (Json::ArrayIndex i = 0; i < c.reply.size(); ++i) {
            // Only the members named in the expectation are compared; the reply may carry more.
            for (const std::string& name : c.reply[i].getMemberNames()) {
                EXPECT_EQ(replies[0][i][name], c.reply[i][name]) << replies[0];
            }
        }
        // Of the old values only 17 leads to a removal: 0 names no item, 18 is not stored, and 60
        // is the element itself.
        bool removed = c.oldItem == 17;
        EXPECT_EQ(commands(sent, CMD_TYPE_REMOVE).size(), removed ? 1u : 0u) << c.subtype << " " << c.itemID;
        EXPECT_EQ(web.rig.object(17, OBJECT_TYPE_SIGNAL) == nullptr, removed);
        EXPECT_EQ(contains(log, "no item found"), c.oldItem == 18) << log;
        EXPECT_NE(web.rig.object(60, c.type), nullptr);
    }
}

} // namespace
