/*
 * Checks both directions of a web form: view calls write parameters into a JSON tree below
 * "parameter", and unview calls read a browser's reply back into them. A value read back stays a
 * request beside the current value until acceptChange takes it over. Update and reply forms carry
 * just values changed since the last deployChange, so many tests compare a full form with a later
 * update. Tests that run a table build a new Form for each case, which keeps a request from one
 * case out of the next.
 */
#include "parameter/Parameterisable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "parameter/Subtyped.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"

using namespace norvane::parameter;
using ::testing::HasSubstr;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::parsedJson;

namespace {

// A turnout-like view: a subtype, a switch state, a speed, a name, a flag.
class Form : public Subtyped {
public:
    Form()
    {
        addPar("state", NORVANE_PAR_STATE, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("speed", NORVANE_PAR_VELOCITY, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("label", NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("invert", NORVANE_PAR_FLAG, NORVANE_PAR_VISIBILITY_VISIBLE);
        addPar("nextSignal", NORVANE_PAR_NEXT_SIGNAL, NORVANE_PAR_VISIBILITY_INVISIBLE);
        addPar("nextTurnout", NORVANE_PAR_NEXT_TURNOUT, NORVANE_PAR_VISIBILITY_INVISIBLE);
        setPar("state", 1);
        setPar("speed", 2.5);
        setPar("label", "W1");
        setPar("nextSignal", 11);
        setPar("nextTurnout", 12);
        // Deploying the presets gives each test a form with nothing to report; without this call
        // the first update would already contain state, speed and label.
        deployChange();
    }
};

// Texts for both directions: writing turns 1 into "on", reading turns "on" into 1.
const translation_table_t ON_OFF = {{0, "off"}, {1, "on"}};

// GoogleTest builds a new fixture for each test, so root starts as a null value and isNull() later
// proves that nothing was written.
class WebFormTest : public ::testing::Test {
protected:
    Form form;
    Json::Value root;
};

TEST_F(WebFormTest, ValuesAreWrittenInFullFormOrWhenUndeployed)
{
    // For an unchanged parameter both quiet view types write neither value nor setup, even though
    // a field type is passed. The return codes differ: viewValue still gives 0, while viewSub
    // gives -1.
    for (view_type_t quiet : {VIEW_TYPE_UPDATE, VIEW_TYPE_REPLY}) {
        Json::Value nothing;
        EXPECT_EQ(form.viewValue("state", "state", quiet, nothing, nullptr, 1, "select"), 0);
        EXPECT_EQ(form.viewSub("state", "state", "value", quiet, nothing, nullptr, 1, "select"), -1);
        EXPECT_TRUE(nothing.isNull());
    }
    // Only state is given a field type, so only its entry gets a setup block. The viewSub call
    // puts the text of label under the key "name" in the entry of speed, which shows that one
    // entry can combine several parameters.
    EXPECT_EQ(form.viewValue("state", "state", VIEW_TYPE_FULL, root, nullptr, 1, "select"), 0);
    form.viewValue("speed", "speed", VIEW_TYPE_FULL, root);
    form.viewSub("label", "speed", "name", VIEW_TYPE_FULL, root);
    form.viewValue("invert", "invert", VIEW_TYPE_FULL, root);
    EXPECT_EQ(root, parsedJson(R"({"parameter": {
        "state": {"value": 1, "setup": {"type": "select", "group": 1}},
        "speed": {"value": 2.5, "name": "W1"},
        "invert": {"value": false}}})"));

    // Changing speed without deploying it makes it the one value to report; state was deployed and
    // is left out of the same tree.
    form.setPar("speed", 3.0);
    Json::Value update;
    form.viewValue("state", "state", VIEW_TYPE_UPDATE, update);
    form.viewValue("speed", "speed", VIEW_TYPE_REPLY, update);
    EXPECT_EQ(update, parsedJson(R"({"parameter": {"speed": {"value": 3.0}}})"));
}

TEST_F(WebFormTest, MissingParameterIsLoggedAndWritesNothing)
{
    // The tree must stay null after the failure: an empty "g" entry would reach the browser as a
    // field without content.
    std::string log = capturedOutput([&] { EXPECT_EQ(form.viewSub("ghost", "g", "value", VIEW_TYPE_FULL, root), -1); });
    EXPECT_THAT(log, HasSubstr("Parameter not found!\n"));
    EXPECT_THAT(log, HasSubstr("(): ghost\n"));
    EXPECT_TRUE(root.isNull());
    // A missing parameter cannot be detected from the result of viewValue, which is 0 here too;
    // viewDirect, viewNext and viewSwitch return -1.
    EXPECT_EQ(form.viewValue("ghost", "g", VIEW_TYPE_FULL, root), 0);
    EXPECT_EQ(form.viewDirect("ghost", "g", VIEW_TYPE_FULL, root), -1);
    EXPECT_EQ(form.viewNext("ghost", "g", VIEW_TYPE_FULL, root), -1);
    Json::Value type(3);
    EXPECT_EQ(form.viewSwitch("ghost", "g", VIEW_TYPE_FULL, root, type), -1);
}

TEST_F(WebFormTest, TranslationTableNamesKnownValues)
{
    form.viewValue("state", "state", VIEW_TYPE_FULL, root, &ON_OFF);
    form.setPar("invert", true);
    // The form never sets subtype, so this relies on its starting value 0, which the table turns
    // into "off".
    form.viewValue("subtype", "type", VIEW_TYPE_FULL, root, &ON_OFF);
    form.setPar("nextSignal", 7);
    // The table has no entry for 7, so the number itself is written instead of a text.
    form.viewValue("nextSignal", "seven", VIEW_TYPE_FULL, root, &ON_OFF);
    EXPECT_EQ(root["parameter"]["state"]["value"], Json::Value("on"));
    EXPECT_EQ(root["parameter"]["type"]["value"], Json::Value("off"));
    EXPECT_EQ(root["parameter"]["seven"]["value"], Json::Value(7));
}

TEST_F(WebFormTest, SetupWritesOnlyWhatIsAskedFor)
{
    // The arguments live and password have three states: -1 leaves the key out, 0 writes false,
    // and a positive number such as 5 writes true. For index, 0 means that the key is left out.
    struct Case {
        const char* type;
        int live;
        int index;
        int password;
        const char* expected;
    };
    // The type "none" wins over the other arguments: live 1, index 4 and password 1 are given, yet
    // the setup holds nothing but a null type.
    const Case cases[] = {
        {"none", 1, 4, 1, R"({"type": null})"},
        {"slider", -1, 0, -1, R"({"type": "slider", "group": 2})"},
        {"slider", 5, 0, -1, R"({"type": "slider", "group": 2, "live": true})"},
        {"text", 0, 3, 0, R"({"type": "text", "group": 2, "live": false, "index": 3, "password": false})"},
    };
    for (const Case& c : cases) {
        // This local form is a JSON tree and hides the fixture's Form; viewSetupType is static and
        // needs no parameter object.
        Json::Value form;
        EXPECT_EQ(Parameterisable::viewSetupType(form, "f", c.type, 2, c.live, c.index, c.password), 0);
        EXPECT_EQ(form["parameter"]["f"]["setup"], parsedJson(c.expected)) << c.type;
    }

    Parameterisable::viewSetupType(root, "f", "text", 0, -1, 0, -1);
    // Removal keeps the entry and sets its type to null instead of erasing the key, so the browser
    // still receives a message about "f".
    EXPECT_EQ(Parameterisable::viewRemoveFormParameter(root, "f"), 0);
    EXPECT_EQ(root["parameter"]["f"]["setup"], parsedJson(R"({"type": null, "group": 0})"));
}

TEST_F(WebFormTest, DirectNextAndSwitchEntries)
{
    // The three calls use different shapes: viewDirect stores the bare value under its name,
    // viewNext appends to an array below "next", and viewSwitch writes an object below "states".
    // Two viewNext calls with the same name therefore collect 11 and 12 in call order.
    EXPECT_EQ(form.viewDirect("label", "name", VIEW_TYPE_FULL, root), 0);
    EXPECT_EQ(form.viewNext("nextSignal", "signals", VIEW_TYPE_FULL, root), 0);
    EXPECT_EQ(form.viewNext("nextTurnout", "signals", VIEW_TYPE_FULL, root), 0);
    Json::Value three(3);
    EXPECT_EQ(form.viewSwitch("state", "lightHead", VIEW_TYPE_FULL, root, three), 0);
    EXPECT_EQ(root, parsedJson(R"({"parameter": {"name": "W1", "next": {"signals": [11, 12]},
                                              "states": {"lightHead": {"value": 1, "values": [0, 3]}}}})"));

    Json::Value update;
    // With nothing changed, viewNext answers -1 while the other two answer 0, although none of
    // them writes anything.
    EXPECT_EQ(form.viewNext("nextSignal", "signals", VIEW_TYPE_UPDATE, update), -1);
    EXPECT_EQ(form.viewSwitch("state", "lightHead", VIEW_TYPE_UPDATE, update, three), 0);
    EXPECT_EQ(form.viewDirect("label", "name", VIEW_TYPE_UPDATE, update), 0);
    EXPECT_TRUE(update.isNull());
    form.setPar("state", 0);
    // An update carries the new value 0 alone; the list of possible values [0, 3] belongs to the
    // full form.
    form.viewSwitch("state", "lightHead", VIEW_TYPE_UPDATE, update, three);
    EXPECT_EQ(update, parsedJson(R"({"parameter": {"states": {"lightHead": {"value": 0}}}})"));
}

// A password never goes to the browser, whichever order the view writes in.
TEST_F(WebFormTest, PasswordFieldsCarryAnEmptyValue)
{
    // Here the value is written first, so viewSetupType has to replace "W1" when it marks the
    // field as a password.
    form.viewValue("label", "pass", VIEW_TYPE_FULL, root, nullptr, 1, "text");
    Parameterisable::viewSetupType(root, "pass", "text", 1, -1, 0, 1);
    EXPECT_EQ(root["parameter"]["pass"]["value"], Json::Value(""));
    EXPECT_EQ(root["parameter"]["pass"]["setup"]["password"], Json::Value(true));

    Json::Value again;
    // In the reverse order viewValue has to notice the password mark already in the tree and hold
    // the value back.
    Parameterisable::viewSetupType(again, "pass", "text", 1, -1, 0, 1);
    form.viewValue("label", "pass", VIEW_TYPE_FULL, again, nullptr, 1, "text");
    EXPECT_EQ(again["parameter"]["pass"]["value"], Json::Value(""));
    // Searching the whole serialized tree also catches the text under an unexpected key.
    EXPECT_EQ(Json::FastWriter().write(again).find("W1"), std::string::npos);

    // Taken in from the browser all the same.
    Json::Value reply = parsedJson(R"({"parameter": {"pass": {"value": "geheim"}}})");
    form.unviewValue("label", "pass", reply);
    EXPECT_STREQ(form.getValueP("label")->ReqAsChar(), "geheim");
}

TEST_F(WebFormTest, UnviewValueRequestsWithoutAccepting)
{
    Json::Value reply = parsedJson(R"({"parameter": {"label": {"value": "W2"}, "type": {"value": 4},
                                                 "speed": {"value": "3.5 km/h"}, "mode": {"value": 1}}})");
    // With a null form name the parameter's own name is looked up in the reply.
    form.unviewValue("label", nullptr, reply);
    // The form has no parameter called "type"; the value 4 ends up as a request on subtype. The
    // name "mode" has no such counterpart and is logged instead.
    form.unviewValue("type", nullptr, reply);
    // Reading stops at the first character that does not belong to the number, so "3.5 km/h"
    // requests 3.5.
    form.unviewValue("speed", "speed", reply);
    std::string log = capturedOutput([&] { form.unviewValue("mode", nullptr, reply); });
    EXPECT_THAT(log, HasSubstr("Parameter \"mode\" does not exist"));
    // An entry missing from the reply means no edit, so state must not get a request, not even for
    // 0.
    form.unviewValue("state", "absent", reply);

    EXPECT_TRUE(form.requested());
    // Current and requested value are read side by side: label is still "W1" while "W2" waits to
    // be accepted.
    EXPECT_STREQ(form.getValueP("label")->asChar(), "W1");
    EXPECT_STREQ(form.getValueP("label")->ReqAsChar(), "W2");
    EXPECT_EQ(form.getValueP("subtype")->ReqAsInt(), 4);
    EXPECT_DOUBLE_EQ(form.getValueP("speed")->ReqAsDouble(), 3.5);
    EXPECT_FALSE(form.getValueP("state")->requested());
}

TEST_F(WebFormTest, IntegerFieldsFollowTheTranslationRules)
{
    // The value is raw JSON text spliced into the reply, so a case can pick the JSON type as well
    // as the content. A null line means that the log is not checked.
    struct Case {
        const char* value;
        bool withTable;
        int requested;
        const char* line;
    };
    // With a table only its texts count, so the number 1 is not found and requests 0. Without one,
    // leading digits are used ("12ab" gives 12) and fractions are cut towards zero (-3.7 gives
    // -3). Arrays and booleans request 0 and leave a log line.
    const Case cases[] = {
        {R"("on")", true, 1, nullptr},
        {R"(1)", true, 0, "Translation value not found for 1 \n"},
        {R"("12ab")", false, 12, nullptr},
        {R"(-3.7)", false, -3, nullptr},
        {R"([1])", false, 0, "JSon parameter of incompatible type"},
        {R"(true)", false, 0, "JSon parameter of incompatible type"},
    };
    for (const Case& c : cases) {
        Form target;
        // Starting from 5, which no case requests, separates a request for 0 from a value that was
        // never touched.
        target.setPar("state", 5);
        Json::Value reply = parsedJson(std::string(R"({"parameter": {"state": {"value": )") + c.value + "}}}");
        std::string log =
            capturedOutput([&] { target.unviewValue("state", nullptr, reply, c.withTable ? &ON_OFF : nullptr); });
        EXPECT_EQ(target.getValueP("state")->ReqAsInt(), c.requested) << c.value;
        EXPECT_EQ(target.getValueP("state")->asInt(), 5) << c.value;
        if (c.line != nullptr) {
            EXPECT_THAT(log, HasSubstr(c.line)) << c.value;
        }
    }
}

TEST_F(WebFormTest, DirectEntriesFollowTheirOwnRules)
{
    struct Case {
        const char* value;
        bool withTable;
        int requested;
        const char* line;
    };
    // These results differ from those of unviewValue: 8.5 becomes 0 instead of being cut to 8, and
    // "42x" still gives 42 but logs that a table is missing. The unknown text "blue" requests 0
    // without a message about the table.
    const Case cases[] = {
        {R"("on")", true, 1, nullptr},
        {R"("blue")", true, 0, nullptr},
        {R"("42x")", false, 42, "no translation table to convert string to int given"},
        {R"(8)", false, 8, nullptr},
        {R"(8.5)", false, 0, "JSon parameter of incompatible type, setting integer to 0"},
        {R"({})", false, 0, "JSon parameter of incompatible type, setting integer to 0"},
    };
    for (const Case& c : cases) {
        Form target;
        target.setPar("state", 5);
        Json::Value reply = parsedJson(std::string(R"({"parameter": {"direct": )") + c.value + "}}");
        std::string log =
            capturedOutput([&] { target.unviewDirect("state", "direct", reply, c.withTable ? &ON_OFF : nullptr); });
        EXPECT_EQ(target.getValueP("state")->ReqAsInt(), c.requested) << c.value;
        if (c.line != nullptr) {
            EXPECT_THAT(log, HasSubstr(c.line)) << c.value;
        } else {
            EXPECT_EQ(log.find("translation table"), std::string::npos) << c.value;
        }
    }
}

// Only finite decimal text becomes a double: a NaN would never equal itself
// and would stay a pending change in every update form.
TEST_F(WebFormTest, DoubleFieldsTakeOnlyFiniteDecimalText)
{
    // Accepted texts need a decimal number at the start, after optional blanks. An exponent
    // without digits is dropped, so "7e" gives 7, while "0x1p3" is refused as a whole and not read
    // as 0. The text "1e999" is refused because it exceeds the range of a double.
    const struct {
        const char* text;
        bool taken;
        double requested;
    } cases[] = {
        {"3.5 km/h", true, 3.5}, {" -2e1", true, -20.0}, {".5", true, 0.5}, {"7e", true, 7.0},
        {"nan", false, 0}, {"-NaN", false, 0}, {"inf", false, 0}, {"Infinity", false, 0},
        {"0x1p3", false, 0}, {"1e999", false, 0}, {"fast", false, 0}, {"", false, 0},
    };
    for (const auto& c : cases) {
        std::string quoted = std::string("\"") + c.text + "\"";
        Json::Value byValue = parsedJson(R"({"parameter": {"speed": {"value": )" + quoted + "}}}");
        Json::Value direct = parsedJson(R"({"parameter": {"speed": )" + quoted + "}}");
        // Reader 0 takes the "value" entry and reader 1 the bare value; both must follow the same
        // rules, each on its own Form.
        for (int reader = 0; reader < 2; ++reader) {
            Form target;
            std::string log = capturedOutput([&] {
                if (reader == 0) {
                    target.unviewValue("speed", nullptr, byValue);
                } else {
                    target.unviewDirect("speed", nullptr, direct);
                }
            });
            IProp* speed = target.getValueP("speed");
            EXPECT_EQ(speed->requested(), c.taken) << c.text << " reader " << reader;
            if (c.taken) {
                EXPECT_DOUBLE_EQ(speed->ReqAsDouble(), c.requested) << c.text;
            } else {
                EXPECT_THAT(log, HasSubstr("cannot be read as a decimal number, skipped")) << c.text;
                // A refused text leaves no request at all, unlike integer fields, which fall back
                // to requesting 0.
                EXPECT_FALSE(target.requested()) << c.text;
            }
        }
    }
}

TEST_F(WebFormTest, BoolFieldsReadTextsAsNumbers)
{
    const struct {
        const char* value;
        bool requested;
    } cases[] = {{R"("0")", false}, {R"("2")", true}, {R"(1)", true}, {R"(null)", false}};
    // A text is judged by its number and not by being non-empty, so "0" is false and "2" is true;
    // null counts as false.
    for (const auto& c : cases) {
        Form byValue;
        // Starting from the opposite value means that the expected result has to come from the
        // reply.
        byValue.setPar("invert", !c.requested);
        Json::Value reply = parsedJson(std::string(R"({"parameter": {"invert": {"value": )") + c.value + "}}}");
        byValue.unviewValue("invert", nullptr, reply);
        EXPECT_EQ(byValue.getValueP("invert")->ReqAsBool(), c.requested) << c.value;

        Form direct;
        direct.setPar("invert", !c.requested);
        Json::Value directReply = parsedJson(std::string(R"({"parameter": {"invert": )") + c.value + "}}");
        direct.unviewDirect("invert", nullptr, directReply);
        EXPECT_EQ(direct.getValueP("invert")->ReqAsBool(), c.requested) << c.value;
    }
}

TEST_F(WebFormTest, SwitchEntriesWithoutValueCountAsZero)
{
    // An entry that exists without a value requests 0, which differs from the preset state 1; an
    // entry that is absent requests nothing.
    Json::Value reply = parsedJson(R"({"parameter": {"states": {"lightHead": {}, "flag": {"value": true}}}})");
    form.unviewStates("state", "lightHead", reply);
    form.unviewStates("invert", "flag", reply);
    form.unviewStates("speed", "absent", reply);
    EXPECT_TRUE(form.getValueP("state")->requested());
    EXPECT_EQ(form.getValueP("state")->ReqAsInt(), 0);
    EXPECT_TRUE(form.getValueP("invert")->ReqAsBool());
    EXPECT_FALSE(form.getValueP("speed")->requested());
}

// Whatever the browser sends, the process goes on: unreadable values are
// skipped with a line, and the rest of the form is still taken in.
TEST_F(WebFormTest, UnreadableBrowserValuesAreSkipped)
{
    // The replies go wrong at ever higher levels: first the value has an unsuitable type or range,
    // then the entry, then "states", then "parameter", and finally the root is an array or a text.
    const char* replies[] = {
        R"({"parameter": {"label": {"value": 5}, "speed": {"value": [1]}, "invert": {"value": {}},
                          "state": {"value": 1e20}}})",
        R"({"parameter": {"label": [1], "speed": {"x": 1}, "invert": "on", "state": {"value": {"a": 1}}}})",
        R"({"parameter": {"states": {"label": {"value": 3}, "speed": {"value": "fast"}, "invert": [],
                                     "state": {"value": "1"}}}})",
        R"({"parameter": {"states": 5}})",
        R"({"parameter": "all"})",
        R"([1, 2])",
        R"("text")",
    };
    for (const char* text : replies) {
        Form target;
        Json::Value reply = parsedJson(text);
        // The returned log is ignored, since the point is that no exception escapes from a reader.
        capturedOutput([&] {
            for (const char* name : {"label", "speed", "invert", "state"}) {
                // The names starting with s, speed and state, are read with the table, the others
                // without one.
                target.unviewValue(name, nullptr, reply, name[0] == 's' ? &ON_OFF : nullptr);
                target.unviewStates(name, nullptr, reply);
            }
            target.unviewDirect("label", nullptr, reply);
            target.unviewDirect("speed", nullptr, reply);
        });
        EXPECT_FALSE(target.getValueP("label")->requested()) << text;
        EXPECT_FALSE(target.getValueP("speed")->requested()) << text;
        EXPECT_FALSE(target.getValueP("state")->requested()) << text;
    }
}

// What the browser sends back in the shapes the form was written in becomes
// exactly the pending changes, and after accepting the update form carries them.
TEST_F(WebFormTest, BrowserEditsOfAFullFormBecomeTheUpdate)
{
    form.viewValue("label", "name", VIEW_TYPE_FULL, root, nullptr, 1, "text");
    form.viewValue("state", "state", VIEW_TYPE_FULL, root, &ON_OFF, 1, "select");
    form.viewValue("speed", "speed", VIEW_TYPE_FULL, root);
    Json::Value zero(0);
    form.viewSwitch("invert", "flag", VIEW_TYPE_FULL, root, zero);

    // Serializing and parsing gives the tree a browser would hold, so the unedited speed comes
    // back as well.
    Json::Value reply = parsedJson(Json::FastWriter().write(root));
    reply["parameter"]["name"]["value"] = "W9";
    reply["parameter"]["state"]["value"] = "off";
    reply["parameter"]["states"]["flag"]["value"] = 1;
    form.unviewValue("label", "name", reply);
    form.unviewValue("state", nullptr, reply, &ON_OFF);
    form.unviewValue("speed", nullptr, reply);
    form.unviewStates("invert", "flag", reply);
    // A returned value equal to the current 2.5 must not become a request, or each submitted form
    // would mark all its fields as changed.
    EXPECT_FALSE(form.getValueP("speed")->requested());
    // Accepting turns the requests into current values that are not yet deployed, which is why the
    // following update contains them and omits speed.
    form.acceptChange();

    Json::Value update;
    form.viewValue("label", "name", VIEW_TYPE_UPDATE, update);
    form.viewValue("state", "state", VIEW_TYPE_UPDATE, update, &ON_OFF);
    form.viewValue("speed", "speed", VIEW_TYPE_UPDATE, update);
    form.viewSwitch("invert", "flag", VIEW_TYPE_UPDATE, update, zero);
    EXPECT_EQ(update, parsedJson(R"({"parameter": {"name": {"value": "W9"}, "state": {"value": "off"},
                                               "states": {"flag": {"value": 1}}}})"));
}

} // namespace
