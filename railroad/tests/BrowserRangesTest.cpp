// Numbers a browser gives locomotives, waggons, trains, items and plugs:
// a value outside what the object takes is refused with one log line, and
// a train's speed target above its top speed asks for the top speed.
#include <gtest/gtest.h>
#include <json/json.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "railroad/railroadobjects/catalogues/TurnoutCatalogue.h"
#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/LocomotiveView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "railroad/railroadobjects/views/WaggonView.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"

using namespace norvane::railroadcontrol;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// The part of the log line that is the same for the refused parameters; the cases below look for
// it to tell a refusal from a value that was taken.
const char* const REFUSED = "value out of range skipped for";

// A bridge plug on a two-channel power supply module.
std::unique_ptr<RailroadObject> bridgePlug()
{
    std::unique_ptr<trackplan::PlugView> plug(new trackplan::PlugView());
    plug->setParValue("subtype", trackplan::PLUG_TYPE_POWERSUPPLY);
    // Both subtypes have to be in the plug before initPlugType() runs, as the call is given no
    // arguments to tell it the kind of plug.
    plug->setParValue("itemSubtype", 14);
    plug->initPlugType();
    // Hands the plug over to a pointer of the base type, so the bridge plug can stand in the same
    // table as the other objects.
    return std::unique_ptr<RailroadObject>(plug.release());
}

TEST(BrowserRangesTest, ANumberOutsideWhatTheObjectTakesIsRefusedWithOneLogLine)
{
    struct Case {
        // A function and not an object, so that a case starts from a newly built object without
        // requests of an earlier one.
        std::function<std::unique_ptr<RailroadObject>()> make;
        const char* member;    // as the browser names it
        const char* parameter; // the parameter it requests
        // JSON text that is pasted into the request as it stands. 1000 arrives as a number, while
        // \"2000\" with its quotes arrives as a string.
        const char* value;
        bool taken;
    };
    const auto loco = [] { return std::unique_ptr<RailroadObject>(new LocomotiveView()); };
    const auto waggon = [] { return std::unique_ptr<RailroadObject>(new WaggonView()); };
    const auto train = [] { return std::unique_ptr<RailroadObject>(new TrainView()); };
    const auto turnout = [] { return std::unique_ptr<RailroadObject>(new TurnoutView()); };
    const auto signal = [] { return std::unique_ptr<RailroadObject>(new SignalView()); };
    const auto accessory = [] { return std::unique_ptr<RailroadObject>(new AccessoryView()); };
    const auto sensor = [] { return std::unique_ptr<RailroadObject>(new SensorSwitchView()); };
    // Limits are tried from both sides: 1000 is taken for speedIntMax and 1001 is not. The string
    // \"2000\" is refused with the same log line as a number. For speedMax, -0.5 must fail
    // although cutting it to an integer would give 0. Speed steps are a set and no range: 28 and
    // 128 pass, 27 and 100 do not. Locomotives, waggons and trains get their kind as type but
    // request it as subtype, hence the two name columns.
    const Case cases[] = {
        {loco, "speedIntMax", "speedIntMax", "1000", true},
        {loco, "speedIntMax", "speedIntMax", "1001", false},
        {loco, "speedIntMax", "speedIntMax", "-2147483648", false},
        {loco, "speedIntMin", "speedIntMin", "-1", false},
        {loco, "speedIntStart", "speedIntStart", "\"2000\"", false},
        {loco, "speedMax", "speedMax", "-0.5", false},
        {loco, "length", "length", "-1", false},
        {loco, "length", "length", "0", true},
        {loco, "speedSteps", "speedSteps", "28", true},
        {loco, "speedSteps", "speedSteps", "27", false},
        {loco, "type", "subtype", "5", true},
        {loco, "type", "subtype", "4242", false},
        {waggon, "length", "length", "-3", false},
        {waggon, "type", "subtype", "5", true},
        {waggon, "type", "subtype", "1", false},
        {train, "speedIntMax", "speedIntMax", "2147483647", false},
        {train, "speedIntStart", "speedIntStart", "16", true},
        {train, "speedMax", "speedMax", "-1", false},
        {train, "length", "length", "-7", false},
        {train, "speedSteps", "speedSteps", "128", true},
        {train, "speedSteps", "speedSteps", "100", false},
        {train, "type", "subtype", "21", true},
        {train, "type", "subtype", "-3", false},
        {turnout, "subtype", "subtype", "21", true},
        {turnout, "subtype", "subtype", "9999", false},
        {signal, "subtype", "subtype", "51", true},
        {signal, "subtype", "subtype", "-7", false},
        {accessory, "subtype", "subtype", "14", true},
        {accessory, "subtype", "subtype", "10", false},
        {sensor, "state", "state", "3", true},
        {sensor, "state", "state", "2147483647", false},
        {bridgePlug, "subtype", "subtype", "9999", false},
        {bridgePlug, "subtype", "subtype", "0", true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RailroadObject> object = c.make();
        Json::Value request = parsedJson(std::string(R"({"parameter": {")") + c.member + R"(": {"value": )" +
                                         c.value + "}}}");
        const std::string log = capturedOutput([&] { object->unview(request); });
        // Checked from two sides: a taken value is requested without the log line, and a refused
        // one is logged and not requested. A value dropped in silence fails the second check.
        EXPECT_EQ(object->getValueP(c.parameter)->requested(), c.taken) << c.member << " " << c.value << "\n" << log;
        EXPECT_EQ(contains(log, REFUSED), !c.taken) << c.member << " " << c.value << "\n" << log;
    }
}

TEST(BrowserRangesTest, AnItemStateOutsideTheStatesOfItsKindIsRefused)
{
    // The catalogue is one shared instance, so what is loaded here is seen by the turnouts below
    // and would be seen by later tests as well.
    TurnoutCatalogue& catalogue = *TurnoutCatalogue::getInstance();
    // Gives kind 1 the two states 1 and 2 and leaves the other kinds unknown.
    Json::Value states = parsedJson(R"({"elements": [{"type": 1, "values": [1, 2]}]})");
    catalogue.deruvoize(states);
    // 3 lies just past the known states, and the two extremes show that the comparison also holds
    // at the ends of int.
    for (int state : {1, 2, 3, INT_MIN, INT_MAX}) {
        TurnoutView turnout;
        // The kind is set before the message comes in, because the permitted states are looked up
        // by it.
        turnout.setParValue("subtype", 1);
        Json::Value request = parsedJson(R"({"parameter": {"state": {"value": )" + std::to_string(state) + "}}}");
        capturedOutput([&] { turnout.unview(request); });
        EXPECT_EQ(turnout.getValueP("state")->requested(), state == 1 || state == 2) << state;
    }
    // A kind the catalogue does not know keeps any state.
    TurnoutView unknown;
    // Kind 2 has no entry, so there is no list to hold state 4 against and it goes through.
    unknown.setParValue("subtype", 2);
    Json::Value request = parsedJson(R"({"parameter": {"state": {"value": 4}}})");
    capturedOutput([&] { unknown.unview(request); });
    EXPECT_TRUE(unknown.getValueP("state")->requested());
    // Empties the shared catalogue again, so that turnouts in other tests are not measured against
    // these states.
    catalogue.clear();
}

TEST(BrowserRangesTest, ATrainsSpeedTargetAboveItsTopSpeedAsksForTheTopSpeed)
{
    struct Case {
        const char* target;
        double requested;
        bool emergency;
    };
    // A new train has a top speed of 120 here. 60 is kept, 121 and even 1e308 become 120, and the
    // negative target is not refused: it asks for speed 0 together with an emergency stop.
    const Case cases[] = {{"60", 60.0, false}, {"1e308", 120.0, false}, {"121", 120.0, false}, {"-1", 0.0, true}};
    for (const Case& c : cases) {
        TrainView train;
        Json::Value request = parsedJson(std::string(R"({"parameter": {"speed": {"target": )") + c.target + "}}}");
        capturedOutput([&] { train.unview(request); });
        // Reads the requested value, since a message asks for a change and the settled speed is
        // another matter.
        EXPECT_EQ(train.getValueP("speedTarget")->ReqAsDouble(), c.requested) << c.target;
        EXPECT_EQ(train.getValueP("emergencyStop")->requested(), c.emergency) << c.target;
    }
}

} // namespace
