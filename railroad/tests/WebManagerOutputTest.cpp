// What the browsers get to see of the objects: the initial state and the
// views of changed and new objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/manager/web/CompactJson.h"
#include "railroad/tests/WebManagerRig.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using norvane::testsupport::WebsocketTestClient;

namespace {

// The name goes into the JSON text without escaping, so it must not hold quotes or backslashes.
// named("W7") gives {"name": {"value": "W7"}}.
std::string named(const std::string& name)
{
    return R"({"name": {"value": ")" + name + R"("}})";
}

TEST(WebManagerOutputTest, TheInitialStateShowsLayersFirstThenTheOtherObjectsInStoreOrder)
{
    WebManagerRig rig;
    rig.startUp();
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TURNOUT, 7, named("W7"));
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 3, named("Keller"));
    // A calibration's view writes nothing.
    rig.set(MANAGER_TYPE_BASE, OBJECT_TYPE_CALIBRATION, 11, "{}");
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_ACCESSORY, 9, named("Lampe"));
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 4, named("Dach"));
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANELEMENT, 12, "{}");
    // The browser connects after this call, so the notification has to reach it through the
    // initial state, where its id 11000025 is looked for.
    rig.web->sendNotificationMsgTextString__("WLAN", static_cast<notification_id_t>(11000025),
                                             WEB_NOTIFICATION_TYPE_INFO, true);

    WebsocketTestClient& browser = rig.connectServed();
    // Stored in the order 7, 3, 11, 9, 4, 12. The layers 3 and 4 move to the front, the rest keep
    // their order as 7, 9, 12, and the calibration 11 is left out.
    expectInitialState(parsedJson(browser.texts()[0]), {3, 4, 7, 9, 12}, {11000017, 11000025});
}

TEST(WebManagerOutputTest, AnInitialStateShowsWhatChangedSinceTheLastOneAndNothingElse)
{
    WebManagerRig rig;
    rig.startUp();
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 3, named("Keller"));
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TURNOUT, 7, named("W7"));
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_SIGNAL, 8, named("S8"));
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANELEMENT, 12, "{}");
    // Kept as text, not as parsed JSON, so that the second state can be compared with it byte for
    // byte.
    const std::string first = rig.connectServed().texts()[0];

    // One change from the plan manager, one made in place and passed on,
    // one element removed and one new at its place in the store.
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TURNOUT, 7, named("W7a"));
    // This is the web manager's own object. Changing it here brings in a new value without any SET
    // from the plan manager.
    IWebObject* signal = rig.object(8, OBJECT_TYPE_SIGNAL);
    ASSERT_NE(signal, nullptr);
    signal->getPar("name")->getP("value")->set("S8a");
    signal->deployChange();
    rig.deliver(MANAGER_TYPE_PLAN, CMD_TYPE_REMOVE, OBJECT_TYPE_TRACKPLANELEMENT,
                norvane::parameter::CONTAINER_TYPE_SINGLE,
                R"({"id": 12, "type": )" + std::to_string(OBJECT_TYPE_TRACKPLANELEMENT) + "}");
    // Id 12 was the last object stored, so after its removal 13 lands where 12 stood. That is why
    // exchanging the id alone turns the first text into the expected one.
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANELEMENT, 13, "{}");
    const std::string second = rig.connectServed().texts()[0];

    // The expected text is the first state with three replacements, so a difference anywhere else,
    // even in the order of keys, fails the comparison.
    std::string expected = first;
    for (const std::pair<std::string, std::string> change :
         {std::make_pair("\"W7\"", "\"W7a\""), std::make_pair("\"S8\"", "\"S8a\""),
          std::make_pair("\"id\":12,", "\"id\":13,")}) {
        // The quotes and the trailing comma belong to the search text: "id":12, cannot match an id
        // such as 120. The check that follows must come before replace(), which throws when given
        // npos.
        size_t at = expected.find(change.first);
        ASSERT_NE(at, std::string::npos) << change.first;
        expected.replace(at, change.first.size(), change.second);
    }
    EXPECT_EQ(second, expected);
    // The text the compact writer gives for the whole array.
    EXPECT_EQ(CompactJson::write(parsedJson(second)), second);
}

TEST(WebManagerOutputTest, ChangesFromOtherManagersReachEveryBrowserOnceStartUpIsOver)
{
    WebManagerRig rig;
    rig.untilPlanManager();
    WebsocketTestClient& early = rig.connectServed();
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 3, named("A"));
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 3, named("B"));
    // Turns pass with two changes of the layer waiting, yet the browser still has just the one
    // text it got on connecting.
    rig.turn(3);
    EXPECT_EQ(early.texts().size(), 1u);

    // What changed during start-up is part of the initial state, not shown
    // on its own.
    rig.fromPlanManager();
    // Reading from index 1 skips the text that arrived during start-up. Of the two frames left,
    // the first is the initial state.
    std::vector<Json::Value> started = WebManagerRig::frames(early, 1);
    ASSERT_EQ(started.size(), 2u);
    expectInitialState(started[0], {3}, {});
    // Seven entries come before the objects in the array, so the only object, layer 3, is at index
    // 7. It carries the later of its two names.
    EXPECT_EQ(started[0][7]["parameter"]["name"]["value"], "B");

    WebsocketTestClient& late = rig.connectServed();
    // Both counts are taken after the second browser has its initial state, so the frames read
    // below come from the changes alone.
    size_t earlySeen = early.texts().size();
    size_t lateSeen = late.texts().size();
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 3, named("C"));
    // The same name is sent twice, and each browser must still get a single view of it.
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 3, named("C"));
    rig.turn(2);
    for (const std::vector<Json::Value>& seen :
         {WebManagerRig::frames(early, earlySeen), WebManagerRig::frames(late, lateSeen)}) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0]["id"], 3);
        EXPECT_EQ(seen[0]["parameter"]["name"], parsedJson(R"({"value": "C"})"));
    }
    // The change has been handed out completely; nothing is left waiting to be shown a second
    // time.
    EXPECT_FALSE(rig.object(3, OBJECT_TYPE_LAYER)->undeployed());
}

TEST(WebManagerOutputTest, TheFirstFullViewOfARequestedElementCarriesItsSession)
{
    WebManagerRig rig;
    rig.startUp();
    WebsocketTestClient& browser = rig.connectServed();
    // Pending for a long time yet.
    const uint64_t expires = 1ull << 62;
    // The key holds the type, subtype, x1, y1, layer and the place within the cell, which is 0, 0
    // for a whole element. It has to agree with the parameters set below, or the session is not
    // found.
    rig.web->sessions__[{OBJECT_TYPE_TRACKPLANELEMENT, 1, 3, 4, 1, 0, 0}] = {"abc", expires};
    // A micro element's place in its cell counts in micro grid units.
    rig.web->sessions__[{OBJECT_TYPE_TRACKPLANMICROELEMENT, 2, 3, 4, 1, 60, -30}] = {"def", expires};
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANELEMENT, 12,
            R"({"subtype": {"value": 1}, "x1": {"value": 3}, "y1": {"value": 4}, "layer": {"value": 1}})");
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANMICROELEMENT, 13,
            R"({"subtype": {"value": 2}, "x1": {"value": 3}, "y1": {"value": 4}, "layer": {"value": 1},
                "x2": {"value": 0.75}, "y2": {"value": 0.375}})");
    // Asks for a second full view of 12, to show that the session goes out once and is not
    // repeated.
    rig.web->updateView__(rig.object(12, OBJECT_TYPE_TRACKPLANELEMENT), VIEW_TYPE_FULL);
    rig.turn();

    // Index 0 is the initial state. Three views follow: 12 and 13 with their sessions, then 12
    // again without one.
    std::vector<Json::Value> views = WebManagerRig::frames(browser, 1);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0]["id"], 12);
    EXPECT_EQ(views[0]["session"], "abc");
    EXPECT_EQ(views[1]["id"], 13);
    EXPECT_EQ(views[1]["session"], "def");
    EXPECT_EQ(views[2]["id"], 12);
    EXPECT_FALSE(views[2].isMember("session"));
    // Each entry is taken out when its session is handed over, long before it would have expired.
    EXPECT_TRUE(rig.web->sessions__.empty());
}

TEST(WebManagerOutputTest, APowerSupplyInShortCircuitMarksTheTrackElementUnderItsMicroElement)
{
    WebManagerRig rig;
    rig.startUp();
    // Both supplies start at 0, but only 40 is named by the micro element's itemID. Supply 41 is
    // the counterexample without a place on the plan.
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_POWERSUPPLY, 40, R"({"occupied": {"value": 0}})");
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_POWERSUPPLY, 41, R"({"occupied": {"value": 0}})");
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANELEMENT, 21,
            R"({"x1": {"value": 2}, "y1": {"value": 5}, "layer": {"value": 2}})");
    // Elements 21 and 22 share the cell 2/5 and differ in their layer. The micro element is on
    // layer 1, so 22 must be marked although 21 was stored first.
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANELEMENT, 22,
            R"({"x1": {"value": 2}, "y1": {"value": 5}, "layer": {"value": 1}})");
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRACKPLANMICROELEMENT, 23,
            R"({"itemID": {"value": 40}, "x1": {"value": 2}, "y1": {"value": 5}, "layer": {"value": 1}})");
    WebsocketTestClient& browser = rig.connectServed();

    struct Case {
        int supply;
        int occupied;
        Json::Value notification; // null: no element view
    } const cases[] = {
        {40, 5, "KURZSCHLUSS!"},
        {40, 0, false},
        {41, 5, Json::Value()},
    };
    // The rows run on one rig and build on each other: 5 on supply 40 sets the notification, and
    // the 0 after it takes it back. Changing their order changes what is tested.
    for (const Case& c : cases) {
        size_t seen = browser.texts().size();
        rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_POWERSUPPLY, c.supply,
                R"({"occupied": {"value": )" + std::to_string(c.occupied) + "}}");
        rig.turn();
        std::vector<Json::Value> views = WebManagerRig::frames(browser, seen);
        // The index of the supply's own view. With an element view before it, it is 1 and two
        // frames are expected; for supply 41 it is 0 and there is one frame.
        size_t supplyView = c.notification.isNull() ? 0 : 1;
        ASSERT_EQ(views.size(), supplyView + 1) << c.supply << " " << c.occupied;
        if (!c.notification.isNull()) {
            EXPECT_EQ(views[0]["id"], 22);
            EXPECT_EQ(views[0]["notification"], c.notification);
        }
        EXPECT_EQ(views[supplyView]["id"], c.supply);
    }
}

TEST(WebManagerOutputTest, ABlockNotificationWithASetTrainOnTheBlockPlacesThatTrain)
{
    WebManagerRig rig;
    rig.startUp();
    // The train is found by segment 1 and local block 7, which the log below reports for block
    // 2000007. No train is set for 2000008.
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRAIN, 50,
            R"({"isSet": {"value": 1}, "active": {"value": 0}, "segmentID": {"value": 1},
                "lastBlockLocalID": {"value": 7}})");
    WebsocketTestClient& browser = rig.connectServed();
    // The result is dropped on purpose: messages sent up to here must not count in the check for
    // exactly one message below.
    rig.peers.received();

    std::string log = capturedOutput(
        [&] { rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_BLOCK, 2000007, R"({"notification": {"value": true}})"); });
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_BLOCK, 2000008, R"({"notification": {"value": true}})");
    rig.turn();
    EXPECT_TRUE(contains(log, "Found set train 50 on segm 1 and block 7")) << log;
    EXPECT_TRUE(contains(log, "sent block")) << log;

    // Both blocks are shown with their notification handled; only the one
    // with the train goes to the plan manager, with the train on it.
    std::vector<Json::Value> views = WebManagerRig::frames(browser, 1);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]["id"], 2000007);
    EXPECT_EQ(views[0]["notification"], false);
    EXPECT_EQ(views[1]["id"], 2000008);
    EXPECT_EQ(views[1]["notification"], false);
    std::vector<Json::Value> sent = rig.peers.received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["to"], MANAGER_TYPE_PLAN);
    EXPECT_EQ(sent[0]["command"]["type"], CMD_TYPE_SET);
    EXPECT_EQ(sent[0]["command"]["content"]["id"], 2000007);
    EXPECT_EQ(sent[0]["command"]["content"]["parameter"]["itemID"]["value"], 50);
}

TEST(WebManagerOutputTest, ABrowserThatStopsReadingHoldsUpNoneOfTheOthers)
{
    // A browser that takes nothing for a second of the clock is let go.
    WebManagerRig rig("websocket_timeout = 1\n");
    rig.startUp();
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 3, named("0"));
    WebsocketTestClient& stalled = *[&] {
        rig.browsers.emplace_back(new WebsocketTestClient());
        // Set before connecting, which is why this browser is not made by connectServed(). A small
        // buffer fills soon once reading stops.
        rig.browsers.back()->setReceiveBuffer(4096);
        return rig.browsers.back().get();
    }();
    EXPECT_TRUE(stalled.connect(rig.servedPort(), norvane::interfaces::CWebsocket::PROTOCOL_NAME));
    // The initial state must have arrived before reading stops, so that the browser stalls as a
    // fully served one.
    EXPECT_TRUE(rig.turnUntil([&] { return !stalled.texts().empty(); }));
    stalled.setReading(false);
    std::vector<WebsocketTestClient*> reading;
    for (int i = 0; i < 19; ++i) {
        reading.push_back(&rig.connectServed());
    }

    // Views of 8 kB each, far more than the stalled browser's buffers hold.
    const int views = 600;
    // 600 views of this size come to about 4.8 MB for each browser. The number in front makes
    // every name a real change.
    const std::string padding(8000, 'x');
    std::string log = capturedOutput([&] {
        for (int i = 1; i <= views; ++i) {
            rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 3, named(std::to_string(i) + padding));
        }
        // The server hands out what it holds over the following turns.
        EXPECT_TRUE(rig.turnUntil([&] {
            for (WebsocketTestClient* browser : reading) {
                // One text more than the views, for the initial state.
                if (browser->texts().size() < static_cast<size_t>(views) + 1) {
                    return false;
                }
            }
            return true;
        }));
    });
    EXPECT_TRUE(contains(log, "connection closed")) << log.substr(0, 2000);
    for (WebsocketTestClient* browser : reading) {
        ASSERT_EQ(browser->texts().size(), static_cast<size_t>(views) + 1);
        for (int i = 1; i <= views; ++i) {
            // The initial state is at index 0, so view i has to be at index i: none lost, merged
            // or out of order. The quote before and the xxx after pin the number, so "1xxx does
            // not match "11xxx.
            ASSERT_TRUE(contains(browser->texts()[i], "\"" + std::to_string(i) + "xxx")) << i;
        }
    }
    // The browser has to read again to get past the data still buffered and notice the end. A
    // close status and a plain end of the connection are both accepted.
    stalled.setReading(true);
    EXPECT_TRUE(rig.turnUntil([&] { return stalled.closeStatus() != 0 || stalled.ended(); }));
}

} // namespace
