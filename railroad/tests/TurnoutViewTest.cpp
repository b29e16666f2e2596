/*
 * Checks how a turnout view writes its web form, takes values from browser and catalogue, builds
 * its creating call and keeps a bound turnout model in step. Form tests compare JSON trees spliced
 * from shared text pieces. An update form carries the values changed since deployChange() along
 * with row settings, so tests of changes start from a deployed view. In the binding tests,
 * requests travel to the model through updateViewObjectModel(), and the model's events write
 * state, lock and active flag back into the view.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "railroad/railroadobjects/catalogues/TurnoutCatalogue.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "railroad/tests/TestRows.h"
#include "railroad/tests/ViewForms.h"
#include "railroad/tests/TestViews.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::viewforms;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::railroadcontrol::trackplan::Turnout;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// A stored turnout: its values current and deployed.
std::unique_ptr<TurnoutView> stored(int protocol = 0, int ac = 0)
{
    // setPar() writes current values directly, so there is no request to accept. Without
    // deployChange() these settings would count as changes and turn up in the update forms.
    std::unique_ptr<TurnoutView> view(new TurnoutView());
    view->setPar("id", 21);
    view->setPar("digitalProtocol", protocol);
    view->setPar("ac", ac);
    view->deployChange();
    return view;
}

// These pieces are members without enclosing braces, to be spliced into a larger object. They
// match the id 21 that stored() gives.
const char* const HEADER = R"("id": 21, "target": "items", "type": "turnout", "active": 0)";
// Only the inner "setup" object is closed here; the text that follows must close "name" itself,
// with or without further members.
const char* const NAME_ROW = R"("name": {"setup": {"type": "text", "group": 0, "live": false, "index": 1})";
const char* const YES_NO = R"("values": {"1": "Ja", "0": "Nein"})";

// Builds a complete "setup" member for a live row of group 0. For example, setup("select", 50)
// gives "setup": {"type": "select", "group": 0, "live": true, "index": 50}. Rows with another
// group or a false "live" have to be written out.
std::string setup(const char* type, int index)
{
    return std::string(R"("setup": {"type": ")") + type + R"(", "group": 0, "live": true, "index": )" +
           std::to_string(index) + "}";
}

} // namespace

TEST(TurnoutViewTest, NewViewFullForm)
{
    TurnoutView view;
    // A "setup" type of null stands for a row that is not offered: without notification the
    // subtype has none, and without alternating current neither do pulse percentage and frequency.
    // "notification" is a JSON boolean while "active" and "locked" are numbers, and the comparison
    // tells these apart.
    expectForm(formOf(view, VIEW_TYPE_FULL), std::string(R"({
        "id": 0, "target": "items", "type": "turnout", "active": 0, "notification": false,
        "parameter": {
            "subtype": {"setup": {"type": null}, "value": 1},
            "name": {"setup": {"type": "text", "group": 0, "live": false, "index": 1}, "value": "Neue Weiche"},
            "type": {"value": 1}, "state": {"value": 3}, "locked": 0, "plugID": {"value": 0},
            "ac": {"value": 0, )") + setup("select", 50) + ", " + YES_NO + R"(},
            "pulsePercentage": {"value": 50, "setup": {"type": null}},
            "pulseFrequency": {"value": 100, "setup": {"type": null}},
            "pulseDuration": {"value": 500, )" + setup("slider", 30) + R"(, "min": 20, "max": 10000, "step": 20},
            "poles": {"value": 5},
            "invert": {"value": 0, )" + setup("select", 10) + ", " + YES_NO + "}}}");
}

TEST(TurnoutViewTest, NotificationOffersTheTenKinds)
{
    std::unique_ptr<TurnoutView> view = stored();
    // Set after stored(), so the flag is a fresh change and the update form has to bring the
    // subtype selection with it.
    view->setPar("notification", 1);
    Json::Value form = formOf(*view, VIEW_TYPE_UPDATE);
    EXPECT_EQ(form["notification"], Json::Value(true));
    expectForm(form["parameter"]["subtype"], R"({
        "setup": {"type": "select", "group": 1, "live": true},
        "values": {"1": "2-Weg Links", "2": "2-Weg Rechts", "3": "3-Weg", "4": "Kreuzweiche",
                   "11": "Hosenträger", "12": "Y-Weiche", "13": "Bogenweiche rechts", "14": "Bogenweiche links",
                   "20": "Gleiswechsel links", "21": "Gleiswechsel rechts"}})");
}

TEST(TurnoutViewTest, DecoderTurnoutsShowDecoderRows)
{
    // The slot is stored from 0 but labelled from 1, so the stored value 0 appears as 1. The piece
    // ends in a comma, hence another member must follow it.
    const std::string decoderRows = R"(
        "digitalAddress": {"value": 1, "setup": {"type": "text", "group": 0, "live": true, "index": 21}},
        "digitalSlot": {"value": 0, "setup": {"type": "select", "group": 0, "live": true, "index": 22},
                        "values": {"0": 1, "1": 2, "2": 3, "3": 4}},
        "digitalSingleAddrDirect": {"setup": {"type": "text", "group": 0, "live": true, "index": 23}, "value": 1},
        "invert": {"value": 0, )" + setup("select", 10) + ", " + YES_NO + "},";
    // Leaves the "parameter" object open, so that each expectation can add its protocol and pulse
    // duration and close it. The alternating current and pulse values come without any "setup"
    // here, unlike in the form of a new view.
    const std::string common = std::string(R"("notification": false, "parameter": {
        "subtype": {"setup": {"type": null}, "value": 1},
        "name": {"setup": {"type": "text", "group": 0, "live": false, "index": 1}, "value": "Neue Weiche"},
        "type": {"value": 1}, "state": {"value": 3}, "locked": 0, "plugID": {"value": 0}, "ac": {"value": 0},
        "pulsePercentage": {"value": 50}, "pulseFrequency": {"value": 100}, "poles": {"value": 5},)") +
                               decoderRows;

    // Protocols 4 and 5 differ in one row: DCC hides the pulse duration with a null type, MM
    // offers it as a slider.
    expectForm(formOf(*stored(4), VIEW_TYPE_FULL), std::string("{") + HEADER + ", " + common + R"(
        "digitalProtocol": {"value": 4, "setup": {"type": "select", "group": 0, "live": true, "index": 20},
                            "values": {"4": "DCC", "5": "MM"}},
        "pulseDuration": {"value": 500, "setup": {"type": null}}}})");
    expectForm(formOf(*stored(5), VIEW_TYPE_FULL), std::string("{") + HEADER + ", " + common + R"(
        "digitalProtocol": {"value": 5, "setup": {"type": "select", "group": 0, "live": true, "index": 20},
                            "values": {"4": "DCC", "5": "MM"}},
        "pulseDuration": {"value": 500, )" + setup("slider", 30) + R"(, "min": 20, "max": 10000, "step": 20}}})");
}

TEST(TurnoutViewTest, AlternatingCurrentRowsFollowThePulse)
{
    std::unique_ptr<TurnoutView> view = stored(0, 1);
    Json::Value full = formOf(*view, VIEW_TYPE_FULL);
    expectForm(full["parameter"]["pulseFrequency"],
               "{\"value\": 100, " + setup("slider", 55) + R"(, "min": 2, "max": 500, "step": 1})");
    expectForm(full["parameter"]["pulsePercentage"],
               "{\"value\": 50, " + setup("slider", 60) + R"(, "min": 0, "max": 100, "step": 5})");

    // The lower bound of the frequency follows from the pulse duration: 1000 / 500 = 2 before,
    // 1000 / 250 = 4 now. A change of the duration alone must therefore send the frequency row
    // again. Only the duration carries a value, since the others did not change.
    view->setPar("pulseDuration", 250);
    expectForm(formOf(*view, VIEW_TYPE_UPDATE), std::string("{") + HEADER + ", \"parameter\": {" + NAME_ROW + R"(},
        "pulseDuration": {"value": 250, )" + setup("slider", 30) + R"(, "min": 20, "max": 10000, "step": 20},
        "invert": {)" + setup("select", 10) + ", " + YES_NO + R"(},
        "ac": {)" + setup("select", 50) + ", " + YES_NO + R"(},
        "pulseFrequency": {)" + setup("slider", 55) + R"(, "min": 4, "max": 500, "step": 1},
        "pulsePercentage": {)" + setup("slider", 60) + R"(, "min": 0, "max": 100, "step": 5}}})");
}

TEST(TurnoutViewTest, SwitchingAlternatingCurrentOffRemovesItsRows)
{
    std::unique_ptr<TurnoutView> view = stored(0, 1);
    // The form must name both pulse rows with a null type; leaving them out would not tell the
    // browser that they are gone.
    view->setPar("ac", 0);
    expectForm(formOf(*view, VIEW_TYPE_UPDATE), std::string("{") + HEADER + ", \"parameter\": {" + NAME_ROW + R"(},
        "ac": {"value": 0}, "pulsePercentage": {"setup": {"type": null}},
        "pulseFrequency": {"setup": {"type": null}}}})");
}

TEST(TurnoutViewTest, FrequencyBoundAndConversion)
{
    struct Case {
        int pulseDuration;
        int min;
    };
    // The bound is 1000 / pulseDuration in whole numbers, so 999 and 1000 both give 1. A duration
    // of 0 or less cannot be divided by and gives 500, the upper end of the frequency range.
    for (const Case& c : {Case{500, 2}, Case{20, 50}, Case{250, 4}, Case{999, 1}, Case{1000, 1}, Case{0, 500},
                          Case{-5, 500}}) {
        Json::Value root;
        // The settings can be written without a view or catalogue at hand. The 1 passed here comes
        // back as the group of the row.
        TurnoutView::viewSettings(nullptr, root, VIEW_TYPE_FULL, DECODER_TYPE_UNKNOWN, 1, true, c.pulseDuration);
        EXPECT_EQ(root["parameter"]["pulseFrequency"]["min"], Json::Value(c.min)) << c.pulseDuration;
        EXPECT_EQ(root["parameter"]["pulseFrequency"]["setup"]["group"], Json::Value(1));
    }
    struct Conversion {
        int value;
        int result;
    };
    // Whole-number division of 1000 by the value: 3 gives 333, and 2000 gives 0. Zero and negative
    // values give 0 as well, unlike the bound above, which falls back to 500.
    for (const Conversion& c : {Conversion{500, 2}, Conversion{3, 333}, Conversion{1, 1000}, Conversion{2000, 0},
                                Conversion{0, 0}, Conversion{-4, 0}}) {
        EXPECT_EQ(TurnoutView::calculateFreqOrDuration(c.value), c.result) << c.value;
    }
}

TEST(TurnoutViewTest, CatalogueGivesTheStatesOfTheKind)
{
    TurnoutCatalogue catalogue;
    // The states are read in the order 3, 1 and expected as [1, 3], so the list is sorted and not
    // in reading order. Both rows carry type 1, the type of a new turnout.
    for (int state : {3, 1}) {
        using namespace norvane::railroadcontrol::testrows;
        catalogue.readFromDataset(row({integer("type", 1), integer("state", state)}).get());
    }
    EXPECT_EQ(formOf(*stored(), VIEW_TYPE_FULL, &catalogue)["parameter"]["state"]["values"],
              norvane::testsupport::parsedJson("[1, 3]"));

    // An object of another kind passed as the catalogue costs only the list of states: the
    // mismatch is logged and the rest of the form is still written.
    testviews::PlainView other(OBJECT_TYPE_SIGNAL);
    Json::Value form;
    std::string log = capturedOutput([&] { form = formOf(*stored(), VIEW_TYPE_FULL, &other); });
    EXPECT_TRUE(contains(log, "ERROR dynamic_cast")) << log;
    EXPECT_FALSE(form["parameter"]["state"].isMember("values"));
    EXPECT_TRUE(form["parameter"].isMember("invert"));
}

TEST(TurnoutViewTest, BrowserStateBecomesARequestAndWrongTypesAreSkipped)
{
    std::unique_ptr<TurnoutView> view = stored();
    // The state arrives as text and must be converted to 1. The array and the number given for a
    // name are of the wrong type, and skipping them must not stop "invert" from being taken.
    Json::Value change = request(R"({"state": {"value": "1"}, "pulseDuration": {"value": [3]},
                                     "name": {"value": 7}, "invert": {"value": 1}})");
    capturedOutput([&] { view->unview(change); });
    EXPECT_EQ(view->getValueP("state")->ReqAsInt(), 1);
    EXPECT_EQ(view->getValueP("state")->asInt(), 3);
    EXPECT_EQ(view->getValueP("invert")->ReqAsInt(), 1);
    EXPECT_FALSE(view->getValueP("pulseDuration")->requested());
    EXPECT_FALSE(view->getValueP("name")->requested());
}

// Binds a deployed view to a turnout model for the tests below. The model belongs to the fixture,
// not to the view.
class TurnoutBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = stored();
        // The model has to be set first, because initViewObjectModel() returns -1 on an unbound
        // view. If the assertion fails, the test body does not run.
        view->setViewObjectModel(&model);
        ASSERT_EQ(view->initViewObjectModel(), 0);
    }

    // Members are destroyed in reverse order, so the view goes first and never holds the address
    // of a destroyed model.
    Turnout model;
    std::unique_ptr<TurnoutView> view;
};

TEST_F(TurnoutBindingTest, BindingPassesIdStateAndHardware)
{
    EXPECT_EQ(model.getID(), 21);
    EXPECT_EQ(model.getState(), 3);
    EXPECT_EQ(model.getPulseDuration(), 500);
    EXPECT_EQ(model.getPoles(), 5);
    EXPECT_EQ(model.getPulsePercentage(), 50);
    EXPECT_EQ(model.getPulseFrequency(), 100);
    EXPECT_EQ(model.getType(), 1);
}

TEST_F(TurnoutBindingTest, LockedModelKeepsItsStateButTakesTheHardware)
{
    model.lock(true);
    // The lock was set on the model alone; its event has already reached the view when lock()
    // returns.
    EXPECT_EQ(view->getValueP("locked")->asInt(), 1);
    view->getValueP("state")->request(1);
    view->getValueP("pulseDuration")->request(300);

    // The result is 0 because a state was requested, although the lock kept it from switching. A
    // caller cannot read from it that the turnout moved.
    EXPECT_EQ(view->updateViewObjectModel(), 0);
    EXPECT_EQ(model.getState(), 3);
    EXPECT_EQ(model.getPulseDuration(), 300);
    EXPECT_EQ(view->getValueP("state")->asInt(), 3);
    EXPECT_TRUE(view->getValueP("state")->requested()) << "the caller accepts the requests";
}

TEST_F(TurnoutBindingTest, StateRequestSwitchesTheModelAndComesBack)
{
    view->getValueP("state")->request(1);
    EXPECT_EQ(view->updateViewObjectModel(), 0);
    EXPECT_EQ(model.getState(), 1);
    // Nobody accepted the request here: the current value is 1 because the model reported its new
    // state back.
    EXPECT_EQ(view->getValueP("state")->asInt(), 1);
}

TEST_F(TurnoutBindingTest, WithoutStateRequestTheResultIsMinusOneYetValuesPass)
{
    view->getValueP("invert")->request(1);
    // -1 means only that no state was requested; the other requested values have reached the model
    // all the same.
    EXPECT_EQ(view->updateViewObjectModel(), -1);
    EXPECT_EQ(model.getInvert(), 1);
}

TEST_F(TurnoutBindingTest, ModelEventsSetStateLockAndActive)
{
    // setPar() changes the view but not the model, which stays at 3. The two differ on purpose, so
    // that the event's effect on the view can be seen.
    view->setPar("state", 1);
    model.setType(2);
    EXPECT_EQ(view->getValueP("state")->asInt(), 3) << "a kind change reports the model's state";
    EXPECT_EQ(view->getValueP("subtype")->asInt(), 1);

    view->setPar("active", true);
    model.setActive(false);
    EXPECT_FALSE(view->getValueP("active")->asBool());
    model.lock(true);
    model.lock(false);
    EXPECT_EQ(view->getValueP("locked")->asInt(), 0);
    EXPECT_TRUE(view->getValueP("locked")->undeployed());
}

TEST(TurnoutViewTest, UnboundViewChangesNothing)
{
    TurnoutView view;
    EXPECT_EQ(view.initViewObjectModel(), -1);
    EXPECT_EQ(view.updateViewObjectModel(), -1);
    // Unlike the two calls above, which return -1, this one logs and throws when there is no
    // model.
    std::string log = capturedOutput([&] { EXPECT_ANY_THROW(view.setViewObjectModelParameters(true)); });
    EXPECT_TRUE(contains(log, "NO VIEW OBJECT MODEL")) << log;
}

TEST(TurnoutViewTest, DatabaseCallCarriesTheValuesInOrder)
{
    // The track type is a process-wide setting and not a value of the view, so the test sets it
    // before the statement is built instead of relying on what an earlier test left.
    Settings::getInstance()->setTrackType(TRACK_TYPE_H0);
    std::unique_ptr<TurnoutView> view = stored(5, 1);
    view->setPar("name", "West 'A'");
    view->setPar("elementID", 17);
    view->setPar("locked", 1);
    NewObjectStatement statement = view->buildNewObjectStatement();
    EXPECT_STREQ(statement.procedureName(), "newTurnout");
    // The values are matched to the procedure by position alone, so a new one must take the same
    // place here and there. The name keeps its quotes, and the element id 17 stands twelfth.
    EXPECT_EQ(statement.values(), (std::vector<std::string>{"West 'A'", "1", "4", "3", "0", "500", "5", "0", "5",
                                                            "0", "1", "17", "1", "50", "100"}));
}
