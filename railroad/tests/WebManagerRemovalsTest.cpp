// Removals asked for by a browser, with what belongs to the object, and
// removals by other managers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/tests/WebRequestRig.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::parameter::CONTAINER_TYPE_SINGLE;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using norvane::testsupport::WebsocketTestClient;

namespace {

// The commands among the messages as "<to> <command type> <id>".
std::vector<std::string> commands(const std::vector<Json::Value>& sent)
{
    // Commands of every type are listed, in the order sent, so comparing the whole list also shows
    // that nothing else went out.
    std::vector<std::string> found;
    for (const Json::Value& message : sent) {
        const Json::Value& command = message["command"];
        // An id missing from the content reads as 0 here instead of failing.
        found.push_back(std::to_string(message["to"].asInt()) + " " + std::to_string(command["type"].asInt()) + " " +
                        std::to_string(command["content"]["id"].asInt()));
    }
    return found;
}

std::string removed(int to, int id)
{
    // This must keep the format of commands(), since the two are compared as text.
    return std::to_string(to) + " " + std::to_string(CMD_TYPE_REMOVE) + " " + std::to_string(id);
}

std::string updated(int to, int id)
{
    return std::to_string(to) + " " + std::to_string(CMD_TYPE_SET) + " " + std::to_string(id);
}

std::string removal(int id)
{
    // The frame a browser sends to ask for a removal. The tests also expect it back unchanged as
    // the frame shown to the browsers.
    return R"({"action": "remove", "id": )" + std::to_string(id) + "}";
}

TEST(WebManagerRemovalsTest, ABumperGoesWithItsItemAndMicroElementsItemFirst)
{
    // Element 40 names all that belongs to it: item 30 by itemID, and the micro elements 41 and 42
    // by connDelimME and connSigME. Both micro elements point back to it by connElem.
    WebRequestRig web;
    web.store(OBJECT_TYPE_TURNOUT, 30, R"({"name": {"value": "W"}})");
    web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 41, R"({"subtype": {"value": 1}, "connElem": {"value": 40}})");
    web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 42, R"({"subtype": {"value": 2}, "connElem": {"value": 40}})");
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 40,
              R"({"subtype": {"value": 9}, "itemID": {"value": 30}, "connDelimME": {"value": 41},
                  "connSigME": {"value": 42}})");
    // The flag is cleared after the objects are stored, so that only the removal can account for
    // it being set at the end.
    web.rig.web->somethingChangedOnTrackplan__ = false;

    web.poll(removal(40));
    // The item goes first, then the two micro elements, and last the element whose parameters name
    // the other three.
    EXPECT_EQ(commands(web.sent()),
              (std::vector<std::string>{removed(MANAGER_TYPE_PLAN, 30), removed(MANAGER_TYPE_PLAN, 41),
                                        removed(MANAGER_TYPE_PLAN, 42), removed(MANAGER_TYPE_PLAN, 40)}));
    // Browsers are told of the item and the element only. The removals of 41 and 42 go to the plan
    // manager but bring no frames of their own.
    for (WebsocketTestClient* browser : {web.sender, web.watcher}) {
        EXPECT_EQ(web.shown(*browser),
                  (std::vector<Json::Value>{parsedJson(R"({"action": "remove", "id": 30, "target": "items"})"),
                                            parsedJson(removal(40))}));
    }
    // The search goes by id alone, so it would find an object of whatever type still held under
    // one of these ids.
    for (int id : {30, 40, 41, 42}) {
        EXPECT_EQ(web.rig.web->objectstorage.objects->find(id, norvane::parameter::FIND_CRITERIA_ID), nullptr) << id;
    }
    EXPECT_TRUE(web.rig.web->somethingChangedOnTrackplan__);
}

TEST(WebManagerRemovalsTest, WhatBelongsToAnElementAndIsMissingDoesNotStopTheRemoval)
{
    // The commands are the complete list expected, in order. A null for logged means that the log
    // is not checked in that case.
    struct Case {
        int type;
        const char* parameters;
        std::vector<std::string> commands;
        const char* logged;
    };
    const Case cases[] = {
        // Its item is gone already, its signal too.
        {OBJECT_TYPE_TRACKPLANELEMENT,
         R"({"subtype": {"value": 9}, "itemID": {"value": 31}, "connDelimME": {"value": 0},
             "connSigME": {"value": 42}})",
         {removed(MANAGER_TYPE_PLAN, 40)}, "Remove Obj:42 not found"},
        // A layer transition's "itemID" is the layer of its twin: object 2
        // stays.
        {OBJECT_TYPE_TRACKPLANELEMENT, R"({"subtype": {"value": 10}, "itemID": {"value": 2}})",
         {removed(MANAGER_TYPE_PLAN, 40)}, nullptr},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 2}, "itemID": {"value": 2}})",
         {removed(MANAGER_TYPE_PLAN, 2), removed(MANAGER_TYPE_PLAN, 40)}, nullptr},
    };
    // Signal 2 is stored anew for each case. The same "itemID" 2 leaves it alone when a layer
    // transition names it, but removes it ahead of element 40 when a micro element of subtype 2
    // does.
    for (const Case& c : cases) {
        WebRequestRig web;
        web.store(OBJECT_TYPE_SIGNAL, 2, R"({"name": {"value": "S"}})");
        web.store(c.type, 40, c.parameters);
        std::string log = web.poll(removal(40));
        EXPECT_EQ(commands(web.sent()), c.commands) << c.parameters;
        if (c.logged != nullptr) {
            EXPECT_TRUE(contains(log, c.logged)) << c.parameters << "\n" << log;
        }
        EXPECT_EQ(web.rig.object(40, c.type), nullptr);
    }
}

// A browser's link of an element to itself is refused; one stored before
// still removes the element once, by a browser's frame and by action 23.
TEST(WebManagerRemovalsTest, AnElementThatNamesItselfIsRemovedOnce)
{
    // These parameters are stored only after the refused request. The last case names the element
    // through both micro element links, so one removal could come back to it twice.
    struct Case {
        int type;
        const char* parameters;
    };
    const Case cases[] = {
        {OBJECT_TYPE_TRACKPLANELEMENT, R"({"subtype": {"value": 5}, "itemID": {"value": 40}})"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 2}, "itemID": {"value": 40}})"},
        {OBJECT_TYPE_TRACKPLANELEMENT,
         R"({"subtype": {"value": 9}, "itemID": {"value": 0}, "connDelimME": {"value": 40},
             "connSigME": {"value": 40}})"},
    };
    for (const Case& c : cases) {
        // Both ways of removal have to cope with such a link, so each set of parameters is run
        // through each of them.
        for (bool byAction : {false, true}) {
            WebRequestRig web;
            // The element starts without an item, so a link to itself could only come from the
            // request that follows.
            web.store(c.type, 40, R"({"subtype": {"value": 5}, "itemID": {"value": 0}})");
            std::string log = web.poll(R"({"id": 40, "parameter": {"itemID": {"value": 40}}})");
            EXPECT_TRUE(contains(log, "Obj 40 nennt sich selbst als itemID")) << log;
            // A message without an itemID reads as null here and passes; only one that carries the
            // refused 40 fails.
            for (const Json::Value& message : web.sent()) {
                EXPECT_NE(message["command"]["content"]["parameter"]["itemID"]["value"], 40) << message;
            }

            // The link is put in by store() and not by a browser's frame, which gets it past the
            // refusal tested above.
            web.store(c.type, 40, c.parameters);
            if (byAction) {
                // The action brings its objects as a list in "ids", not as the single id of a
                // browser's frame. It is only delivered here; the turn that follows makes the web
                // manager handle it.
                web.rig.deliver(MANAGER_TYPE_PLAN, CMD_TYPE_ACTION, 0, norvane::parameter::CONTAINER_TYPE_NDEF,
                                R"({"actionID": )" +
                                    std::to_string(INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_OBJECTS) +
                                    R"(, "ids": [40]})");
                web.rig.turn();
            } else {
                web.poll(removal(40));
            }
            // Following the link from 40 to itself would send a second REMOVE for the same id, so
            // the whole list must be this one command.
            EXPECT_EQ(commands(web.sent()), std::vector<std::string>{removed(MANAGER_TYPE_PLAN, 40)})
                << c.parameters << " by action " << byAction;
            EXPECT_EQ(web.rig.object(40, c.type), nullptr);
        }
    }
}

TEST(WebManagerRemovalsTest, ALayerThatAnObjectLiesOnStaysWithANotificationKeptOpen)
{
    // Element 40 lies on layer 3, while layer 4 holds nothing. That makes one removal that is
    // refused and one that goes through.
    WebRequestRig web;
    web.store(OBJECT_TYPE_LAYER, 3, R"({"name": {"value": "Keller"}})");
    web.store(OBJECT_TYPE_LAYER, 4, R"({"name": {"value": "Dach"}})");
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 40, R"({"subtype": {"value": 5}, "layer": {"value": 3}})");

    std::string log = web.poll(removal(3));
    EXPECT_TRUE(contains(log, "layer not empty")) << log;
    // The refusal comes before anything is sent, so the plan manager never hears of the request.
    EXPECT_TRUE(web.sent().empty());
    std::vector<Json::Value> shown = web.shown(*web.watcher);
    // The notification is the only frame: the request itself is not echoed, or the browsers would
    // drop a layer that still exists.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["id"], 11000019);
    EXPECT_EQ(shown[0]["parameter"]["label"]["value"],
              "Die Ebene kann nicht gelöscht werden, weil sie Elemente enthält");
    // The frame carries the notification's id as a number, but the open notifications are kept
    // under its text form.
    EXPECT_EQ(web.rig.web->openNotifications__.count("11000019"), 1u);
    EXPECT_NE(web.rig.object(3, OBJECT_TYPE_LAYER), nullptr);

    // The empty layer takes the ordinary path: one REMOVE to the plan manager and the frame shown
    // as it came.
    web.poll(removal(4));
    EXPECT_EQ(commands(web.sent()), std::vector<std::string>{removed(MANAGER_TYPE_PLAN, 4)});
    EXPECT_EQ(web.shown(*web.watcher), std::vector<Json::Value>{parsedJson(removal(4))});
}

TEST(WebManagerRemovalsTest, APlugLetsGoOfWhatNamesItBeforeTheBaseManagerRemovesIt)
{
    // Signal 70 and turnout 71 name plug 80; turnout 72 names 81 and serves to show that other
    // plugs' users are left alone.
    WebRequestRig web;
    web.store(OBJECT_TYPE_SIGNAL, 70, R"({"name": {"value": "S"}, "plugID": {"value": 80}})");
    web.store(OBJECT_TYPE_TURNOUT, 71, R"({"name": {"value": "W"}, "plugID": {"value": 80}})");
    web.store(OBJECT_TYPE_TURNOUT, 72, R"({"name": {"value": "V"}, "plugID": {"value": 81}})");
    web.store(OBJECT_TYPE_PLUG, 80, R"({"name": {"value": "P"}, "subtype": {"value": 10}})");
    // The viewer must exist beforehand, or the check for its absence at the end would prove
    // nothing.
    ASSERT_EQ(web.rig.web->plugViewer__.count(80), 1u);

    web.poll(removal(80));
    std::vector<Json::Value> sent = web.sent();
    // Both updates go to the plan manager before the base manager gets the REMOVE, so no object is
    // left naming a plug that is gone. The accesses by index below also rely on this length.
    ASSERT_EQ(commands(sent),
              (std::vector<std::string>{updated(MANAGER_TYPE_PLAN, 70), updated(MANAGER_TYPE_PLAN, 71),
                                        removed(MANAGER_TYPE_BASE, 80)}));
    EXPECT_EQ(sent[0]["command"]["content"]["parameter"]["plugID"]["value"], 0);
    EXPECT_EQ(sent[1]["command"]["content"]["parameter"]["plugID"]["value"], 0);
    // 72 keeps its 81, and no SET for it appeared among the commands above.
    EXPECT_EQ(web.rig.object(72, OBJECT_TYPE_TURNOUT)->getPar("plugID")->getP("value")->asInt(), 81);
    EXPECT_EQ(web.rig.web->plugViewer__.count(80), 0u);
}

TEST(WebManagerRemovalsTest, ARemovalByAnotherManagerReachesTheBrowsersAndTheOtherHolders)
{
    // type and id are those in the REMOVE that arrives, which need not fit a stored object.
    struct Case {
        int type;
        int id;
        // Null: nothing shown.
        const char* shown;
        // The commands passed on to the other managers. A turnout's removal goes to the base,
        // train and database managers and not back to the plan manager it came from; a block's
        // goes to none.
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {OBJECT_TYPE_BLOCK, 2000001, R"({"action": "remove", "id": 2000001, "target": "plan"})", {}},
        {OBJECT_TYPE_TURNOUT, 30, R"({"action": "remove", "id": 30, "target": "items"})",
         {removed(MANAGER_TYPE_BASE, 30), removed(MANAGER_TYPE_TRAIN, 30), removed(MANAGER_TYPE_DATABASE, 30)}},
        {OBJECT_TYPE_TURNOUT, 31, nullptr, {}},
        // Known id, other type: not the object meant.
        {OBJECT_TYPE_SIGNAL, 30, nullptr, {}},
    };
    for (const Case& c : cases) {
        WebRequestRig web;
        web.store(OBJECT_TYPE_BLOCK, 2000001, R"({"name": {"value": "B"}})");
        web.store(OBJECT_TYPE_TURNOUT, 30, R"({"name": {"value": "W"}})");
        // The removal is delivered as the plan manager's command, with the type both as its
        // subject and in its content.
        web.rig.deliver(MANAGER_TYPE_PLAN, CMD_TYPE_REMOVE, static_cast<command_subject_t>(c.type),
                        CONTAINER_TYPE_SINGLE,
                        "{\"id\": " + std::to_string(c.id) + ", \"type\": " + std::to_string(c.type) + "}");
        std::vector<Json::Value> shown = web.shown(*web.watcher);
        // A REMOVE that fits no stored object by id and type together must leave both objects in
        // place, as with a signal 30 when 30 is a turnout.
        if (c.shown == nullptr) {
            EXPECT_TRUE(shown.empty()) << c.id;
            EXPECT_NE(web.rig.object(2000001, OBJECT_TYPE_BLOCK), nullptr);
            EXPECT_NE(web.rig.object(30, OBJECT_TYPE_TURNOUT), nullptr);
        } else {
            EXPECT_EQ(shown, std::vector<Json::Value>{parsedJson(c.shown)}) << c.id;
            EXPECT_EQ(web.rig.object(c.id, c.type), nullptr);
        }
        EXPECT_EQ(commands(web.sent()), c.commands) << c.id;
    }
}

// A browser removes a standing train while the plan manager still reports
// it: its late full view is dropped, no browser sees the train again, and
// the initial state of a browser that comes later does not list it.
TEST(WebManagerRemovalsTest, ARemovedTrainStaysAwayFromEveryBrowser)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRAIN, 31, R"({"name": {"value": "Zug 31"}})");
    web.poll(removal(31));
    EXPECT_EQ(commands(web.sent()), (std::vector<std::string>{removed(MANAGER_TYPE_PLAN, 31)}));
    // The frame of the removal is read off here, so that the check further down counts only what
    // the late SET brings.
    web.shown(*web.watcher);

    std::string log = capturedOutput([&] {
        // The late view has a name and a slot, enough to bring the train back if the web manager
        // took it for a new object.
        web.rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRAIN, 31, R"({"name": {"value": "Zug 31"}, "digitalSlot": {"value": 3}})");
    });
    EXPECT_TRUE(contains(log, "SET for removed object 31 of type 11 dropped")) << log;
    EXPECT_EQ(web.rig.object(31, OBJECT_TYPE_TRAIN), nullptr);
    EXPECT_TRUE(web.shown(*web.watcher).empty());
    // This browser connects after the removal, so its initial state is built from what the store
    // holds now. The texts are searched for the train's name, wherever in the frames it might
    // stand.
    WebsocketTestClient& later = web.rig.connectServed();
    for (const std::string& text : later.texts()) {
        EXPECT_FALSE(contains(text, "Zug 31")) << text;
    }
}

TEST(WebManagerRemovalsTest, ARemovalOfAnIdNoObjectHasChangesNothing)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TURNOUT, 30, R"({"name": {"value": "W"}})");
    // One id is negative and the other merely unused; both end in the same log line, with no
    // command to another manager.
    for (int id : {-1, 31}) {
        std::string log = web.poll(removal(id));
        EXPECT_TRUE(contains(log, "object not found")) << log;
        EXPECT_TRUE(web.sent().empty()) << id;
    }
    EXPECT_NE(web.rig.object(30, OBJECT_TYPE_TURNOUT), nullptr);
}

TEST(WebManagerRemovalsTest, ABlocksTrainListIsEmptiedInEveryBrowser)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_BLOCK, 2000001, R"({"name": {"value": "B"}})");
    // Without a block there is nothing to empty: the call returns false and shows nothing, as the
    // single frame per browser below confirms.
    EXPECT_FALSE(web.rig.web->askToRemoveTrainsFromNotification__(nullptr));
    EXPECT_TRUE(web.rig.web->askToRemoveTrainsFromNotification__(web.rig.object(2000001, OBJECT_TYPE_BLOCK)));
    // The list is emptied by sending "values" as null, not as an empty array.
    const Json::Value emptied =
        parsedJson(R"({"id": 2000001, "target": "plan", "parameter": {"itemID": {"values": null}}})");
    for (WebsocketTestClient* browser : {web.sender, web.watcher}) {
        EXPECT_EQ(web.shown(*browser), std::vector<Json::Value>{emptied});
    }
}

} // namespace
