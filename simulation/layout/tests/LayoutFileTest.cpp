/*
 * Tests what LayoutFile reads from JSON and how it refuses input that does not fit. One test loads
 * the example layout and checks its counts and a few values; the other runs a table of faulty
 * texts through parse() and expects a failure result, a log message and no trains left. Both work
 * on the file alone, without a chain or a world.
 */
#include <gtest/gtest.h>

#include <string>

#include "simulation/layout/LayoutFile.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace simulation {
namespace {

using testsupport::capturedOutput;
using testsupport::contains;

// A complete train entry, used both as the valid content loaded before each faulty text and as the
// good first entry ahead of a bad one. It has no "address" and still parses, so that member is
// optional. The block and entry ids need not exist in the same text either: parse() accepts this
// train without any micro elements.
const char* const TRAIN =
    R"({"id": 1, "length": 150, "speedMax": 120, "pwmMin": 100, "pwmMax": 1000, "atOneKmh": 4.0, "atTop": 380.0,
        "block": 31, "entry": 24})";

// Pins the example's contents, which other tests build on; changing the example layout means
// adapting the numbers here.
TEST(LayoutFileTest, TheExampleHoldsTheOvalItsFeedsContactsAndTrain)
{
    LayoutFile file;
    ASSERT_EQ(0, file.load(LAYOUT_EXAMPLE));
    EXPECT_EQ(2u, file.elementTypes().size());
    EXPECT_EQ(12u, file.elements().size());
    EXPECT_EQ(16u, file.microElements().size());
    // The size checks before indexing are ASSERTs, because a shorter list would otherwise be read
    // past its end.
    ASSERT_EQ(4u, file.feeds().size());
    EXPECT_EQ("RB10000000000001", file.feeds()[1].brick);
    EXPECT_EQ(2, file.feeds()[1].channel);
    ASSERT_EQ(8u, file.contacts().size());
    EXPECT_EQ(7, file.contacts()[7].input);
    ASSERT_EQ(1u, file.trains().size());
    EXPECT_DOUBLE_EQ(150.0, file.trains()[0].lengthMm);
    EXPECT_EQ(24, file.trains()[0].entry);
}

// A fault anywhere rejects the whole text. In the case with a good train followed by a bad one,
// the good train must not remain either.
TEST(LayoutFileTest, AFileThatDoesNotFitIsLoggedAndHoldsNothing)
{
    // Each entry pairs a faulty text with a part of the message it must log. Messages count list
    // entries from 0, so the second train is "train 1". Some limits depend on other members: with
    // "pwmMin" 500 the lowest "pwmMax" allowed is 501, so 400 is refused. The two element type
    // rows differ in their fault: the first has eight values, the second has nine but ends in a
    // text.
    const struct {
        std::string json;
        const char* logged;
    } cases[] = {
        {"[", "no JSON"},
        {"[]", "the layout must be an object"},
        {R"({"elements": {}})", "\"elements\" must be a list"},
        {R"({"elementTypes": [[5, 1, 0, -120, 0, 0, 120, 0]]})", "element type row 0 must be a list of 9"},
        {R"({"elementTypes": [[5, 1, 0, -120, 0, 0, 120, 0, "0"]]})", "element type row 0 must be a list of 9"},
        {R"({"elements": [{"id": 0, "parameter": {}}]})", "element 0: \"id\" must be a whole number"},
        {R"({"microElements": [{"id": 3, "parameter": 5}]})", "micro element 0: \"parameter\" must be an object"},
        {R"({"feeds": [{"microElement": 31, "brick": "RB1", "channel": 1}]})", "feed 0: \"brick\" must be a text"},
        {R"({"feeds": [{"microElement": 31, "brick": "RB10000000000001", "channel": 13}]})",
         "feed 0: \"channel\" must be a whole number from 1 to 12"},
        {R"({"contacts": [{"microElement": 41, "brick": "RB10000000000003", "input": 12}]})",
         "contact 0: \"input\" must be a whole number from 0 to 11"},
        {std::string(R"({"trains": [)") + TRAIN + R"(, {"id": 2}]})", "train 1: \"length\" must be a number above 0"},
        {R"({"trains": [{"id": 2, "length": 100, "speedMax": 80, "pwmMin": 500, "pwmMax": 400}]})",
         "train 0: \"pwmMax\" must be a whole number from 501 to 1000"},
        {R"({"trains": [{"id": 2, "length": 100, "speedMax": 80, "pwmMin": 1, "pwmMax": 1000, "atOneKmh": 4.0,
             "atTop": 380.0, "block": 31, "entry": 24, "address": 10240}]})",
         "train 0: \"address\" must be a whole number from 1 to 10239"},
        {R"({"turnouts": [{"element": 10, "brick": "RB10000000000003", "state": 3}]})",
         "turnout 0: \"outputs\" must be a list that is not empty"},
        {R"({"turnouts": [{"element": 10, "brick": "RB10000000000003", "state": -1, "outputs": []}]})",
         "turnout 0: \"state\" must be a whole number from 0"},
        {R"({"turnouts": [{"element": 10, "brick": "RB10000000000003", "state": 3,
             "outputs": [{"output": 0, "state": 1}]}]})",
         "turnout 0 output 0: \"output\" must be a whole number from 1"},
        {R"({"turnouts": [{"element": 10, "brick": "RB10000000000003", "state": 3,
             "outputs": [{"output": 1, "state": 1}, {"output": 1, "state": 3}]}]})",
         "turnout 0 output 1: output 1 is wired twice"},
        {R"({"signals": [{"microElement": 51, "brick": "RB10000000000003", "aspects": []}]})",
         "signal 0: \"aspects\" must be a list that is not empty"},
        {R"({"signals": [{"microElement": 51, "brick": "RB10000000000003",
             "aspects": [{"aspect": 1, "lamps": [1]}, {"aspect": 1, "lamps": [2]}]}]})",
         "signal 0 aspect 1: aspect 1 is given twice"},
        {R"({"signals": [{"microElement": 51, "brick": "RB10000000000003",
             "aspects": [{"aspect": 1, "lamps": [0]}]}]})",
         "signal 0 aspect 0: a lamp must be a whole number from 1"},
        {R"({"signals": [{"microElement": 53, "brick": "RB10000000000003", "outputs": [{"output": 8, "state": 2}]}]})",
         "signal 0: \"aspect\" must be a whole number from 0"},
        {R"({"accessories": [{"id": 61, "brick": "RB10000000000003", "lamps": 5}]})",
         "accessory 0: \"lamps\" must be a list"},
    };
    for (const auto& c : cases) {
        LayoutFile file;
        // Loading a valid train first gives the last check its meaning: the list can only be empty
        // afterwards if the failed parse() dropped what the file held before.
        ASSERT_EQ(0, file.parse(std::string(R"({"trains": [)") + TRAIN + "]}"));
        int result = 0;
        // The parse runs inside the capture so that its log output lands in the string; the result
        // comes out through the reference.
        const std::string log = capturedOutput([&] { result = file.parse(c.json); });
        EXPECT_EQ(-1, result) << c.json;
        // Only a part of the log has to match, so text around the message may change without
        // breaking the test.
        EXPECT_TRUE(contains(log, c.logged)) << log;
        EXPECT_TRUE(file.trains().empty()) << c.json;
    }
}

} // namespace
} // namespace simulation
} // namespace norvane
