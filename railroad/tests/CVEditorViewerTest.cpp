// The CV editor page as the browsers see it: its form and its answers to
// the edits that stay on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "railroad/manager/web/CompactJson.h"
#include "railroad/tests/WebManagerRig.h"
#include "railroad/viewer/CVEditorViewer.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using norvane::testsupport::WebsocketTestClient;

namespace {

// Runs the CV editor page inside a started web manager with one connected browser. edit() plays
// the user, reply() plays another manager, and both return the frames the browser got from that
// step alone. requests() shows the other direction, the commands sent to the managers. The page
// keeps its state between calls, so the order of the steps within a test matters.
class CVEditorViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.startUp();
        browser = &rig.connectServed();
        // Throws away what was sent while starting up and connecting, so that requests() begins
        // with commands caused by the test.
        rig.peers.received();
    }

    // The page's answer to a frame, as the browsers got it.
    std::vector<Json::Value> edit(const std::string& frame)
    {
        // Remembers how many texts the browser already has; frames() then returns the ones after
        // that mark and earlier answers do not mix in.
        size_t seen = browser->texts().size();
        // The frame goes directly to the page and not over the browser's connection. The turn of
        // the rig that follows is what brings the answer out to the browser.
        rig.web->cvEditor__->unview(parsedJson(frame));
        rig.turn();
        return WebManagerRig::frames(*browser, seen);
    }

    // The answer of the page, its target and id taken for granted.
    static Json::Value page(const std::string& parameters)
    {
        return parsedJson(R"({"target": "system", "id": "s11", "parameter": )" + parameters + "}");
    }

    // Returns text and not a JSON value, so that it can be joined into the parameters given to
    // page(). The order is value, min, max, index: slider(1, 1, 40, 55) stands at 1 and runs from
    // 1 to 40.
    static std::string slider(int value, int min, int max, int index)
    {
        return R"({"setup": {"type": "slider", "group": 1, "live": true, "index": )" + std::to_string(index) +
               R"(}, "value": )" + std::to_string(value) + R"(, "min": )" + std::to_string(min) + R"(, "max": )" +
               std::to_string(max) + R"(, "step": 1})";
    }

    // What a manager sends the page, handled; what the browsers got.
    std::vector<Json::Value> reply(command_type_t type, const std::string& content,
                                   manager_type_t from = MANAGER_TYPE_BASE)
    {
        size_t seen = browser->texts().size();
        // Unlike edit(), this goes through the delivery of manager messages, so the path from the
        // web manager to the page is tested along with the page.
        rig.deliver(from, type, 0, norvane::parameter::CONTAINER_TYPE_NDEF, content);
        rig.turn();
        return WebManagerRig::frames(*browser, seen);
    }

    // The commands the page sent the other managers since the last look.
    std::vector<Json::Value> requests()
    {
        std::vector<Json::Value> commands;
        for (const Json::Value& message : rig.peers.received()) {
            Json::Value command = message["command"]["content"];
            // Puts the receiver beside the content, so one comparison checks both what was sent
            // and to whom. The content is a copy, and the message itself stays as it was.
            command["to"] = message["to"];
            commands.push_back(command);
        }
        return commands;
    }

    // The frame that sets the four buttons together. 0 is ready, 1 is the user's choice and 2
    // means in progress, so buttons(0, 0, 2, 0) shows a CV read still under way.
    static Json::Value buttons(int readAddress, int writeAddress, int readCv, int writeCv)
    {
        Json::Value root = page("{}");
        root["parameter"]["readDecoderAddress"]["value"] = readAddress;
        root["parameter"]["writeDecoderAddress"]["value"] = writeAddress;
        root["parameter"]["readCV"]["value"] = readCv;
        root["parameter"]["writeCV"]["value"] = writeCv;
        return root;
    }

    // A message to the user goes to the target notifications and not to the page, which is why it
    // is built without page().
    static Json::Value notice(int id, const std::string& text)
    {
        Json::Value root;
        root["target"] = "notifications";
        root["type"] = 0;
        root["id"] = id;
        root["parameter"]["label"]["value"] = text;
        return root;
    }

    WebManagerRig rig;
    // Null until SetUp() has connected the client, which the rig hands out by reference; the tests
    // do not delete it.
    WebsocketTestClient* browser = nullptr;
};

// The two placeholders stand without quotes so that numbers can take their place, and before that
// the text is no valid JSON. The form has no addressValueRange, because a page in its first state
// shows a basic address and that slider belongs to extended ones.
const char* const FULL_FORM = R"({"target": "system", "id": "s11", "type": "cvEditor", "parameter": {
    "digitalProtocol": {"setup": {"type": "select", "group": 1, "live": true, "index": 1}, "value": %PROTOCOL%,
                        "values": {"0": "DCC"}},
    "decoderType": {"setup": {"type": "select", "group": 1, "live": true, "index": 5}, "value": %DECODER%,
                    "values": {"0": "Multifunktion"}},
    "trainListRefresh": {"setup": {"type": "select", "group": 1, "live": true, "index": 10}, "value": 0,
                         "values": {"0": "Bereit", "1": "Zugliste erneuern"}},
    "trainList": {"setup": {"type": "select", "group": 1, "live": true, "index": 15}},
    "separatorAddrLine": {"setup": {"type": "select", "group": 1, "live": false, "index": 40}},
    "separatorAddr1": {"setup": {"type": "select", "group": 1, "live": false, "index": 41}},
    "separatorAddr": {"setup": {"type": "select", "group": 1, "live": false, "index": 42}},
    "readDecoderAddress": {"setup": {"type": "select", "group": 1, "live": true, "index": 45}, "value": 0,
                           "values": {"0": "Bereit", "1": "Lesen", "2": "In Bearbeitung"}},
    "extended": {"setup": {"type": "select", "group": 1, "live": true, "index": 50}, "value": 0,
                 "values": {"0": "Basis", "1": "Erweitert"}},
    "addressValue": {"setup": {"type": "slider", "group": 1, "live": true, "index": 56}, "value": 1, "min": 1,
                     "max": 127, "step": 1},
    "writeDecoderAddress": {"setup": {"type": "select", "group": 1, "live": true, "index": 60}, "value": 0,
                            "values": {"0": "Bereit", "1": "Schreiben", "2": "In Bearbeitung"}},
    "separatorCVLine": {"setup": {"type": "select", "group": 1, "live": false, "index": 100}},
    "separatorCV1": {"setup": {"type": "select", "group": 1, "live": false, "index": 101}},
    "separatorCV": {"setup": {"type": "select", "group": 1, "live": false, "index": 102}},
    "cvNumberRange": {"setup": {"type": "slider", "group": 1, "live": true, "index": 105}, "value": 1, "min": 1,
                      "max": 4, "step": 1},
    "cvNumber": {"setup": {"type": "slider", "group": 1, "live": true, "index": 106}, "value": 1, "min": 1,
                 "max": 256, "step": 1},
    "readCV": {"setup": {"type": "select", "group": 1, "live": true, "index": 110}, "value": 0,
               "values": {"0": "Bereit", "1": "Lesen", "2": "In Bearbeitung"}},
    "cvValue": {"setup": {"type": "slider", "group": 1, "live": true, "index": 115}, "value": 0, "min": 0,
                "max": 255, "step": 1},
    "cvValueBit": {"setup": {"type": "bitmask", "group": 1, "live": true, "index": 120}, "value": "00000000"},
    "writeCV": {"setup": {"type": "select", "group": 1, "live": true, "index": 125}, "value": 0,
                "values": {"0": "Bereit", "1": "Schreiben", "2": "In Bearbeitung"}}}})";

Json::Value fullForm(int protocol, int decoder)
{
    std::string text = FULL_FORM;
    // 10 and 9 are the lengths of the two placeholders with their percent signs. Should one be
    // renamed in the form, find() gives npos and replace() throws, so a mismatch does not pass
    // unnoticed.
    text.replace(text.find("%PROTOCOL%"), 10, std::to_string(protocol));
    text.replace(text.find("%DECODER%"), 9, std::to_string(decoder));
    return parsedJson(text);
}

TEST_F(CVEditorViewerTest, EveryBrowserGetsTheFullFormInItsInitialState)
{
    Json::Value state = parsedJson(browser->texts()[0]);
    // The first text the browser got is an array with the states of the objects, and the form of
    // this page is the last but one in it. A state added behind it would move this position.
    EXPECT_EQ(state[state.size() - 2], fullForm(0, 0));
}

TEST_F(CVEditorViewerTest, ProtocolAndDecoderKindAreChosenByTheirTexts)
{
    // The choice is compared as text. For the protocol \"0\" gives 0, and the number 0 gives 1, as
    // it is not that text. For the decoder \"0\" and \"1\" give 0 and 1, while \"7\" and the
    // number 1 end as 2.
    struct Case {
        const char* frame;
        const char* answer;
    } const cases[] = {
        {R"({"digitalProtocol": {"value": "1"}})", R"({"digitalProtocol": {"value": 1}})"},
        {R"({"digitalProtocol": {"value": "0"}})", R"({"digitalProtocol": {"value": 0}})"},
        {R"({"digitalProtocol": {"value": 0}})", R"({"digitalProtocol": {"value": 1}})"},
        {R"({"decoderType": {"value": "0"}})", R"({"decoderType": {"value": 0}})"},
        {R"({"decoderType": {"value": "1"}})", R"({"decoderType": {"value": 1}})"},
        {R"({"decoderType": {"value": "2"}})", R"({"decoderType": {"value": 2}})"},
        {R"({"decoderType": {"value": "7"}})", R"({"decoderType": {"value": 2}})"},
        {R"({"decoderType": {"value": 1}})", R"({"decoderType": {"value": 2}})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edit(std::string(R"({"parameter": )") + c.frame + "}"), std::vector<Json::Value>{page(c.answer)})
            << c.frame;
    }
}

TEST_F(CVEditorViewerTest, AnExtendedAddressIsPickedByRangeAndACvByItsRange)
{
    // Switching to extended takes two frames. The first removes the address slider by a null setup
    // type, the second brings it back with new bounds, together with the slider for its range.
    std::vector<Json::Value> sent = edit(R"({"parameter": {"extended": {"value": "1"}}})");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], page(R"({"extended": {"value": 1}, "addressValue": {"setup": {"type": null}}})"));
    EXPECT_EQ(sent[1], page(R"({"extended": {"value": 1}, "addressValueRange": )" + slider(1, 1, 40, 55) +
                            R"(, "addressValue": )" + slider(0, 0, 256, 56) + "}"));

    // Range r covers 256 * (r - 1) + 1 to 256 * r: CV range 3 runs from 513 to 768. Addresses
    // differ at both ends: range 1 starts at 0 and not at 1, and range 40 stops at 10239, one
    // short of 40 * 256.
    struct Case {
        const char* element;
        int range;
        const char* slider;
        int min;
        int max;
        int index;
    } const cases[] = {
        {"addressValueRange", 1, "addressValue", 0, 256, 56},
        {"addressValueRange", 2, "addressValue", 257, 512, 56},
        {"addressValueRange", 39, "addressValue", 9729, 9984, 56},
        {"addressValueRange", 40, "addressValue", 9985, 10239, 56},
        {"cvNumberRange", 1, "cvNumber", 1, 256, 106},
        {"cvNumberRange", 3, "cvNumber", 513, 768, 106},
        {"cvNumberRange", 4, "cvNumber", 769, 1024, 106},
    };
    for (const Case& c : cases) {
        sent =
            edit(std::string(R"({"parameter": {")") + c.element + R"(": {"value": )" + std::to_string(c.range) + "}}}");
        // Has to be an ASSERT: with fewer than two frames the accesses below would read past the
        // end of the vector.
        ASSERT_EQ(sent.size(), 2u) << c.element << " " << c.range;
        EXPECT_EQ(sent[0], page(std::string(R"({")") + c.slider + R"(": {"setup": {"type": null}}})"));
        // The new slider stands at its lower bound, whatever value the old one had, so min is
        // passed twice.
        EXPECT_EQ(sent[1],
                  page(std::string(R"({")") + c.slider + R"(": )" + slider(c.min, c.min, c.max, c.index) + "}"));
    }

    // Back to a basic address.
    sent = edit(R"({"parameter": {"extended": {"value": "0"}}})");
    ASSERT_EQ(sent.size(), 2u);
    // The way back removes the range slider and gives the address its basic bounds of 1 to 127 in
    // the same frame.
    EXPECT_EQ(sent[1], page(R"({"extended": {"value": 0}, "addressValueRange": {"setup": {"type": null}},
                                "addressValue": )" +
                            slider(1, 1, 127, 56) + "}"));
}

TEST_F(CVEditorViewerTest, TheValueAndItsBitMaskFollowEachOther)
{
    EXPECT_EQ(edit(R"({"parameter": {"cvValue": {"value": 255}}})"),
              std::vector<Json::Value>{page(R"({"cvValueBit": {"value": "11111111"}})")});
    // The mask has eight places with the highest bit first: 44 is 32 + 8 + 4, which gives
    // 00101100.
    EXPECT_EQ(edit(R"({"parameter": {"cvValue": {"value": 44}}})"),
              std::vector<Json::Value>{page(R"({"cvValueBit": {"value": "00101100"}})")});
    // In this direction the page answers with the value as text, so the 5 stands in quotes. A
    // number here would not compare equal.
    EXPECT_EQ(edit(R"({"parameter": {"cvValueBit": {"value": "00000101"}}})"),
              std::vector<Json::Value>{page(R"({"cvValue": {"value": "5"}})")});
    // Characters are read from the left, starting at the highest bit. The 1 in the first place
    // counts 128 and the one in the fourth 16, which makes 144; the x and the four absent places
    // count as 0.
    EXPECT_EQ(edit(R"({"parameter": {"cvValueBit": {"value": "1x01"}}})"),
              std::vector<Json::Value>{page(R"({"cvValue": {"value": "144"}})")});
}

TEST_F(CVEditorViewerTest, OneFrameGrowsOneAnswerThatEverySendRepeats)
{
    std::vector<Json::Value> sent =
        edit(R"({"parameter": {"extended": {"value": "1"}, "cvNumberRange": {"value": 2}}})");
    // Two changes that each rebuild a slider make two frames apiece. The last of the four carries
    // the results of both, since the answer is added to and not started anew between the sends.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3], page(R"({"cvNumber": )" + slider(257, 257, 512, 106) +
                            R"(, "extended": {"value": 1}, "addressValueRange": )" + slider(1, 1, 40, 55) +
                            R"(, "addressValue": )" + slider(0, 0, 256, 56) + "}"));
}

TEST_F(CVEditorViewerTest, SaveResetsThePageButKeepsProtocolAndDecoderKind)
{
    // Moves four settings away from their first state, so the form after the save shows which two
    // are kept: protocol 1 and decoder kind 2.
    edit(R"({"parameter": {"digitalProtocol": {"value": "1"}, "decoderType": {"value": "2"},
                           "extended": {"value": "1"}, "cvNumberRange": {"value": 4}}})");
    std::string log;
    std::vector<Json::Value> sent;
    log = capturedOutput([&] { sent = edit(R"({"action": "save"})"); });
    EXPECT_TRUE(contains(log, "Action save für CV Editor erhalten")) << log;
    EXPECT_EQ(sent, std::vector<Json::Value>{fullForm(1, 2)});
    // The address is a basic one again, the CV range the first.
    EXPECT_EQ(edit(R"({"parameter": {"addressValue": {"value": 200}, "cvNumber": {"value": 300}}})").back(),
              page(R"({"addressValue": {"value": 127}, "cvNumber": {"value": 256}})"));
}

TEST_F(CVEditorViewerTest, NumbersBeyondTheSlidersAreTakenAsTheirBoundsAndShown)
{
    struct Case {
        const char* frame;
        // The frames expected in return. An empty list means that the value was taken as it is and
        // the page had nothing to correct.
        std::vector<std::string> answers;
    } const cases[] = {
        {R"({"addressValue": {"value": 99}})", {}},
        {R"({"addressValue": {"value": 0}})", {R"({"addressValue": {"value": 1}})"}},
        {R"({"addressValue": {"value": 500}})", {R"({"addressValue": {"value": 127}})"}},
        {R"({"cvNumber": {"value": -3}})", {R"({"cvNumber": {"value": 1}})"}},
        {R"({"cvValue": {"value": 300}})", {R"({"cvValue": {"value": 255}, "cvValueBit": {"value": "11111111"}})"}},
        {R"({"cvValue": {"value": -1}})", {R"({"cvValue": {"value": 0}, "cvValueBit": {"value": "00000000"}})"}},
        {R"({"cvNumberRange": {"value": 9}})",
         {R"({"cvNumberRange": {"value": 4}, "cvNumber": {"setup": {"type": null}}})",
          R"({"cvNumberRange": {"value": 4}, "cvNumber": )" + slider(769, 769, 1024, 106) + "}"}},
        {R"({"cvNumber": {"value": 700}})", {R"({"cvNumber": {"value": 769}})"}},
        {R"({"addressValueRange": {"value": 0}})",
         {R"({"addressValueRange": {"value": 1}, "addressValue": {"setup": {"type": null}}})",
          R"({"addressValueRange": {"value": 1}, "addressValue": )" + slider(0, 0, 256, 56) + "}"}},
        {R"({"addressValueRange": {"value": 41}})",
         {R"({"addressValueRange": {"value": 40}, "addressValue": {"setup": {"type": null}}})",
          R"({"addressValueRange": {"value": 40}, "addressValue": )" + slider(9985, 9985, 10239, 56) + "}"}},
        {R"({"addressValue": {"value": 9000}})", {R"({"addressValue": {"value": 9985}})"}},
        {R"({"addressValue": {"value": 10239}})", {}},
    };
    // The cases build on one another and must stay in order. 700 becomes 769 because the case
    // before it left the CV slider in range 4, and 9000 becomes 9985 because the addresses stand
    // in range 40 by then.
    for (const Case& c : cases) {
        std::vector<Json::Value> expected;
        for (const std::string& answer : c.answers) {
            expected.push_back(page(answer));
        }
        EXPECT_EQ(edit(std::string(R"({"parameter": )") + c.frame + "}"), expected) << c.frame;
    }
}

TEST_F(CVEditorViewerTest, ValuesOfTheWrongKindChangeNothingButALogLine)
{
    // The first ten have a proper parameter object with something unusable in it: text for a
    // number, 1e12 beyond an int, a fraction, an object, an array, no value, or an unknown name.
    // In the last three there is no parameter object to go through.
    const char* const frames[] = {
        R"({"parameter": {"cvValue": {"value": "12"}}})",
        R"({"parameter": {"cvValue": {"value": "NaN"}}})",
        R"({"parameter": {"cvNumberRange": {"value": 1e12}}})",
        R"({"parameter": {"addressValueRange": {"value": 2.5}}})",
        R"({"parameter": {"addressValue": {"value": {"a": 1}}}})",
        R"({"parameter": {"trainList": {"value": [3]}}})",
        R"({"parameter": {"cvValueBit": {"value": 5}}})",
        R"({"parameter": {"cvNumber": {}}})",
        R"({"parameter": {"cvNumber": 7}})",
        R"({"parameter": {"nonsense": {"value": 1}}})",
        R"({"parameter": 5, "action": 3})",
        R"([1, 2])",
        R"("s11")",
    };
    for (const char* frame : frames) {
        std::vector<Json::Value> sent;
        std::string log = capturedOutput([&] { sent = edit(frame); });
        EXPECT_TRUE(sent.empty()) << frame;
        // Both sides must agree: a frame whose parameter is an object leaves a log line that
        // mentions CV, and the other frames leave none. The answer to the browser is empty in both
        // cases.
        EXPECT_EQ(log.find("CV") != std::string::npos, std::string(frame).find("parameter\": {") != std::string::npos)
            << frame << log;
    }
    // The page still holds its values: the CV number slider is the first one.
    EXPECT_EQ(edit(R"({"parameter": {"cvNumber": {"value": 999}}})"),
              std::vector<Json::Value>{page(R"({"cvNumber": {"value": 256}})")});
    // Unknown members, however many, are one line.
    Json::Value many;
    // The log may not grow with the size of a message. 5000 unknown names are reported as a count
    // along with the first of them, and the newline count below holds it to one line.
    for (int m = 0; m < 5000; ++m) {
        many["parameter"]["nonsense" + std::to_string(m)]["value"] = m;
    }
    std::string log = capturedOutput([&] { edit(norvane::railroadcontrol::CompactJson::write(many)); });
    EXPECT_TRUE(contains(log, "5000 Strings der CV Editor Variablen nicht gefunden, der erste: \"nonsense0\"")) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(CVEditorViewerTest, ARequestWithoutAPickedTrainIsRefusedWithItsNoticeAndTheButtonsReset)
{
    // The language is a setting shared by the whole program, so the tests that compare the text of
    // a notice choose it themselves and do not rely on an earlier test.
    norvane::Settings::getInstance()->setLanguage("en");
    for (const char* value : {"1", "0"}) {
        std::vector<Json::Value> sent =
            edit(std::string(R"({"parameter": {"readDecoderAddress": {"value": ")") + value + R"("}}})");
        Json::Value echo = page("{}");
        // The refused value comes back as the text that was sent, \"1\" or \"0\", and not as a
        // number as in the answer to an accepted request.
        echo["parameter"]["readDecoderAddress"]["value"] = value;
        // The order is part of the check: first the notice, then the button as the user set it,
        // and last the reset of the four buttons.
        EXPECT_EQ(sent, (std::vector<Json::Value>{notice(11000044, "No train selected."), echo, buttons(0, 0, 0, 0)}))
            << value;
    }
    // Nothing may have gone to a manager, as no train was there to address.
    EXPECT_EQ(requests(), std::vector<Json::Value>{});
}

TEST_F(CVEditorViewerTest, OneDecoderRequestAtATimeAndEveryReplyEndsIt)
{
    // A decoder request needs a picked train, so 5 is chosen first; the CV number set here is
    // expected in the command below.
    edit(R"({"parameter": {"trainList": {"value": 5}, "cvNumber": {"value": 29}}})");
    // The button goes to 2, in progress, and the browser keeps seeing that until the request ends.
    EXPECT_EQ(edit(R"({"parameter": {"readCV": {"value": "1"}}})"),
              std::vector<Json::Value>{page(R"({"readCV": {"value": 2}})")});
    EXPECT_EQ(requests(), std::vector<Json::Value>{parsedJson(R"({"actionID": 15, "trainID": 5, "cvNumber": 29,
                                                                  "to": 1})")});

    // A second button while the read is outstanding: shown back as the
    // button's own value, then reset; the read keeps its busy button.
    EXPECT_EQ(edit(R"({"parameter": {"writeCV": {"value": "1"}}})"),
              (std::vector<Json::Value>{page(R"({"writeCV": {"value": 1}})"), buttons(0, 0, 2, 0)}));
    // A value that is not the expected text is shown as 0. The large object itself is not sent
    // back to the browsers.
    EXPECT_EQ(edit(R"({"parameter": {"writeCV": {"value": {"huge": [1, 2, 3]}}}})"),
              (std::vector<Json::Value>{page(R"({"writeCV": {"value": 0}})"), buttons(0, 0, 2, 0)}));
    // The two refused presses must not have reached the decoder, or its reply could be taken for
    // that of the read.
    EXPECT_EQ(requests(), std::vector<Json::Value>{});

    // The reply counts CVs from 0; the old value goes first.
    std::string log;
    std::vector<Json::Value> sent;
    // The reply's cvNumber 28 therefore belongs to CV 29, the one that was asked for, and the log
    // line below names it as 29.
    log = capturedOutput([&] { sent = reply(CMD_TYPE_ACTION_CMD_CONTENT, R"({"actionID": 16, "cvNumber": 28,
                                                                               "cvValue": 6})"); });
    // Value and bit mask change together in both frames: first to 0, then to 6 with its bits 4 and
    // 2 set. The buttons are released after the value is shown.
    EXPECT_EQ(sent, (std::vector<Json::Value>{page(R"({"cvValue": {"value": 0}, "cvValueBit": {"value": "00000000"}})"),
                                              page(R"({"cvValue": {"value": 6}, "cvValueBit": {"value": "00000110"}})"),
                                              buttons(0, 0, 0, 0)}));
    EXPECT_TRUE(contains(log, "CV Editor: Empfangene CV ist: 29, Wert: 6")) << log;
}

TEST_F(CVEditorViewerTest, FailedOrMalformedReadRepliesRaiseTheirNoticeAndKeepTheValue)
{
    norvane::Settings::getInstance()->setLanguage("en");
    // Sets a value of the user's own before the failures, so that a faulty reply that overwrote it
    // could be noticed.
    edit(R"({"parameter": {"trainList": {"value": 5}, "cvValue": {"value": 9}}})");
    // A reply counts as failed when its number is negative or absent, or when the value is text or
    // above 255. The notice depends on the button that was pressed: one text for CVs, another for
    // addresses.
    struct Case {
        const char* button;
        const char* content;
        int notice;
        const char* text;
    } const cases[] = {
        {"readCV", R"({"actionID": 16, "cvNumber": -1, "cvValue": 6})", 11000047, "CV could not be read."},
        {"readCV", R"({"actionID": 16, "cvValue": 6})", 11000047, "CV could not be read."},
        {"readCV", R"({"actionID": 16, "cvNumber": 28, "cvValue": "6"})", 11000047, "CV could not be read."},
        {"readCV", R"({"actionID": 16, "cvNumber": 28, "cvValue": 256})", 11000047, "CV could not be read."},
        {"readDecoderAddress", R"({"actionID": 12, "addr": -1, "type": 1})", 11000045,
         "Decoder address could not be read."},
        {"readDecoderAddress", R"({"actionID": 12, "type": 1})", 11000045, "Decoder address could not be read."},
    };
    for (const Case& c : cases) {
        // Pressing the button again works because the failed reply before it has ended its
        // request. Had it not, this press would be refused and the frames would differ.
        edit(std::string(R"({"parameter": {")") + c.button + R"(": {"value": "1"}}})");
        EXPECT_EQ(reply(CMD_TYPE_ACTION_CMD_CONTENT, c.content),
                  (std::vector<Json::Value>{notice(c.notice, c.text), buttons(0, 0, 0, 0)}))
            << c.content;
    }
    // The value shown is still the user's.
    EXPECT_EQ(edit(R"({"parameter": {"cvValueBit": {"value": "00001001"}}})"),
              std::vector<Json::Value>{page(R"({"cvValue": {"value": "9"}})")});
}

TEST_F(CVEditorViewerTest, AReadAddressIsShownAsBasicOrExtendedInItsRange)
{
    edit(R"({"parameter": {"trainList": {"value": 5}}})");
    // A reported address from 49152 on is an extended one, and what exceeds 49152 is the address
    // itself. 256 is still in range 1, 257 is the first of range 2, and 10239 lies in range 40.
    // The plain 3 is a basic address.
    struct Case {
        int address;
        const char* answer;
    } const cases[] = {
        {3, R"({"extended": {"value": 0}, "addressValueRange": {"setup": {"type": null}}, "addressValue": )"},
        {49152, R"({"extended": {"value": 1}, "addressValueRange": )"},
        {49152 + 256, R"({"extended": {"value": 1}, "addressValueRange": )"},
        {49152 + 257, R"({"extended": {"value": 1}, "addressValueRange": )"},
        {49152 + 10239, R"({"extended": {"value": 1}, "addressValueRange": )"},
    };
    // These texts close the JSON that the answers above leave open, matched by position, so a new
    // case needs an entry in both arrays at the same place.
    const std::string shown[] = {
        slider(3, 1, 127, 56) + "}",
        slider(1, 1, 40, 55) + R"(, "addressValue": )" + slider(0, 0, 256, 56) + "}",
        slider(1, 1, 40, 55) + R"(, "addressValue": )" + slider(256, 0, 256, 56) + "}",
        slider(2, 1, 40, 55) + R"(, "addressValue": )" + slider(257, 257, 512, 56) + "}",
        slider(40, 1, 40, 55) + R"(, "addressValue": )" + slider(10239, 9985, 10239, 56) + "}",
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        edit(R"({"parameter": {"readDecoderAddress": {"value": "1"}}})");
        std::vector<Json::Value> sent = reply(CMD_TYPE_ACTION_CMD_CONTENT, R"({"actionID": 12, "type": 1, "addr": )" +
                                                                               std::to_string(cases[i].address) + "}");
        // Three frames come back. The second has the new address and the third releases the
        // buttons; the first is counted but not compared.
        ASSERT_EQ(sent.size(), 3u) << cases[i].address;
        EXPECT_EQ(sent[1], page(cases[i].answer + shown[i])) << cases[i].address;
        EXPECT_EQ(sent[2], buttons(0, 0, 0, 0));
    }
    // The first of the commands collected over the loop is enough here. Reading an address names
    // the train in a list, unlike reading a CV, which has a trainID.
    EXPECT_EQ(requests().front(), parsedJson(R"({"actionID": 11, "ids": [5], "to": 1})"));
}

TEST_F(CVEditorViewerTest, WritesAreCheckedAgainstWhatTheDecoderReportsBack)
{
    norvane::Settings::getInstance()->setLanguage("en");
    edit(R"({"parameter": {"trainList": {"value": 5}, "extended": {"value": "1"}}})");
    // The address is set after the switch to extended, as the switch puts the slider back to 0.
    // Address 3 is then written as 49152 + 3 = 49155.
    edit(R"({"parameter": {"addressValue": {"value": 3}}})");
    // Drops what may have been sent so far, so the first case compares with its own command alone.
    requests();
    struct Case {
        const char* frame;
        const char* request;
        const char* content;
        std::vector<Json::Value> notices;
        // Null when the case expects no notice of this kind; the loop then expects an empty list
        // of commands.
        const char* formatted;
    } const cases[] = {
        {R"({"writeDecoderAddress": {"value": "1"}})", R"({"actionID": 13, "trainID": 5, "addrValue": 49155})",
         R"({"actionID": 14, "addr": 49155})", {}, nullptr},
        {R"({"writeDecoderAddress": {"value": "1"}})", R"({"actionID": 13, "trainID": 5, "addrValue": 49155})",
         R"({"actionID": 14, "addr": 3})",
         {notice(11000046, "Writing of decoder address failed. Is the address supported by the decoder?")}, nullptr},
        {R"({"cvNumber": {"value": 29}, "cvValue": {"value": 6}, "writeCV": {"value": "1"}})",
         R"({"actionID": 17, "trainID": 5, "cvNumber": 29, "cvValue": 6})",
         R"({"actionID": 18, "cvNumber": 28, "cvValue": 6})", {}, nullptr},
        {R"({"writeCV": {"value": "1"}})", R"({"actionID": 17, "trainID": 5, "cvNumber": 29, "cvValue": 6})",
         R"({"actionID": 18, "cvNumber": 28})",
         {}, R"({"to": 0, "type": 11000049,
                 "value": "Writing CV 29 failed. Is CV or value of CV supported by the decoder?"})"},
        {R"({"cvNumber": {"value": 8}, "writeCV": {"value": "1"}})",
         R"({"actionID": 17, "trainID": 5, "cvNumber": 8, "cvValue": 6})",
         R"({"actionID": 18, "cvNumber": 7, "cvValue": 6})",
         {}, R"({"to": 0, "type": 11000048,
                 "value": "CV 8 is read only. Success of writing could not be verified automatically."})"},
    };
    for (const Case& c : cases) {
        edit(std::string(R"({"parameter": )") + c.frame + "}");
        Json::Value request = parsedJson(c.request);
        // The receiver is the same for the five commands and is added here instead of being
        // repeated in the table.
        request["to"] = MANAGER_TYPE_BASE;
        EXPECT_EQ(requests(), std::vector<Json::Value>{request}) << c.frame;
        // The release of the buttons comes after the notice, and it is expected on success and on
        // failure alike.
        std::vector<Json::Value> expected = c.notices;
        expected.push_back(buttons(0, 0, 0, 0));
        EXPECT_EQ(reply(CMD_TYPE_ACTION_CMD_CONTENT, c.content), expected) << c.content;
        // A notice with a number in its text goes round through the
        // manager's own inbox, as every formatted one.
        std::vector<Json::Value> formatted;
        if (c.formatted != nullptr) {
            formatted.push_back(parsedJson(c.formatted));
        }
        // With a number in its text the notice is found among the manager messages, addressed to
        // 0, and is absent from the browser frames compared just above.
        EXPECT_EQ(requests(), formatted) << c.content;
    }
}

TEST_F(CVEditorViewerTest, AnUnansweredRequestEndsAsAFailureAfterFifteenSeconds)
{
    norvane::Settings::getInstance()->setLanguage("en");
    edit(R"({"parameter": {"trainList": {"value": 5}}})");
    edit(R"({"parameter": {"readCV": {"value": "1"}}})");
    // Stops a tenth of a second before the limit. The rig's clock is moved by hand, so the test
    // does not have to wait.
    rig.clock.advanceMicroseconds(CVEditorViewer::REQUEST_TIMEOUT_US - 100000);
    // An empty frame changes nothing by itself but gives the page an occasion to look at the
    // clock; before the limit it stays quiet.
    EXPECT_EQ(edit(R"({})"), std::vector<Json::Value>{});
    rig.clock.advanceMicroseconds(100000);
    // Exactly at the limit the request counts as failed, with the same notice and button reset as
    // a reply that reports a failure.
    EXPECT_EQ(edit(R"({})"),
              (std::vector<Json::Value>{notice(11000047, "CV could not be read."), buttons(0, 0, 0, 0)}));
    // The page takes the next request.
    EXPECT_EQ(edit(R"({"parameter": {"readDecoderAddress": {"value": "1"}}})"),
              std::vector<Json::Value>{page(R"({"readDecoderAddress": {"value": 2}})")});
}

TEST_F(CVEditorViewerTest, SaveClearsAnOutstandingRequest)
{
    edit(R"({"parameter": {"trainList": {"value": 5}}})");
    edit(R"({"parameter": {"readCV": {"value": "1"}}})");
    // The answer is the plain first form, with readCV back at 0 although its reply has not come.
    EXPECT_EQ(edit(R"({"action": "save"})"), std::vector<Json::Value>{fullForm(0, 0)});
    edit(R"({"parameter": {"trainList": {"value": 5}}})");
    // The write is accepted and shown as in progress. With the read still outstanding the page
    // would have answered with 1 and a reset of the buttons instead.
    EXPECT_EQ(edit(R"({"parameter": {"writeCV": {"value": "1"}}})"),
              std::vector<Json::Value>{page(R"({"writeCV": {"value": 2}})")});
}

TEST_F(CVEditorViewerTest, TheTrainListIsRefreshedByThePlanManagerAtAnyTime)
{
    edit(R"({"parameter": {"trainList": {"value": 5}, "digitalProtocol": {"value": "1"}}})");
    // Leaves a decoder request open on purpose: the refresh below asks another manager and must
    // not be held up by it.
    edit(R"({"parameter": {"readCV": {"value": "1"}}})");
    requests();
    // \"0\" is the ready state of the button and asks for nothing, so neither an answer nor a
    // command follows.
    EXPECT_EQ(edit(R"({"parameter": {"trainListRefresh": {"value": "0"}}})"), std::vector<Json::Value>{});
    // The old list is cleared with a null at once, so trains of the former list cannot be picked
    // while the new one is on its way.
    EXPECT_EQ(edit(R"({"parameter": {"trainListRefresh": {"value": "1"}}})"),
              std::vector<Json::Value>{page(R"({"trainListRefresh": {"value": 1}, "trainList": {"values": null}})")});
    // The command carries the protocol chosen at the start, 1, and goes to another receiver than
    // the decoder requests do.
    EXPECT_EQ(requests(), std::vector<Json::Value>{parsedJson(R"({"actionID": 10, "protocol": 1, "type": 0,
                                                                  "to": 8})")});
    EXPECT_EQ(reply(CMD_TYPE_ACTION, R"({"actionID": 10, "ids": [4, 9]})", MANAGER_TYPE_PLAN),
              std::vector<Json::Value>{page(R"({"trainList": {"values": [4, 9]}, "trainListRefresh": {"value": 0}})")});
    // An empty list of trains releases the button but sends no values, so the list stays cleared
    // as the refresh left it.
    EXPECT_EQ(reply(CMD_TYPE_ACTION, R"({"actionID": 10, "ids": []})", MANAGER_TYPE_PLAN),
              std::vector<Json::Value>{page(R"({"trainListRefresh": {"value": 0}})")});
}

} // namespace
