/*
 * Checks the view of a sensor on three sides: the JSON form it writes for the browser, the changes
 * it takes back, and its binding to a SensorSwitch model. Through the binding, values travel both
 * ways: the model notifies the view as its observer, and updateViewObjectModel carries requested
 * values into the model. Tests without a live binding use a plain view, while SensorBindingTest
 * connects one before each test and disconnects it afterwards. Most calls run inside
 * capturedOutput, which also lets a test examine the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/tests/ViewForms.h"
#include "testsupport/CapturedOutput.h"
#include "trackplan/actions/Accessory.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::viewforms;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::railroadcontrol::trackplan::SensorSwitch;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// Runs the shared formOf with its output captured. The namespace qualifier is needed: the bare
// name would find this function again and recurse without end.
Json::Value formOf(SensorSwitchView& view, parameter::view_type_t type)
{
    Json::Value form;
    capturedOutput([&] { form = viewforms::formOf(view, type); });
    return form;
}

} // namespace

TEST(SensorSwitchViewTest, NewViewDefaultsAndFullForm)
{
    SensorSwitchView view;
    struct Default {
        const char* name;
        int value;
    };
    for (const Default& d : {Default{"plugID", 0}, Default{"pressed", 0}, Default{"pulseBreak", 20},
                             Default{"subtype", 1}, Default{"channel", 2}, Default{"state", 1},
                             Default{"direction", 0}, Default{"elementID", 0}}) {
        EXPECT_EQ(view.getValueP(d.name)->asInt(), d.value) << d.name;
    }
    EXPECT_STREQ(view.getValueP("name")->asChar(), "Neuer Sensor");
    EXPECT_TRUE(view.getValueP("active")->asBool());
    EXPECT_FALSE(view.hasViewObjectModel());

    expectForm(formOf(view, VIEW_TYPE_FULL), R"({
        "id": 0, "target": "items", "type": "sensor", "active": 1,
        "parameter": {
            "type": {"value": 1}, "state": {"value": 1},
            "pulseBreak": {"value": 20, "setup": {"type": "slider", "group": 0, "live": true, "index": 10},
                           "min": 20, "max": 2500, "step": 20},
            "name": {"value": "Neuer Sensor", "setup": {"type": "text", "group": 0, "live": false, "index": 2}}}})");
}

// An update form carries only what changed since deployChange. The id is set before that call and
// pulseBreak after it, so pulseBreak appears with 40 but without min, max and step, and the
// unchanged name appears with its setup but no value.
TEST(SensorSwitchViewTest, UpdateViewWritesNoSliderBounds)
{
    SensorSwitchView view;
    view.setPar("id", 5);
    view.deployChange();
    view.setPar("pulseBreak", 40);
    expectForm(formOf(view, VIEW_TYPE_UPDATE), R"({
        "id": 5, "target": "items", "type": "sensor", "active": 1,
        "parameter": {"pulseBreak": {"value": 40},
                      "name": {"setup": {"type": "text", "group": 0, "live": false, "index": 2}}}})");
}

// Setting the model already held succeeds again, while a different one is refused with -1 and
// leaves the first in place. Once cleared, a second clear, an init and an update each return -1,
// because there is no model to work on.
TEST(SensorSwitchViewTest, OneModelAtATime)
{
    SensorSwitchView view;
    SensorSwitch first;
    SensorSwitch second;
    capturedOutput([&] {
        EXPECT_EQ(view.setViewObjectModel(&first), 0);
        EXPECT_EQ(view.setViewObjectModel(&first), 0);
        EXPECT_EQ(view.setViewObjectModel(&second), -1);
    });
    EXPECT_EQ(view.viewObjectModel(), &first);
    EXPECT_EQ(view.clearViewObjectModel(), 0);
    EXPECT_EQ(view.clearViewObjectModel(), -1);
    EXPECT_FALSE(view.hasViewObjectModel());
    EXPECT_EQ(view.initViewObjectModel(), -1);
    EXPECT_EQ(view.updateViewObjectModel(), -1);
}

// Binds a view to a switch sensor for each test. The channel is set before initViewObjectModel so
// that the init can carry it into the sensor, and the view is then registered as observer so that
// later sensor changes reach it.
class SensorBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setPar("channel", 3);
        capturedOutput([&] { ASSERT_EQ(view.setViewObjectModel(&sensor), 0); });
        ASSERT_EQ(view.initViewObjectModel(), 0);
        sensor.registerObserver(&view);
    }

    // As the plan manager disconnects a sensor.
    void TearDown() override
    {
        // The sensor must drop its pointer to the view before the two are parted, or a later
        // change would still be reported to the view.
        sensor.unregisterObserver(&view);
        view.clearViewObjectModel();
    }

    // Pushes the view's requested values into the sensor and expects success.
    void update()
    {
        capturedOutput([&] { EXPECT_EQ(view.updateViewObjectModel(), 0); });
    }

    SensorSwitch sensor{trackplan::SENSOR_TYPE_SWITCH};
    SensorSwitchView view;
};

TEST_F(SensorBindingTest, PassageAndReleaseSetTheState)
{
    EXPECT_EQ(sensor.getChannel(), 1) << "channel 3 is input bit 1";
    // No call on the view is needed here: the sensor notifies its observer, and the state goes
    // from 1 to 3 for a backward passage and back to 1 on release.
    capturedOutput([&] { sensor.setPressed(trackplan::SWITCH_PRESSED_BACKWARD); });
    EXPECT_EQ(view.getValueP("state")->asInt(), 3);
    capturedOutput([&] { sensor.setPressed(trackplan::SWITCH_PRESSED_OFF); });
    EXPECT_EQ(view.getValueP("state")->asInt(), 1);

    capturedOutput([&] { sensor.setActive(false); });
    EXPECT_FALSE(view.getValueP("active")->asBool());
}

TEST_F(SensorBindingTest, BrowserStatePressesTheModelAndOtherValuesAreIgnored)
{
    // Settles the values set so far, so that the requests checked below stem from the browser's
    // change.
    view.deployChange();
    Json::Value change = request(R"({"state": {"value": 3}, "direction": {"value": 1}, "pressed": {"value": 1},
                                     "pulseBreak": {"value": "x"}, "name": {"value": "Ost"}})");
    // Of the five entries only state and name are taken. Direction and pressed are not the
    // browser's to set, and "x" is no number for pulseBreak.
    capturedOutput([&] { view.unview(change); });
    EXPECT_FALSE(view.getValueP("direction")->requested());
    EXPECT_FALSE(view.getValueP("pressed")->requested());
    EXPECT_FALSE(view.getValueP("pulseBreak")->requested());
    EXPECT_STREQ(view.getValueP("name")->ReqAsChar(), "Ost");
    update();
    // State 3 maps back to a backward passage, the reverse of the mapping from model to view.
    EXPECT_EQ(sensor.getPressed(), trackplan::SWITCH_PRESSED_BACKWARD);
}

TEST(SensorSwitchViewTest, KindFollowsTheModelAndForeignObservablesAreRefused)
{
    SensorSwitch reed(trackplan::SENSOR_TYPE_REED);
    SensorSwitchView view;
    capturedOutput([&] { view.setViewObjectModel(&reed); });
    view.initViewObjectModel();
    // A new view has subtype 1, so the 2 comes from the reed model.
    EXPECT_EQ(view.getValueP("subtype")->asInt(), 2);

    trackplan::Accessory lamp;
    // An observable of another class is only logged; the state keeps its default of 1.
    std::string log = capturedOutput([&] { view.processUpdate(&lamp); });
    EXPECT_TRUE(contains(log, "observable is not sensor")) << log;
    EXPECT_EQ(view.getValueP("state")->asInt(), 1);
}

TEST(SensorSwitchViewTest, PlugAndDatabaseCall)
{
    SensorSwitchView view;
    capturedOutput([&] { EXPECT_EQ(view.setPnp(7), 0); });
    EXPECT_EQ(view.getValueP("plugID")->asInt(), 7);
    view.setPar("direction", 1);
    view.setPar("elementID", 12);
    NewObjectStatement statement;
    capturedOutput([&] { statement = view.buildNewObjectStatement(); });
    EXPECT_STREQ(statement.procedureName(), "newSensor");
    // The order counts as well as the content. Here 20 and 2 are the defaults of pulseBreak and
    // channel, 7 is the plug set by setPnp, and 12 is the elementID.
    EXPECT_EQ(statement.values(), (std::vector<std::string>{"Neuer Sensor", "1", "1", "20", "7", "2", "12"}));
}
