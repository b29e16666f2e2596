/*
 * Feeds plug dialogs with JSON answers as a browser sends them and checks what
 * PlugViewer::unViewFromJson() leaves on the PlugView. Each test builds a settled plug with
 * addPlug(), wraps it with viewerOf() and hands over the answer, so a pending request seen
 * afterwards comes from an answer. Requested and current values are checked apart, because some
 * related values are altered at once while others wait as requests. Some tests also read the
 * captured log, and the save test counts the websocket messages. Plugs stay in the fixture's store
 * until the test ends, so their ids differ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/tests/PlugViewerFixture.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::parameter::IProp;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

class PlugViewerAnswersTest : public PlugViewerFixture {};

// What a plug value becomes once the requests are accepted.
std::string requestedText(PlugView* plug, const char* name)
{
    // The text is copied into a std::string, so EXPECT_EQ compares characters and not pointers.
    return plug->getValueP(name)->ReqAsChar();
}

int requestedInt(PlugView* plug, const char* name)
{
    return plug->getValueP(name)->ReqAsInt();
}

TEST_F(PlugViewerAnswersTest, MembersAreHandledInByteOrder)
{
    // The plug type comes after the kind: "Nicht definiert" drops the kind and the partner.
    PlugView* plug =
        addPlug({40, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1", true, 1, true, {{"connectedPlug", 12}}});
    PlugViewer viewer = viewerOf(plug);
    // A capital S sorts before a small t, so subSubtype is handled before subtype. The 3 arrives
    // first and is then thrown away by plug type 0, which also clears the stored partner 12.
    answerWith(viewer, R"({"parameter": {"subSubtype": {"value": "3"}, "subtype": {"value": 0}}})");
    EXPECT_EQ(requestedText(plug, "subSubtype"), "0");
    EXPECT_EQ(requestedInt(plug, "connectedPlug"), 0);
    EXPECT_EQ(requestedInt(plug, "subtype"), 0);

    // A power supply's kind other than the multiplexer feed drops the partner after its answer.
    PlugView* supply = addPlug({41, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_GOX, "2", true, 1, true,
                                {{"connectedPlug", 12}}});
    PlugViewer supplyViewer = viewerOf(supply);
    // connectedPlug sorts first here, so 13 is already requested when kind 1 is handled. The kind
    // has to clear that fresh request and not only the stored 12.
    answerWith(supplyViewer, R"({"parameter": {"connectedPlug": {"value": 13}, "subSubtype": {"value": 1}}})");
    EXPECT_EQ(requestedInt(supply, "connectedPlug"), 0);
    EXPECT_EQ(requestedText(supply, "subSubtype"), "1");

    // The same item chosen again is still a change from 0.
    PlugView* connected = addPlug({42, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1", true, 1, true,
                                   {{"connectedItem", 41}}});
    PlugViewer connectedViewer = viewerOf(connected);
    answerWith(connectedViewer, R"({"parameter": {"connectedItem": {"value": 41}}})");
    EXPECT_TRUE(connected->getValueP("connectedItem")->requested());
    // The current item is 0 while 41 waits as the request. That difference is what makes choosing
    // the stored item again count as a change.
    EXPECT_EQ(connected->getValueP("connectedItem")->asInt(), 0);
}

struct ValueCase {
    const char* what;
    PlugShape plug;
    const char* answer;
    // Values that must be pending after the answer, with the number each request holds.
    std::vector<std::pair<const char*, int>> requested;
    // Values that must already be in force when the answer has been handled. An empty list checks
    // nothing.
    std::vector<std::pair<const char*, int>> current;
};

TEST_F(PlugViewerAnswersTest, RelatedValuesStayConsistent)
{
    // Occupancy packs two slots as decimal digits: in 54, slot13 is the 4 and slot24 the 5, so
    // clearing slot13 gives 50 and clearing slot24 gives 4. The fades and the pulse share 100: 60
    // + 30 + 20 is 10 too much, so fadeDownPer drops to 20; 90 + 5 + 20 is 15 too much, so
    // fadeDownPer gives its 5 and pulse the other 10. testState sorts after state, yet the
    // requested state 1 has to survive it.
    const std::vector<ValueCase> cases = {
        {"units digit of the occupancy",
         {50, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_PEV, "1", false, 1, true, {{"occupied", 54}}},
         R"({"parameter": {"slot13": {"value": "0"}}})",
         {{"occupied", 50}},
         {}},
        {"tens digit of the occupancy",
         {51, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_PEV, "1", false, 1, true, {{"occupied", 54}}},
         R"({"parameter": {"slot24": {"value": "0"}}})",
         {{"occupied", 4}},
         {}},
        {"a test state and a state: the state stays",
         {52, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1"},
         R"({"parameter": {"testState": {"value": 2}, "state": {"value": 1}}})",
         {{"state", 1}},
         {}},
        {"a fade share takes from the other fade first",
         {53, PLUG_TYPE_ACCESSORY, ITEM_SUBTYPE_BRIDGE_PAV, "11", false, 1, true, {{"fadeDownPer", 30}, {"pulse", 20}}},
         R"({"parameter": {"fadeUpPer": {"value": 60}}})",
         {{"fadeUpPer", 60}},
         {{"fadeDownPer", 20}, {"pulse", 20}}},
        {"then from the pulse",
         {54, PLUG_TYPE_ACCESSORY, ITEM_SUBTYPE_BRIDGE_PAV, "11", false, 1, true, {{"fadeDownPer", 5}, {"pulse", 20}}},
         R"({"parameter": {"fadeUpPer": {"value": 90}}})",
         {{"fadeUpPer", 90}},
         {{"fadeDownPer", 0}, {"pulse", 10}}},
        {"the occupancy states of the browser",
         {55, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_DEV, "1", false, 1, true, {{"occupied", 0}}},
         R"({"parameter": {"states": {"train": {"value": "4"}}}})",
         {{"occupied", 4}},
         {}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlugView* plug = addPlug(c.plug);
        PlugViewer viewer = viewerOf(plug);
        answerWith(viewer, c.answer);
        for (const auto& value : c.requested) {
            // The number alone would not show that the answer caused it, so the pending request is
            // checked as well.
            EXPECT_TRUE(plug->getValueP(value.first)->requested()) << value.first;
            EXPECT_EQ(requestedInt(plug, value.first), value.second) << value.first;
        }
        for (const auto& value : c.current) {
            // The reduced shares are read as current values: they are lowered while the answer is
            // handled, without waiting for acceptance.
            EXPECT_EQ(plug->getValueP(value.first)->asInt(), value.second) << value.first;
        }
    }
}

TEST_F(PlugViewerAnswersTest, SharesAreLimitedToAPeriodAndNegativeAmountsRefused)
{
    PlugView* plug = addPlug({56, PLUG_TYPE_ACCESSORY, ITEM_SUBTYPE_BRIDGE_PAV, "11", false, 1, true,
                              {{"fadeUpPer", 10}, {"fadeDownPer", 0}, {"pulse", 50}, {"current", 2}}});
    PlugViewer viewer = viewerOf(plug);
    // The shares are cut to the range 0 to 100 and still requested: 500 becomes 100 and -40
    // becomes 0. The other four are amounts, and a negative one is dropped instead of being raised
    // to 0. The -0.5 covers a negative number that cutting to an integer would turn into 0.
    answerWith(viewer, R"({"parameter": {"fadeUpPer": {"value": 500}, "pulse": {"value": -40},
                                          "current": {"value": -1}, "brightness": {"value": -3},
                                          "pulseDuration": {"value": -500}, "fadeUpOnce": {"value": -0.5}}})");
    EXPECT_EQ(requestedInt(plug, "fadeUpPer"), 100);
    EXPECT_EQ(requestedInt(plug, "pulse"), 0);
    for (const char* refused : {"current", "brightness", "pulseDuration", "fadeUpOnce"}) {
        EXPECT_FALSE(plug->getValueP(refused)->requested()) << refused;
    }
}

struct SaveCase {
    const char* what;
    PlugShape plug;
    // True if the save has to end the dialog, which shows as a request on the plug's notification.
    bool closes;
};

TEST_F(PlugViewerAnswersTest, SaveClosesOnlyAConfiguredPlug)
{
    // All these plugs start with their notification on, so a request on it can only come from the
    // save. Kind "0" is enough for the box, digital bus, multiplexer and connector. A sensor
    // without an item stays open on a DAV bridge but closes on a PAV bridge.
    const std::vector<SaveCase> cases = {
        {"no plug type", {60, PLUG_TYPE_UNKNOWN, ITEM_SUBTYPE_BRIDGE_PAV, "0", true}, false},
        {"box", {61, PLUG_TYPE_BOX, ITEM_SUBTYPE_BOX_BAV, "0", true}, true},
        {"digital bus", {62, PLUG_TYPE_DIGITALBUS, ITEM_SUBTYPE_BRIDGE_DEV, "0", true}, true},
        {"multiplexer", {63, PLUG_TYPE_MUX, ITEM_SUBTYPE_MUX_TEV, "0", true}, true},
        {"connector", {64, PLUG_TYPE_CON, ITEM_SUBTYPE_CON_PAV, "0", true}, true},
        {"sensor on a DAV bridge without item", {65, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_DAV, "2", true}, false},
        {"sensor on a PAV bridge", {66, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_PAV, "2", true}, true},
        {"power supply of a two-channel bridge", {67, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_PEV, "1", true}, true},
        {"turnout with item",
         {68, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1", true, 1, true, {{"connectedItem", 41}}},
         true},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlugView* plug = addPlug(c.plug);
        PlugViewer viewer = viewerOf(plug);
        Json::Value save = answer(R"({"action": "save", "parameter": {"name": {"value": "x"}}})");
        // The answer is handled inside received(), which collects what the viewer sends to the
        // browser meanwhile.
        std::vector<Json::Value> sent = received([&] { viewer.unViewFromJson(save); });
        EXPECT_EQ(plug->notification()->requested(), c.closes);
        // A save that closes the dialog sends two messages. One that does not sends none, although
        // the answer also carries a new name.
        EXPECT_EQ(sent.size(), c.closes ? 2u : 0u);
    }

    // The item answered in the same message does not count yet.
    PlugView* turnout = addPlug({69, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1", true});
    PlugViewer viewer = viewerOf(turnout);
    // Plug 68 above had item 41 stored and closed. Here 41 arrives together with the save, so the
    // dialog stays open.
    answerWith(viewer, R"({"action": "save", "parameter": {"connectedItem": {"value": 41}}})");
    EXPECT_FALSE(turnout->notification()->requested());
}

TEST_F(PlugViewerAnswersTest, MembersTheBrowserMayNotSetAreRefused)
{
    PlugView* plug = addPlug({70, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1", true});
    PlugViewer viewer = viewerOf(plug);
    Json::Value root = answer(R"({"parameter": {"id": {"value": 99}, "serialNumber": {"value": "ABCDEFGH0840WXYZ"},
        "pnpID": {"value": 3}, "channel": {"value": 2}, "itemType": {"value": 5}, "itemSubtype": {"value": 14},
        "itemNumber": {"value": 7}, "hwRevision": {"value": 9}, "symbolID": {"value": "x"},
        "type": {"value": 7}}})");
    std::string log = capturedOutput([&] { viewer.unViewFromJson(root); });
    // The log is searched for one refused member only; the loop below covers all nine by their
    // missing requests.
    EXPECT_TRUE(contains(log, "refused, the browser may not set itemSubtype")) << log;
    for (const char* name : {"id", "serialNumber", "pnpID", "channel", "itemType", "itemSubtype", "itemNumber",
                             "hwRevision", "symbolID"}) {
        EXPECT_FALSE(plug->getValueP(name)->requested()) << name;
    }
    // "type" stands for the plug type.
    EXPECT_EQ(requestedInt(plug, "subtype"), PLUG_TYPE_ACCESSORY);
}

TEST_F(PlugViewerAnswersTest, ValuesOfAnUnexpectedKindAreSkipped)
{
    PlugView* plug = addPlug({71, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_PEV, "1", true, 1, true,
                              {{"occupied", 54}, {"connectedPlug", 12}}});
    PlugViewer viewer = viewerOf(plug);
    // Several members lead to the same occupancy number: occupied itself with a trailing letter,
    // slot13 as null, slot24 as a word, and states with a list and a bare number. One check that
    // occupied has no request therefore covers them all.
    Json::Value root = answer(R"({"action": 5, "parameter": {"name": {"value": [1]}, "subtype": {"value": {"a": 1}},
        "subSubtype": {"value": 2.5}, "occupied": {"value": "4x"}, "slot13": {"value": null},
        "slot24": {"value": "x"}, "sensorSlot": {"value": true}, "connectedPlug": {"value": "abc"},
        "states": {"train": {"value": []}, "shortCircuit": 7}, "invert": {"value": "1"}}})");
    std::string log = capturedOutput([&] { viewer.unViewFromJson(root); });
    EXPECT_TRUE(contains(log, "skipped")) << log;
    EXPECT_FALSE(plug->getValueP("name")->requested());
    EXPECT_FALSE(plug->getValueP("subtype")->requested());
    EXPECT_FALSE(plug->getValueP("subSubtype")->requested());
    EXPECT_FALSE(plug->getValueP("occupied")->requested());
    EXPECT_FALSE(plug->getValueP("connectedPlug")->requested());
    // A whole number written as text is accepted. connectedPlug with "abc" sorts before invert, so
    // this also shows that a skipped member does not end the handling of the rest.
    EXPECT_EQ(requestedInt(plug, "invert"), 1);

    Json::Value notAnObject = answer(R"([1, 2])");
    Json::Value parameterList = answer(R"({"parameter": [1, 2], "action": "save"})");
    // jsoncpp does not allow a list to be read by member name, so the viewer has to look at the
    // kind of the root and of "parameter" before reaching into them. Both answers must return 0.
    capturedOutput([&] {
        EXPECT_EQ(viewer.unViewFromJson(notAnObject), 0);
        EXPECT_EQ(viewer.unViewFromJson(parameterList), 0);
    });
}

TEST_F(PlugViewerAnswersTest, AnOccupancyDigitBeyondTheIntRangeIsSkipped)
{
    PlugView* plug =
        addPlug({72, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_PEV, "1", false, 1, true, {{"occupied", 54}}});
    PlugViewer viewer = viewerOf(plug);
    // slot24 counts tens: 300000000 fits an int, but ten times that is 3000000000, above the limit
    // of 2147483647. slot13 is added to the 50 that slot24 contributes, so 2147483647 passes the
    // limit too. The range must be checked before the sum is formed, as signed overflow is
    // undefined in C++.
    for (const char* text : {R"({"parameter": {"slot24": {"value": "300000000"}}})",
                             R"({"parameter": {"slot13": {"value": 2147483647}}})"}) {
        SCOPED_TRACE(text);
        Json::Value root = answer(text);
        std::string log = capturedOutput([&] { viewer.unViewFromJson(root); });
        EXPECT_TRUE(contains(log, "skipped")) << log;
        // With no request left behind, the second text meets the same 54 as the first.
        EXPECT_FALSE(plug->getValueP("occupied")->requested());
    }
}

} // namespace
