/*
 * Checks how a SignalView writes its parameters as JSON forms, takes values from a browser request
 * and keeps in step with a Signal of the track plan. The form tests prepare a view, call formOf
 * inside capturedOutput and compare the rows, which depend on signal type, digital protocol and
 * kind of form. The binding tests attach a view to a model in a reference layout and follow
 * changes in both directions. A deployChange() between two steps decides what still counts as a
 * change in the next one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "railroad/railroadobjects/catalogues/SignalCatalogue.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/tests/TestRows.h"
#include "railroad/tests/TestViews.h"
#include "railroad/tests/ViewForms.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/tests/support/ReferenceLayout.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::viewforms;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::railroadcontrol::trackplan::Signal;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// A stored signal: its values current and deployed.
std::unique_ptr<SignalView> stored(int type = 1, int protocol = 0, int lightType = 1)
{
    std::unique_ptr<SignalView> view(new SignalView());
    view->setPar("id", 33);
    view->setPar("subtype", type);
    view->setPar("digitalProtocol", protocol);
    view->setPar("lightType", lightType);
    // Deploying leaves no open change behind, so what a test sets afterwards is the change an
    // update form reports.
    view->deployChange();
    return view;
}


// Gives the inside of a JSON object without its braces, so that a caller can put a value before
// it: slider(6, 0, 100, 1) yields a setup with index 6, then min 0, max 100 and step 1. Group 0
// and live true are fixed.
std::string slider(int index, int min, int max, int step)
{
    return R"("setup": {"type": "slider", "group": 0, "live": true, "index": )" + std::to_string(index) +
           R"(}, "min": )" + std::to_string(min) + R"(, "max": )" + std::to_string(max) + R"(, "step": )" +
           std::to_string(step);
}

// A row counts as removed when its setup has a type and that type is null. The member check is
// needed because jsoncpp reads a missing key as null too; without it a row that was never written
// would pass.
bool removed(const Json::Value& form, const char* row)
{
    const Json::Value& setup = form["parameter"][row]["setup"];
    return setup.isMember("type") && setup["type"].isNull();
}

} // namespace

TEST(SignalViewTest, NewViewFullForm)
{
    SignalView view;
    Json::Value form;
    capturedOutput([&] { form = formOf(view, VIEW_TYPE_FULL); });
    // For the default type 1 the name, pulse and invert rows can be edited, while the lamp and
    // digital rows are sent as removed. The lamp rows keep their values beside the null type; the
    // digital rows carry none.
    expectForm(form, R"({
        "id": 0, "target": "items", "type": "signal", "active": 1, "notification": false,
        "parameter": {
            "subtype": {"setup": {"type": null}, "value": 1},
            "name": {"setup": {"type": "text", "group": 0, "live": false, "index": 1}, "value": "Neues Signal"},
            "type": {"value": 1}, "plugID": {"value": 0}, "state": {"value": 0, "advanceState": 0},
            "pulseDuration": {"value": 500, )" + slider(30, 20, 10000, 20) + R"(},
            "invert": {"value": 0, "setup": {"type": "select", "group": 0, "live": true, "index": 10},
                       "values": {"1": "Ja", "0": "Nein"}},
            "lightType": {"value": 1, "setup": {"type": null}},
            "current": {"value": 2, "setup": {"type": null}},
            "brightness": {"value": 100, "setup": {"type": null}},
            "virtual": {"value": false},
            "digitalAddress": {"setup": {"type": null}}, "digitalSlot": {"setup": {"type": null}},
            "digitalProtocol": {"setup": {"type": null}}}})");
    EXPECT_EQ(view.getValueP("signalDesign")->asInt(), 1);
}

TEST(SignalViewTest, SignBoardWritesNothing)
{
    Json::Value form;
    capturedOutput([&] { form = formOf(*stored(20), VIEW_TYPE_FULL); });
    EXPECT_TRUE(form.isNull()) << form.toStyledString();
}

TEST(SignalViewTest, PlugDrivenLightSignalShowsItsLampRows)
{
    struct Case {
        int lightType;
        int min;
        int max;
        int step;
    };
    for (const Case& c : {Case{1, 2, 100, 2}, Case{2, 20, 320, 20}}) {
        Json::Value form;
        capturedOutput([&] { form = formOf(*stored(5, 0, c.lightType), VIEW_TYPE_FULL); });
        const Json::Value& rows = form["parameter"];
        expectForm(rows["lightType"], R"({"value": )" + std::to_string(c.lightType) +
                                          R"(, "setup": {"type": "select", "group": 0, "live": true, "index": 5},
                                          "values": {"2": "Glühlampe", "1": "LED"}})");
        expectForm(rows["brightness"], R"({"value": 100, )" + slider(6, 0, 100, 1) + "}");
        expectForm(rows["current"], R"({"value": 2, )" + slider(7, c.min, c.max, c.step) + "}");
        EXPECT_TRUE(removed(form, "pulseDuration"));
        EXPECT_EQ(rows["invert"]["setup"]["index"], Json::Value(10));
    }
}

TEST(SignalViewTest, DecoderSignalsDropThePlugRows)
{
    struct Case {
        const char* what;
        int type;
        int protocol;
        std::vector<const char*> removedRows;
        bool pulseSlider;
    };
    // Type and protocol decide together: with protocol 4 the pulse row goes for type 1 as well as
    // type 5, with protocol 5 type 1 keeps it.
    const Case cases[] = {
        {"DCC light signal", 5, 4, {"invert", "pulseDuration", "lightType", "current", "brightness", "voltage"}, false},
        {"DCC form signal", 1, 4, {"invert", "lightType", "current", "brightness", "pulseDuration"}, false},
        {"MM form signal", 1, 5, {"invert", "lightType", "current", "brightness"}, true},
    };
    for (const Case& c : cases) {
        Json::Value form;
        capturedOutput([&] { form = formOf(*stored(c.type, c.protocol), VIEW_TYPE_FULL); });
        for (const char* row : c.removedRows) {
            EXPECT_TRUE(removed(form, row)) << c.what << ": " << row;
        }
        EXPECT_EQ(form["parameter"]["digitalProtocol"]["setup"]["index"], Json::Value(20)) << c.what;
        // Stricter than removed(): the new view's removed current row still carried the value 2,
        // here the row must be absent or hold no value.
        EXPECT_FALSE(form["parameter"].isMember("current") && form["parameter"]["current"].isMember("value"))
            << c.what << ": a decoder signal shows no lamp current";
        if (c.pulseSlider) {
            expectForm(form["parameter"]["pulseDuration"], R"({"value": 500, )" + slider(30, 20, 10000, 20) + "}");
        }
    }
}

TEST(SignalViewTest, ChangedDecoderRewritesTheSettingRowsInAnUpdate)
{
    std::unique_ptr<SignalView> view = stored(1, 0);
    // The protocol changes after stored() has deployed 0, so it is the one open change. The update
    // form must nevertheless carry the three rows below, which were not touched themselves.
    view->setPar("digitalProtocol", 4);
    Json::Value form;
    capturedOutput([&] { form = formOf(*view, VIEW_TYPE_UPDATE); });
    for (const char* row : {"invert", "pulseDuration", "lightType"}) {
        EXPECT_TRUE(removed(form, row)) << row;
    }
    EXPECT_EQ(form["parameter"]["digitalProtocol"]["value"], Json::Value(4));
}

TEST(SignalViewTest, NotificationOffersTheSignalTypes)
{
    std::unique_ptr<SignalView> view = stored();
    view->setPar("notification", 1);
    Json::Value form;
    std::string log = capturedOutput([&] { form = formOf(*view, VIEW_TYPE_UPDATE); });
    EXPECT_EQ(form["notification"], Json::Value(true));
    const Json::Value& subtype = form["parameter"]["subtype"];
    expectForm(subtype["setup"], R"({"type": "select", "group": 1, "live": true})");
    // 36 fits the types 1 to 16, 50 to 59 and 80 to 89: 16 + 10 + 10. The loop below tries both
    // ends of the three ranges.
    EXPECT_EQ(subtype["values"].size(), 36u);
    for (const char* type : {"1", "16", "50", "59", "80", "89"}) {
        EXPECT_TRUE(subtype["values"].isMember(type)) << type;
    }
    EXPECT_FALSE(subtype["values"].isMember("20"));
    EXPECT_TRUE(contains(log, subtype["values"]["80"].asString())) << log;
}

TEST(SignalViewTest, CatalogueGivesTheAspectsInAFullViewOnly)
{
    SignalCatalogue catalogue;
    for (int state : {2, 1}) {
        using namespace norvane::railroadcontrol::testrows;
        catalogue.readFromDataset(row({integer("type", 1), integer("state", state)}).get());
    }
    std::unique_ptr<SignalView> view = stored();
    Json::Value full;
    capturedOutput([&] { full = formOf(*view, VIEW_TYPE_FULL, &catalogue); });
    EXPECT_EQ(full["parameter"]["state"]["values"], norvane::testsupport::parsedJson("[1, 2]"));
    EXPECT_FALSE(formOf(*view, VIEW_TYPE_UPDATE, &catalogue)["parameter"].isMember("state"));

    // A view of another type in the catalogue's place makes the cast fail. That is logged and
    // costs the aspects, but the rest of the form is still built, as the pulse row shows.
    testviews::PlainView other(OBJECT_TYPE_TURNOUT);
    Json::Value form;
    std::string log = capturedOutput([&] { form = formOf(*view, VIEW_TYPE_FULL, &other); });
    EXPECT_TRUE(contains(log, "ERROR dynamic_cast")) << log;
    EXPECT_FALSE(form["parameter"]["state"].isMember("values"));
    EXPECT_TRUE(form["parameter"].isMember("pulseDuration"));
}

TEST(SignalViewTest, BrowserValuesOfAWrongTypeAreSkipped)
{
    std::unique_ptr<SignalView> view = stored();
    // The string "2" can be read as a number and is taken; the array and the object cannot be
    // converted and must leave their parameters without a request.
    Json::Value change = request(R"({"state": {"value": "2"}, "invert": {"value": [1]}, "name": {"value": {}}})");
    capturedOutput([&] { view->unview(change); });
    EXPECT_EQ(view->getValueP("state")->ReqAsInt(), 2);
    EXPECT_FALSE(view->getValueP("invert")->requested());
    EXPECT_FALSE(view->getValueP("name")->requested());
}

// Binds a view to a signal in the oval layout. The layout takes over the signal's unique_ptr, so
// model is a plain pointer that is valid as long as the layout lives. The view is stored with type
// 3 and the model made with type 51, which shows whose type wins on attaching.
class SignalBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout = trackplan::testsupport::ReferenceLayout::oval();
        model = dynamic_cast<Signal*>(layout->add(std::unique_ptr<trackplan::MicroElement>(new Signal(
                                                      trackplan::SIGNAL_TYPE_SIGNAL_51)),
                                                  trackplan::TrackplanPosition(1, 0, 0),
                                                  trackplan::TrackplanMicroPosition(60, 0, 0)));
        ASSERT_NE(model, nullptr);
        view = stored(3);
        view->setPar("state", static_cast<int>(trackplan::SIGNAL_STATE_HP1_FB1));
        view->deployChange();
        ASSERT_EQ(view->setViewObjectModel(model), 0);
        capturedOutput([&] { ASSERT_EQ(view->initViewObjectModel(), 0); });
    }

    std::unique_ptr<trackplan::testsupport::ReferenceLayout> layout;
    Signal* model = nullptr;
    std::unique_ptr<SignalView> view;
};

TEST_F(SignalBindingTest, AttachingTakesTypeAndDesignFromTheModel)
{
    // Type and design come from the model, whereas the id 33, the aspect and the pulse duration go
    // from the view to the model; 500 is the value a new view starts with.
    EXPECT_EQ(view->getValueP("subtype")->asInt(), 51);
    EXPECT_EQ(view->getValueP("signalDesign")->asInt(), 2);
    EXPECT_EQ(model->getID(), 33);
    EXPECT_EQ(model->getState(), trackplan::SIGNAL_STATE_HP1_FB1);
    EXPECT_EQ(model->getPulseDuration(), 500);
}

TEST_F(SignalBindingTest, NameOnlyChangeStillSetsTheAspect)
{
    model->setState(trackplan::SIGNAL_STATE_HP0_FB0);
    view->deployChange();
    view->getValueP("name")->request("Einfahrt");
    // Set and then deployed, HP1 is no open change in the view, while the model was last put to
    // HP0. An update asked for by the name alone must still bring the aspect to the model.
    view->getValueP("state")->set(static_cast<int>(trackplan::SIGNAL_STATE_HP1_FB1));
    view->deployChange();
    view->getValueP("name")->request("Einfahrt Ost");
    int result = 0;
    capturedOutput([&] { result = view->updateViewObjectModel(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(model->getState(), trackplan::SIGNAL_STATE_HP1_FB1);
    EXPECT_STREQ(view->getValueP("name")->asChar(), "Einfahrt Ost");
}

TEST_F(SignalBindingTest, RequestedAspectReachesTheModelAndComesBack)
{
    view->getValueP("state")->request(static_cast<int>(trackplan::SIGNAL_STATE_HP2));
    view->getValueP("voltage")->request(12);
    capturedOutput([&] { EXPECT_EQ(view->updateViewObjectModel(), 0); });
    EXPECT_EQ(model->getState(), trackplan::SIGNAL_STATE_HP2);
    EXPECT_EQ(model->getVoltage(), 12);
    EXPECT_EQ(view->getValueP("manualState")->asInt(), trackplan::SIGNAL_STATE_HP2);

    view->deployChange();
    model->setState(trackplan::SIGNAL_STATE_HP0_FB0);
    EXPECT_EQ(view->getValueP("state")->asInt(), trackplan::SIGNAL_STATE_HP0_FB0);
    EXPECT_EQ(view->getValueP("manualState")->asInt(), trackplan::SIGNAL_STATE_HP0_FB0);
    EXPECT_TRUE(view->getValueP("state")->undeployed());

    model->setActive(false);
    EXPECT_FALSE(view->getValueP("active")->asBool());
    model->setAdvanceState(trackplan::SIGNAL_STATE_VR1);
    EXPECT_EQ(view->getValueP("advanceState")->asInt(), trackplan::SIGNAL_STATE_VR1);
    // The changes the model has sent are open in the view but are not requests, so there is
    // nothing to pass on and the result is -1.
    capturedOutput([&] { EXPECT_EQ(view->updateViewObjectModel(), -1) << "nothing pending"; });
}

TEST(SignalViewTest, WithoutModelInitThrowsAndUpdateAcceptsOnly)
{
    SignalView view;
    std::string log = capturedOutput([&] { EXPECT_ANY_THROW(view.initViewObjectModel()); });
    EXPECT_TRUE(contains(log, "no viewobjectmodel!")) << log;
    // Without a model the update still accepts the request, so state reads 2 afterwards, yet it
    // returns -1, the same result as when nothing is pending.
    view.getValueP("state")->request(2);
    log = capturedOutput([&] { EXPECT_EQ(view.updateViewObjectModel(), -1); });
    EXPECT_TRUE(contains(log, "Signal View has no ViewObjectModel")) << log;
    EXPECT_EQ(view.getValueP("state")->asInt(), 2);
    EXPECT_TRUE(view.trackplanManagerTask());
}

TEST(SignalViewTest, DesignTableAndDatabaseCall)
{
    struct Case {
        int type;
        int design;
    };
    // The pairs try the ends of the ranges: 1 and 4 give 1, 5 and 16 give 2, 17 and 31 give 4, 50
    // and 89 give 2. Types 32 and 0 give 0.
    for (const Case& c : {Case{1, 1}, Case{4, 1}, Case{5, 2}, Case{16, 2}, Case{17, 4}, Case{31, 4}, Case{50, 2},
                          Case{89, 2}, Case{32, 0}, Case{0, 0}}) {
        EXPECT_EQ(SignalView::designOf(c.type), c.design) << c.type;
    }
    // 51 fits 1 to 31, 50 to 59 and 80 to 89: 31 + 10 + 10. It is counted after the lookups of 32
    // and 0, which must not add entries.
    EXPECT_EQ(SignalView::signalTypeToDesignMap.size(), 51u);

    Settings::getInstance()->setTrackType(TRACK_TYPE_H0);
    std::unique_ptr<SignalView> view = stored(5, 4, 2);
    view->setPar("name", "Nord 'B'");
    view->setPar("signalDesign", 2);
    view->setPar("elementID", 8);
    NewObjectStatement statement;
    capturedOutput([&] { statement = view->buildNewObjectStatement(); });
    EXPECT_STREQ(statement.procedureName(), "newSignal");
    // The comparison is by position, with numbers as strings too. The name keeps its single quotes
    // unescaped; 500 was not set here and is the default pulse duration.
    EXPECT_EQ(statement.values(), (std::vector<std::string>{"Nord 'B'", "5", "4", "1", "0", "2", "100", "0", "4",
                                                            "0", "1", "8", "0", "500", "2", "8"}));
}
