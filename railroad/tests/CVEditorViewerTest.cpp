// The CV editor page as the browsers see it: its form and its answers to
// the edits that stay on the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/tests/WebManagerRig.h"
#include "railroad/viewer/CVEditorViewer.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using norvane::testsupport::WebsocketTestClient;

namespace {

class CVEditorViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.startUp();
        browser = &rig.connectServed();
    }

    // The page's answer to a frame, as the browsers got it.
    std::vector<Json::Value> edit(const std::string& frame)
    {
        size_t seen = browser->texts().size();
        rig.web->cvEditor__->unview(parsedJson(frame));
        rig.turn();
        return WebManagerRig::frames(*browser, seen);
    }

    // The answer of the page, its target and id taken for granted.
    static Json::Value page(const std::string& parameters)
    {
        return parsedJson(R"({"target": "system", "id": "s11", "parameter": )" + parameters + "}");
    }

    static std::string slider(int value, int min, int max, int index)
    {
        return R"({"setup": {"type": "slider", "group": 1, "live": true, "index": )" + std::to_string(index) +
               R"(}, "value": )" + std::to_string(value) + R"(, "min": )" + std::to_string(min) + R"(, "max": )" +
               std::to_string(max) + R"(, "step": 1})";
    }

    WebManagerRig rig;
    WebsocketTestClient* browser = nullptr;
};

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
    text.replace(text.find("%PROTOCOL%"), 10, std::to_string(protocol));
    text.replace(text.find("%DECODER%"), 9, std::to_string(decoder));
    return parsedJson(text);
}

TEST_F(CVEditorViewerTest, EveryBrowserGetsTheFullFormInItsInitialState)
{
    Json::Value state = parsedJson(browser->texts()[0]);
    EXPECT_EQ(state[state.size() - 2], fullForm(0, 0));
}

TEST_F(CVEditorViewerTest, ProtocolAndDecoderKindAreChosenByTheirTexts)
{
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
    std::vector<Json::Value> sent = edit(R"({"parameter": {"extended": {"value": "1"}}})");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], page(R"({"extended": {"value": 1}, "addressValue": {"setup": {"type": null}}})"));
    EXPECT_EQ(sent[1], page(R"({"extended": {"value": 1}, "addressValueRange": )" + slider(1, 1, 40, 55) +
                            R"(, "addressValue": )" + slider(0, 0, 256, 56) + "}"));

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
        ASSERT_EQ(sent.size(), 2u) << c.element << " " << c.range;
        EXPECT_EQ(sent[0], page(std::string(R"({")") + c.slider + R"(": {"setup": {"type": null}}})"));
        EXPECT_EQ(sent[1],
                  page(std::string(R"({")") + c.slider + R"(": )" + slider(c.min, c.min, c.max, c.index) + "}"));
    }

    // Back to a basic address.
    sent = edit(R"({"parameter": {"extended": {"value": "0"}}})");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], page(R"({"extended": {"value": 0}, "addressValueRange": {"setup": {"type": null}},
                                "addressValue": )" +
                            slider(1, 1, 127, 56) + "}"));
}

TEST_F(CVEditorViewerTest, TheValueAndItsBitMaskFollowEachOther)
{
    EXPECT_EQ(edit(R"({"parameter": {"cvValue": {"value": 255}}})"),
              std::vector<Json::Value>{page(R"({"cvValueBit": {"value": "11111111"}})")});
    EXPECT_EQ(edit(R"({"parameter": {"cvValue": {"value": 44}}})"),
              std::vector<Json::Value>{page(R"({"cvValueBit": {"value": "00101100"}})")});
    EXPECT_EQ(edit(R"({"parameter": {"cvValueBit": {"value": "00000101"}}})"),
              std::vector<Json::Value>{page(R"({"cvValue": {"value": "5"}})")});
    EXPECT_EQ(edit(R"({"parameter": {"cvValueBit": {"value": "1x01"}}})"),
              std::vector<Json::Value>{page(R"({"cvValue": {"value": "144"}})")});
}

TEST_F(CVEditorViewerTest, OneFrameGrowsOneAnswerThatEverySendRepeats)
{
    std::vector<Json::Value> sent =
        edit(R"({"parameter": {"extended": {"value": "1"}, "cvNumberRange": {"value": 2}}})");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3], page(R"({"cvNumber": )" + slider(257, 257, 512, 106) +
                            R"(, "extended": {"value": 1}, "addressValueRange": )" + slider(1, 1, 40, 55) +
                            R"(, "addressValue": )" + slider(0, 0, 256, 56) + "}"));
}

TEST_F(CVEditorViewerTest, SaveResetsThePageButKeepsProtocolAndDecoderKind)
{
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
        R"({"parameter": {"readCV": {"value": "1"}}})",
        R"({"parameter": 5, "action": 3})",
        R"([1, 2])",
        R"("s11")",
    };
    for (const char* frame : frames) {
        std::vector<Json::Value> sent;
        std::string log = capturedOutput([&] { sent = edit(frame); });
        EXPECT_TRUE(sent.empty()) << frame;
        EXPECT_EQ(log.find("CV") != std::string::npos, std::string(frame).find("parameter\": {") != std::string::npos)
            << frame << log;
    }
    // The page still holds its values: the CV number slider is the first one.
    EXPECT_EQ(edit(R"({"parameter": {"cvNumber": {"value": 999}}})"),
              std::vector<Json::Value>{page(R"({"cvNumber": {"value": 256}})")});
    std::string log = capturedOutput([&] { edit(R"({"parameter": {"nonsense": {"value": 1}}})"); });
    EXPECT_TRUE(contains(log, "String der CV Editor Variablen \"nonsense\" nicht gefunden!")) << log;
    EXPECT_TRUE(contains(log, "CV-Editor: Keine Reaktion auf Variable \"nonsense\" implementiert!")) << log;
}

} // namespace
