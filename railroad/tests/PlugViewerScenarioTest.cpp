/*
 * Plays whole dialogs between browser, plug and viewer: configuring a new plug, saving it,
 * deactivating it, and removing fields or table entries. Browser answers become requests on the
 * plug; roundTrip then accepts them, renders an update and deploys, while the messages sent during
 * rendering are collected. The viewer remembers whether a plug has been shown, and that state
 * decides if leaving messages are sent. The steps within a test therefore build on each other and
 * cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/tests/PlugViewerFixture.h"
#include "railroad/viewer/PlugViewerTable.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::testsupport::capturedOutput;

namespace {

// Adds the accept, render and deploy cycle to the shared fixture. A null result means that the
// viewer rendered nothing for the plug.
class PlugViewerScenarioTest : public PlugViewerFixture {
protected:
    // What the responsible manager does with the requests before the plug
    // comes back to the web manager, which renders it and then deploys it.
    Json::Value roundTrip(PlugView* plug, PlugViewer& viewer, std::vector<Json::Value>* messages = nullptr)
    {
        // Turns the open requests into current values, so the rendering below already shows what
        // the browser asked for.
        plug->acceptChange();
        Json::Value root;
        std::vector<Json::Value> sent =
            received([&] { viewer.viewToJson(root, parameter::VIEW_TYPE_UPDATE, nullptr); });
        // Must come after the rendering: deploying ends the undeployed state of the accepted
        // values, by which an update can tell what is new.
        plug->deployChange();
        if (messages != nullptr) {
            *messages = sent;
        }
        return root;
    }
};

TEST_F(PlugViewerScenarioTest, BrowserConfiguresANewPlugAndSeesItLeave)
{
    addTrackElement(41, 1);
    // Type 0 is a plug whose type has not been chosen yet; the first rendering shows it as "uk"
    // and sets the notification.
    PlugView* plug = addPlug({7, 0, ITEM_SUBTYPE_BRIDGE_PAV, "", true});
    PlugViewer viewer = viewerOf(plug);

    Json::Value shown = render(viewer);
    EXPECT_EQ(shown["parameter"]["type"]["value"], Json::Value("uk"));
    EXPECT_EQ(shown["notification"], Json::Value(true));

    // The browser picks the turnout type: the item kind starts again from "0".
    answerWith(viewer, R"({"parameter": {"subtype": {"value": 9}}})");
    // The field the browser sends is called subtype, but the chosen 9 comes back as the value of
    // type. The kind is checked both in the JSON and in the plug, so the reset to "0" is not
    // merely a matter of display.
    Json::Value typed = roundTrip(plug, viewer);
    EXPECT_EQ(typed["parameter"]["type"]["value"], Json::Value(9));
    EXPECT_EQ(typed["parameter"]["subSubtype"]["value"], Json::Value("0"));
    EXPECT_EQ(typed["parameter"]["subSubtype"]["values"]["1"], Json::Value("2-Weg Links"));
    EXPECT_STREQ(plug->getValueP("subSubtype")->asChar(), "0");

    // Kind and item are picked in separate round trips, as in the dialog, where the choice of
    // items depends on a kind that has been accepted.
    answerWith(viewer, R"({"parameter": {"subSubtype": {"value": "1"}}})");
    roundTrip(plug, viewer);
    answerWith(viewer, R"({"parameter": {"connectedItem": {"value": 41}}})");
    roundTrip(plug, viewer);

    Json::Value save = answer(R"({"action": "save", "parameter": {"name": {"value": "Weiche 1"}}})");
    // Saving sends two messages at once: the first empties the item choice, the second names the
    // fields to take out of the dialog. The notification is merely requested to end here; it is
    // still waiting for the next acceptChange.
    std::vector<Json::Value> closing = received([&] { viewer.unViewFromJson(save); });
    EXPECT_TRUE(plug->notification()->requested());
    EXPECT_FALSE(plug->notification()->ReqAsBool());
    ASSERT_EQ(closing.size(), 2u);
    expectJson(closing[0], R"({"id": 7, "target": "items", "parameter": {"connectedItem": {"values": {}}}})");
    expectJson(closing[1], R"({"id": 7, "action": "remove", "target": "items", "parameter":
        ["userDefineFinished", "sensorSlot", "subSubtype", "subtype", "state", "terminalLoop", "invert", "occupied",
         "putOnBlock"]})");

    // Closed, the single-item plug leaves the list once.
    std::vector<Json::Value> leaving;
    // This round trip accepts the requested notification, so the viewer renders nothing and sends
    // the end of the notification followed by the removal. The size is asserted first because the
    // next lines index into the vector.
    EXPECT_TRUE(roundTrip(plug, viewer, &leaving).isNull());
    ASSERT_EQ(leaving.size(), 2u);
    expectJson(leaving[0], R"({"id": 7, "target": "items", "notification": false})");
    expectJson(leaving[1], R"({"id": 7, "target": "items", "action": "remove"})");
    std::vector<Json::Value> again;
    // The viewer has noted that the plug left, so the same cycle without a new change sends
    // nothing.
    EXPECT_TRUE(roundTrip(plug, viewer, &again).isNull());
    EXPECT_TRUE(again.empty());
}

TEST_F(PlugViewerScenarioTest, InactivePlugShownBeforeIsTakenFromTheBrowsersOnce)
{
    PlugView* plug = addPlug({8, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1", true});
    PlugViewer viewer = viewerOf(plug);
    // The plug has to be shown first: a viewer announces the leaving of a plug that it has shown.
    EXPECT_FALSE(render(viewer).isNull());

    plug->getValueP("active")->request(0);
    std::vector<Json::Value> first;
    EXPECT_TRUE(roundTrip(plug, viewer, &first).isNull());
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["notification"], Json::Value(false));
    EXPECT_EQ(first[1]["action"], Json::Value("remove"));
    std::vector<Json::Value> second;
    EXPECT_TRUE(roundTrip(plug, viewer, &second).isNull());
    EXPECT_TRUE(second.empty());
}

TEST_F(PlugViewerScenarioTest, RemovalRequestsNameTheFieldsAndNeedAPlug)
{
    PlugView* plug = addPlug({9, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "1", true});
    PlugViewer viewer = viewerOf(plug);
    // An empty list of names counts as success but sends no message, whereas a viewer without a
    // plug, tested below, answers -1.
    std::vector<Json::Value> none = received([&] { EXPECT_EQ(viewer.askToRemoveParameter({}), 0); });
    EXPECT_TRUE(none.empty());
    std::vector<Json::Value> one =
        received([&] { EXPECT_EQ(viewer.askToRemoveParameter({"slotPAV1", "slotPAV2"}), 0); });
    ASSERT_EQ(one.size(), 1u);
    expectJson(one[0], R"({"id": 9, "action": "remove", "target": "items", "parameter": ["slotPAV1", "slotPAV2"]})");

    PlugViewer empty;
    EXPECT_FALSE(empty.hasPlug());
    std::vector<Json::Value> nothing = received([&] { EXPECT_EQ(empty.askToRemoveParameter({"name"}), -1); });
    EXPECT_TRUE(nothing.empty());

    // A copy is the same dialog: it knows the plug was shown.
    render(viewer);
    PlugViewer copy;
    copy = viewer;
    EXPECT_TRUE(copy.hasPlug());
    // Sets the value directly, not as a request, so no acceptChange is needed and the copy can be
    // rendered without roundTrip. Two messages show that the copy took over the shown state,
    // although the copy itself has rendered nothing before.
    plug->getValueP("active")->set(0);
    std::vector<Json::Value> leaving = received([&] {
        Json::Value root;
        copy.viewToJson(root, parameter::VIEW_TYPE_UPDATE, nullptr);
    });
    EXPECT_EQ(leaving.size(), 2u);
}

TEST_F(PlugViewerScenarioTest, TableLooksUpWithoutAddingAndForgetsRemovedPlugs)
{
    PlugView* plug = addPlug({10, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV});
    PlugViewerTable table;
    table.add(plug, server.get(), &store);
    // The size is checked after the failed lookup, since a lookup that created an entry for 999
    // would raise it to 2.
    EXPECT_EQ(table.find(999), nullptr);
    EXPECT_EQ(table.size(), 1u);
    ASSERT_NE(table.find(10), nullptr);
    EXPECT_TRUE(table.find(10)->hasPlug());
    table.remove(10);
    EXPECT_EQ(table.find(10), nullptr);
    EXPECT_EQ(table.size(), 0u);
}

} // namespace
