/*
 * Tests how an accessory view turns its parameters into JSON forms, accepts changes from a browser
 * and exchanges values with a bound model. The form tests mostly start from a view whose values
 * are already deployed, change one thing and compare the resulting form with expected JSON text.
 * Other tests cover the rule that the shares of a period add up to at most 100, which side wins
 * when view and model are bound, and the argument list of the database call for a new accessory.
 * Language and track type live in one settings object shared by all these tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/tests/ViewForms.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::viewforms;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::railroadcontrol::trackplan::Accessory;
using norvane::testsupport::capturedOutput;

namespace {

// A stored accessory: its values current and deployed.
std::unique_ptr<AccessoryView> stored(int kind = 11, int protocol = 0)
{
    std::unique_ptr<AccessoryView> view(new AccessoryView());
    view->setPar("id", 44);
    view->setPar("subtype", kind);
    view->setPar("digitalProtocol", protocol);
    // Deploying comes last, so that a later update form holds what the test itself changes and not
    // these three starting values.
    view->deployChange();
    return view;
}

// The form is assigned inside the lambda because capturedOutput returns the text logged during the
// call, not the result of the call.
Json::Value formOf(AccessoryView& view, parameter::view_type_t type)
{
    Json::Value form;
    capturedOutput([&] { form = viewforms::formOf(view, type); });
    return form;
}

// Bare members without the outer braces, so that a test can add its own "parameter" object behind
// them. The id 44 is the one stored() sets.
const char* const HEADER = R"("id": 44, "target": "items", "type": "accessory", "active": 0)";
// The "name" object is left open: the text that follows must begin with its closing brace.
const char* const NAME_ROW = R"("name": {"setup": {"type": "text", "group": 0, "live": false, "index": 1})";

// Builds the inside of a slider row without its outer braces, so that a caller can put a "value"
// in front. The limits are passed as text to reach the JSON exactly as written: "0.1" stays 0.1,
// where std::to_string would make it 0.100000.
std::string slider(int group, int index, const char* min, const char* max, const char* step)
{
    return R"("setup": {"type": "slider", "group": )" + std::to_string(group) + R"(, "live": true, "index": )" +
           std::to_string(index) + R"(}, "min": )" + min + R"(, "max": )" + max + R"(, "step": )" + step;
}

// A row is withdrawn by a setup whose type is null. The isMember test is needed because reading an
// absent key from a const Json::Value also yields null, so a row that was never written would
// otherwise count as removed.
bool removed(const Json::Value& form, const char* row)
{
    const Json::Value& setup = form["parameter"][row]["setup"];
    return setup.isMember("type") && setup["type"].isNull();
}

// Sets the language for one scope and puts the former one back in the destructor, so the change
// does not reach tests that expect the German texts, even when a scope is left early. The former
// language is read in the initializer list, before the constructor body overwrites it.
class LanguageGuard {
public:
    explicit LanguageGuard(const char* language) : before__(Settings::getInstance()->getLanguage())
    {
        Settings::getInstance()->setLanguage(language);
    }
    ~LanguageGuard() { Settings::getInstance()->setLanguage(before__); }

private:
    std::string before__;
};

} // namespace

// A new view has id 0, kind 11 and mode 0. The rows of the periodic mode still carry their values
// but have a null setup type, while voltage, pwm and pulseDuration, which this kind does not show,
// carry no value at all. The German texts depend on the language setting not being "en".
TEST(AccessoryViewTest, NewViewFullForm)
{
    AccessoryView view;
    expectForm(formOf(view, VIEW_TYPE_FULL), R"({
        "id": 0, "target": "items", "type": "accessory", "active": 0, "notification": false,
        "parameter": {
            "subtype": {"setup": {"type": null}, "value": 11},
            "name": {"setup": {"type": "text", "group": 0, "live": false, "index": 1}, "value": "Neues Zubehör"},
            "state": {"value": 0}, "type": {"value": 11}, "speed": {"value": 100.0}, "channel": {"value": 1},
            "current": {"value": 2, )" + slider(0, 20, "0", "100", "2") + R"(},
            "mode": {"value": 0, "setup": {"type": "select", "group": 1, "live": true, "index": 10},
                     "values": {"0": "Einmalig", "1": "Periodisch"}},
            "brightness": {"value": 100, )" + slider(1, 11, "0", "100", "1") + R"(},
            "fadeUpOnce": {"value": 0.0, )" + slider(1, 12, "0", "30", "0.1") + R"(},
            "fadeDownOnce": {"value": 0.0, )" + slider(1, 13, "0", "30", "0.1") + R"(},
            "brightnessUpper": {"value": 100, "setup": {"type": null}},
            "brightnessLower": {"value": 0, "setup": {"type": null}},
            "fadeUpPer": {"value": 0, "setup": {"type": null}},
            "fadeDownPer": {"value": 0, "setup": {"type": null}},
            "period": {"value": 1.0, "setup": {"type": null}},
            "pulse": {"value": 50, "setup": {"type": null}},
            "voltage": {"setup": {"type": null}}, "pwm": {"setup": {"type": null}},
            "pulseDuration": {"setup": {"type": null}}}})");
}

// Only the exact text "en" selects English. "EN" and the empty text both end up with the German
// labels, so the comparison is case sensitive and German is the fallback.
TEST(AccessoryViewTest, ModeLabelsFollowTheLanguage)
{
    struct Case {
        const char* language;
        const char* once;
        const char* periodic;
    };
    for (const Case& c : {Case{"en", "Once", "Periodically"}, Case{"de", "Einmalig", "Periodisch"},
                          Case{"EN", "Einmalig", "Periodisch"}, Case{"", "Einmalig", "Periodisch"}}) {
        LanguageGuard language(c.language);
        Json::Value root;
        AccessoryView::viewModeSettings(nullptr, root);
        EXPECT_EQ(root["parameter"]["mode"]["values"]["0"], Json::Value(c.once)) << c.language;
        EXPECT_EQ(root["parameter"]["mode"]["values"]["1"], Json::Value(c.periodic)) << c.language;
    }
}

// Switching the mode after deployment must send more than the mode itself: the three rows for a
// single run are withdrawn and six period rows take over. Both sets use the same places, for
// example index 11 holds brightness in one mode and brightnessUpper in the other. The period rows
// come without a "value", since only their setup has changed.
TEST(AccessoryViewTest, PeriodicModeShowsThePeriodRows)
{
    std::unique_ptr<AccessoryView> view = stored();
    view->setPar("mode", 1);
    Json::Value form = formOf(*view, VIEW_TYPE_UPDATE);
    expectForm(form, std::string("{") + HEADER + ", \"parameter\": {" + NAME_ROW + R"(},
        "mode": {"value": 1, "setup": {"type": "select", "group": 1, "live": true, "index": 10},
                 "values": {"0": "Einmalig", "1": "Periodisch"}},
        "fadeUpOnce": {"setup": {"type": null}}, "fadeDownOnce": {"setup": {"type": null}},
        "brightness": {"setup": {"type": null}},
        "brightnessUpper": {)" + slider(1, 11, "0", "100", "1") + R"(},
        "brightnessLower": {)" + slider(1, 12, "0", "100", "1") + R"(},
        "period": {)" + slider(1, 13, "0.1", "30", "0.1") + R"(},
        "fadeUpPer": {)" + slider(1, 14, "0", "100", "1") + R"(},
        "pulse": {)" + slider(1, 15, "0", "100", "1") + R"(},
        "fadeDownPer": {)" + slider(1, 16, "0", "100", "1") + "}}}");
}

// For kind 11 the slider ends at 100 with step 2, for kind 12 at 320 with step 10. The update
// carries just these two members, because minimum, group and index stay the same, and "type"
// follows the new "subtype".
TEST(AccessoryViewTest, KindChangeAdjustsTheCurrentSlider)
{
    std::unique_ptr<AccessoryView> view = stored(11);
    view->setPar("subtype", 12);
    Json::Value form = formOf(*view, VIEW_TYPE_UPDATE);
    EXPECT_EQ(form["parameter"]["current"], norvane::testsupport::parsedJson(R"({"max": 320, "step": 10})"));
    EXPECT_EQ(form["parameter"]["type"]["value"], Json::Value(12));
    EXPECT_FALSE(form.isMember("notification"));
}

// The same kind 14 is built with two protocols: with 4 the pulse duration row is withdrawn, with 5
// it is a slider from 20 to 10000 with the value 500. The other rows checked here do not depend on
// the protocol.
TEST(AccessoryViewTest, UncouplingTrackByDecoder)
{
    // The temporary pointer returned by stored() lives until the end of the full expression, so
    // the view exists for as long as formOf uses it.
    Json::Value dcc = formOf(*stored(14, 4), VIEW_TYPE_FULL);
    EXPECT_TRUE(removed(dcc, "pulseDuration"));
    Json::Value mm = formOf(*stored(14, 5), VIEW_TYPE_FULL);
    expectForm(mm["parameter"]["pulseDuration"], R"({"value": 500, )" + slider(0, 30, "20", "10000", "20") + "}");
    for (const Json::Value* form : {&dcc, &mm}) {
        for (const char* row : {"current", "channel", "mode", "voltage", "pwm", "pulse"}) {
            EXPECT_TRUE(removed(*form, row)) << row;
        }
        EXPECT_EQ((*form)["parameter"]["digitalSlot"]["setup"]["index"], Json::Value(22));
    }
}

// The group passed in moves the voltage row only: pwm is expected in group 1 at index 11 for both
// values.
TEST(AccessoryViewTest, MotorRowsAndTheirGroups)
{
    for (int setupGroup : {0, 1}) {
        Json::Value root;
        AccessoryView::viewSettings(nullptr, 13, DECODER_TYPE_UNKNOWN, root, VIEW_TYPE_FULL, setupGroup);
        std::string group = std::to_string(setupGroup);
        expectForm(root["parameter"]["pwm"], "{" + slider(1, 11, "0", "1000", "1") + "}");
        expectForm(root["parameter"]["voltage"], "{" + slider(setupGroup, 21, "8", "24", "1") + "}");
        EXPECT_TRUE(removed(root, "current"));
        EXPECT_TRUE(removed(root, "pulseDuration"));
    }
    // With these arguments an update writes nothing, not even an empty "parameter" object, so the
    // root stays null.
    Json::Value none;
    AccessoryView::viewSettings(nullptr, 13, DECODER_TYPE_UNKNOWN, none, VIEW_TYPE_UPDATE, 0);
    EXPECT_TRUE(none.isNull());
}

// The value comes first, then the second share, and the first share gets what is left of 100. With
// 60, 30 and 50 there is room for 40, so the second drops to 40 and the first to 0. With 60, 50
// and 30 the second fits and the first keeps 10. A negative value counts as 0: -20, 60 and 50 end
// as 50 and 50. In the INT_MAX case, adding the shares as plain int would overflow.
TEST(AccessoryViewTest, PeriodRule)
{
    struct Case {
        int value;
        int first;
        int second;
        int firstAfter;
        int secondAfter;
    };
    const Case cases[] = {
        {40, 30, 20, 30, 20}, {60, 30, 50, 0, 40}, {60, 50, 30, 10, 30}, {80, 0, 50, 0, 20},
        // A share beyond the period counts as the whole period: nothing goes below 0.
        {150, 30, 50, 0, 0},  {100, 0, 70, 0, 0},  {-20, 60, 50, 50, 50},
        // Stored values at the top of int still leave at most the period.
        {0, INT_MAX, INT_MAX, 0, 100},
    };
    for (const Case& c : cases) {
        AccessoryView view;
        parameter::IProp* first = view.getValueP("fadeDownPer");
        parameter::IProp* second = view.getValueP("pulse");
        first->set(c.first);
        second->set(c.second);
        AccessoryView::limitPeriodValues(c.value, first, second);
        EXPECT_EQ(first->asInt(), c.firstAfter) << c.value << " " << c.first << " " << c.second;
        EXPECT_EQ(second->asInt(), c.secondAfter) << c.value << " " << c.first << " " << c.second;
    }
}

// The text "60" is accepted as a number and becomes a request, whereas the other two shares are
// changed at once: 60 leaves 40, so pulse falls from 50 to 40 and fadeDownPer from 30 to 0. A bool
// for brightness and a number for the name produce no request.
TEST(AccessoryViewTest, BrowserShareKeepsThePeriodAndWrongTypesAreSkipped)
{
    std::unique_ptr<AccessoryView> view = stored();
    view->setPar("fadeDownPer", 30);
    view->setPar("pulse", 50);
    // Deployed here so that the undeployed pulse at the end can only stem from the browser's
    // change.
    view->deployChange();
    Json::Value change = request(R"({"fadeUpPer": {"value": "60"}, "brightness": {"value": true},
                                     "name": {"value": 3}})");
    capturedOutput([&] { view->unview(change); });
    EXPECT_EQ(view->getValueP("fadeUpPer")->ReqAsInt(), 60);
    EXPECT_EQ(view->getValueP("fadeDownPer")->asInt(), 0);
    EXPECT_EQ(view->getValueP("pulse")->asInt(), 40);
    EXPECT_TRUE(view->getValueP("pulse")->undeployed());
    EXPECT_FALSE(view->getValueP("brightness")->requested());
    EXPECT_FALSE(view->getValueP("name")->requested());
}

// Shares are pulled into the range 0 to 100 and still requested, so 500 becomes 100 and -40
// becomes 0. Amounts below 0 are dropped with a log entry instead, while 0 itself is a valid
// amount.
TEST(AccessoryViewTest, SharesAreLimitedToAPeriodAndNegativeAmountsRefused)
{
    struct Case {
        const char* change;
        const char* name;
        bool requested;
        // Compared only when a request is expected; in the refused cases the 0 has no meaning.
        int value;
    };
    const Case cases[] = {
        {R"({"fadeUpPer": {"value": 500}})", "fadeUpPer", true, 100},
        {R"({"fadeDownPer": {"value": 130}})", "fadeDownPer", true, 100},
        {R"({"pulse": {"value": -40}})", "pulse", true, 0},
        {R"({"pulse": {"value": 100}})", "pulse", true, 100},
        {R"({"current": {"value": -1}})", "current", false, 0},
        {R"({"brightness": {"value": -3}})", "brightness", false, 0},
        {R"({"brightnessUpper": {"value": -3}})", "brightnessUpper", false, 0},
        {R"({"pulseDuration": {"value": -500}})", "pulseDuration", false, 0},
        {R"({"period": {"value": -1.5}})", "period", false, 0},
        {R"({"current": {"value": 0}})", "current", true, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<AccessoryView> view = stored();
        Json::Value change = request(c.change);
        std::string log = capturedOutput([&] { view->unview(change); });
        EXPECT_EQ(view->getValueP(c.name)->requested(), c.requested) << c.change;
        if (c.requested) {
            EXPECT_EQ(view->getValueP(c.name)->ReqAsInt(), c.value) << c.change;
        } else {
            EXPECT_NE(log.find("negative value skipped for"), std::string::npos) << log;
        }
    }
}

// Binds a view of kind 11 to a model of the motor type on purpose, so that the tests can tell
// which side's value survives. The model must be set before initViewObjectModel is called, and its
// active flag is raised before both.
class AccessoryBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setActive(true);
        view = stored(11);
        view->setPar("voltage", 16);
        view->setPar("period", 2.5);
        ASSERT_EQ(view->setViewObjectModel(&model), 0);
        ASSERT_EQ(view->initViewObjectModel(), 0);
    }

    // Declared before the view and therefore destroyed after it, so the view never outlives the
    // model it points to.
    Accessory model{trackplan::ACCESSORY_TYPE_MOTOR};
    std::unique_ptr<AccessoryView> view;
};

// Kind and active flag travel from the model to the view, turning 11 into 13. Id, voltage, period
// and speed travel the other way.
TEST_F(AccessoryBindingTest, BindingFollowsTheModelsKindAndActiveFlag)
{
    EXPECT_EQ(view->getValueP("subtype")->asInt(), 13);
    EXPECT_EQ(model.getType(), 13);
    EXPECT_TRUE(view->getValueP("active")->asBool());
    EXPECT_EQ(model.getID(), 44);
    EXPECT_EQ(model.getVoltage(), 16);
    EXPECT_DOUBLE_EQ(model.getPeriod(), 2.5);
    EXPECT_EQ(model.getSpeed(), 100);
}

// The model's current is changed behind the view's back. Since no current was requested, the
// update must leave the 500 alone rather than write the view's own value over it. A requested
// brightness also becomes the view's current value.
TEST_F(AccessoryBindingTest, UpdatePassesRequestedValuesOnly)
{
    model.setCurrent(500);
    view->getValueP("brightness")->request(70);
    view->getValueP("state")->request(2);
    capturedOutput([&] { EXPECT_EQ(view->updateViewObjectModel(), 0); });
    EXPECT_EQ(model.getBrightness(), 70);
    EXPECT_EQ(model.getState(), 2);
    EXPECT_EQ(model.getCurrent(), 500);
    EXPECT_EQ(view->getValueP("brightness")->asInt(), 70);
}

// An update that names another accessory does not touch the flag: set to true by hand, it is still
// true after the second call.
TEST_F(AccessoryBindingTest, ActiveFlagComesBackFromTheModelOnly)
{
    Accessory other;
    capturedOutput([&] {
        model.setActive(false);
        view->processUpdate(&other);
    });
    EXPECT_FALSE(view->getValueP("active")->asBool());
    view->setPar("active", true);
    capturedOutput([&] { view->processUpdate(&other); });
    EXPECT_TRUE(view->getValueP("active")->asBool());
}

// Without a model, initializing and updating count as success, but creating one fails with -1.
TEST(AccessoryViewTest, UnboundViewAndDatabaseCall)
{
    AccessoryView unbound;
    EXPECT_EQ(unbound.initViewObjectModel(), 0);
    capturedOutput([&] { EXPECT_EQ(unbound.updateViewObjectModel(), 0); });
    EXPECT_EQ(unbound.createViewObjectModel(), -1);

    Settings::getInstance()->setTrackType(TRACK_TYPE_N);
    std::unique_ptr<AccessoryView> view = stored(12, 0);
    view->setPar("name", "Lampe 'C'");
    view->setPar("fadeUpOnce", 1.5);
    view->setPar("speed", 42.7);
    // No 9 appears in the expected arguments, so this parameter is not part of the call, unlike
    // elementID with its 6.
    view->setPar("rgb-red", 9);
    view->setPar("elementID", 6);
    NewObjectStatement statement = view->buildNewObjectStatement();
    EXPECT_STREQ(statement.procedureName(), "newAccessory");
    // The order of the values is the order of the procedure's arguments. Each is passed as text:
    // the quotes in the name stay as they are, 1.5 keeps its fraction, and the speed 42.7 is cut
    // to 42.
    EXPECT_EQ(statement.values(),
              (std::vector<std::string>{"Lampe 'C'", "12", "2", "0", "2", "100", "100", "0", "0", "1.5", "0", "0", "0",
                                        "1", "50", "1", "42", "0", "0", "1", "6", "10", "0", "500"}));
}
