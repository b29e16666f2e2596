/*
 * Tests the power supply view in its four directions: what it writes to the browser, what it takes
 * from there, how it exchanges values with the PowerSupply model, and how it is stored in the
 * database. A view is bound with setViewObjectModel and then filled into the model with
 * initViewObjectModel; from then on requests go to the model and the model's events come back as
 * values. The form also depends on the layout held in the global Settings, which the fixture
 * resets around each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/tests/ViewDatabaseTest.h"
#include "railroad/tests/ViewForms.h"
#include "template/Settings.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::railroadcontrol::trackplan::PowerSupply;

namespace {

// The numeric values that have to be 0 in a new view. active and type are numbers too, but start
// with other values and are checked separately.
const char* const NUMBERS[] = {"occupied",
                               "channel",
                               "voltage",
                               "invert",
                               "digitalFormat",
                               "plugID",
                               "terminalLoop",
                               "putOnBlock",
                               "elementID",
                               "inIsolatorIdIfDirectionPositive",
                               "outIsolatorIdIfDirectionPositive",
                               "startCalibration"};

// Settings is one shared instance, so a layout set by a test would outlast it. The default is
// therefore set both before and after each test.
class PowerSupplyViewTest : public ::testing::Test {
protected:
    void SetUp() override { setLayout(false, false, TRACK_TYPE_H0); }
    void TearDown() override { setLayout(false, false, TRACK_TYPE_H0); }

    static void setLayout(bool pureDigital, bool middleRail, track_type_t trackType)
    {
        Settings* settings = Settings::getInstance();
        settings->setPureDigital(pureDigital);
        settings->setMiddleRail(middleRail);
        settings->setTrackType(trackType);
    }

    static int intOf(PowerSupplyView& view, const char* name) { return view.getValueP(name)->asInt(); }

    PowerSupplyView view;
};

TEST_F(PowerSupplyViewTest, NewViewHasItsDefaults)
{
    EXPECT_EQ(intOf(view, "type"), OBJECT_TYPE_POWERSUPPLY);
    EXPECT_STREQ(view.getValueP("name")->asChar(), "Gleisstrom");
    EXPECT_EQ(intOf(view, "active"), 1);
    for (const char* name : NUMBERS) {
        EXPECT_EQ(intOf(view, name), 0) << name;
    }
}

TEST_F(PowerSupplyViewTest, OccupancyIsWrittenInFullViewsAndWhenChanged)
{
    Json::Value full;
    EXPECT_EQ(view.view(full, VIEW_TYPE_FULL, nullptr), 12);
    EXPECT_EQ(full["parameter"]["type"]["value"], "power");
    EXPECT_EQ(full["parameter"]["state"]["values"].size(), 2u);

    // A new view counts its values as undeployed. Deploying them first makes the update below
    // silent, so that what follows shows changes of occupied and nothing else.
    view.deployChange();
    Json::Value unchanged;
    EXPECT_EQ(view.view(unchanged, VIEW_TYPE_UPDATE, nullptr), 0);
    EXPECT_FALSE(unchanged["parameter"].isMember("state"));
    EXPECT_FALSE(unchanged["parameter"].isMember("states"));

    // Maps one occupied value to the two fields in the browser: 4 appears as state 4, 5 appears as
    // shortCircuit 5 with state 0, and both 2 and 3 leave the two at 0.
    struct Shown {
        int occupied;
        int state;
        int shortCircuit;
    };
    for (const Shown& shown : {Shown{2, 0, 0}, Shown{3, 0, 0}, Shown{4, 4, 0}, Shown{5, 0, 5}}) {
        view.setPar("occupied", shown.occupied);
        Json::Value update;
        EXPECT_EQ(view.view(update, VIEW_TYPE_UPDATE, nullptr), 12) << shown.occupied;
        EXPECT_EQ(update["parameter"]["state"]["value"], shown.state) << shown.occupied;
        EXPECT_EQ(update["parameter"]["states"]["shortCircuit"]["value"], shown.shortCircuit) << shown.occupied;
        // Ends the round, so the next update is caused by the next value of occupied and not by
        // this one.
        view.deployChange();
    }
}

TEST_F(PowerSupplyViewTest, SettingsFollowTheLayout)
{
    struct Layout {
        bool pureDigital;
        bool middleRail;
        track_type_t trackType;
        std::set<std::string> fields;
    };
    // putOnBlock appears in the two pure digital rows, terminalLoop in the one that also lacks a
    // middle rail, and startCalibration with a middle rail when the layout is not pure digital.
    // invert is there in each row. The track type stays the same, so it plays no part in the
    // differences.
    const Layout layouts[] = {
        {true, true, TRACK_TYPE_H0, {"invert", "putOnBlock"}},
        {true, false, TRACK_TYPE_H0, {"invert", "terminalLoop", "putOnBlock"}},
        {false, true, TRACK_TYPE_H0, {"invert", "startCalibration"}},
        {false, false, TRACK_TYPE_H0, {"invert"}},
    };
    for (const Layout& layout : layouts) {
        setLayout(layout.pureDigital, layout.middleRail, layout.trackType);
        Json::Value form = viewforms::formOf(view, VIEW_TYPE_FULL);
        std::set<std::string> offered;
        for (const std::string& name : form["parameter"].getMemberNames()) {
            // A field counts as offered when it comes with a set of values. state and states are
            // left out, because they show the occupancy and are not settings.
            if (form["parameter"][name].isMember("values") && name != "state" && name != "states") {
                offered.insert(name);
            }
        }
        EXPECT_EQ(offered, layout.fields) << layout.pureDigital << layout.middleRail;
        EXPECT_FALSE(form["parameter"].isMember("connectedPlug"));

        Json::Value update;
        PowerSupplyView::viewSettings(&view, update, VIEW_TYPE_UPDATE, 0);
        // Settings belong to the full form; for an update the function leaves the root untouched,
        // hence still null.
        EXPECT_TRUE(update.isNull());
    }
}

TEST_F(PowerSupplyViewTest, BrowserOccupancyBecomesARequest)
{
    struct Case {
        const char* parameters;
        bool requested;
        int occupied;
    };
    // The text "5" is read as the number 5. When both fields are usable, state wins: 4 is
    // requested although shortCircuit says 5. A state that is no number and a states that is no
    // object are ignored without an error, since unview returns 0 for each row.
    const Case cases[] = {
        {R"({"states": {"shortCircuit": {"value": "5"}}})", true, 5},
        {R"({"states": {"def": {"value": 1}, "shortCircuit": {"value": 5}}, "state": {"value": 4}})", true, 4},
        {R"({"state": {"value": "free"}})", false, 0},
        {R"({"states": 7})", false, 0},
        {R"({})", false, 0},
    };
    for (const Case& c : cases) {
        PowerSupplyView fresh;
        Json::Value request = viewforms::request(c.parameters);
        EXPECT_EQ(fresh.unview(request), 0);
        parameter::IProp* occupied = fresh.getValueP("occupied");
        EXPECT_EQ(occupied->requested(), c.requested) << c.parameters;
        // Without a request this reads as the current value, which is 0 in a new view.
        EXPECT_EQ(occupied->ReqAsInt(), c.occupied) << c.parameters;
    }
}

TEST_F(PowerSupplyViewTest, BindingHandsEverySettingToTheModel)
{
    PowerSupply supply;
    // Without a model there is nothing to fill, so the call reports -1; the same call after the
    // binding returns 0.
    EXPECT_EQ(view.initViewObjectModel(), -1);
    view.setPar("voltage", 14);
    view.setPar("invert", 1);
    view.setPar("putOnBlock", 1);
    view.setPar("digitalFormat", 2);
    view.setPar("channel", 2);
    view.setPar("occupied", 3);
    view.setPar("inIsolatorIdIfDirectionPositive", 41);
    view.setPar("outIsolatorIdIfDirectionPositive", 42);
    ASSERT_EQ(view.setViewObjectModel(&supply), 0);
    EXPECT_EQ(view.initViewObjectModel(), 0);

    // Comes from the view's default of 1, as the test does not set active.
    EXPECT_TRUE(supply.getActive());
    EXPECT_EQ(supply.getVoltage(), 14);
    EXPECT_EQ(supply.getInvert(), 1);
    EXPECT_EQ(supply.getPutOnBlock(), 1);
    EXPECT_EQ(supply.getDigitalProtocol(), 2);
    EXPECT_EQ(supply.getChannel(), 2);
    // The occupied value 3 set above corresponds to high consumption in the model.
    EXPECT_EQ(supply.getConsumptionState(), trackplan::POWER_SUPPLY_CONSUMPTION_HIGH);
    EXPECT_EQ(supply.getInIsolatorIdIfDirectionPositive(), 41);
    EXPECT_EQ(supply.getOutIsolatorIdIfDirectionPositive(), 42);
    EXPECT_EQ(supply.getObserver()->count(&view), 1u);
    // The model is a local object while the view belongs to the fixture and lives longer, so the
    // binding has to end here, before the model is destroyed.
    EXPECT_EQ(view.clearViewObjectModel(), 0);
    EXPECT_TRUE(supply.getObserver()->empty());
}

TEST_F(PowerSupplyViewTest, RequestsReachTheModelAndEventsComeBack)
{
    PowerSupply supply;
    EXPECT_EQ(view.updateViewObjectModel(), -1);
    view.setViewObjectModel(&supply);
    view.initViewObjectModel();

    view.getValueP("terminalLoop")->request(1);
    view.getValueP("occupied")->request(5);
    view.getValueP("outIsolatorIdIfDirectionPositive")->request(7);
    // The call returns -1 for this mix of requests, yet terminalLoop and the isolator id have
    // reached the model and are marked undeployed in the view. The request for occupied leaves no
    // such mark: that value is reported by the model, as the events below show.
    EXPECT_EQ(view.updateViewObjectModel(), -1);
    EXPECT_EQ(supply.getTerminalLoop(), 1);
    EXPECT_EQ(supply.getOutIsolatorIdIfDirectionPositive(), 7);
    EXPECT_TRUE(view.getValueP("terminalLoop")->undeployed());
    EXPECT_FALSE(view.getValueP("occupied")->undeployed());

    // From here the model changes first and the view follows without an update call. No
    // consumption arrives as occupied 1.
    supply.setConsumptionState(trackplan::POWER_SUPPLY_CONSUMPTION_NONE);
    EXPECT_EQ(intOf(view, "occupied"), 1);
    supply.setActive(false);
    EXPECT_EQ(intOf(view, "active"), 0);
    // One call on the model changes two values of the view, so both have to be checked.
    supply.setInAndOutIsolatorIdIfDirectionPositive(3, 4);
    EXPECT_EQ(intOf(view, "inIsolatorIdIfDirectionPositive"), 3);
    // The view outlives the local model, so it is unbound at the end of this line; otherwise it
    // would keep pointing to a destroyed object.
    EXPECT_EQ(intOf(view, "outIsolatorIdIfDirectionPositive"), 4);    view.clearViewObjectModel();
}

TEST_F(PowerSupplyViewTest, DestroyedViewLeavesTheModel)
{
    PowerSupply supply;
    {
        // The inner scope destroys the bound view while the model is still alive. Its destructor
        // has to take it off the observer list, or the state change after the scope would notify
        // an object that no longer exists.
        PowerSupplyView bound;
        bound.setViewObjectModel(&supply);
        bound.initViewObjectModel();
    }
    EXPECT_TRUE(supply.getObserver()->empty());
    supply.setConsumptionState(trackplan::POWER_SUPPLY_CONSUMPTION_HIGH);
}

TEST_F(PowerSupplyViewTest, DatabaseCallBindsTheValuesInOrder)
{
    view.setPar("plugID", 11);
    view.setPar("elementID", 12);
    view.setPar("name", "O'Brien");
    view.setPar("channel", 2);
    NewObjectStatement statement = view.buildNewObjectStatement();
    EXPECT_EQ(statement.text(), "newPowersupply(?,?,?,?,?,?,?,?)");
    // plugID, elementID and name come first and channel last, with three untouched settings at 0
    // between them. The apostrophe in the name appears unchanged, because values are bound to
    // placeholders and not written into the text of the call.
    EXPECT_EQ(statement.values(), (std::vector<std::string>{"11", "12", "O'Brien", "0", "0", "0", "2"}));
}

using PowerSupplyDatabaseTest = testviews::ViewDatabaseTest;

TEST_F(PowerSupplyDatabaseTest, RowReadsBackEqualAndIsRemoved)
{
    PowerSupplyView created;
    // The quote and the SQL after it must come back as plain text. Were the name pasted into the
    // statement, the row would not read back equal.
    created.setPar("name", "Nord'; DROP TABLE powersupplies; --");
    created.setPar("plugID", 5);
    created.setPar("elementID", 6);
    created.setPar("invert", 1);
    created.setPar("terminalLoop", 1);
    created.setPar("putOnBlock", 1);
    created.setPar("channel", 2);
    roundTrip(created, "v_powersupplies", "removePowerSupply", 8);
    // Type 8 must be registered with its view exactly once, so that a missing and a doubled entry
    // both fail.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM elementTables WHERE type = 8 AND viewName = 'v_powersupplies'"), 1);
}

} // namespace
