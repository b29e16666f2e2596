/*
 * Checks how a SettingsView turns into JSON for the browser and how an edit from the browser comes
 * back. A full form describes the page, the control and the value, an update carries what changed,
 * and a reply carries the value as confirmation. In the other direction unview stores a request
 * beside the current value, and acceptChange makes it current. Some forms read the shared Settings
 * record for their value or to decide whether they are hidden, so the fixture resets that record
 * before each test. Passwords and values that do not fit have tests of their own.
 */
#include <gtest/gtest.h>

#include "parameter/Parameter.h"
#include "railroad/railroadobjects/catalogues/SettingsCatalogue.h"
#include "railroad/tests/TestSettings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testsettings;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_REPLY;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::parameter::view_type_t;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::parsedJson;

namespace {

// The value kind decides which slot of a setting is read and written: text uses stringValue,
// decimal uses doubleValue, and number and yes/no share intValue. A kind of -1 has no slot.
const int TEXT = 3;
const int NUMBER = 10;
const int DECIMAL = 11;
const int YES_NO = 13;

// The record as the form conditions see it when nothing is switched on.
void resetRecord()
{
    // The record outlives each test, so every field the tests switch on is put back here. The
    // numbers differ from those in the test rows on purpose of comparison: a fade-out of 0.5
    // against 1.5 in the row, or 10000 Hz against 25000, shows which source a form has used.
    Settings* record = Settings::getInstance();
    record->setSignalFadeEnabled(false);
    record->setSignalFadeIn(0.25);
    record->setSignalFadeOut(0.5);
    record->setSignalFadeWait(0.75);
    record->setDigitalProtocolMm2(false);
    record->setOffsetMMAddrDetect(7);
    record->setCurrentLimitingSettingsVisible(false);
    record->setPureDigital(false);
    record->setMiddleRail(false);
    record->setDetectedMuxOrPsAndBrickM(false);
    record->setDetectedMuxOrPsAndBrickH(false);
    record->setDcPwmFrequency_Hz(10000);
    record->setOcurLimitBrickM_mA(750);
    record->setOcurLimitBrickH_mA(2500);
    record->setOcurDelayLimit_s(3);
    record->setOcurDelayStopHBrigde_s(4);
}

// Each call starts from an empty root, so nothing of an earlier form can remain in the result.
// Without a catalogue the generic selects fall back to the yes/no list.
Json::Value rendered(SettingsView& setting, view_type_t type, IWebObject* catalogue = nullptr)
{
    Json::Value root;
    EXPECT_EQ(setting.view(root, type, catalogue), 0);
    return root;
}

class SettingsViewTest : public ::testing::Test {
protected:
    void SetUp() override { resetRecord(); }
};

} // namespace

TEST_F(SettingsViewTest, FullFormPerControlType)
{
    struct Case {
        const char* what;
        // The first values are name, page, subtype, value kind, control, whole number, decimal and
        // text. The next flag gives group 0 when it is 1 and group 1 when it is 0. Then follow
        // live, password and the order index, which appears in the form only if the row gives one.
        SettingRow row;
        // The kind of the JSON value is part of the expectation: a generic select sends its number
        // as text so that it matches a key of values, while a slider sends a real number. A type
        // of null marks an entry that the page hides.
        const char* form;
    } cases[] = {
        {"text field, protected, with order index",
         {"trackName", 7, 5, TEXT, 1, -1, -1.0, "Anlage", 1, 0, 0, 3},
         R"({"target": "system", "active": true, "id": "sysGeneral", "type": "basic", "parameter": {"trackName":
             {"value": "Anlage", "setup": {"type": "text", "group": 0, "live": false, "index": 3, "password": false}}}})"},
        {"number as select: yes/no list and the value as text",
         {"logLevel", 7, 4, NUMBER, 6, 1, -1.0, "", 0, 1},
         R"({"target": "system", "active": true, "id": "sysGeneral", "type": "basic", "parameter": {"logLevel":
             {"value": "1", "setup": {"type": "select", "group": 1, "live": true},
              "values": {"1": "sel_yes", "0": "sel_no"}}}})"},
        {"number as slider: default range and the value as number",
         {"minPwm", 3, 40, NUMBER, 2, 1},
         R"({"target": "system", "active": true, "id": "s3", "type": "power", "parameter": {"minPwm":
             {"value": 1, "setup": {"type": "slider", "group": 1, "live": false, "password": false},
              "min": 0, "max": 100, "step": 1}}})"},
        {"decimal slider of the record's fade time, hidden while fading is off",
         {"signalFadeOut", 7, 59, DECIMAL, 2, -1, 1.5},
         R"({"target": "system", "active": true, "id": "sysGeneral", "type": "basic", "parameter": {"signalFadeOut":
             {"value": 0.5, "setup": {"type": null, "group": 1, "live": false, "password": false},
              "min": 0, "max": 2.5, "step": 0.05}}})"},
        {"current-limiting select: the record's flag as boolean",
         {"currentLimitingSettingsVisible", 3, 63, YES_NO, 6, 1},
         R"({"target": "system", "active": true, "id": "s3", "type": "power", "parameter": {"currentLimitingSettingsVisible":
             {"value": false, "setup": {"type": "select", "group": 1, "live": false},
              "values": {"0": "sel_no", "1": "sel_yes"}}}})"},
        {"frequency select: the record's number, hidden without current limiting",
         {"dcPwmFrequency", 3, 64, NUMBER, 6, 25000},
         R"({"target": "system", "active": true, "id": "s3", "type": "power", "parameter": {"dcPwmFrequency":
             {"value": 10000, "setup": {"type": null, "group": 1, "live": false},
              "values": {"25000": "25 kHz", "10000": "10 kHz", "5000": "5 kHz", "1000": "1 kHz", "100": "100 Hz",
                         "50": "50 Hz", "20": "20 Hz"}}}})"},
        {"fixed subtype under another control gets its control's generic content",
         {"dcPwmFrequency", 3, 64, NUMBER, 2, 25000},
         R"({"target": "system", "active": true, "id": "s3", "type": "power", "parameter": {"dcPwmFrequency":
             {"value": 25000, "setup": {"type": "slider", "group": 1, "live": false, "password": false},
              "min": 0, "max": 100, "step": 1}}})"},
        {"page 0: neither id nor type; unknown control: value only",
         {"command", 0, 0, TEXT, 0, -1, -1.0, "0"},
         R"({"target": "system", "active": true, "parameter": {"command": {"value": "0"}}})"},
        {"page outside the table and no value kind: no id, no value",
         {"odd", 12, 0, -1, 1},
         R"({"target": "system", "active": true, "parameter": {"odd":
             {"setup": {"type": "text", "group": 1, "live": false, "password": false}}}})"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SettingsView> setting = makeSetting(c.row);
        // The whole form is compared, so a surplus member fails the test just like a missing one.
        // The order of the members does not matter.
        EXPECT_EQ(rendered(*setting, VIEW_TYPE_FULL), parsedJson(c.form)) << c.what;
    }
}

TEST_F(SettingsViewTest, UpdateAndReplyCarryOnlyWhatChanged)
{
    // The values given to makeSetting count as unchanged. The update therefore names only target
    // and id, while the reply contains the voltage all the same.
    std::unique_ptr<SettingsView> voltage = makeSetting({"voltage", 3, 12, NUMBER, 6, 16});
    EXPECT_EQ(rendered(*voltage, VIEW_TYPE_UPDATE), parsedJson(R"({"target": "system", "id": "s3"})"));
    EXPECT_EQ(rendered(*voltage, VIEW_TYPE_REPLY),
              parsedJson(R"({"target": "system", "id": "s3", "parameter": {"voltage": {"value": "16"}}})"));

    voltage->setPar("intValue", 18);
    // Moving the setting from page 3 to page 7 changes the id to sysGeneral and brings the type
    // into the update, because the page has changed along with the value.
    voltage->setPar("settingTypes", 7);
    EXPECT_EQ(rendered(*voltage, VIEW_TYPE_UPDATE),
              parsedJson(R"({"target": "system", "id": "sysGeneral", "type": "basic",
                             "parameter": {"voltage": {"value": "18"}}})"));

    // The fixed selects show the record in a full form, their own value in an update.
    std::unique_ptr<SettingsView> limits = makeSetting({"currentLimitingSettingsVisible", 3, 63, YES_NO, 6, 0});
    std::unique_ptr<SettingsView> frequency = makeSetting({"dcPwmFrequency", 3, 64, NUMBER, 6, 25000});
    // The record still says false and 10000 after the reset. Getting 1 and 50 proves that an
    // update reads the setting itself, and it sends both as text.
    limits->setPar("intValue", 1);
    frequency->setPar("intValue", 50);
    EXPECT_EQ(rendered(*limits, VIEW_TYPE_UPDATE)["parameter"]["currentLimitingSettingsVisible"]["value"],
              Json::Value("1"));
    EXPECT_EQ(rendered(*frequency, VIEW_TYPE_UPDATE)["parameter"]["dcPwmFrequency"]["value"], Json::Value("50"));
}

TEST_F(SettingsViewTest, FormConditionsHideTheirEntries)
{
    Settings* record = Settings::getInstance();
    // The simple conditions come first: 58 and 60 need signal fading, 62 needs the MM2 protocol,
    // and 67 and 68 need the current limiting settings to be visible. Each state function captures
    // the record pointer by value, but changes the one shared record.
    struct Case {
        int subtype;
        int control;
        std::function<void()> state;
        bool hidden;
    } cases[] = {
        {58, 2, [] {}, true},
        {60, 2, [=] { record->setSignalFadeEnabled(true); }, false},
        {62, 2, [] {}, true},
        {62, 2, [=] { record->setDigitalProtocolMm2(true); }, false},
        {67, 2, [] {}, true},
        {68, 2, [=] { record->setCurrentLimitingSettingsVisible(true); }, false},
        {63, 6, [] {}, false},
        {63, 6, [=] { record->setMiddleRail(true); }, true},
        {63, 6, [=] { record->setMiddleRail(true);
                      // Middle rail hides subtype 63 only as long as the layout is not purely
                      // digital, so switching on both shows it again.
                      record->setPureDigital(true); }, false},
        {64, 6, [=] { record->setCurrentLimitingSettingsVisible(true); }, false},
        {64, 6, [=] { record->setCurrentLimitingSettingsVisible(true);
                      // For subtype 64 pure digital works the other way: it hides the entry even
                      // though current limiting is visible.
                      record->setPureDigital(true); }, true},
        {65, 6, [=] { record->setCurrentLimitingSettingsVisible(true); }, true},
        {65, 6, [=] { record->setCurrentLimitingSettingsVisible(true);
                      // Subtype 65 needs two things at once, visible current limiting and the
                      // detected brick M. The cases before and after this one each leave one of
                      // them out and expect it hidden.
                      record->setDetectedMuxOrPsAndBrickM(true); },
         false},
        {65, 6, [=] { record->setDetectedMuxOrPsAndBrickM(true); }, true},
        {66, 6, [=] { record->setCurrentLimitingSettingsVisible(true);
                      // Brick M does not count for subtype 66, which waits for brick H.
                      record->setDetectedMuxOrPsAndBrickM(true); },
         true},
        {66, 6, [=] { record->setCurrentLimitingSettingsVisible(true);
                      record->setDetectedMuxOrPsAndBrickH(true); },
         false},
        // The conditions belong to their control: a fade time as text field stays.
        {58, 1, [] {}, false},
    };
    for (const Case& c : cases) {
        // Without this reset a case would inherit what the previous ones switched on, and the
        // expected result would depend on the order of the rows.
        resetRecord();
        c.state();
        std::unique_ptr<SettingsView> setting = makeSetting({"s", 3, c.subtype, NUMBER, c.control, 1});
        Json::Value entry = rendered(*setting, VIEW_TYPE_FULL)["parameter"]["s"];
        // Hiding takes away only the control type. The value stays in the entry, as the next check
        // requires.
        EXPECT_EQ(entry["setup"]["type"].isNull(), c.hidden) << c.subtype << " " << entry;
        EXPECT_TRUE(entry.isMember("value")) << c.subtype;
    }
}

TEST_F(SettingsViewTest, SelectListFromTheSettingsCatalogue)
{
    SettingsCatalogue catalogue;
    // The list is filed under the subtype, here 12, and the returned pointer is the stored
    // container that the loop fills.
    parameter::CParameterContainer* voltages = catalogue.add(12, parameter::CParameterContainer());
    for (int volts : {12, 16}) {
        // The name of a choice becomes the label and its intValue the key: 12 turns into the key
        // "12" with the label "12 V".
        parameter::Parameter* choice = new parameter::Parameter(
            (std::to_string(volts) + " V").c_str(), parameter::NORVANE_PROP_TYPE_INTEGER,
            parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
        choice->addP("intValue", parameter::NORVANE_PROP_TYPE_INTEGER);
        choice->getP("intValue")->set(volts);
        voltages->add(choice);
    }
    std::unique_ptr<SettingsView> voltage = makeSetting({"voltage", 7, 12, NUMBER, 6, 16});
    EXPECT_EQ(rendered(*voltage, VIEW_TYPE_FULL, &catalogue)["parameter"]["voltage"]["values"],
              parsedJson(R"({"12": "12 V", "16": "16 V"})"));
    // A subtype the catalogue has no list for falls back to yes and no.
    std::unique_ptr<SettingsView> logLevel = makeSetting({"logLevel", 7, 4, NUMBER, 6, 1});
    EXPECT_EQ(rendered(*logLevel, VIEW_TYPE_FULL, &catalogue)["parameter"]["logLevel"]["values"],
              parsedJson(R"({"1": "sel_yes", "0": "sel_no"})"));
}

TEST_F(SettingsViewTest, PasswordNeverReachesTheBrowserNorTheLog)
{
    // The last two values set the password flag and the order index 2.
    std::unique_ptr<SettingsView> key = makeSetting({"wifiKey", 1, 20, TEXT, 1, -1, -1.0, "s3cr3tKey", 0, 0, 1, 2});
    // The capture spans rendering, editing, accepting and applying, so a log line from any of
    // these steps is searched below.
    std::string log = capturedOutput([&] {
        // The form has no value member at all. The page learns from the password flag that it
        // deals with a password, but not whether one is stored.
        EXPECT_EQ(rendered(*key, VIEW_TYPE_FULL),
                  parsedJson(R"({"target": "system", "active": true, "id": "s1", "type": "network", "parameter":
                      {"wifiKey": {"setup": {"type": "text", "group": 1, "live": false, "index": 2, "password": true}}}})"));
        Json::Value edit = parsedJson(R"({"value": "n3wS3cret"})");
        EXPECT_EQ(key->unview(edit), 0);
        // The request does hold the new text, so it is left out when rendering and not lost when
        // reading the edit.
        EXPECT_STREQ(key->getValueP("stringValue")->ReqAsChar(), "n3wS3cret");
        key->acceptChange();
        // The accepted change would appear in the update of an ordinary setting, and the reply
        // would repeat the value. For a password both keep to target and id.
        EXPECT_EQ(rendered(*key, VIEW_TYPE_UPDATE), parsedJson(R"({"target": "system", "id": "s1"})"));
        EXPECT_EQ(rendered(*key, VIEW_TYPE_REPLY), parsedJson(R"({"target": "system", "id": "s1"})"));
        key->managerInterpreter();
    });
    // Searching for the beginning of the old password also finds it where only a part was written.
    EXPECT_EQ(log.find("s3cr3t"), std::string::npos) << log;
    EXPECT_EQ(log.find("n3wS3cret"), std::string::npos) << log;
}

TEST_F(SettingsViewTest, ABlankPasswordAnswerKeepsThePassword)
{
    // Text and number passwords; the page sends the field blank or not at all.
    struct Case {
        int parameterType;
        const char* entry;
        const char* requested; // null: nothing requested
    } cases[] = {
        {TEXT, R"({})", nullptr},
        {TEXT, R"({"value": ""})", nullptr},
        {TEXT, R"({"value": "n3w"})", "n3w"},
        {NUMBER, R"({})", nullptr},
        {NUMBER, R"({"value": ""})", nullptr},
        {NUMBER, R"({"value": "4711"})", "4711"},
    };
    for (const Case& c : cases) {
        // Both the number and the text slot start with a value, so either kind has something that
        // a blank answer could overwrite.
        std::unique_ptr<SettingsView> key = makeSetting({"wifiKey", 1, 20, c.parameterType, 1, 1234, -1.0, "old", 0, 0, 1});
        Json::Value entry = parsedJson(c.entry);
        EXPECT_EQ(key->unview(entry), 0) << c.entry;
        if (c.requested == nullptr) {
            // For a number without the password flag a missing value requests 0. Here it must
            // request nothing, or saving the page without retyping the password would replace it.
            EXPECT_FALSE(key->requested()) << c.parameterType << c.entry;
        } else if (c.parameterType == TEXT) {
            EXPECT_STREQ(key->getValueP("stringValue")->ReqAsChar(), c.requested) << c.entry;
        } else {
            EXPECT_EQ(key->getValueP("intValue")->ReqAsInt(), 4711) << c.entry;
        }
    }
}

TEST_F(SettingsViewTest, ATextLongerThanItsColumnIsRefused)
{
    std::unique_ptr<SettingsView> name = makeSetting({"trackName", 7, 5, TEXT, 1, -1, -1.0, "old"});
    Json::Value tooLong;
    // One character more than the 255 the column takes. The text is dropped as a whole and not cut
    // to fit.
    tooLong["value"] = std::string(256, 'x');
    // The refusal is not an error for the caller: unview still returns 0, and only the log and the
    // absent request tell of it.
    std::string log = capturedOutput([&] { EXPECT_EQ(name->unview(tooLong), 0); });
    EXPECT_FALSE(name->requested());
    EXPECT_NE(log.find("text longer than 255 characters skipped for stringValue"), std::string::npos) << log;
    Json::Value longest;
    // Exactly 255 characters are still accepted, which fixes the limit from the other side.
    longest["value"] = std::string(255, 'x');
    EXPECT_EQ(name->unview(longest), 0);
    EXPECT_EQ(std::string(name->getValueP("stringValue")->ReqAsChar()), std::string(255, 'x'));
}

TEST_F(SettingsViewTest, UnviewRequestsTheValueByItsKind)
{
    // Numbers are read leniently: "12abc" gives 12, "abc" and a missing value give 0, 2.9 loses
    // its fraction, and 1e30 is held at the largest 32-bit integer. Values of an unsuitable JSON
    // kind, such as a list, an object, a boolean or a number for a text, request nothing, and
    // neither does a decimal that is not a number.
    struct Case {
        int parameterType;
        const char* entry;
        const char* requested; // null: nothing requested
    } cases[] = {
        {NUMBER, R"({"value": "12abc"})", "12"},
        {NUMBER, R"({"value": "abc"})", "0"},
        {NUMBER, R"({})", "0"},
        {NUMBER, R"({"value": 7})", "7"},
        {NUMBER, R"({"value": 2.9})", "2"},
        {NUMBER, R"({"value": 1e30})", "2147483647"},
        {NUMBER, R"({"value": [1]})", nullptr},
        {NUMBER, R"({"value": true})", nullptr},
        {YES_NO, R"({"value": "1"})", "1"},
        {DECIMAL, R"({"value": "0.5"})", "0.5"},
        {DECIMAL, R"({"value": 0.5})", "0.5"},
        {DECIMAL, R"({})", "0"},
        {DECIMAL, R"({"value": "nan"})", nullptr},
        {DECIMAL, R"({"value": {"a": 1}})", nullptr},
        {TEXT, R"({"value": "Anlage 2"})", "Anlage 2"},
        {TEXT, R"({})", ""},
        {TEXT, R"({"value": 5})", nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SettingsView> setting =
            makeSetting({"s", 7, 5, c.parameterType, 1, -1, -1.0, "old"});
        // Yes/no falls through to intValue together with the plain numbers.
        const char* slot = c.parameterType == TEXT ? "stringValue"
                           : c.parameterType == DECIMAL ? "doubleValue" : "intValue";
        Json::Value entry = parsedJson(c.entry);
        // Values that are ignored also return 0, so the caller cannot tell them from accepted ones
        // by the return code and has to ask requested.
        EXPECT_EQ(setting->unview(entry), 0) << c.entry;
        parameter::IProp* value = setting->getValueP(slot);
        if (c.requested == nullptr) {
            EXPECT_FALSE(setting->requested()) << c.entry;
        } else if (c.parameterType == TEXT) {
            EXPECT_STREQ(value->ReqAsChar(), c.requested) << c.entry;
        } else if (c.parameterType == DECIMAL) {
            EXPECT_DOUBLE_EQ(value->ReqAsDouble(), std::stod(c.requested)) << c.entry;
        } else {
            EXPECT_EQ(value->ReqAsInt(), std::stoi(c.requested)) << c.entry;
        }
    }

    // With no slot to write to, unview reports -1. It is the one case in this test that gives an
    // error code.
    std::unique_ptr<SettingsView> noSlot = makeSetting({"s", 7, 5, -1, 1});
    Json::Value entry = parsedJson(R"({"value": 3})");
    EXPECT_EQ(noSlot->unview(entry), -1);
    EXPECT_FALSE(noSlot->requested());
}

TEST_F(SettingsViewTest, SettingHasNoModel)
{
    // A setting built without a row must already be usable: its name is an empty string and not
    // null, and its type is set.
    SettingsView setting;
    // The call succeeds without creating anything, so a 0 does not mean that a model exists.
    EXPECT_EQ(setting.createViewObjectModel(), 0);
    EXPECT_FALSE(setting.hasViewObjectModel());
    // The changed value shows that even a pending change gives the trackplan manager no task.
    setting.setPar("intValue", 3);
    EXPECT_FALSE(setting.trackplanManagerTask());
    EXPECT_STREQ(setting.name(), "");
    EXPECT_EQ(setting.type()->getP("value")->asInt(), 19);
    EXPECT_TRUE(setting.buildNewObjectStatement().empty());
}
