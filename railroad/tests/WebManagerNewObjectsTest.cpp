// New objects asked for by a browser, their sessions, and what follows when
// a new object arrives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "railroad/tests/WebRequestRig.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using norvane::testsupport::WebsocketTestClient;

namespace {

// The NEW commands among the messages, as {"to", "type", "parameter"}.
std::vector<Json::Value> news(const std::vector<Json::Value>& sent)
{
    // Reduces each NEW to receiver, object type and parameters, in the order of sending. Other
    // commands, such as the SETs and REMOVEs of the same poll, are left out.
    std::vector<Json::Value> found;
    for (const Json::Value& message : sent) {
        if (message["command"]["type"] == CMD_TYPE_NEW) {
            Json::Value entry;
            entry["to"] = message["to"];
            // The object type travels as the "subject" of the command, not within its content.
            entry["type"] = message["command"]["subject"];
            entry["parameter"] = message["command"]["content"]["parameter"];
            found.push_back(entry);
        }
    }
    return found;
}

// A request for a track element of subtype 1 at (3, 4) on layer 1.
std::string trackRequest(const std::string& session)
{
    // The session is a raw JSON fragment with its own trailing comma, or empty for a request
    // without one. Id 0 marks the object as new. The parameters mix wrapped and plain values on
    // purpose of the format: "type" has a "value" object, the place has bare numbers.
    return R"({"id": 0, "target": "plan", "type": "turnout", )" + session +
           R"("parameter": {"type": {"value": "1"}, "x1": 3, "y1": 4, "layer": 1}})";
}

// The plan manager's answer to trackRequest(): the same subtype, cell and layer, so that the
// arriving element can be matched with the waiting request.
const char* const ELEMENT = R"({"subtype": {"value": 1}, "x1": {"value": 3}, "y1": {"value": 4},
    "layer": {"value": 1}})";

// Returns the Json value itself and not an int, so that comparisons also see the type: a missing
// parameter is null and differs from 0, and the text "1" differs from the number 1.
const Json::Value& value(const Json::Value& parameters, const char* name)
{
    return parameters[name]["value"];
}

// A request with a session waits in sessions__ until the plan manager sends the element. The first
// view of that element carries the session, by which the asking browser can recognise it, and the
// entry is then used up.
TEST(WebManagerNewObjectsTest, ATrackElementWithASessionIsAskedForOnceAndItsFirstViewCarriesTheSession)
{
    WebRequestRig web;
    web.poll(trackRequest(R"("session": "A", )"));
    std::vector<Json::Value> asked = news(web.sent());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["to"], MANAGER_TYPE_PLAN);
    EXPECT_EQ(asked[0]["type"], OBJECT_TYPE_TRACKPLANELEMENT);
    // The request had the text "1"; the command has to carry the number.
    EXPECT_EQ(value(asked[0]["parameter"], "subtype"), 1);
    EXPECT_EQ(value(asked[0]["parameter"], "x1"), 3);
    EXPECT_EQ(value(asked[0]["parameter"], "y1"), 4);
    EXPECT_EQ(value(asked[0]["parameter"], "layer"), 1);
    // The element has no id yet, so no browser is shown anything until the plan manager has
    // answered.
    EXPECT_TRUE(web.shown(*web.watcher).empty());

    // The same element again before it came: the second browser is told.
    web.poll(trackRequest(R"("session": "B", )"));
    // Session A still waits for this very element, so a second NEW would put two equal elements on
    // the cell.
    EXPECT_TRUE(news(web.sent()).empty());
    // The refusal is one frame with two entries: the first gives the element of session B the
    // made-up id "toRemove1", the second removes that id again. It is not bound to the asking
    // browser, so both get it, and the session tells whom it concerns.
    const Json::Value refused = parsedJson(R"([{"target": "plan", "id": "toRemove1", "session": "B"},
        {"target": "plan", "id": "toRemove1", "action": "remove"}])");
    for (WebsocketTestClient* browser : {web.sender, web.watcher}) {
        EXPECT_EQ(web.shown(*browser), std::vector<Json::Value>{refused});
    }

    web.rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANELEMENT, 12, ELEMENT);
    for (WebsocketTestClient* browser : {web.sender, web.watcher}) {
        std::vector<Json::Value> shown = web.shown(*browser);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]["id"], 12);
        // The refused request of B must not have replaced the waiting session.
        EXPECT_EQ(shown[0]["session"], "A");
    }
    EXPECT_TRUE(web.rig.web->sessions__.empty());
    EXPECT_TRUE(web.rig.web->somethingChangedOnTrackplan__);
}

// One poll: each new element takes the cell of the first element left
// there, also after other elements of the poll went by a new element, a
// move or a removal.
TEST(WebManagerNewObjectsTest, EachNewTrackElementOfAPollRemovesTheFirstElementStillOnItsCell)
{
    WebRequestRig web;
    auto stored = [](int x) {
        return R"({"subtype": {"value": 1}, "x1": {"value": )" + std::to_string(x) +
               R"(}, "y1": {"value": 4}, "layer": {"value": 1}})";
    };
    // Three elements piled on one cell, which lets the test see which of them gives way at each
    // step.
    for (int id : {9, 10, 11}) {
        web.store(OBJECT_TYPE_TRACKPLANELEMENT, id, stored(3));
    }
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 12, stored(5));
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 13, stored(7));
    // The subtype goes in as text and the place as plain numbers. The different subtypes 1, 2 and
    // 3 make A, B and C three different elements for one cell, not repetitions of one request.
    auto request = [](int subtype, int x, const std::string& session) {
        return R"({"id": 0, "target": "plan", "type": "turnout", "session": ")" + session +
               R"(", "parameter": {"type": {"value": ")" + std::to_string(subtype) + R"("}, "x1": )" +
               std::to_string(x) + R"(, "y1": 4, "layer": 1}})";
    };
    // All six requests are handled in one poll, before the plan manager can answer, so each has to
    // take account of what the earlier ones did. 9 goes for A, 10 for B, 11 for the move of 13,
    // and 12 by its own removal. Requests C and D then find no old element left to remove.
    std::string log = web.poll({request(1, 3, "A"), request(2, 3, "B"),
                                // 13 asks for the cell and takes it from 11.
                                R"({"id": 13, "parameter": {"x1": 3}})", request(3, 3, "C"),
                                R"({"action": "remove", "id": 12})", request(1, 5, "D")});
    std::vector<Json::Value> sent = web.sent();
    // Keeps the order of sending and any repetition, so an id removed twice would show up in the
    // comparison.
    std::vector<int> removed;
    for (const Json::Value& message : sent) {
        if (message["command"]["type"] == CMD_TYPE_REMOVE) {
            EXPECT_EQ(message["to"], MANAGER_TYPE_PLAN);
            removed.push_back(message["command"]["content"]["id"].asInt());
        }
    }
    EXPECT_EQ(removed, (std::vector<int>{9, 10, 11, 12})) << log;
    EXPECT_EQ(news(sent).size(), 4u);
    // The browsers have to be told of the same removals in the same order as the plan manager.
    std::vector<int> shownRemovals;
    for (const Json::Value& frame : web.shown(*web.watcher)) {
        if (frame["action"] == "remove") {
            shownRemovals.push_back(frame["id"].asInt());
        }
    }
    EXPECT_EQ(shownRemovals, (std::vector<int>{9, 10, 11, 12}));
    for (int id : {9, 10, 11, 12}) {
        EXPECT_EQ(web.rig.object(id, OBJECT_TYPE_TRACKPLANELEMENT), nullptr) << id;
    }
    // 13 only moved to the cell, and request C, which follows, must not take it for an old
    // element.
    EXPECT_NE(web.rig.object(13, OBJECT_TYPE_TRACKPLANELEMENT), nullptr);
    // No element has come back yet, so all four sessions are still waiting.
    EXPECT_EQ(web.rig.web->sessions__.size(), 4u);
}

// Each row sends one frame to a new rig and checks three results: the object type asked for, the
// number of waiting sessions and the measurement flag.
TEST(WebManagerNewObjectsTest, TheTargetAndTypeTextsChooseWhatIsAskedFor)
{
    struct Case {
        std::string frame;
        // 0: nothing asked for.
        int type;
        // How many sessions wait after the poll. A session counts if it is a text that isn't empty
        // and the object is a plan element.
        size_t sessions;
        // Set by a measurement that comes without a session; one with a session leaves it unset.
        bool measurementAdded;
    };
    // The tail of a frame, including its closing brace. The rows put it after target and type, so
    // they need no brace of their own.
    const std::string place = R"("parameter": {"x1": 3, "y1": 4, "layer": 1}})";
    // The type text is looked at together with the target: "turnout" is accepted for "plan" and
    // "setup" but not for "system", and the fallback to "power" yields a micro element for the
    // plan but nothing for "items".
    const Case cases[] = {
        {trackRequest(""), OBJECT_TYPE_TRACKPLANELEMENT, 0, false},
        // A session that is no text is none.
        {trackRequest(R"("session": 5, )"), OBJECT_TYPE_TRACKPLANELEMENT, 0, false},
        {trackRequest(R"("session": "", )"), OBJECT_TYPE_TRACKPLANELEMENT, 0, false},
        {R"({"id": 0, "target": "setup", "type": "turnout", )" + place, OBJECT_TYPE_TRACKPLANELEMENT, 0, false},
        {R"({"id": 0, "target": "system", "type": "turnout", )" + place, 0, 0, false},
        // An unknown, empty or absent type text counts as "power".
        {R"({"id": 0, "target": "plan", "type": "bogus", "session": "S", )" + place,
         OBJECT_TYPE_TRACKPLANMICROELEMENT, 1, false},
        {R"({"id": 0, "target": "plan", "type": "", )" + place, OBJECT_TYPE_TRACKPLANMICROELEMENT, 0, false},
        {R"({"id": 0, "target": "plan", "type": null, )" + place, OBJECT_TYPE_TRACKPLANMICROELEMENT, 0, false},
        {R"({"id": 0, )" + place, OBJECT_TYPE_TRACKPLANMICROELEMENT, 0, false},
        {R"({"id": 0, "target": "items", )" + place, 0, 0, false},
        {R"({"id": 0, "target": "items", "type": "signal", "parameter": {"name": "S"}})", OBJECT_TYPE_SIGNAL, 0,
         false},
        {R"({"id": 0, "target": "plan", "type": "measure", "parameter": {"length": 4}})", OBJECT_TYPE_MEASURE, 0,
         true},
        {R"({"id": 0, "target": "plan", "type": "measure", "session": "M", "parameter": {"length": 4}})",
         OBJECT_TYPE_MEASURE, 0, false},
    };
    for (const Case& c : cases) {
        WebRequestRig web;
        web.poll(c.frame);
        std::vector<Json::Value> asked = news(web.sent());
        if (c.type == 0) {
            EXPECT_TRUE(asked.empty()) << c.frame;
        } else {
            // Stops the test here if the list is empty, since the next line reads its first entry.
            ASSERT_EQ(asked.size(), 1u) << c.frame;
            EXPECT_EQ(asked[0]["type"], c.type) << c.frame;
        }
        EXPECT_EQ(web.rig.web->sessions__.size(), c.sessions) << c.frame;
        EXPECT_EQ(web.rig.web->measurementAdded__, c.measurementAdded) << c.frame;
    }
}

// The three numbers must be present and whole. The frames go through the ways to miss that:
// parameters that are no object, texts that are no number, a value too large for an integer, a
// missing layer and a fraction.
TEST(WebManagerNewObjectsTest, AnElementWithoutAPlaceReadFromTheRequestIsRefused)
{
    const std::string frames[] = {
        R"({"id": 0, "target": "plan", "type": "turnout", "session": "A", "parameter": 5})",
        R"({"id": 0, "target": "plan", "type": "turnout", "parameter": [3, 4, 1]})",
        R"({"id": 0, "target": "plan", "type": "turnout", "parameter": {"x1": "abc", "y1": 4, "layer": 1}})",
        R"({"id": 0, "target": "plan", "type": "turnout", "parameter": {"x1": 3, "y1": "NaN", "layer": 1}})",
        R"({"id": 0, "target": "plan", "type": "turnout", "parameter": {"x1": 3, "y1": 4, "layer": 1e300}})",
        R"({"id": 0, "target": "plan", "type": "turnout", "parameter": {"x1": 3, "y1": 4}})",
        R"({"id": 0, "target": "plan", "type": "power", "session": "A", "parameter": {"x1": 2.5, "y1": 4,
            "layer": 1}})",
    };
    // One rig serves for all frames, because a refused request must leave nothing behind that
    // could influence the next.
    WebRequestRig web;
    for (const std::string& frame : frames) {
        std::string log = web.poll(frame);
        EXPECT_TRUE(contains(log, "refused: no valid \"x1\", \"y1\" and \"layer\"")) << frame << "\n" << log;
        EXPECT_TRUE(web.sent().empty()) << frame;
    }
    // Two of the refused frames had session A. A session stored for them would wait for an element
    // that was never asked for.
    EXPECT_TRUE(web.rig.web->sessions__.empty());

    // The corner of the plan on layer 0, all values a new element has
    // already, and numbers as text.
    web.poll(R"({"id": 0, "target": "plan", "type": "turnout", "parameter": {"x1": 0, "y1": "0", "layer": 0}})");
    std::vector<Json::Value> asked = news(web.sent());
    ASSERT_EQ(asked.size(), 1u);
    // Zeros have to be sent although they change nothing on a new element. As Json values they
    // differ from null, so a parameter left out of the command would fail here.
    EXPECT_EQ(value(asked[0]["parameter"], "x1"), 0);
    EXPECT_EQ(value(asked[0]["parameter"], "y1"), 0);
    EXPECT_EQ(value(asked[0]["parameter"], "layer"), 0);
}

// Several micro elements fit on one cell, so x2 and y2 belong to what tells their sessions apart.
// A repeated place isn't refused as with track elements: it is asked for again and the newer
// session replaces the older.
TEST(WebManagerNewObjectsTest, MicroElementsAtDifferentPlacesOfOneCellKeepTheirOwnSessions)
{
    WebRequestRig web;
    // x2 is given as JSON text and y2 is fixed, so the requests differ in x2 and session alone.
    auto request = [&](const char* session, const char* x2) {
        web.poll(std::string(R"({"id": 0, "target": "plan", "type": "power", "session": ")") + session +
                 R"(", "parameter": {"type": {"value": "power"}, "x1": 3, "y1": 4, "layer": 1, "x2": )" + x2 +
                 R"(, "y2": 0.5}})");
    };
    request("A", "0.25");
    request("B", "0.75");
    // The same place once more: the later request's session is the one kept.
    request("C", "0.75");
    EXPECT_EQ(news(web.sent()).size(), 3u);
    // Three requests but two places: A waits at 0.25, and C has replaced B at 0.75.
    ASSERT_EQ(web.rig.web->sessions__.size(), 2u);

    // Delivers a micro element as the plan manager would and returns the session of its first
    // view, or null if there is none.
    auto arrive = [&](int id, const char* x2) {
        web.rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANMICROELEMENT, id,
                    std::string(R"({"subtype": {"value": 3}, "x1": {"value": 3}, "y1": {"value": 4},
                        "layer": {"value": 1}, "y2": {"value": 0.5}, "x2": {"value": )") +
                        x2 + "}}");
        std::vector<Json::Value> shown = web.shown(*web.watcher);
        // ASSERT_EQ can't be used in a lambda that returns a value, so the empty case is handled
        // in the return below.
        EXPECT_EQ(shown.size(), 1u) << id;
        return shown.empty() ? Json::Value() : shown[0]["session"];
    };
    EXPECT_EQ(arrive(20, "0.25"), "A");
    EXPECT_EQ(arrive(21, "0.75"), "C");
    // 21 has used up session C, so a further element at the same place is shown without one.
    EXPECT_EQ(arrive(22, "0.75"), Json::Value());
    EXPECT_TRUE(web.rig.web->sessions__.empty());
}

// A waiting request blocks the same element for others, so it must end some time if the plan
// manager doesn't answer. The limit counts from the request of A; the refused request of B doesn't
// extend it.
TEST(WebManagerNewObjectsTest, ACreationThatNeverComesBackBlocksItsCellForThirtySecondsOnly)
{
    WebRequestRig web;
    web.poll(trackRequest(R"("session": "A", )"));
    EXPECT_EQ(news(web.sent()).size(), 1u);
    // 29 of the 30 seconds: session A still holds the cell.
    web.rig.clock.advanceMicroseconds(29000000);
    web.poll(trackRequest(R"("session": "B", )"));
    EXPECT_TRUE(news(web.sent()).empty());
    web.settle();

    // 29,000,000 + 1,000,000 microseconds make the 30 seconds full. The next request then finds A
    // expired, logs that and is passed on.
    web.rig.clock.advanceMicroseconds(1000000);
    std::string log = web.poll(trackRequest(R"("session": "C", )"));
    EXPECT_TRUE(contains(log, "session A given up")) << log;
    EXPECT_EQ(news(web.sent()).size(), 1u);
    web.rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANELEMENT, 12, ELEMENT);
    std::vector<Json::Value> shown = web.shown(*web.watcher);
    ASSERT_EQ(shown.size(), 1u);
    // The late element belongs to C, the session that replaced A.
    EXPECT_EQ(shown[0]["session"], "C");
}

// The micro element names track element 40 in "connElem", which the web manager doesn't have. That
// costs a log line, but the object is kept and nothing is sent to other managers.
TEST(WebManagerNewObjectsTest, AMicroElementOfATrackElementThatIsNotStoredIsShownWithAWarning)
{
    WebRequestRig web;
    std::string log = norvane::testsupport::capturedOutput([&] {
        web.rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANMICROELEMENT, 41,
                    R"({"subtype": {"value": 1}, "connElem": {"value": 40}})");
    });
    EXPECT_TRUE(contains(log, "Objekt:40 nicht zu finden")) << log;
    // A bumper's micro element has no form of its own: its view is empty.
    EXPECT_EQ(web.shown(*web.watcher), std::vector<Json::Value>{Json::Value(Json::objectValue)});
    EXPECT_NE(web.rig.object(41, OBJECT_TYPE_TRACKPLANMICROELEMENT), nullptr);
    EXPECT_TRUE(web.sent().empty());
}

// The length of a train comes from its members. Train 50 is stored while its member 60 is still
// unknown, so its length can be worked out only when the waggon arrives.
TEST(WebManagerNewObjectsTest, AnArrivingWaggonBringsItsTrainUpToDateInThePlanAndBaseManagers)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRAIN, 50, R"({"name": {"value": "ICE"}, "trainMembers": {"value": "60"}})");
    web.rig.set(MANAGER_TYPE_TRAIN, OBJECT_TYPE_WAGGON, 60, R"({"length": {"value": 15}})");
    std::vector<Json::Value> sent = web.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["to"], MANAGER_TYPE_PLAN);
    EXPECT_EQ(sent[1]["to"], MANAGER_TYPE_BASE);
    for (const Json::Value& message : sent) {
        EXPECT_EQ(message["command"]["type"], CMD_TYPE_SET);
        EXPECT_EQ(message["command"]["content"]["id"], 50);
        // Compared as a real number: the waggon sent the integer 15, but the computed train length
        // is a floating point value.
        EXPECT_EQ(message["command"]["content"]["parameter"]["length"]["value"], 15.0);
    }
    std::vector<Json::Value> shown = web.shown(*web.watcher);
    // The updated train is shown before the waggon that caused the update.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["id"], 50);
    EXPECT_EQ(shown[1]["id"], 60);
}

// A track element of subtype 9 gives a turnout with that subtype. For micro elements the subtype
// picks the item: 2 a signal, 3 a power supply, 4 an accessory, 15 a sensor, 1 and 18 none. Their
// "symbolID" becomes the subtype of the signal, accessory or sensor by its leading digits: "31"
// gives 31, "12b" gives 12 and "x" gives 0.
TEST(WebManagerNewObjectsTest, ANewItemIsMadeByTheKindOfItsElement)
{
    struct Case {
        int type;
        const char* parameters;
        // 0: no item.
        int itemType;
        // Null: none of these parameters.
        const char* item;
    };
    const Case cases[] = {
        {OBJECT_TYPE_TRACKPLANELEMENT, R"({"subtype": {"value": 9}})", OBJECT_TYPE_TURNOUT,
         R"({"subtype": 9, "elementID": 60, "state": 3})"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 2}, "symbolID": {"value": "31"}})",
         OBJECT_TYPE_SIGNAL, R"({"subtype": 31, "elementID": 60})"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 4}, "symbolID": {"value": "12b"}})",
         OBJECT_TYPE_ACCESSORY, R"({"subtype": 12, "elementID": 60})"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 15}, "symbolID": {"value": "x"}})",
         OBJECT_TYPE_SENSOR, R"({"subtype": 0, "elementID": 60})"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 3}, "symbolID": {"value": "power"}})",
         OBJECT_TYPE_POWERSUPPLY, R"({"elementID": 60})"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 1}})", 0, nullptr},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 18}})", 0, nullptr},
    };
    for (const Case& c : cases) {
        WebRequestRig web;
        web.store(c.type, 60, c.parameters);
        // The caller owns the new item, so the test takes it into a unique_ptr at once.
        std::unique_ptr<IWebObject> item(web.rig.web->generateNewItem__(web.rig.object(60, c.type)));
        if (c.itemType == 0) {
            EXPECT_EQ(item, nullptr) << c.parameters;
            continue;
        }
        ASSERT_NE(item, nullptr) << c.parameters;
        EXPECT_EQ(item->type()->getP("value")->asInt(), c.itemType) << c.parameters;
        Json::Value expected = parsedJson(c.item);
        // Checks the parameters named in the row and leaves the others open, so a row holds just
        // what matters for its kind.
        for (const std::string& name : expected.getMemberNames()) {
            EXPECT_EQ(item->getPar(name.c_str())->getP("value")->asInt(), expected[name].asInt())
                << c.parameters << " " << name;
            // The item starts with these as actual values, not as changes still requested.
            EXPECT_FALSE(item->getPar(name.c_str())->getP("value")->requested()) << c.parameters << " " << name;
        }
    }
}

// Both plugs have sensorSlot 0 and get micro element 60 connected. The power supply can do without
// a slot and is put on channel 1; for the sensor no item is asked for.
TEST(WebManagerNewObjectsTest, AMultiComponentPlugWithoutSlotGetsOnlyAPowerSupplyAsNewItem)
{
    struct Case {
        const char* microElement;
        const char* plug;
        // Null: nothing asked for.
        const char* item;
    };
    // The item's name is the plug's name with the channel added: "Einspeisung" on channel 1
    // becomes "Einspeisung 1".
    const Case cases[] = {
        {R"({"subtype": {"value": 3}, "itemID": {"value": 0}})",
         R"({"name": {"value": "Einspeisung"}, "subtype": {"value": 5}, "itemSubtype": {"value": 14},
             "sensorSlot": {"value": 0}, "connectedItem": {"value": 0}})",
         R"({"channel": 1, "name": "Einspeisung 1", "plugID": 80, "elementID": 60})"},
        {R"({"subtype": {"value": 15}, "symbolID": {"value": "1"}, "itemID": {"value": 0}})",
         R"({"name": {"value": "Melder"}, "subtype": {"value": 6}, "itemSubtype": {"value": 5},
             "sensorSlot": {"value": 0}, "connectedItem": {"value": 0}})",
         nullptr},
    };
    for (const Case& c : cases) {
        WebRequestRig web;
        web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 60, c.microElement);
        web.store(OBJECT_TYPE_PLUG, 80, c.plug);
        // The browser only connects the plug to the element. The NEW for the item follows from
        // that in the same poll.
        web.poll(R"({"id": 80, "parameter": {"connectedItem": {"value": 60}}})");
        std::vector<Json::Value> asked = news(web.sent());
        if (c.item == nullptr) {
            EXPECT_TRUE(asked.empty()) << c.plug;
            continue;
        }
        ASSERT_EQ(asked.size(), 1u) << c.plug;
        EXPECT_EQ(asked[0]["type"], OBJECT_TYPE_POWERSUPPLY);
        Json::Value expected = parsedJson(c.item);
        for (const std::string& name : expected.getMemberNames()) {
            // Compares Json values, so type and number both have to fit, and a parameter missing
            // from the command fails.
            EXPECT_EQ(value(asked[0]["parameter"], name.c_str()), expected[name]) << name;
        }
    }
}

// plugViewer__ holds one dialog per plug under the plug's id. It has to follow the stored plugs,
// or a dialog would stay behind for a plug that no longer exists.
TEST(WebManagerNewObjectsTest, ANewPlugGetsItsDialogWhichGoesWhenAnotherManagerRemovesThePlug)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_PLUG, 80, R"({"name": {"value": "P"}, "subtype": {"value": 10}})");
    // Must hold before the next line, as at() throws for an unknown id.
    ASSERT_EQ(web.rig.web->plugViewer__.count(80), 1u);
    EXPECT_TRUE(web.rig.web->plugViewer__.at(80).hasPlug());

    // The removal comes as a command from the base manager and not from a browser, so this goes
    // through the handling of incoming commands.
    web.rig.deliver(MANAGER_TYPE_BASE, CMD_TYPE_REMOVE, OBJECT_TYPE_PLUG, norvane::parameter::CONTAINER_TYPE_SINGLE,
                    R"({"id": 80, "type": 17})");
    EXPECT_EQ(web.rig.object(80, OBJECT_TYPE_PLUG), nullptr);
    EXPECT_EQ(web.rig.web->plugViewer__.count(80), 0u);
}

} // namespace
