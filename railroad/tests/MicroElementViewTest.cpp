/*
 * Checks the view of a micro element in its three directions: to the browser as a JSON form, back
 * from the browser as requests, and onward to the track plan model and the database call. Subtype
 * and symbolID together decide which fields a form offers, so most tests are tables over these
 * two. The fixture's micro() supplies a view whose values are already deployed; whatever a test
 * sets afterwards counts as a change. The pure digital setting lives in a process-wide singleton
 * and also shapes the form.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/tests/ViewForms.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::viewforms;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::railroadcontrol::trackplan::MicroElement;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

class MicroElementViewTest : public ::testing::Test {
protected:
    // Settings is shared by the whole process, so the switch is reset before and after each test;
    // otherwise a test that turns it on would change the forms of the tests that follow.
    void SetUp() override { Settings::getInstance()->setPureDigital(false); }
    void TearDown() override { Settings::getInstance()->setPureDigital(false); }

    // A micro element as it comes from its row: every value current and deployed.
    static std::unique_ptr<MicroElementView> micro(int subtype, const char* symbol = "")
    {
        std::unique_ptr<MicroElementView> view(new MicroElementView());
        view->setPar("id", 30);
        view->setPar("subtype", subtype);
        view->setPar("symbolID", symbol);
        view->setPar("itemID", 44);
        view->setPar("x1", 2);
        view->setPar("y1", 5);
        view->setPar("x2", 0.5);
        view->setPar("y2", 0.25);
        view->setPar("layer", 1);
        view->deployChange();
        return view;
    }
};

} // namespace

TEST_F(MicroElementViewTest, IsolatorFullFormOffersStateAndMeasure)
{
    // rotation and x3 are not set by micro() and still appear, with their default of 0.
    expectForm(formOf(*micro(1), VIEW_TYPE_FULL), R"({
        "id": 30, "target": "plan", "type": "power", "active": 0,
        "parameter": {"type": {"value": ""}, "measureSelectable": {"value": true},
                      "state": {"value": 0, "values": [0, 1]},
                      "x1": 2, "y1": 5, "y2": 0.25, "rotation": 0, "x2": 0.5, "x3": 0.0, "layer": 1}})");

    Settings::getInstance()->setPureDigital(true);
    // The same element in a purely digital layout loses the choice of a measure, so the field is
    // missing altogether, not just false.
    EXPECT_FALSE(formOf(*micro(1), VIEW_TYPE_FULL)["parameter"].isMember("measureSelectable"));
}

TEST_F(MicroElementViewTest, FormsByKind)
{
    // The three flags say whether the full form contains itemID, measureSelectable and
    // conDigitalSlot, in this order.
    struct Case {
        int subtype;
        const char* symbol;
        const char* webType;
        const char* connectorValues;
        bool item;
        bool measure;
        bool menu;
    };
    // Some rows form pairs that differ in the symbol alone: signal 2/"20" has no itemID where
    // 2/"5" has one, and accessory 4/"14" can be chosen for measuring where 4/"11" cannot. A null
    // connectorValues means that the form has no connector field.
    const Case cases[] = {
        {3, "power", "power", R"({"0": "Aufheben", "1": "BRIDGE-PEV", "2": "»Belegt« simulieren"})", true, false,
         false},
        {2, "20", "signal", R"({"0": "Aufheben", "1": "Digital", "2": "Virtuell"})", false, true, true},
        {2, "5", "signal", R"({"0": "Aufheben", "1": "Digital", "2": "Virtuell"})", true, true, true},
        {6, "8", "signal", R"({"0": "Aufheben", "1": "Digital", "2": "Virtuell"})", true, true, true},
        {4, "14", "accessory", R"({"0": "Aufheben", "1": "Digital", "2": "Virtuell"})", true, true, true},
        {4, "11", "accessory", R"({"0": "Aufheben", "1": "Digital", "2": "Virtuell"})", true, false, true},
        {15, "2", "sensor", R"({"0": "Aufheben", "1": "Konfigurieren"})", true, true, false},
        {9, "x", "track", nullptr, true, false, false},
    };
    // The label built from subtype and symbol, such as "2/20", names the failing row, since the
    // loop goes on after a failed check.
    for (const Case& c : cases) {
        Json::Value form = formOf(*micro(c.subtype, c.symbol), VIEW_TYPE_FULL);
        const Json::Value& parameters = form["parameter"];
        std::string which = std::to_string(c.subtype) + "/" + c.symbol;
        EXPECT_EQ(form["type"], Json::Value(c.webType)) << which;
        if (c.connectorValues != nullptr) {
            EXPECT_EQ(parameters["connector"]["values"], norvane::testsupport::parsedJson(c.connectorValues))
                << which;
        } else {
            EXPECT_FALSE(parameters.isMember("connector")) << which;
        }
        EXPECT_EQ(parameters.isMember("itemID"), c.item) << which;
        EXPECT_EQ(parameters.isMember("measureSelectable"), c.measure) << which;
        EXPECT_EQ(parameters.isMember("conDigitalSlot"), c.menu) << which;
    }
}

// Both odd inputs still give a form and leave a warning. Subtype 9 with symbol "x" shows the
// number 9 as its type; accessory symbol "lamp" cannot be read as a number, so no measure is
// offered.
TEST_F(MicroElementViewTest, UnknownKindShowsItsNumberAndAccessoryLettersWarn)
{
    std::string log = capturedOutput([] {
        EXPECT_EQ(formOf(*micro(9, "x"), VIEW_TYPE_FULL)["parameter"]["type"]["value"], Json::Value(9));
    });
    EXPECT_TRUE(contains(log, "type unknown")) << log;

    log = capturedOutput([] {
        EXPECT_FALSE(formOf(*micro(4, "lamp"), VIEW_TYPE_FULL)["parameter"].isMember("measureSelectable"));
    });
    EXPECT_TRUE(contains(log, "ID:30: String symbolID 'lamp' nicht in int wandelbar!")) << log;
}

TEST_F(MicroElementViewTest, BumperMicroElementHasNoForm)
{
    // Setting connElem is what suppresses the form, whatever the subtype is.
    for (int subtype : {1, 2, 15}) {
        std::unique_ptr<MicroElementView> view = micro(subtype, "3");
        view->setPar("connElem", 12);
        // The root starts with foreign content to show that view() replaces it with an empty
        // object instead of leaving it untouched.
        Json::Value root = norvane::testsupport::parsedJson(R"({"left": "over"})");
        view->view(root, VIEW_TYPE_FULL, nullptr);
        EXPECT_EQ(root, Json::Value(Json::objectValue)) << subtype;
    }
}

TEST_F(MicroElementViewTest, PreSignUpdateKeepsTheHeaderType)
{
    std::unique_ptr<MicroElementView> view = micro(5, "1");
    // Only x1 is changed after deployment, yet the header still names the type. itemID, which is
    // unchanged, is left out of the update.
    view->setPar("x1", 9);
    Json::Value form = formOf(*view, VIEW_TYPE_UPDATE);
    EXPECT_EQ(form["type"], Json::Value("track"));
    EXPECT_EQ(form["parameter"]["x1"], Json::Value(9));
    EXPECT_FALSE(form["parameter"].isMember("itemID"));
}

TEST_F(MicroElementViewTest, BrowserTypeChoiceGivesSubtypeAndSymbol)
{
    // A subtype of 0 in this table means that no subtype may be requested at all.
    struct Case {
        const char* rootType;
        const char* value;
        int subtype;
        const char* symbol;
    };
    // The type of the message picks the subtype and the chosen value becomes the symbol, whether
    // it comes as text or as the number 7. The sensor is the exception: "reed" turns into symbol
    // "2". A turnout or a message without a type changes the symbol alone.
    const Case cases[] = {
        {"sensor", R"("reed")", 15, "2"},     {"power", R"("isolator")", 1, "isolator"},
        {"power", R"("power")", 3, "power"},  {"signal", "7", 2, "7"},
        {"accessory", R"("14")", 4, "14"},   {"turnout", R"("9")", 0, "9"},
        {nullptr, R"("3")", 0, "3"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MicroElementView> view = micro(0);
        Json::Value change = request(std::string(R"({"type": {"value": )") + c.value + "}}", c.rootType);
        std::string log = capturedOutput([&] { view->unview(change); });
        std::string which = std::string(c.rootType != nullptr ? c.rootType : "none") + "/" + c.value;
        EXPECT_EQ(view->getValueP("subtype")->requested(), c.subtype != 0) << which;
        if (c.subtype != 0) {
            EXPECT_EQ(view->getValueP("subtype")->ReqAsInt(), c.subtype) << which;
        }
        EXPECT_STREQ(view->getValueP("symbolID")->ReqAsChar(), c.symbol) << which;
    }
}

TEST_F(MicroElementViewTest, BrowserValuesOfAWrongTypeAreSkipped)
{
    std::unique_ptr<MicroElementView> view = micro(2, "5");
    // Only x2 and layer are usable here: the text "0.75" reads as a number. An array as type, an
    // object as y2 and a boolean as rotation are skipped one by one, without rejecting the whole
    // message.
    Json::Value change =
        request(R"({"type": {"value": [1]}, "x2": "0.75", "y2": {"x": 1}, "rotation": true, "layer": 3})", "signal");
    std::string log = capturedOutput([&] { view->unview(change); });
    EXPECT_DOUBLE_EQ(view->getValueP("x2")->ReqAsDouble(), 0.75);
    EXPECT_EQ(view->getValueP("layer")->ReqAsInt(), 3);
    for (const char* skipped : {"y2", "rotation", "subtype", "symbolID"}) {
        EXPECT_FALSE(view->getValueP(skipped)->requested()) << skipped;
    }
    EXPECT_TRUE(contains(log, "skipped")) << log;

    // A symbol longer than its column: neither kind nor symbol is taken.
    std::unique_ptr<MicroElementView> longSymbol = micro(2, "5");
    // 256 digits are one character more than the 255 allowed. The subtype must stay unrequested as
    // well, or the element would get a new kind with its old symbol.
    Json::Value tooLong = request(R"({"type": {"value": ")" + std::string(256, '7') + "\"}}", "signal");
    log = capturedOutput([&] { longSymbol->unview(tooLong); });
    EXPECT_FALSE(longSymbol->getValueP("subtype")->requested());
    EXPECT_FALSE(longSymbol->getValueP("symbolID")->requested());
    EXPECT_TRUE(contains(log, "text longer than 255 characters skipped for symbolID")) << log;
}

TEST_F(MicroElementViewTest, PlaceInsideTheCellBecomesMicroPosition)
{
    struct Case {
        double x2;
        double y2;
        long x;
        long y;
    };
    // The place within the cell runs from 0 to 1 and is measured from the middle in units of
    // 1/240: (0.75 - 0.5) * 240 = 60 and (0.25 - 0.5) * 240 = -60. For 0.9999 the result 119.976
    // becomes 119, so the fraction is cut off, not rounded.
    for (const Case& c : {Case{0.75, 0.25, 60, -60}, Case{0.0, 1.0, -120, 120}, Case{0.9999, 0.5, 119, 0}}) {
        std::unique_ptr<MicroElementView> view = micro(1);
        MicroElement model;
        view->setViewObjectModel(&model);
        view->setPar("x2", c.x2);
        view->setPar("y2", c.y2);
        // The layer differs from the 1 set by micro(), which shows that the model's height and z1
        // are taken from the layer at initialisation.
        view->setPar("layer", 2);
        ASSERT_EQ(view->initViewObjectModel(), 0);
        EXPECT_STREQ(model.microPosition().printStr().c_str(),
                     trackplan::TrackplanMicroPosition(c.x, c.y, 0).printStr().c_str())
            << c.x2 << " " << c.y2;
        EXPECT_STREQ(model.position().printStr().c_str(), trackplan::TrackplanPosition(2, 5, 2).printStr().c_str());
        EXPECT_EQ(view->getValueP("z1")->asInt(), 2);
        EXPECT_EQ(model.getId(), 30);
    }
    // Without a model object to fill, both calls report -1.
    MicroElementView unbound;
    EXPECT_EQ(unbound.initViewObjectModel(), -1);
    EXPECT_EQ(unbound.updateViewObjectModel(), -1);
}

TEST_F(MicroElementViewTest, DatabaseCallPassesTheLayerForZ1)
{
    std::unique_ptr<MicroElementView> view = micro(2, "5");
    // z1 deliberately disagrees with the layer, which is 1. No 7 may turn up in the values below;
    // the fourth one is the layer's 1.
    view->setPar("z1", 7);
    view->setPar("connElem", 3);
    NewObjectStatement statement = view->buildNewObjectStatement();
    EXPECT_STREQ(statement.procedureName(), "newTrackplanMicroElement");
    // The values are compared as text and in order, because a procedure call assigns them by
    // position. itemID 44 is the tenth, and symbolID "5" and connElem "3" close the list.
    EXPECT_EQ(statement.values(),
              (std::vector<std::string>{"2", "2", "5", "1", "0.5", "0.25", "0", "0", "0", "44", "1", "5", "3"}));
}
