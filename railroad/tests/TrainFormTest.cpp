/*
 * Checks the JSON form by which a train view shows itself to a browser and takes changes back.
 * view() writes a full, reply or update form, and unview() turns the fields it accepts into
 * requested values, which the tests read through the ReqAs calls and requested(). Most tests
 * settle the view first, so that later changes stand out from the starting values. Refused fields
 * show up as log text and as values that stay unrequested.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/TrainView.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_REPLY;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// The check is an EXPECT because a gtest ASSERT returns without a value and cannot stand in a
// function that returns one.
Json::Value formOf(TrainView& view, parameter::view_type_t type)
{
    Json::Value form;
    EXPECT_EQ(view.view(form, type, nullptr), 0);
    return form;
}

// Afterwards nothing is requested, and an update form carries just the values set later. Accepting
// comes first, so that what was requested is part of what gets deployed.
void settle(TrainView& view)
{
    view.acceptChange();
    view.deployChange();
}

// Applies a browser form; the log it wrote.
std::string applyForm(TrainView& view, const std::string& text)
{
    // unview has to return 0 even for a form of the wrong shape, such as an array, so a refusal is
    // seen in the log and not in the result.
    Json::Value form = parsedJson(text);
    return capturedOutput([&] { EXPECT_EQ(view.unview(form), 0); });
}

} // namespace

TEST(TrainFormTest, FullFormOfANewTrain)
{
    TrainView view;
    // The whole form is compared, so an added or a dropped key fails the test. Types count too:
    // 20.0 is a real, the direction 0 an integer and the getAddress value "0" a text.
    EXPECT_EQ(formOf(view, VIEW_TYPE_FULL), parsedJson(R"({
        "active": 0, "id": 0, "target": "items", "type": "train",
        "parameter": {
            "direction": 0,
            "getAddress": {"setup": {"group": 1, "index": 10, "live": true, "type": "select"}, "value": "0",
                           "values": {"0": "Nein", "1": "Ja"}},
            "items": [], "layer": 0,
            "maxAcceleration": {"max": 100, "min": 0, "step": 0.1, "value": 20.0,
                                "setup": {"group": 1, "index": 15, "live": false, "type": "slider"}},
            "maxDeceleration": {"max": 100, "min": 0, "step": 0.1, "value": 20.0,
                                "setup": {"group": 1, "index": 20, "live": false, "type": "slider"}},
            "name": {"setup": {"group": 0, "index": 5, "live": false, "type": "text"}, "value": "Neuer Zug"},
            "next": {"signals": [0], "turnouts": [0]},
            "speed": {"limit": 120.0, "max": 120.0, "target": 0.0, "unit": "km/h", "value": 0.0},
            "speedMax": {"value": 120.0},
            "states": {"00displace": {"icon": "displace", "value": false, "values": [1]},
                       "01shunt": {"icon": "shunt", "value": false, "values": [0, 1]}},
            "statusTrainCali": {"setup": {"group": 1, "index": 1, "live": true, "type": "select"}, "value": "0",
                                "values": {"1": "sel_statTrainCal_B"}},
            "type": {"setup": {"group": 1, "index": 25, "live": true, "type": "select"}, "value": 1,
                     "values": {"11": "Dampf", "21": "Diesel 1", "22": "Diesel 2", "23": "Diesel 3",
                                "24": "Diesel 4", "25": "Triebwagen", "26": "Regio-Zug", "27": "S-Bahn 1",
                                "31": "S-Bahn 2", "32": "Schnellzug/ICE", "33": "Nahverkehrszug",
                                "34": "Güterzug"}},
            "x1": 0, "x2": 0.5, "y1": 0, "y2": 0.5
        }})"));
}

TEST(TrainFormTest, FunctionKeysWithIconsAreShown)
{
    TrainView view;
    // The mask 5 has bits 0 and 2 set and so enables keys 1 and 3. Keys are counted from 1 when
    // they are named but from 0 in the form, where they appear as F00 and F02.
    view.setEnabledFunctions(5);
    // Bit 2 marks key 3, which is why F02 offers the single value 1 below while F00 offers 0 and
    // 1.
    view.setSwitchFunctions(4);
    view.setTrainFunctionNameAndIcon(1, "Licht", 4);
    view.setTrainFunctionNameAndIcon(3, "Horn", 7);
    // The state is a mask as well: 4 is bit 2, so F02 is on and F00 is off.
    view.setPar("functions", 4);
    view.setPar("trainMembers", "3 8");
    Json::Value form = formOf(view, VIEW_TYPE_FULL);
    EXPECT_EQ(form["parameter"]["states"]["F00"],
              parsedJson(R"({"value": 0, "values": [0, 1], "label": "Licht", "icon": 4})"));
    EXPECT_EQ(form["parameter"]["states"]["F02"],
              parsedJson(R"({"value": 1, "values": [1], "label": "Horn", "icon": 7})"));
    // Two keys plus the shunt and displace entries make four; keys that are not enabled add none.
    EXPECT_EQ(form["parameter"]["states"].size(), 4u);
    EXPECT_EQ(form["parameter"]["items"], parsedJson("[3, 8]"));

    // An update of the keys carries their values only.
    settle(view);
    // Going from 4 to 1 switches F02 off and F00 on. Both keys are sent because they share the one
    // mask.
    view.setPar("functions", 1);
    form = formOf(view, VIEW_TYPE_UPDATE);
    EXPECT_EQ(form["parameter"]["states"], parsedJson(R"({"F00": {"value": 1}, "F02": {"value": 0}})"));

    // Key 32 is the top bit of the mask.
    view.setEnabledFunctions(static_cast<long long>(INT_MIN));
    view.setTrainFunctionNameAndIcon(32, "Pfeife", 9);
    view.setPar("functions", INT_MIN);
    form = formOf(view, VIEW_TYPE_FULL);
    // The value has to be 1, although the mask with its top bit set is a negative int.
    EXPECT_EQ(form["parameter"]["states"]["F31"]["value"], Json::Value(1));
}

TEST(TrainFormTest, UpdateAndReplyFormsCarryUndeployedValuesOnly)
{
    TrainView view;
    // Without this the starting values would still be undeployed and would join the speed in the
    // update.
    settle(view);
    view.setPar("speed", 12.5);
    // The setup of the name is sent along even though its value has not changed.
    EXPECT_EQ(formOf(view, VIEW_TYPE_UPDATE), parsedJson(R"({
        "id": 0, "target": "items",
        "parameter": {"name": {"setup": {"group": 0, "index": 5, "live": false, "type": "text"}},
                      "speed": {"value": 12.5}}})"));

    // This view is left unsettled. Its reply keeps the target but, unlike the full form, leaves
    // out type and active.
    TrainView fresh;
    fresh.setPar("speed", 5.0);
    Json::Value reply = formOf(fresh, VIEW_TYPE_REPLY);
    EXPECT_FALSE(reply.isMember("type"));
    EXPECT_FALSE(reply.isMember("active"));
    EXPECT_EQ(reply["target"], Json::Value("items"));
    EXPECT_EQ(reply["parameter"]["speed"]["value"], Json::Value(5.0));
}

TEST(TrainFormTest, CalibrationStatusComparesMeasuredAndExpectedPwm)
{
    struct Case {
        int at1kmh, atTop;
        const char* label;
        const char* value;
    };
    // Only the first pair counts as calibrated. With 750 at top speed the label ends in D, with 70
    // at 1 km/h it ends in C, and two zeros give B, the label a new train shows in its full form.
    const Case cases[] = {
        {76, 800, "sel_statTrainCal_A", "1"},
        {76, 750, "sel_statTrainCal_D", "0"},
        {70, 800, "sel_statTrainCal_C", "0"},
        {0, 0, "sel_statTrainCal_B", "0"},
    };
    for (const Case& c : cases) {
        TrainView view;
        view.setPar("pwmAt1kmh", c.at1kmh);
        view.setPar("pwmAtSpeedMax", c.atTop);
        Json::Value form;
        // The form starts out empty, so the call has to create the levels down to statusTrainCali
        // itself.
        view.setValueStatusTrainCalibrated(form);
        EXPECT_EQ(form["parameter"]["statusTrainCali"]["values"]["1"], Json::Value(c.label)) << c.at1kmh;
        EXPECT_EQ(form["parameter"]["statusTrainCali"]["value"], Json::Value(c.value)) << c.at1kmh;
    }
}

TEST(TrainFormTest, SpeedTargetAndEmergencyStop)
{
    TrainView view;
    // Speed and target start at 50, so that a request for 0 is a real change.
    view.setPar("speed", 50.0);
    view.setPar("speedTarget", 50.0);
    settle(view);
    // A target of -1 is the emergency stop. It requests 0 for both speed and target and sets
    // emergencyStop, while the value 99 sent with it is ignored.
    applyForm(view, R"({"parameter": {"speed": {"target": -1, "value": 99}}})");
    EXPECT_EQ(view.getValueP("speedTarget")->ReqAsDouble(), 0.0);
    EXPECT_EQ(view.getValueP("speed")->ReqAsDouble(), 0.0);
    EXPECT_TRUE(view.getValueP("speed")->requested());
    EXPECT_EQ(view.getValueP("emergencyStop")->ReqAsInt(), 1);

    TrainView other;
    other.setPar("speedTarget", 50.0);
    settle(other);
    // A target of 0 is an ordinary stop: the target alone is requested, and neither the speed nor
    // emergencyStop is touched.
    applyForm(other, R"({"parameter": {"speed": {"target": 0}}})");
    EXPECT_TRUE(other.getValueP("speedTarget")->requested());
    EXPECT_FALSE(other.getValueP("speed")->requested());
    EXPECT_FALSE(other.getValueP("emergencyStop")->requested());
}

TEST(TrainFormTest, FunctionKeysShuntAndDisplaceFromTheForm)
{
    TrainView view;
    // Key F00 starts switched on, so the form has a bit to clear besides those it sets.
    view.setPar("functions", 1);
    settle(view);
    std::string log = applyForm(view, R"({"parameter": {"states": {
        "F03": {"value": 1}, "F40": {"value": 1}, "Fx": {"value": 1}, "F00": {"value": 0},
        "F31": {"value": "1"}, "01shunt": {"value": true}, "00displace": {"value": 1}, "F05": {}}}})");
    // From the mask 1, F03 adds 8, F00 takes the 1 away and F31, sent as text, adds 0x80000000,
    // which makes 0x80000008. F05 has no value and leaves its bit alone. The cast is needed
    // because the result is negative as an int.
    EXPECT_EQ(view.getValueP("functions")->ReqAsInt(), static_cast<int>(0x80000008u));
    EXPECT_EQ(view.getValueP("shunt")->ReqAsInt(), 1);
    EXPECT_EQ(view.getValueP("displace")->ReqAsInt(), 1);
    // A key name without a number is logged, whereas F40, which lies beyond the 32 bits of the
    // mask, is passed over without a word.
    EXPECT_TRUE(contains(log, "Digitalfunktionsname Fx nicht in int wandelbar")) << log;
    EXPECT_FALSE(contains(log, "F40")) << log;
}

TEST(TrainFormTest, BrickOnlyReversalForTrainsAskedForTheirOwnDirection)
{
    struct Case {
        int decoder, direction, asked;
        bool flag, pending;
    };
    // The flag needs both a decoder type of 2 or 6 and a request for the direction the train
    // already has. Asking for the other direction makes an ordinary request instead, and types 1
    // and 7 asked for their own direction do nothing.
    const Case cases[] = {
        {2, 1, 1, true, false},  {6, -1, -1, true, false}, {2, 1, -1, false, true},
        {1, 1, 1, false, false}, {7, 1, 1, false, false},  {1, 1, -1, false, true},
    };
    for (const Case& c : cases) {
        TrainView view;
        view.setPar("decoderType", c.decoder);
        view.setPar("direction", c.direction);
        // The direction must be settled before the form arrives, since the request is measured
        // against the current one.
        settle(view);
        applyForm(view, "{\"parameter\": {\"direction\": " + std::to_string(c.asked) + "}}");
        EXPECT_EQ(view.hasToChangeDirOnBrickOnly(), c.flag) << c.decoder << " asked " << c.asked;
        EXPECT_EQ(view.getValueP("direction")->requested(), c.pending) << c.decoder << " asked " << c.asked;
        // The flag is cleared by an explicit reset.
        view.resetChangeDirOnBrickOnly();
        EXPECT_FALSE(view.hasToChangeDirOnBrickOnly());
    }
}

TEST(TrainFormTest, OtherFieldsAreRequestedWhenTheBrowserMaySetThem)
{
    TrainView view;
    settle(view);
    // A field may come as an object with a value or bare, like gyro, and a number may come as
    // text, like "3.5".
    std::string log = applyForm(view, R"({"parameter": {
        "type": {"value": 22}, "gyro": true, "maxAcceleration": {"value": "3.5"},
        "name": {"value": "Ost"}, "items": [1, 2], "unknown": {"value": 1}}})");
    // The form calls this field type, but the parameter behind it is subtype.
    EXPECT_EQ(view.getValueP("subtype")->ReqAsInt(), 22);
    EXPECT_TRUE(view.getValueP("gyro")->ReqAsBool());
    EXPECT_EQ(view.getValueP("maxAcceleration")->ReqAsDouble(), 3.5);
    EXPECT_STREQ(view.getValueP("name")->ReqAsChar(), "Ost");
    EXPECT_TRUE(contains(log, "unviewing type")) << log;
    EXPECT_TRUE(contains(log, "unviewing name:")) << log;
    // The items of a form do not change the members, although the view shows its members under
    // that name.
    EXPECT_FALSE(view.getValueP("trainMembers")->requested());
}

TEST(TrainFormTest, RefusedAndMistypedFieldsChangeNothing)
{
    // The forms go from refused names through wrong value types to wrong shapes, where parameter
    // is a text, is absent or the form is an array.
    const char* const forms[] = {
        // Identity and tracking state belong to the managers.
        R"({"parameter": {"id": {"value": 99}, "isSet": {"value": 1}, "segmentID": {"value": 4},
                          "lastBlockLocalID": {"value": 4}, "startTrSegElemID": {"value": 4},
                          "endTrSegElemID": {"value": 4}, "nextIsolatorId": {"value": 4},
                          "digitalSlot": {"value": 4}}})",
        // Values of a type the parameter cannot hold.
        R"({"parameter": {"name": {"value": 5}, "maxAcceleration": {"value": [1]}, "shunt": {"value": {}},
                          "speed": {"target": "fast"}, "direction": 5, "functions": {"value": true},
                          "states": {"F01": {"value": [1]}}, "length": {"value": null}}})",
        R"({"parameter": {"direction": "1", "speed": 3, "states": [1]}})",
        R"({"parameter": "x"})",
        R"({"noparameter": {}})",
        R"([1, 2])",
    };
    for (const char* text : forms) {
        TrainView view;
        // Settling makes requested() on the whole view a fair test: whatever is pending afterwards
        // came from the form.
        settle(view);
        std::string log = applyForm(view, text);
        EXPECT_FALSE(view.requested()) << text;
        EXPECT_FALSE(view.hasToChangeDirOnBrickOnly()) << text;
    }
    // The two reasons for a refusal are logged differently, one for a field the browser may not
    // set and one for a value of a wrong type.
    TrainView view;
    std::string log = applyForm(view, R"({"parameter": {"id": {"value": 99}, "name": {"value": 5}}})");
    EXPECT_TRUE(contains(log, "not to be set from the browser: id")) << log;
    EXPECT_TRUE(contains(log, "value of a wrong type skipped for name")) << log;
}

TEST(TrainFormTest, LocomotiveKeysReportTheirChanges)
{
    TrainView view;
    // The setters return 1 if something changed and 0 if not. A new train already has the mask 1,
    // so setting it again reports nothing.
    EXPECT_EQ(view.setEnabledFunctions(1), 0);
    EXPECT_EQ(view.setEnabledFunctions(6), 1);
    // The locomotive's mask with key 32 arrives as a negative number.
    EXPECT_EQ(view.setEnabledFunctions(static_cast<long long>(INT_MIN)), 1);
    EXPECT_EQ(view.setEnabledFunctions(static_cast<long long>(INT_MIN)), 0);
    // As a long long this is positive and INT_MIN is negative, but their low 32 bits are the same,
    // so it must not count as a change.
    EXPECT_EQ(view.setEnabledFunctions(0x80000000LL), 0);
    EXPECT_EQ(view.setSwitchFunctions(1), 0);
    EXPECT_EQ(view.setSwitchFunctions(3), 1);
    // An empty name with icon 0 is what an unnamed key already has. After that, a change of the
    // name or of the icon alone is enough to report 1.
    EXPECT_EQ(view.setTrainFunctionNameAndIcon(4, "", 0), 0);
    EXPECT_EQ(view.setTrainFunctionNameAndIcon(4, "Licht", 0), 1);
    EXPECT_EQ(view.setTrainFunctionNameAndIcon(4, "Licht", 2), 1);
    EXPECT_EQ(view.setTrainFunctionNameAndIcon(4, "Licht", 2), 0);
}
