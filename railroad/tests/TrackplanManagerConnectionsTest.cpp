// Items, their micro elements and their plugs connected in the plan manager
// over its real queues, on a built plan whose micro elements are the models
// of the signals, power supplies and accessories placed on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/tests/TrackplanManagerFixture.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/microelements/specifications/PowerSupply.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using trackplan::TrackplanMicroPosition;
using trackplan::TrackplanPosition;
using trackplan::testsupport::ReferenceLayout;

namespace {

// An object's SET content with the given parameters.
std::string form(long id, int type, const std::string& parameters)
{
    // The parameters are pasted between the braces unchecked, so several of them must already be
    // joined by commas.
    return R"({"id": )" + std::to_string(id) + R"(, "type": )" + std::to_string(type) + R"(, "parameter": {)" +
           parameters + "}}";
}

// number("plugID", 971) gives "plugID": {"value": 971}, one entry for form().
std::string number(const char* name, long value)
{
    return std::string("\"") + name + R"(": {"value": )" + std::to_string(value) + "}";
}

// Keeps a layout with a signal, two power supplies and an accessory, and offers messages that
// create plugs and items and move items between plugs. Tests then compare the ids stored on both
// sides, the models held and the actions sent to the web peer.
class TrackplanManagerConnectionsTest : public TrackplanManagerTest {
protected:
    void SetUp() override
    {
        // The settings are a singleton that outlives a test, so the mode is set here as well as in
        // TearDown, whatever ran before.
        norvane::Settings::getInstance()->setPureDigital(false);
        // One oval with a signal; two power supplies and an accessory on
        // its top row.
        for (long column : {2, 4}) {
            // The layout takes over the element; the pointer it returns is kept here without
            // ownership, to reach the element's id later.
            supplies.push_back(layout->add(std::unique_ptr<trackplan::MicroElement>(new trackplan::PowerSupply()),
                                           TrackplanPosition(column, 0, 0), TrackplanMicroPosition(0, 60, 0)));
        }
        accessory = layout->add(std::unique_ptr<trackplan::MicroElement>(new trackplan::Accessory()),
                                TrackplanPosition(5, 0, 0), TrackplanMicroPosition(0, 60, 0));
        // The signal came with the layout rather than through add(), so it has to be searched for
        // by type.
        for (trackplan::MicroElement* micro : layout->microElements()) {
            if (micro->type() == trackplan::MICRO_ELEMENT_SIGNAL) {
                signal = micro;
            }
        }
        // The elements must be in the layout before this call, as the manager is set running on
        // the plan it describes.
        runningWith(*layout);
        sent();
    }

    void TearDown() override
    {
        norvane::Settings::getInstance()->setPureDigital(false);
        TrackplanManagerTest::TearDown();
    }

    // More parameters are appended as raw JSON and must start with a comma. Sending an id that is
    // already stored changes that plug, which the bridge tests use to alter its type.
    void plug(long id, int subtype, const std::string& more = "")
    {
        deliver(MANAGER_TYPE_BASE, CMD_TYPE_SET, OBJECT_TYPE_PLUG, CONTAINER_TYPE_SINGLE,
                form(id, OBJECT_TYPE_PLUG, number("subtype", subtype) + R"(, "active": {"value": 1})" + more));
    }

    // A new item from the editor, placed on a micro element (0: none) and
    // given a plug.
    void item(int type, long id, trackplan::MicroElement* on, long plugId)
    {
        // Zero stands for "none" in elementID and plugID alike, so a null element becomes 0.
        const long element = on != nullptr ? on->getId() : 0;
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, type, CONTAINER_TYPE_SINGLE,
                form(id, type, number("elementID", element) + ", " + number("plugID", plugId)));
    }

    // Names nothing but the plug, so the change of plug is the one thing the manager has to react
    // to. A plugId of 0 takes the item off its plug.
    void plugChanged(int type, long id, long plugId)
    {
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, type, CONTAINER_TYPE_SINGLE, form(id, type, number("plugID", plugId)));
    }

    // The object and its parameter must exist, as neither lookup is checked for null.
    long intOf(long id, int type, const char* name) { return stored(id, type)->getPar(name)->getP("value")->asLong(); }

    // The actions sent since the last call: id and ids.
    std::vector<Json::Value> actions()
    {
        // Messages that are not actions are read away in the same go and cannot be asked for
        // afterwards.
        std::vector<Json::Value> found;
        for (const Json::Value& message : peers.received()) {
            if (message["command"]["type"].asInt() == CMD_TYPE_ACTION) {
                // An action to another receiver fails the test but is still returned, so the
                // comparison in the caller shows its content too.
                EXPECT_EQ(message["to"].asInt(), MANAGER_TYPE_WEB);
                found.push_back(message["command"]["content"]);
            }
        }
        return found;
    }

    void bridgeLetsGoOfItsSuppliesAtABuild(bool typeChanged);

    // Built with the fixture object, before SetUp adds to it. It owns the elements that the
    // pointers below refer to.
    std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::signalledOvals(1, 1);
    std::vector<trackplan::MicroElement*> supplies;
    trackplan::MicroElement* accessory = nullptr;
    trackplan::MicroElement* signal = nullptr;
};

} // namespace

TEST_F(TrackplanManagerConnectionsTest, AnItemKeepsOnlyAPlugOfItsKindOrAPureDigitalPowerSupplyPlug)
{
    // Subtype 10 suits a signal and 7 an accessory, while 9 is a turnout's. Subtype 5, the power
    // supply plug, is refused by signal and accessory in normal mode and kept by all three item
    // types in pure digital mode.
    struct Case {
        int itemType;
        int plugSubtype;
        bool pureDigital;
        bool kept;
    } const cases[] = {
        {OBJECT_TYPE_SIGNAL, 9, false, false},  // turnout plug
        {OBJECT_TYPE_SIGNAL, 10, false, true},
        {OBJECT_TYPE_SIGNAL, 5, false, false},
        {OBJECT_TYPE_SIGNAL, 5, true, true},
        {OBJECT_TYPE_TURNOUT, 5, true, true},
        {OBJECT_TYPE_ACCESSORY, 7, false, true},
        {OBJECT_TYPE_ACCESSORY, 9, false, false},
        {OBJECT_TYPE_ACCESSORY, 5, false, false},
        {OBJECT_TYPE_ACCESSORY, 5, true, true},
    };
    // A fresh plug and item in each round, 501 with 601 up to 509 with 609, keep an earlier
    // connection from deciding a later case.
    long id = 500;
    for (const Case& c : cases) {
        ++id;
        // The mode must be set before the item arrives, because the plug is accepted or refused
        // when the item is connected.
        norvane::Settings::getInstance()->setPureDigital(c.pureDigital);
        plug(id, c.plugSubtype);
        // Items of one type share their micro element across the rounds, each new one taking the
        // place of the last. The turnout is placed on none, so its plug is judged without a model.
        trackplan::MicroElement* on =
            c.itemType == OBJECT_TYPE_SIGNAL ? signal : c.itemType == OBJECT_TYPE_ACCESSORY ? accessory : nullptr;
        item(c.itemType, id + 100, on, id);
        // A refused plug shows as plugID 0 on the item, not as an error.
        EXPECT_EQ(intOf(id + 100, c.itemType, "plugID"), c.kept ? id : 0)
            << c.itemType << " on " << c.plugSubtype << (c.pureDigital ? ", pure digital" : "");
    }
}

TEST_F(TrackplanManagerConnectionsTest, AnItemLeavingAPlugResetsItUnlessItDrivesSeveralAndAsksToDropATerminalBlock)
{
    // Both terminal block cases use the same serial number, so the channel is the one difference
    // between them: channel 0 asks for nothing, channel 2 sends an action.
    const std::string virtualSerial = R"(, "serialNumber": {"value": "ABCDEFGH0840WXYZ00001"})";
    // The digital bus keeps its subtype and subSubtype because further items may still use it; the
    // other plugs fall back to 0 and an empty text. The expected id 704 is the plug of the fourth
    // case, counted up from 700.
    struct Case {
        const char* what;
        int subtype;
        std::string more;
        int subtypeAfter;
        const char* subSubtypeAfter;
        std::vector<Json::Value> actions;
    } const cases[] = {
        {"digital bus", 14, R"(, "subSubtype": {"value": "2"})", 14, "2", {}},
        {"turnout plug", 9, R"(, "subSubtype": {"value": "2"})", 0, "", {}},
        {"terminal block of channel 0", 9, virtualSerial + R"(, "channel": {"value": 0})", 0, "", {}},
        {"terminal block of channel 2", 9, virtualSerial + R"(, "channel": {"value": 2})", 0, "",
         {parsedJson(R"({"actionID": 22, "ids": [704]})")}},
    };
    long id = 700;
    for (const Case& c : cases) {
        ++id;
        plug(id, c.subtype, c.more);
        item(OBJECT_TYPE_TURNOUT, id + 100, nullptr, id);
        // Had the item never been connected, leaving the plug would prove nothing.
        ASSERT_EQ(intOf(id + 100, OBJECT_TYPE_TURNOUT, "plugID"), id) << c.what;
        sent();
        plugChanged(OBJECT_TYPE_TURNOUT, id + 100, 0);
        EXPECT_EQ(intOf(id, OBJECT_TYPE_PLUG, "subtype"), c.subtypeAfter) << c.what;
        EXPECT_STREQ(stored(id, OBJECT_TYPE_PLUG)->getPar("subSubtype")->getP("value")->asChar(), c.subSubtypeAfter)
            << c.what;
        // The whole list is compared, so an empty expectation also demands that no action was
        // sent.
        EXPECT_EQ(actions(), c.actions) << c.what;
    }
}

TEST_F(TrackplanManagerConnectionsTest, APureDigitalPowerSupplyLeavingItsPlugAsksToDeleteOrReconnectThePlugsItems)
{
    // Must come first: in normal mode the turnouts below would not be kept on a power supply plug.
    norvane::Settings::getInstance()->setPureDigital(true);
    // Each power supply on a plug of its own that also drives a turnout.
    for (int i = 0; i < 2; ++i) {
        // The first round makes plug 801 with supply 811 and turnout 821, the second 802 with 812
        // and 822.
        plug(801 + i, 5);
        item(OBJECT_TYPE_POWERSUPPLY, 811 + i, supplies[i], 801 + i);
        item(OBJECT_TYPE_TURNOUT, 821 + i, nullptr, 801 + i);
        ASSERT_EQ(intOf(811 + i, OBJECT_TYPE_POWERSUPPLY, "plugID"), 801 + i);
        ASSERT_EQ(intOf(821 + i, OBJECT_TYPE_TURNOUT, "plugID"), 801 + i);
    }
    // A free plug for the first supply to move to.
    plug(803, 5);
    sent();
    plugChanged(OBJECT_TYPE_POWERSUPPLY, 811, 803);
    // Moving from plug 801 to 803 names the turnout left behind and then the new plug, so that the
    // receiver can reconnect 821 to 803.
    EXPECT_EQ(actions(), (std::vector<Json::Value>{parsedJson(R"({"actionID": 24, "ids": [821, 803]})")}));
    plugChanged(OBJECT_TYPE_POWERSUPPLY, 812, 0);
    // With no new plug there is nothing to reconnect to: another action is sent, and it lists just
    // the turnout left on plug 802.
    EXPECT_EQ(actions(), (std::vector<Json::Value>{parsedJson(R"({"actionID": 23, "ids": [822]})")}));
}

// Both sides say "none" with 0: the micro element names item 0 and the accessory names element 0.
// A lookup that took 0 for an id could pair the two.
TEST_F(TrackplanManagerConnectionsTest, AMicroElementWithoutItemIsNeitherConnectedNorDisconnected)
{
    // The view outlasts the build while its model is replaced, so the model is fetched again
    // afterwards rather than kept from here.
    MicroElementView* view =
        dynamic_cast<MicroElementView*>(stored(accessory->getId(), OBJECT_TYPE_TRACKPLANMICROELEMENT));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getPar("itemID")->getP("value")->asInt(), 0);
    // An accessory with a plug, placed on no micro element.
    plug(971, 7);
    item(OBJECT_TYPE_ACCESSORY, 970, nullptr, 971);
    // The next build disconnects and connects every micro element anew.
    const std::string log = capturedOutput([&] {
        deliver(MANAGER_TYPE_WEB, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF,
                R"({"actionID": )" + std::to_string(INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED) + "}");
        // The build advances with the manager's turns, so it has to be driven on until the manager
        // is back in its running state, which is checked next.
        turns(204);
    });
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    // The new model is nobody's: no accessory holds it, nobody observes it.
    ASSERT_NE(view->viewObjectModel(), nullptr);
    // Observers and held models are checked separately, as a connection could leave a trace on
    // either side.
    EXPECT_TRUE(view->viewObjectModel()->getObserver()->empty());
    EXPECT_FALSE(stored(970, OBJECT_TYPE_ACCESSORY)->hasViewObjectModel());
    EXPECT_FALSE(stored(971, OBJECT_TYPE_PLUG)->hasViewObjectModel());
    // Having no model does not cost the accessory its plug: the assignment stays stored for when
    // it is placed.
    EXPECT_EQ(intOf(970, OBJECT_TYPE_ACCESSORY, "plugID"), 971);
    // These texts would show that the manager had tried to connect the element and failed, instead
    // of passing it over.
    for (const char* complaint : {"no item with id", "error in dynamic cast accessory", "no accessory view"}) {
        EXPECT_FALSE(contains(log, complaint)) << complaint;
    }
}

TEST_F(TrackplanManagerConnectionsTest, ABridgeGoxPlugOnAMultiplexerIsNotConnected)
{
    // The accessory names plug 990 before that plug exists, so the connection is due when the plug
    // arrives.
    item(OBJECT_TYPE_ACCESSORY, 991, accessory, 990);
    const std::string gox = R"(, "itemSubtype": {"value": 18})";
    const std::string log = capturedOutput(
        [&] { plug(990, 7, gox + R"(, "subSubtype": {"value": "2"}, "connectedPlug": {"value": 7})"); });
    EXPECT_TRUE(contains(log, "BRIDGE-GOX:990 connected to MUX-AC:7")) << log;
    // The accessory sits on a micro element with a model, so the plug would have received one had
    // it been connected. The stored plugID stays all the same.
    EXPECT_FALSE(stored(990, OBJECT_TYPE_PLUG)->hasViewObjectModel());
    EXPECT_EQ(intOf(991, OBJECT_TYPE_ACCESSORY, "plugID"), 990);

    // Without its multiplexer, or of another kind, it is connected as any plug.
    struct Case {
        // The exception needs both a subSubtype of "2" and a connected plug. The cases break one
        // condition at a time: no connected plug, another number, and a text that is no number.
        const char* subSubtype;
        int connectedPlug;
    } const cases[] = {{"2", 0}, {"1", 7}, {"two", 7}};
    // It cannot let go of what it never held: the accessory leaves it first.
    plugChanged(OBJECT_TYPE_ACCESSORY, 991, 0);
    long id = 992;
    for (const Case& c : cases) {
        // Again the item comes first and the plug second. From the second round on, this also
        // takes the accessory off the previous plug, which did hold its model.
        plugChanged(OBJECT_TYPE_ACCESSORY, 991, id);
        plug(id, 7,
             gox + R"(, "subSubtype": {"value": ")" + c.subSubtype + R"("}, )" + number("connectedPlug", c.connectedPlug));
        EXPECT_TRUE(stored(id, OBJECT_TYPE_PLUG)->hasViewObjectModel()) << c.subSubtype << " " << c.connectedPlug;
        ++id;
    }
}

TEST_F(TrackplanManagerConnectionsTest, AnItemPlacedOnAMicroElementDrawnSinceTheBuildIsConnectedByTheNextBuild)
{
    // In normal mode subtype 5 is the kind of plug a power supply may keep.
    plug(951, 5);
    // A power supply drawn in the editor beside the first one: no model
    // until the plan is built again.
    Json::Value drawn;
    // Copying the full form of an existing supply element gives the new one every parameter a real
    // one has; what must differ is overwritten below.
    stored(supplies[0]->getId(), OBJECT_TYPE_TRACKPLANMICROELEMENT)->ruvoize(drawn, RUVOIZE_FULL);
    // The id stands twice in the form, at the top and among the parameters, and both must agree.
    drawn["id"] = 960;
    drawn["parameter"]["id"]["value"] = 960;
    // Column 3 is free, between the supplies at 2 and 4.
    drawn["parameter"]["x1"]["value"] = 3;
    const std::string log = capturedOutput([&] {
        deliverForm(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRACKPLANMICROELEMENT, CONTAINER_TYPE_SINGLE, drawn);
        // A failed ASSERT leaves just the lambda, not the test, so the checks below would still
        // run.
        ASSERT_FALSE(stored(960, OBJECT_TYPE_TRACKPLANMICROELEMENT)->hasViewObjectModel());
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_POWERSUPPLY, CONTAINER_TYPE_SINGLE,
                form(961, OBJECT_TYPE_POWERSUPPLY, number("elementID", 960) + ", " + number("plugID", 951)));
    });
    // An element that has no model yet must not be reported as one with a model of the wrong type.
    EXPECT_FALSE(contains(log, "Error in dynamic Cast PowerSupply")) << log;
    // The ids are linked in both directions at once, even without a model; the next build relies
    // on them to make the connection.
    EXPECT_EQ(intOf(960, OBJECT_TYPE_TRACKPLANMICROELEMENT, "itemID"), 961);
    EXPECT_EQ(intOf(961, OBJECT_TYPE_POWERSUPPLY, "plugID"), 951);

    deliver(MANAGER_TYPE_WEB, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF,
            R"({"actionID": )" + std::to_string(INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED) + "}");
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    PowerSupplyView* supply = dynamic_cast<PowerSupplyView*>(stored(961, OBJECT_TYPE_POWERSUPPLY));
    MicroElementView* micro = dynamic_cast<MicroElementView*>(stored(960, OBJECT_TYPE_TRACKPLANMICROELEMENT));
    ASSERT_NE(supply, nullptr);
    ASSERT_NE(micro, nullptr);
    ASSERT_NE(micro->viewObjectModel(), nullptr);
    // The same address means that item and element share one model. The null check above is needed
    // because two null pointers would compare equal as well.
    EXPECT_EQ(supply->viewObjectModel(), micro->viewObjectModel());
    EXPECT_EQ(intOf(961, OBJECT_TYPE_POWERSUPPLY, "plugID"), 951);
}

TEST_F(TrackplanManagerConnectionsTest, AnIdNamingNothingOrAnObjectOfAnotherTypeConnectsNothing)
{
    // Plug 901 and turnout 911 are valid objects that serve below as ids of the wrong type.
    plug(901, 9);
    item(OBJECT_TYPE_TURNOUT, 911, nullptr, 0);
    const long signalMicro = signal->getId();
    // Each kind of reference is tried with an id that does not exist and with one that belongs to
    // another type; the second kind is found in the store and must be turned down by its type.
    struct Case {
        const char* what;
        int type;
        std::string parameters;
    } const cases[] = {
        {"a turnout's plug that is no object", OBJECT_TYPE_TURNOUT, number("plugID", 9999)},
        {"a turnout's plug that is a turnout", OBJECT_TYPE_TURNOUT, number("plugID", 911)},
        {"a signal's element that is no object", OBJECT_TYPE_SIGNAL, number("elementID", 9999)},
        {"a signal's element that is a plug", OBJECT_TYPE_SIGNAL, number("elementID", 901)},
    };
    long id = 920;
    for (const Case& c : cases) {
        ++id;
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, c.type, CONTAINER_TYPE_SINGLE, form(id, c.type, c.parameters));
        // The wrong reference costs the item its connection, not its place in the store.
        ASSERT_NE(stored(id, c.type), nullptr) << c.what;
        // The model is checked for signals alone; the turnouts here name no element they could get
        // one from.
        EXPECT_FALSE(c.type == OBJECT_TYPE_SIGNAL && stored(id, c.type)->hasViewObjectModel()) << c.what;
    }
    trackplan::PlugView* plugView = dynamic_cast<trackplan::PlugView*>(stored(901, OBJECT_TYPE_PLUG));
    ASSERT_NE(plugView, nullptr);
    // The valid plug must not have gained an item, nor the signal's micro element an itemID, from
    // references that failed.
    EXPECT_TRUE(plugView->items().empty());
    EXPECT_EQ(intOf(signalMicro, OBJECT_TYPE_TRACKPLANMICROELEMENT, "itemID"), 0);
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
}

// The trackplan frees the power supplies at every build: a bridge plug lets
// go of them also when its type changed since they came, or when their
// "plugID" no longer names it.
void TrackplanManagerConnectionsTest::bridgeLetsGoOfItsSuppliesAtABuild(bool typeChanged)
{
    const long plugId = 971;
    // With itemSubtype 14 one plug takes two supplies at once, which the size check below confirms
    // before anything is changed.
    plug(plugId, 5, R"(, "itemSubtype": {"value": 14})");
    item(OBJECT_TYPE_POWERSUPPLY, plugId + 10, supplies[0], plugId);
    item(OBJECT_TYPE_POWERSUPPLY, plugId + 20, supplies[1], plugId);
    trackplan::PlugView* bridge = dynamic_cast<trackplan::PlugView*>(stored(plugId, OBJECT_TYPE_PLUG));
    ASSERT_NE(bridge, nullptr);
    ASSERT_EQ(bridge->items().size(), 2u);
    if (typeChanged) {
        // The subtype changes from 5 to 9 while both supplies are still on the plug, so letting go
        // must not depend on its present type.
        plug(plugId, 9, R"(, "itemSubtype": {"value": 14})");
    } else {
        for (long supply : {plugId + 10, plugId + 20}) {
            // Writes into the stored objects directly, without a message, so the manager gets no
            // chance to disconnect them and the plug still holds both.
            stored(supply, OBJECT_TYPE_POWERSUPPLY)->getPar("plugID")->getP("value")->set(0);
        }
    }
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF,
            R"({"actionID": )" + std::to_string(INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED) + "}");
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    // What it still holds are the models of this build.
    std::vector<norvane::Observable*> models;
    // Gathers the models of the micro elements after the build, as the set of those that exist
    // now.
    for (ITrackplanObject* object : manager.objectstorage.objects->elements) {
        MicroElementView* micro = dynamic_cast<MicroElementView*>(object);
        if (micro != nullptr && micro->viewObjectModel() != nullptr) {
            models.push_back(micro->viewObjectModel());
        }
    }
    // Compares addresses without touching the objects, so a stale pointer is found without being
    // followed. A plug that holds nothing passes as well.
    for (norvane::Observable* held : bridge->items()) {
        EXPECT_NE(std::find(models.begin(), models.end(), held), models.end());
    }
    // Removed from the store, the plug leaves what it holds.
    deliver(MANAGER_TYPE_BASE, CMD_TYPE_REMOVE, OBJECT_TYPE_PLUG, CONTAINER_TYPE_SINGLE,
            form(plugId, OBJECT_TYPE_PLUG, number("subtype", 5)));
    // Removal is where a plug still holding a freed model would reach for it.
    EXPECT_EQ(stored(plugId, OBJECT_TYPE_PLUG), nullptr);
}

// The supplies still name the plug here; its own subtype is what no longer fits.
TEST_F(TrackplanManagerConnectionsTest, ABridgePlugLetsGoOfItsSuppliesAtABuildAfterItsTypeChanged)
{
    bridgeLetsGoOfItsSuppliesAtABuild(true);
}

// The reverse case: the plug keeps its type, but its supplies can no longer be found through their
// plugID.
TEST_F(TrackplanManagerConnectionsTest, ABridgePlugLetsGoOfItsSuppliesAtABuildWhenTheirPlugIdNoLongerNamesIt)
{
    bridgeLetsGoOfItsSuppliesAtABuild(false);
}

// A second item placed on a micro element leaves the first one unnamed: the
// next build frees the model both held, and the first one's removal must
// not reach it.
TEST_F(TrackplanManagerConnectionsTest, AnItemItsMicroElementNoLongerNamesLetsGoOfTheModelAtABuild)
{
    plug(981, 5, R"(, "itemSubtype": {"value": 14})");
    item(OBJECT_TYPE_POWERSUPPLY, 982, supplies[0], 981);
    // Both supplies name the same element, but an element has room for one itemID, which passes
    // from 982 to 983.
    item(OBJECT_TYPE_POWERSUPPLY, 983, supplies[0], 981);
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF,
            R"({"actionID": )" + std::to_string(INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED) + "}");
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    PowerSupplyView* unnamed = dynamic_cast<PowerSupplyView*>(stored(982, OBJECT_TYPE_POWERSUPPLY));
    ASSERT_NE(unnamed, nullptr);
    // The build cannot reach 982 through its micro element, so its pointer must be cleared in
    // another way, or it would still refer to the freed model.
    EXPECT_EQ(unnamed->viewObjectModel(), nullptr);
    // The form still names plug 981, so the removal also has to work for an item that has a plug
    // but no model.
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, OBJECT_TYPE_POWERSUPPLY, CONTAINER_TYPE_SINGLE,
            form(982, OBJECT_TYPE_POWERSUPPLY, number("plugID", 981)));
    EXPECT_EQ(stored(982, OBJECT_TYPE_POWERSUPPLY), nullptr);
}
