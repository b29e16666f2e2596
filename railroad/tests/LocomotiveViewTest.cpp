/*
 * Exercises LocomotiveView in both directions: view() renders its parameters as a JSON form for
 * the browser, and unview() turns such a form into requests on the parameters. Most tests bring a
 * locomotive to a deployed state with prepare(), send it a form with applyForm() and then read the
 * requested values, the flags or the captured log. The address and the function keys get the most
 * attention, because one stored integer carries several form fields there. The last test covers
 * the values for creating a locomotive.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/LocomotiveView.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// Added to an address to mark it as extended: 100 is stored as 49152 + 100 = 49252.
const int EXTENDED = 0xC000;

Json::Value formOf(LocomotiveView& view, parameter::view_type_t type)
{
    Json::Value form;
    // A failed expectation is only recorded and the form is still returned, as an ASSERT cannot be
    // used in a function that returns a value.
    EXPECT_EQ(view.view(form, type, nullptr), 0);
    return form;
}

// A locomotive with the decoder and stored address, all deployed.
void prepare(LocomotiveView& view, int decoder, int address)
{
    view.setPar("decoderType", decoder);
    view.setPar("address", address);
    view.acceptChange();
    // From here on, what a test finds requested or undeployed stems from its own steps.
    view.deployChange();
}

std::string applyForm(LocomotiveView& view, const std::string& text)
{
    Json::Value form = parsedJson(text);
    // unview() must return 0 for each form sent, even one whose values are refused. Refusals are
    // seen in the returned log or in missing requests.
    return capturedOutput([&] { EXPECT_EQ(view.unview(form), 0); });
}

// A field counts as removed when its setup names a type of null. The isMember() test is needed
// because a lookup of an absent member also yields null, so a field missing from the form would
// otherwise pass as removed.
bool removed(const Json::Value& form, const char* alias)
{
    const Json::Value& setup = form["parameter"][alias]["setup"];
    return setup.isMember("type") && setup["type"].isNull();
}

} // namespace

TEST(LocomotiveViewTest, NewLocomotiveRendersAsAnalogue)
{
    LocomotiveView view;
    EXPECT_EQ(view.getValueP("type")->asInt(), 2);
    EXPECT_EQ(view.parameterFunctionNamesMap.at(32), "f32Name");
    EXPECT_EQ(view.parameterFunctionIconsMap.at(1), "f1Icon");
    Json::Value form = formOf(view, VIEW_TYPE_FULL);
    // Looking up through a const reference does not insert absent members, so the isMember()
    // checks below see the form as it was rendered.
    const Json::Value& parameters = form["parameter"];
    EXPECT_EQ(parameters["address"]["value"], Json::Value(0));
    EXPECT_EQ(parameters["extended"]["value"], Json::Value("0"));
    EXPECT_EQ(parameters["decoderType"]["value"], Json::Value(0));
    EXPECT_EQ(parameters["speedIntStart"]["value"], Json::Value(15));
    EXPECT_EQ(parameters["useKickStart"]["value"], Json::Value(true));
    EXPECT_EQ(parameters["useKickStart"]["values"], parsedJson(R"({"0": "sel_no", "1": "sel_yes"})"));
    EXPECT_EQ(parameters["speed"]["unit"], Json::Value("km/h"));
    // These fields are marked as removed but still carry values, as address and extended show
    // above.
    for (const char* alias : {"extended", "address", "speedSteps", "funcs"}) {
        EXPECT_TRUE(removed(form, alias)) << alias;
    }
    EXPECT_FALSE(removed(form, "speedIntStart"));
    EXPECT_FALSE(parameters["decoderType"]["values"].isMember("6"));
    for (const char* hidden : {"emergency", "functions", "digitalSlot", "frontlight", "light"}) {
        EXPECT_FALSE(parameters.isMember(hidden)) << hidden;
    }
}

TEST(LocomotiveViewTest, DecoderPartFollowsKindAndDecoder)
{
    LocomotiveView dcc;
    // The stored 49252 must split into address 100 and extended "1".
    prepare(dcc, 1, EXTENDED + 100);
    Json::Value form = formOf(dcc, VIEW_TYPE_FULL);
    EXPECT_EQ(form["parameter"]["address"]["value"], Json::Value(100));
    EXPECT_EQ(form["parameter"]["extended"]["value"], Json::Value("1"));
    EXPECT_EQ(form["parameter"]["extended"]["values"], parsedJson(R"({"0": "sel_primary", "1": "sel_extended"})"));
    EXPECT_TRUE(removed(form, "speedIntStart"));
    const Json::Value& keys = form["parameter"]["funcs"]["value"];
    // The keys are named "0" to "31" in the form, while the parameters behind them count from f1
    // to f32.
    ASSERT_EQ(keys.size(), 32u);
    EXPECT_EQ(keys["0"], parsedJson(R"({"name": "", "icon": 0, "active": 0, "mode": 0})"));
    EXPECT_TRUE(keys.isMember("31"));

    LocomotiveView mm;
    prepare(mm, 3, 12);
    EXPECT_TRUE(removed(formOf(mm, VIEW_TYPE_FULL), "extended"));

    // Waggons lose the speed and decoder fields too, including speedIntStart, which an analogue
    // locomotive keeps.
    for (int waggonKind : {4, 5}) {
        LocomotiveView waggon;
        waggon.setPar("subtype", waggonKind);
        Json::Value waggonForm = formOf(waggon, VIEW_TYPE_FULL);
        for (const char* alias : {"decoderType", "speedMax", "speedIntMin", "speedIntMax", "speedIntStart",
                                  "useKickStart", "extended", "address", "speedSteps", "funcs"}) {
            EXPECT_TRUE(removed(waggonForm, alias)) << waggonKind << " " << alias;
        }
        EXPECT_FALSE(waggon.isLoc());
    }

    LocomotiveView accessory;
    prepare(accessory, 4, 1);
    // Decoder type 4 is reported in the log, yet rendering still returns 0, which formOf() checks.
    std::string log = capturedOutput([&] { formOf(accessory, VIEW_TYPE_FULL); });
    EXPECT_TRUE(contains(log, "Decoder-Typ 4 sollte hier nicht vorkommen")) << log;

    // The settings are reached through one shared instance, so they are set before the view is
    // made and middle rail is switched off again afterwards. The first test expects entry "6" to
    // be absent.
    Settings::getInstance()->setMiddleRail(true);
    Settings::getInstance()->setTrackType(TRACK_TYPE_H0);
    LocomotiveView ac;
    EXPECT_EQ(formOf(ac, VIEW_TYPE_FULL)["parameter"]["decoderType"]["values"]["6"], Json::Value("AC Power"));
    Settings::getInstance()->setMiddleRail(false);
}

TEST(LocomotiveViewTest, UpdateFormsCarryWhatChanged)
{
    LocomotiveView view;
    prepare(view, 1, 3);
    view.setPar("name", "V 100");
    // The whole form is compared, so a field that did not change would make this fail.
    EXPECT_EQ(formOf(view, VIEW_TYPE_UPDATE),
              parsedJson(R"({"active": 0, "id": 0, "target": "items", "type": "trainItem",
                             "parameter": {"name": {"value": "V 100"}}})"));
    // Deploying the name leaves the decoder type as the only change for the next form. That one
    // change must bring the function keys and the setup of the speed steps along.
    view.deployChange();
    view.setPar("decoderType", 2);
    Json::Value form = formOf(view, VIEW_TYPE_UPDATE);
    EXPECT_EQ(form["parameter"]["funcs"]["value"].size(), 32u);
    EXPECT_TRUE(form["parameter"]["speedSteps"].isMember("setup"));
}

TEST(LocomotiveViewTest, AddressesAreClampedToTheDecoderRange)
{
    struct Case {
        int decoder, stored;
        // Raw JSON text pasted into the form, so a string value brings its own quotes.
        const char* sent;
        int requested;
        bool clamped;
    };
    // The stored address decides the range. For decoder 1 a short address runs from 1 to 127, an
    // extended one from 0 to 10239, stored as 49152 to 59391. Text counts by its leading digits:
    // "42abc" gives 42, and "abc" gives 0, which is raised to 1 in the short range but is valid in
    // the extended one. The array [7] gives 1, not 7. Decoder 2 ends at 80.
    const Case cases[] = {
        {1, 3, "200", 127, true},
        {1, 3, "0", 1, true},
        {1, 3, "-5", 1, true},
        {1, 3, "100", 100, false},
        {1, 3, R"("42abc")", 42, false},
        {1, 3, R"("abc")", 1, true},
        {1, 3, "[7]", 1, false},
        {1, EXTENDED + 5, "10239", 59391, false},
        {1, EXTENDED + 5, "10240", 59391, true},
        {1, EXTENDED + 5, "0", 49152, false},
        {1, EXTENDED + 5, "-1", 49152, true},
        {1, EXTENDED + 5, R"("abc")", 49152, false},
        {2, 3, "81", 80, true},
        {7, 3, "80", 80, false},
    };
    for (const Case& c : cases) {
        LocomotiveView view;
        prepare(view, c.decoder, c.stored);
        applyForm(view, std::string(R"({"parameter": {"address": {"value": )") + c.sent + "}}}");
        parameter::IProp* address = view.getValueP("address");
        EXPECT_EQ(address->ReqAsInt(), c.requested) << c.decoder << " " << c.sent;
        // The request is read before it is accepted, and undeployed() afterwards, when the request
        // has become the value.
        address->acceptChange();
        // A clamped value goes back to the browser even when it equals the stored one.
        EXPECT_EQ(address->undeployed(), c.clamped || c.requested != c.stored) << c.decoder << " " << c.sent;
    }
}

TEST(LocomotiveViewTest, ExtendedSwitchReencodesTheAddress)
{
    struct Case {
        int stored;
        const char* form;
        int requested;
    };
    // Switching keeps the address and changes its form: 49252 becomes 100 and back. An address too
    // large for the short form is cut to 127, as with 3000. In the fourth case 1000 is first cut
    // to 127 in the short form and then stored as 49152 + 127 = 49279; the reverse order would
    // give 50152. An array as the switch changes nothing.
    const Case cases[] = {
        {EXTENDED + 100, R"({"extended": {"value": "0"}})", 100},
        {EXTENDED + 3000, R"({"extended": {"value": 0}})", 127},
        {100, R"({"extended": {"value": true}})", EXTENDED + 100},
        // The address first, in the current form, then the new form.
        {5, R"({"address": {"value": 1000}, "extended": {"value": 1}})", EXTENDED + 127},
        {5, R"({"extended": {"value": [1]}})", 5},
    };
    for (const Case& c : cases) {
        LocomotiveView view;
        prepare(view, 1, c.stored);
        applyForm(view, std::string(R"({"parameter": )") + c.form + "}");
        EXPECT_EQ(view.getValueP("address")->ReqAsInt(), c.requested) << c.form;
    }
}

TEST(LocomotiveViewTest, OtherFieldsOfTheForm)
{
    LocomotiveView view;
    prepare(view, 1, 3);
    // One form mixes fields that are taken with fields that must be ignored. Some land under other
    // names: speed.target in speedTarget, lightHead in frontlight, lightInterior in light and type
    // in subtype.
    std::string log = applyForm(view, R"({"parameter": {
        "direction": -1, "speed": {"target": 40, "value": 99, "max": 300},
        "states": {"lightHead": {"value": 1}, "lightInterior": {"value": 2}, "horn": {"value": 1}},
        "type": {"value": 2}, "length": {"value": "17.5"}, "name": {"value": 7}, "id": {"value": 5},
        "digitalSlot": {"value": 3}}})");
    EXPECT_EQ(view.getValueP("direction")->ReqAsInt(), -1);
    EXPECT_EQ(view.getValueP("speedTarget")->ReqAsDouble(), 40.0);
    // Only the target of the speed object is taken; its value of 99 and maximum of 300 leave no
    // request.
    EXPECT_FALSE(view.getValueP("speed")->requested());
    EXPECT_FALSE(view.getValueP("speedMax")->requested());
    EXPECT_EQ(view.getValueP("frontlight")->ReqAsInt(), 1);
    EXPECT_EQ(view.getValueP("light")->ReqAsInt(), 2);
    EXPECT_EQ(view.getValueP("subtype")->ReqAsInt(), 2);
    EXPECT_EQ(view.getValueP("length")->ReqAsDouble(), 17.5);
    // The name was sent as the number 7 and is not converted to text, whereas the length sent as
    // "17.5" is read as a number.
    EXPECT_FALSE(view.getValueP("name")->requested());
    EXPECT_FALSE(view.getValueP("id")->requested());
    EXPECT_FALSE(view.getValueP("digitalSlot")->requested());
    EXPECT_TRUE(contains(log, "not to be set from the browser: id")) << log;

    LocomotiveView other;
    prepare(other, 1, 3);
    applyForm(other, R"({"parameter": {"direction": "x"}})");
    // Asks the whole view, so text for the direction must not leave a request on any parameter.
    EXPECT_FALSE(other.requested());
}

TEST(LocomotiveViewTest, FunctionKeysFromTheForm)
{
    LocomotiveView view;
    prepare(view, 1, 3);
    // Each key is one bit: 7 means keys 0, 1 and 2 are active, and 2 puts only key 1 in the other
    // mask.
    view.setPar("activeFunctions", 7);
    view.setPar("switchFunctions", 2);
    view.deployChange();
    std::string log = applyForm(view, R"({"parameter": {"funcs": {"value": {
        "4": {"active": 1, "name": "Pfeife", "icon": 12, "mode": 0}}}}})");
    // The form lists only key 4, so the active mask becomes 1 << 4 = 16 and the bits of the
    // unlisted keys are cleared in both masks.
    EXPECT_EQ(view.getValueP("activeFunctions")->ReqAsInt(), 16);
    EXPECT_EQ(view.getValueP("switchFunctions")->ReqAsInt(), 0);
    EXPECT_STREQ(view.getValueP("f5Name")->ReqAsChar(), "Pfeife");
    EXPECT_EQ(view.getValueP("f5Icon")->ReqAsInt(), 12);
    // The log counts keys from 1, so the form's key "4" is 5 there and is the one not reported.
    EXPECT_TRUE(contains(log, "): 1 is not a member")) << log;
    EXPECT_TRUE(contains(log, "): 32 is not a member")) << log;
    EXPECT_FALSE(contains(log, "): 5 is not a member")) << log;

    LocomotiveView top;
    prepare(top, 1, 3);
    applyForm(top, R"({"parameter": {"funcs": {"value": {
        "31": {"active": 1, "mode": true, "icon": "x", "name": 5}}}}})");
    // Key 31 is the sign bit of a 32-bit int, so setting it alone gives INT_MIN.
    EXPECT_EQ(top.getValueP("activeFunctions")->ReqAsInt(), INT_MIN);
    EXPECT_EQ(top.getValueP("switchFunctions")->ReqAsInt(), INT_MIN);
    EXPECT_EQ(top.getValueP("f32Icon")->ReqAsInt(), 0);
    // The same bits come back in the form.
    top.acceptChange();
    Json::Value form = formOf(top, VIEW_TYPE_FULL);
    EXPECT_EQ(form["parameter"]["funcs"]["value"]["31"]["active"], Json::Value(1));
    // Key 30 must stay 0, which shows that reading the negative mask does not spread the sign bit
    // to its neighbour.
    EXPECT_EQ(form["parameter"]["funcs"]["value"]["30"]["active"], Json::Value(0));

    // Without an object under "value" the keys are left alone. This differs from an object that
    // omits keys, which clears their bits.
    for (const char* text : {R"({"parameter": {"funcs": {}}})", R"({"parameter": {"funcs": {"value": [1]}}})"}) {
        LocomotiveView unchanged;
        prepare(unchanged, 1, 3);
        unchanged.setPar("activeFunctions", 7);
        unchanged.deployChange();
        applyForm(unchanged, text);
        EXPECT_FALSE(unchanged.requested()) << text;
    }

    // A name longer than its column keeps the stored one.
    LocomotiveView longName;
    prepare(longName, 1, 3);
    // 256 characters is one more than the longest name accepted.
    log = applyForm(longName, R"({"parameter": {"funcs": {"value": {"4": {"name": ")" + std::string(256, 'x') +
                                  R"(", "icon": 12}}}}})");
    EXPECT_FALSE(longName.getValueP("f5Name")->requested());
    EXPECT_TRUE(contains(log, "text longer than 255 characters skipped for f5Name")) << log;

    // The name and icon requested for f5 are accepted first, so that the list shows them as
    // values.
    view.acceptChange();
    std::map<int, std::pair<std::string, int>> list = view.getFunctionsNameAndIconList();
    ASSERT_EQ(list.size(), 32u);
    EXPECT_EQ(list.begin()->first, 1);
    EXPECT_EQ(list.rbegin()->first, 32);
    EXPECT_EQ(list[5], std::make_pair(std::string("Pfeife"), 12));
}

TEST(LocomotiveViewTest, CreatingCallAndModel)
{
    LocomotiveView view;
    view.setPar("name", "BR 'Sieben'\"");
    view.setPar("subtype", 2);
    NewObjectStatement statement = view.buildNewObjectStatement();
    EXPECT_STREQ(statement.procedureName(), "newLocomotive");
    // The quotes in the name are passed on as they are, without escaping. Name and subtype come
    // first, and the remaining values were not set by this test.
    EXPECT_EQ(statement.values(), (std::vector<std::string>{"BR 'Sieben'\"", "2", "4", "120", "70", "500", "15", "1",
                                                            "2", "120", "1"}));
    EXPECT_EQ(view.createViewObjectModel(), 0);
    EXPECT_EQ(view.updateViewObjectModel(), -1);
    // The locomotive view holds no model of its own.
    view.deleteViewObjectModel();
}
