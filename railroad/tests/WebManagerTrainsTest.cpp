// The trains a block offers the user, and the decoder checks before the
// user places a train on a block.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/tests/WebManagerRig.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::Settings;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// Runs the web manager's handling of trains on a rig that has already reached its run state: which
// trains a block offers, whether the user may place one, and how a member list shapes its train.
// Objects enter through the rig as messages from the plan or train manager. The tests then call
// the manager's own methods directly, or turn it, and read the outcome from return values, the
// peers' queue, browser frames or the log. Frames are looked for after a turn, so a call comes
// first, then the turn, then the count.
class WebManagerTrainsTest : public ::testing::Test {
protected:
    void SetUp() override { rig.startUp(); }

    void TearDown() override
    {
        // Settings is one instance shared by the whole process, so a switch left on here would
        // change what the next test sees.
        Settings* settings = Settings::getInstance();
        settings->setPureDigital(false);
        settings->setAutoAcquireDigitalAddress(false);
        settings->setLanguage("");
    }

    // Members are vehicle ids parted by blanks, as in "5 6"; an empty text makes a train without
    // members. The text goes into the JSON unescaped, so it must hold no quotes.
    void train(int id, const std::string& members, bool active, int decoderType, int address, int speedSteps = 28)
    {
        rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRAIN, id,
                R"({"name": {"value": "ICE"}, "trainMembers": {"value": ")" + members + R"("}, "active": {"value": )" +
                    (active ? "true" : "false") + R"(}, "decoderType": {"value": )" + std::to_string(decoderType) +
                    R"(}, "address": {"value": )" + std::to_string(address) + R"(}, "speedSteps": {"value": )" +
                    std::to_string(speedSteps) + "}}");
    }

    // The listing for a block; the trains listed in the view.
    std::pair<int, int> listed(int viewResult, int address, int protocol, Json::Value& view)
    {
        // Starts from an empty view, so that values from an earlier listing cannot pass for this
        // one's.
        view = Json::Value();
        return rig.web->appendTrainsToBlock__(nullptr, view, viewResult, address, protocol);
    }

    WebManagerRig rig;
};

TEST_F(WebManagerTrainsTest, ABlockListsIdleTrainsWithMembersAndOnAPureDigitalLayoutOnlyTheOneWithItsAddress)
{
    // Trains 50, 53 and 54 are idle and have members; 51 drops out for its empty list, 52 because
    // it is active. Trains 50 and 53 share address 3 but differ in decoder type, and 54 differs
    // from 50 in address, so address and protocol can each be seen to filter.
    train(50, "3", false, 1, 3);
    train(51, "", false, 1, 3);
    train(52, "4", true, 1, 3);
    train(53, "5 6", false, 3, 3);
    train(54, "7", false, 1, 4);
    Json::Value view;
    // The pair is the number of trains listed and the id that ends the list: 50, 53, 54 gives (3,
    // 54).
    EXPECT_EQ(listed(10, -1, 0, view), std::make_pair(3, 54));
    EXPECT_EQ(view, parsedJson(R"({"parameter": {"itemID": {"values": [50, 53, 54],
                                   "setup": {"type": "select", "group": 1, "live": true}}}})"));
    // The address is given but does not filter yet: 54 stays in the list although its address is
    // 4.
    EXPECT_EQ(listed(14, 3, 1, view), std::make_pair(3, 54)) << "not purely digital";

    Settings::getInstance()->setPureDigital(true);
    Settings::getInstance()->setAutoAcquireDigitalAddress(true);
    EXPECT_EQ(listed(14, 3, 1, view), std::make_pair(1, 50));
    EXPECT_EQ(view["parameter"]["itemID"]["values"], parsedJson("[50]"));
    // The protocol argument is not the decoder type itself: protocol 2 finds train 53, whose
    // decoder type is 3.
    EXPECT_EQ(listed(14, 3, 2, view), std::make_pair(1, 53));
    EXPECT_EQ(listed(14, 9, 1, view), std::make_pair(0, 0));
    // No match leaves an empty array, not null; a null list is what tells browsers to clear
    // theirs.
    EXPECT_EQ(view["parameter"]["itemID"]["values"], Json::Value(Json::arrayValue));
    EXPECT_EQ(listed(10, -1, 0, view).first, 3) << "a notification block lists every idle train";
}

TEST_F(WebManagerTrainsTest, ATrainFoundByTheBlocksAddressEmptiesTheTrainListsTheBrowsersShowForIt)
{
    norvane::testsupport::WebsocketTestClient& browser = rig.connectServed();
    const int block = 6000014;
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_BLOCK, block, R"({"notification": {"value": true}})");
    train(50, "3", false, 1, 3);
    Settings::getInstance()->setPureDigital(true);
    Settings::getInstance()->setAutoAcquireDigitalAddress(true);
    rig.turn();
    size_t seen = browser.texts().size();
    auto clears = [&] {
        rig.turn();
        size_t found = 0;
        // Only frames from index seen onwards are looked at, and seen then moves to the end, so a
        // clearing is counted by one call and not again by the next.
        for (const Json::Value& frame : WebManagerRig::frames(browser, seen)) {
            // A missing key also reads as null in JsonCpp, so isMember is needed to tell a list
            // sent as null from a frame that has no list.
            found += frame.isObject() && frame["id"] == block && frame["parameter"]["itemID"].isMember("values") &&
                             frame["parameter"]["itemID"]["values"].isNull()
                         ? 1
                         : 0;
        }
        seen = browser.texts().size();
        return found;
    };
    Json::Value view;
    IWebObject* asking = rig.object(block, OBJECT_TYPE_BLOCK);
    EXPECT_EQ(rig.web->appendTrainsToBlock__(asking, view, 14, 9, 1), std::make_pair(0, 0));
    EXPECT_EQ(clears(), 0u) << "no train of that address";
    EXPECT_EQ(rig.web->appendTrainsToBlock__(asking, view, 14, 3, 1), std::make_pair(1, 50));
    EXPECT_EQ(clears(), 1u);
    // Without an address train 50 is listed as before, with the same pair, but it was not found by
    // address, so the browsers keep their lists.
    EXPECT_EQ(rig.web->appendTrainsToBlock__(asking, view, 10, -1, 0), std::make_pair(1, 50));
    EXPECT_EQ(clears(), 0u) << "a block asking without an address";
    // Without an asking object there is no block whose lists could be emptied; the manager logs
    // this instead.
    std::string log = capturedOutput([&] { rig.web->appendTrainsToBlock__(nullptr, view, 14, 3, 1); });
    EXPECT_TRUE(contains(log, "Zugliste in notification nicht geleert, da obj ungültig")) << log;
}

TEST_F(WebManagerTrainsTest, ABlockAskingForItsTrainShowsTheTrainsThatMayStandThereAsTheyChange)
{
    norvane::testsupport::WebsocketTestClient& browser = rig.connectServed();
    rig.set(MANAGER_TYPE_TRAIN, OBJECT_TYPE_LOCOMOTIVE, 3, R"({"subtype": {"value": 1}, "decoderType": {"value": 7}})");
    const int asking = 6000012;
    const int quiet = 6000013;
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_BLOCK, quiet, R"({"notification": {"value": false}})");
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_BLOCK, asking, R"({"notification": {"value": true}, "occupied": {"value": 2}})");
    // The trains the asking block offers in its next frame, null when none
    // comes; and whether the quiet block was shown again.
    size_t seen = 0;
    bool quietShown = false;
    // Turns the rig until a frame of the asking block carries a list. The loop stops right behind
    // that frame, so later ones wait for the next call and two offers in a row are not merged. A
    // null list counts as no offer and the search goes on.
    const auto offered = [&] {
        Json::Value offer;
        rig.turnUntil([&] {
            for (; seen < browser.texts().size() && offer.isNull(); ++seen) {
                const Json::Value frame = parsedJson(browser.texts()[seen]);
                if (!frame.isObject()) {
                    continue;
                }
                quietShown = quietShown || frame["id"] == quiet;
                if (frame["id"] == asking) {
                    offer = frame["parameter"]["itemID"]["values"];
                }
            }
            return !offer.isNull();
        });
        return offer;
    };
    EXPECT_EQ(offered(), Json::Value(Json::arrayValue)) << "no train yet";
    // Frames from the set-up may have shown the quiet block; what counts is whether later train
    // changes do.
    quietShown = false;

    train(50, "3", false, 7, 0);
    EXPECT_EQ(offered(), parsedJson("[50]")) << "a new train with members";
    train(51, "", false, 7, 0);
    // The list is sent again although train 51 cannot join it yet, unlike the change of name
    // below, which brings no offer.
    EXPECT_EQ(offered(), parsedJson("[50]")) << "a new train without members";
    browser.sendText(R"({"id": 51, "parameter": {"items": [3]}})");
    EXPECT_EQ(offered(), parsedJson("[50, 51]")) << "members given in the browser";
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRAIN, 50, R"({"active": {"value": true}})");
    EXPECT_EQ(offered(), parsedJson("[51]")) << "a train that runs";
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRAIN, 51, R"({"name": {"value": "IC"}})");
    // As no offer turns up, this call also reads through the frames that do arrive, so the check
    // of the quiet block covers them.
    EXPECT_EQ(offered(), Json::Value()) << "a change that leaves the list as it is";
    EXPECT_FALSE(quietShown) << "a block that asks nothing";
}

TEST_F(WebManagerTrainsTest, ATrainIsPlacedOnlyWithAnAddressAndSpeedStepsItsProtocolKnows)
{
    Settings::getInstance()->setLanguage("de");
    struct Case {
        int decoderType;
        int address;
        int speedSteps;
        // The rows sit on the edges of the ranges. For decoder type 1, 127 passes and 128 fails,
        // 49152 and 59391 pass and 59392 fails, and 0 fails. Types 6 and 7 pass even with address
        // 0 or 3 speed steps. Address, speed steps and an unknown decoder type each have their own
        // notification id.
        int refusal; // the notification id, 0 when the train may be placed
    } const cases[] = {
        {1, 127, 28, 0},        {1, 49152, 14, 0},      {1, 59391, 128, 0},     {1, 128, 28, 11000081},
        {1, 59392, 28, 11000081}, {1, 0, 28, 11000081}, {3, 80, 14, 0},         {2, 81, 14, 11000081},
        {1, 3, 27, 11000080},   {3, 3, 0, 11000080},    {6, 0, 0, 0},           {7, 999, 3, 0},
        {0, 3, 28, 11000082},
    };
    for (const Case& c : cases) {
        train(60, "1", false, c.decoderType, c.address, c.speedSteps);
        TrainView* placed = dynamic_cast<TrainView*>(rig.object(60, OBJECT_TYPE_TRAIN));
        ASSERT_NE(placed, nullptr);
        // Empties the peers' queue, so that what is read after the check was sent by the check
        // alone.
        rig.peers.received();
        EXPECT_EQ(rig.web->checkTrainPlaceOnBlockByUser__(placed), c.refusal == 0)
            << c.decoderType << " " << c.address << " " << c.speedSteps;
        std::vector<Json::Value> sent = rig.peers.received();
        // A refusal sends exactly one notification, and a permitted placement sends nothing.
        ASSERT_EQ(sent.size(), c.refusal == 0 ? 0u : 1u) << c.decoderType << " " << c.address;
        if (c.refusal != 0) {
            EXPECT_EQ(sent[0]["command"]["content"]["type"], c.refusal);
            EXPECT_EQ(sent[0]["command"]["subject"], WEB_NOTIFICATION_TYPE_WARNING);
        }
    }
    train(60, "1", false, 1, 128);
    std::string log = capturedOutput([&] {
        rig.web->checkTrainPlaceOnBlockByUser__(dynamic_cast<TrainView*>(rig.object(60, OBJECT_TYPE_TRAIN)));
    });
    EXPECT_TRUE(contains(log, "DCC 128: Digital-Adresse nicht im gültigen Bereich, Meldung an Oberfläche")) << log;
    EXPECT_EQ(rig.peers.received()[0]["command"]["content"]["value"],
              "Angegebene Digitaladresse nicht vom Protokoll unterstützt: Train Name: \"ICE\" - ID: 60");
}

// Adds vehicles and a train without members to the started rig, to compose the train from them.
// Vehicle 8 is stored as a locomotive but has subtype 5, which makes it the car of the tests
// below.
class WebManagerTrainMembersTest : public WebManagerTrainsTest {
protected:
    void SetUp() override
    {
        WebManagerTrainsTest::SetUp();
        rig.set(MANAGER_TYPE_TRAIN, OBJECT_TYPE_LOCOMOTIVE, 3,
                R"({"subtype": {"value": 1}, "decoderType": {"value": 1}, "address": {"value": 12},
                    "length": {"value": 20}, "speedMax": {"value": 160}})");
        rig.set(MANAGER_TYPE_TRAIN, OBJECT_TYPE_WAGGON, 7, R"({"length": {"value": 15}})");
        rig.set(MANAGER_TYPE_TRAIN, OBJECT_TYPE_LOCOMOTIVE, 8,
                R"({"subtype": {"value": 5}, "decoderType": {"value": 2}, "address": {"value": 99},
                    "length": {"value": 10}})");
        // Address 40 and decoder type 3 match none of the vehicles, so a test can tell whether a
        // member's values replaced the train's own.
        train(50, "", false, 3, 40);
        browser = &rig.connectServed();
    }

    TrainView* ice() { return dynamic_cast<TrainView*>(rig.object(50, OBJECT_TYPE_TRAIN)); }

    std::string members() { return ice()->getPar("trainMembers")->getP("value")->asChar(); }

    // Reads the requested value, which is where the figures worked out from the members are
    // checked; members() reads the text through asChar instead.
    double requested(const char* name) { return ice()->getPar(name)->getP("value")->ReqAsDouble(); }

    // Takes raw JSON for the items, so a test can also pass something that is not a list. It calls
    // the manager directly, without the websocket, and the result can be read at once.
    void compose(const std::string& items)
    {
        Json::Value request = parsedJson(R"({"id": 50, "parameter": {"items": )" + items + "}}");
        rig.web->unviewTrainMembers__(&request, ice());
    }

    norvane::testsupport::WebsocketTestClient* browser = nullptr;
};

TEST_F(WebManagerTrainMembersTest, OnlyAListOfLocomotivesAndWaggonsInTheStoreBecomesTheMemberList)
{
    // One bad entry refuses the whole list, even beside the valid 3: text in place of a number, a
    // number too large for an id, a fraction, an unknown id 99, or 50, which is the train itself.
    // A value that is not an array is refused too.
    for (const char* refused : {R"("3 7")", R"([3, "7"])", "[3, 1e300]", "[3, 7.5]", "[3, 99]", "[3, 50]", "{}"}) {
        compose(refused);
        EXPECT_EQ(members(), "") << refused;
        EXPECT_FALSE(ice()->requested()) << refused;
    }
    compose("[3, 7]");
    EXPECT_EQ(members(), "3 7");
    // 20 from locomotive 3 and 15 from waggon 7. Address, speed limit and decoder type come from
    // the locomotive and replace the train's 40 and 3.
    EXPECT_EQ(requested("length"), 35.0);
    EXPECT_EQ(requested("address"), 12.0);
    EXPECT_EQ(requested("speedLimit"), 160.0);
    EXPECT_EQ(requested("decoderType"), 1.0);
    compose("[3, 7]");
    EXPECT_EQ(requested("length"), 35.0) << "the sum, not added onto the last one";
}

TEST_F(WebManagerTrainMembersTest, ACarEnteredAsALocomotiveGivesOnlyItsLengthAndNoMembersGiveLengthZero)
{
    compose("[8, 7]");
    // 10 and 15 add up, but the car's address 99 and decoder type 2 are not taken over: the train
    // keeps 40 and 3.
    EXPECT_EQ(requested("length"), 25.0);
    EXPECT_EQ(requested("address"), 40.0);
    EXPECT_EQ(requested("decoderType"), 3.0);
    EXPECT_EQ(rig.web->connectLocsAndTrains__(ice()), std::set<IWebObject*>{ice()});

    compose("[]");
    EXPECT_EQ(members(), "");
    // An empty list is valid, unlike the refused ones, and resets the length from 25 to 0.
    EXPECT_EQ(requested("length"), 0.0);
    EXPECT_TRUE(rig.web->connectLocsAndTrains__(ice()).empty());
}

TEST_F(WebManagerTrainMembersTest, AnAnalogLocomotiveDisablesItsTrainsFunctionsOnce)
{
    rig.set(MANAGER_TYPE_TRAIN, OBJECT_TYPE_LOCOMOTIVE, 4,
            R"({"subtype": {"value": 2}, "decoderType": {"value": 6}, "activeFunctions": {"value": 5}})");
    compose("[4]");
    // Gives the train functions that can be disabled; the turn after it sends pending frames
    // before seen is taken.
    ice()->setEnabledFunctions(3);
    rig.turn();
    size_t seen = browser->texts().size();
    IWebObject* analog = rig.object(4, OBJECT_TYPE_LOCOMOTIVE);
    EXPECT_EQ(rig.web->connectLocsAndTrains__(analog), std::set<IWebObject*>{ice()});
    rig.turn();
    std::vector<Json::Value> sent = WebManagerRig::frames(*browser, seen);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], parsedJson(R"({"id": 50, "target": "items", "action": "remove", "parameter": ["states"]})"));
    EXPECT_EQ(sent[1]["id"], 50);
    seen = browser->texts().size();
    // The functions are already disabled, so connecting the same locomotive again must send the
    // browser nothing.
    rig.web->connectLocsAndTrains__(analog);
    rig.turn();
    EXPECT_EQ(browser->texts().size(), seen);
}

} // namespace
