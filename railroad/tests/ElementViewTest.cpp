/*
 * Checks how the views of track plan elements and their geometry turn stored values into web
 * forms, browser input into requests, and both into plan models and database calls. Most tests
 * start from an element whose values count as deployed, change a few parameters and compare the
 * resulting form, request or model. Model tests bind an ElementGroup to the view first, because
 * initialising and updating work on that group and fail without it. The geometry tests also settle
 * who frees a GeoModel: the group, a catalogue or the caller. Captured log output serves as
 * evidence wherever a value is skipped or refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/GeoModelView.h"
#include "railroad/tests/TestRows.h"
#include "railroad/tests/ViewForms.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/elements/Element.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::viewforms;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::railroadcontrol::trackplan::ElementGroup;
using norvane::railroadcontrol::trackplan::GeoModel;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// An element as it comes from its row: every value current and deployed.
std::unique_ptr<ElementView> element(int subtype, int itemID = 0)
{
    std::unique_ptr<ElementView> view(new ElementView());
    view->setPar("id", 12);
    view->setPar("subtype", subtype);
    view->setPar("x1", 3);
    view->setPar("y1", 4);
    view->setPar("layer", 1);
    view->setPar("rotation", 90);
    view->setPar("itemID", itemID);
    // Deploying ends the changed state of the values set above. Without it an update form would
    // carry all of them and not just what a test changes afterwards.
    view->deployChange();
    return view;
}

// Gives the geometry as a JSON array with one entry per line, which can be compared with parsed
// text. The geometry must not be null.
Json::Value linesOf(GeoModel* geometry)
{
    Json::Value lines;
    geometry->jsonize(lines);
    return lines;
}

// A bare run of members without outer braces: each caller places it last inside its "parameter"
// object, after a comma, and closes both objects itself.
const char* const CONNECTION_MENU = R"(
    "conDigitalSlot": {"values": {"0": 1, "1": 2, "2": 3, "3": 4}, "value": 0},
    "conDigitalAddress": {"value": 1},
    "conDigitalSingleAddrDirect": {"value": 1})";

} // namespace

TEST(ElementViewTest, StraightTrackFullFormHasPositionAndTypeButNoItem)
{
    // Subtype 5 appears under its web name "straight". x2 and y2 were never set and still appear,
    // as empty strings, while itemID is left out.
    expectForm(formOf(*element(5), VIEW_TYPE_FULL), R"({
        "id": 12, "target": "plan", "type": "track", "active": 0,
        "parameter": {"x1": 3, "y1": 4, "layer": 1, "rotation": 90, "type": {"value": "straight"},
                      "x2": "", "y2": ""}})");
}

TEST(ElementViewTest, TurnoutFullFormHasItemConnectorAndMenu)
{
    // Unlike the straight track, subtype 1 goes out as its number in text form, and its itemID is
    // part of the form.
    expectForm(formOf(*element(1, 7), VIEW_TYPE_FULL), std::string(R"({
        "id": 12, "target": "plan", "type": "turnout", "active": 0,
        "parameter": {"x1": 3, "y1": 4, "layer": 1, "rotation": 90, "itemID": 7,
                      "connector": {"setup": {"type": "select", "group": 1, "live": true, "index": 1,
                                              "password": false},
                                    "values": {"0": "Aufheben", "1": "Digital", "2": "Handweiche"}},
                      "type": {"value": "1"}, "x2": "", "y2": "",)") +
                                                       CONNECTION_MENU + "}}");
}

TEST(ElementViewTest, TurnoutUpdateFormCarriesOnlyTheChangeAndTheMenu)
{
    std::unique_ptr<ElementView> view = element(1, 7);
    // The only change after deployChange, so position, layer and item stay out of the update. The
    // connection menu is sent although none of its values changed.
    view->setPar("rotation", 180);
    expectForm(formOf(*view, VIEW_TYPE_UPDATE), std::string(R"({
        "id": 12, "target": "plan", "type": "turnout", "active": 0,
        "parameter": {"rotation": 180,)") + CONNECTION_MENU + "}}");
}

TEST(ElementViewTest, BumperOffersMeasureOnlyWithBothMicroElements)
{
    struct Case {
        int delimiter;
        int signal;
        bool selectable;
    };
    // An id of 0 stands for no micro element. Only 7 with 8 makes the measure selectable; with
    // either one at 0 the member is absent rather than false.
    for (const Case& c : {Case{7, 8, true}, Case{0, 8, false}, Case{7, 0, false}}) {
        std::unique_ptr<ElementView> view = element(9);
        view->setPar("connDelimME", c.delimiter);
        view->setPar("connSigME", c.signal);
        Json::Value form = formOf(*view, VIEW_TYPE_FULL);
        EXPECT_EQ(form["parameter"].isMember("measureSelectable"), c.selectable) << c.delimiter << " " << c.signal;
        if (c.selectable) {
            EXPECT_EQ(form["parameter"]["measureSelectable"]["value"], Json::Value(true));
        }
        EXPECT_FALSE(form["parameter"].isMember("itemID"));
    }
}

TEST(ElementViewTest, BrowserValuesBecomeRequestsOfTheirType)
{
    std::unique_ptr<ElementView> view = element(5);
    // The web name "curve90" becomes subtype 7, and the text "2" is read as the number 2. Three
    // values are skipped with a log line: an object where a plain number belongs, text that is no
    // number, and the fraction 2.5. The unknown key does no harm, and the call still returns 0.
    Json::Value change = request(R"({"type": {"value": "curve90"}, "layer": "2", "itemID": 4,
                                     "x1": {"value": 8}, "y1": "abc", "rotation": 2.5, "unknown": 1})");
    std::string log = capturedOutput([&] { EXPECT_EQ(view->unview(change), 0); });

    EXPECT_EQ(view->getValueP("subtype")->ReqAsInt(), 7);
    EXPECT_EQ(view->getValueP("layer")->ReqAsInt(), 2);
    EXPECT_EQ(view->getValueP("itemID")->ReqAsInt(), 4);
    // unview only records a wish: the current subtype stays 5 while the requested one is 7.
    EXPECT_EQ(view->getValueP("subtype")->asInt(), 5) << "a request, not a set";
    for (const char* skipped : {"x1", "y1", "rotation"}) {
        EXPECT_FALSE(view->getValueP(skipped)->requested()) << skipped;
        EXPECT_TRUE(contains(log, std::string("skipped for ") + skipped)) << log;
    }
}

TEST(ElementViewTest, UnknownWebTypeIsSkipped)
{
    std::unique_ptr<ElementView> view = element(5);
    // The fragments are pasted in as raw JSON, which gives an unknown name, an array and an object
    // as the type's value.
    for (const char* type : {R"("loop")", "[1]", "{}"}) {
        Json::Value change = request(std::string(R"({"type": {"value": )") + type + "}}");
        capturedOutput([&] { view->unview(change); });
        EXPECT_FALSE(view->getValueP("subtype")->requested()) << type;
    }
}

TEST(ElementViewTest, RequestThatIsNoObjectChangesNothing)
{
    std::unique_ptr<ElementView> view = element(5);
    // Covers a request that is itself no object and one whose "parameter" is none. JsonCpp throws
    // when a member is looked up by name in an array, a string or a number, so the kind has to be
    // checked before the lookup.
    for (const char* text : {"[1, 2]", R"("parameter")", "7", R"({"parameter": [1]})", R"({"parameter": "x"})"}) {
        Json::Value change = norvane::testsupport::parsedJson(text);
        EXPECT_NO_THROW(capturedOutput([&] { EXPECT_EQ(view->unview(change), 0); })) << text;
        EXPECT_FALSE(view->getValueP("subtype")->requested()) << text;
    }
}

TEST(ElementViewTest, ModelFollowsIdPositionAndRotation)
{
    std::unique_ptr<ElementView> view = element(5);
    // With no group bound, both calls report -1 instead of touching a model.
    EXPECT_EQ(view->initViewObjectModel(), -1);
    EXPECT_EQ(view->updateViewObjectModel(), -1);

    ElementGroup group;
    ASSERT_EQ(view->setViewObjectModel(&group), 0);
    // The layer changes from 1 to 2 after binding but before initialising, and z1 is set to a
    // deliberately different 9. Initialising copies the layer over z1, so 2 is expected both there
    // and in the member's position.
    view->setPar("layer", 2);
    view->setPar("z1", 9);
    ASSERT_EQ(view->initViewObjectModel(), 0);

    EXPECT_EQ(group.getId(), 12);
    EXPECT_EQ(view->getValueP("z1")->asInt(), 2);
    trackplan::Element* member = group.getElementList().front();
    EXPECT_STREQ(member->position().printStr().c_str(), trackplan::TrackplanPosition(3, 4, 2).printStr().c_str());
    EXPECT_DOUBLE_EQ(member->rotation().get(), 90.0);
}

TEST(ElementViewTest, LayerTransitionGetsGeometryTowardsItsTargetLayer)
{
    // For subtype 10 the itemID is the target layer. Going from layer 1 to layer 3 is a difference
    // of 2, which becomes the z of the line's second point.
    std::unique_ptr<ElementView> view = element(10, 3);
    ElementGroup group;
    view->setViewObjectModel(&group);
    std::string log = capturedOutput([&] { EXPECT_EQ(view->updateViewObjectModel(), 0); });

    EXPECT_TRUE(contains(log, "mylayer 1 nextlayer 3 diff 2")) << log;
    EXPECT_EQ(linesOf(group.getElementList().front()->geoModel()),
              norvane::testsupport::parsedJson(
                  R"([{"p1": {"x": 0, "y": -120, "z": 0}, "p2": {"x": 0, "y": 0, "z": 2}, "state": 3}])"));
}

TEST(ElementViewTest, LayerTransitionLeavesTheSharedGeometryToItsOwner)
{
    // The catalogue's geometry outlives the group; the geometries the group
    // builds on each update go with the group (the sanitizer sees leaks and
    // double frees).
    std::unique_ptr<GeoModel> shared(new GeoModel());
    shared->addConnection(trackplan::TrackplanMicroPosition(0, -120, 0), trackplan::TrackplanMicroPosition(0, 120, 0),
                          0);
    {
        std::unique_ptr<ElementView> view = element(10, 3);
        ElementGroup group;
        group.setGeoModel(shared.get());
        view->setViewObjectModel(&group);
        // The second update replaces the geometry made by the first. With the target now 4 and the
        // layer still 1, the line has to end at z 3.
        capturedOutput([&] {
            view->updateViewObjectModel();
            view->setPar("itemID", 4);
            view->updateViewObjectModel();
        });
        EXPECT_EQ(linesOf(group.getElementList().front()->geoModel())[0]["p2"]["z"], Json::Value(3));
    }
    // Reading the catalogue's geometry after the group is gone shows that it was neither freed nor
    // extended: it still has its one line.
    EXPECT_EQ(linesOf(shared.get()).size(), 1u);
}

TEST(ElementViewTest, LayerTransitionWithoutGroupOrTargetBuildsNothing)
{
    std::unique_ptr<ElementView> unbound = element(10, 3);
    std::string log = capturedOutput([&] { EXPECT_EQ(unbound->updateViewObjectModel(), -1); });
    EXPECT_TRUE(contains(log, "no view object model")) << log;

    // A target of 0 is no error: the update returns 0 and the member simply has no geometry.
    std::unique_ptr<ElementView> noTarget = element(10, 0);
    ElementGroup group;
    noTarget->setViewObjectModel(&group);
    EXPECT_EQ(noTarget->updateViewObjectModel(), 0);
    EXPECT_EQ(group.getElementList().front()->geoModel(), nullptr);
}

TEST(ElementViewTest, ProcessUpdateTellsElementsFromOtherObservables)
{
    ElementView view;
    trackplan::Element element;
    ElementGroup group;
    EXPECT_FALSE(contains(capturedOutput([&] { view.processUpdate(&element); }), "Null-Pointer"));
    // A group is an observable too but no element, so it ends up in the same branch as a null
    // pointer.
    EXPECT_TRUE(contains(capturedOutput([&] { view.processUpdate(&group); }), "Null-Pointer"));
    EXPECT_TRUE(contains(capturedOutput([&] { view.processUpdate(nullptr); }), "Null-Pointer"));
}

TEST(ElementViewTest, DatabaseCallCarriesTheValuesInOrder)
{
    std::unique_ptr<ElementView> view = element(1, 7);
    view->setPar("z1", 1);
    NewObjectStatement statement = view->buildNewObjectStatement();
    EXPECT_STREQ(statement.procedureName(), "newTrackplanElement");
    // Values are bound to the procedure by position, so their order is part of the contract:
    // subtype 1 leads, 3 and 4 are the coordinates, and rotation 90 stands before item 7.
    EXPECT_EQ(statement.values(), (std::vector<std::string>{"1", "3", "4", "1", "90", "7", "1"}));
}

TEST(GeoModelViewTest, RowsOfOneTypeMakeOneGeometry)
{
    using namespace norvane::railroadcontrol::testrows;
    GeoModelView view;
    const int states[] = {0, 0, 1};
    // Three rows of the same type fan out from one point, with x2 at -60, 0 and 60. Each row adds
    // a line to the geometry the first one started.
    for (int i = 0; i < 3; ++i) {
        view.readFromDataset(row({integer("type", 1), integer("x1", 0), integer("y1", -120), integer("z1", 0),
                                  integer("x2", i * 60 - 60), integer("y2", 120), integer("z2", 0),
                                  integer("state", states[i])})
                                 .get());
    }
    ASSERT_TRUE(view.hasViewObjectModel());
    // The test takes over freeing the geometry. The view, and the copy made below, only hold its
    // address.
    std::unique_ptr<GeoModel> owned(view.viewObjectModel());
    Json::Value lines;
    EXPECT_EQ(view.ruvoize(lines, RUVOIZE_FULL), 0);
    ASSERT_EQ(lines.size(), 3u);
    // The states are gathered in a set, so the check does not depend on the order in which the
    // lines come out.
    std::set<int> seen;
    for (const Json::Value& line : lines) {
        seen.insert(line["state"].asInt());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));

    GeoModelView copy;
    copy = view;
    EXPECT_EQ(copy.viewObjectModel(), owned.get()) << "copies share the geometry";
}

TEST(GeoModelViewTest, RuvoizeWithoutGeometryLeavesTheValue)
{
    GeoModelView view;
    Json::Value value("untouched");
    EXPECT_EQ(view.ruvoize(value, RUVOIZE_FULL), 0);
    EXPECT_EQ(value, Json::Value("untouched"));
}
