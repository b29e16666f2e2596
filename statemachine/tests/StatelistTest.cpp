/*
 * Reads JSON text into state lists and writes them back, checking ids, object identity and log
 * output. The tests parse a text, hand it to deruvoize and compare the resulting ids or the text
 * that ruvoize leads to. Their lists own the states allocated while reading and free them at the
 * end of the scope.
 */
#include "statemachine/Statelist.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"
#include "tools/CLogger.h"

using norvane::statemachine::State;
using norvane::statemachine::Statelist;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::parsedJson;

namespace {

// The states a list creates from JSON belong to whoever holds the list.
class OwnedStatelist : public Statelist {
public:
    // Runs before the base set is destroyed, so the pointers are still there to delete. A list of
    // this type may therefore hold only heap states that nothing else deletes.
    ~OwnedStatelist() override
    {
        for (State* state : *this) {
            delete state;
        }
    }

    std::vector<int> ids() const
    {
        std::vector<int> result;
        for (const State* state : *this) {
            result.push_back(state->asInt());
        }
        return result;
    }
};

// Gives compact text on one line, which the tests compare literally, as in [0,2,4,10].
std::string written(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

class StatelistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        norvane::tools::CLogger::getInstance()->setLogLevel(norvane::tools::LOG_LEVEL_BASIC);
    }
};

TEST_F(StatelistTest, ArraysAreReadAsUniqueIdsInAscendingOrder)
{
    struct Case {
        std::string json;
        std::vector<int> ids;
    };
    // Null reads as 0, and 3.0 counts as an integer because it has no fraction. The last row also
    // covers both ends of the int range.
    const Case cases[] = {
        {"[2, 2, 5]", {2, 5}},
        {"[]", {}},
        {"[7, -3, 0, 7]", {-3, 0, 7}},
        {"[null, 4]", {0, 4}},
        {"[3.0, 2147483647, -2147483648]", {-2147483648, 3, 2147483647}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        OwnedStatelist list;
        list.deruvoize(parsedJson(c.json));
        EXPECT_EQ(list.ids(), c.ids);
    }
}

TEST_F(StatelistTest, ReadingAddsToTheListWithoutClearingIt)
{
    OwnedStatelist list;
    list.deruvoize(parsedJson("[1, 3]"));
    // rbegin gives the highest id, here 3. Finding the same pointer after the second read shows
    // that a listed id keeps its object instead of getting a new one.
    State* three = *list.rbegin();
    list.deruvoize(parsedJson("[3, 2]"));
    EXPECT_EQ(list.ids(), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(*list.rbegin(), three);
}

TEST_F(StatelistTest, ListsRoundTripThroughJsonText)
{
    OwnedStatelist list;
    list.deruvoize(parsedJson("[10, 0, 4, 2]"));
    Json::Value json;
    list.ruvoize(json);
    EXPECT_EQ(written(json), "[0,2,4,10]");

    OwnedStatelist copy;
    copy.deruvoize(parsedJson(written(json)));
    EXPECT_EQ(copy.ids(), list.ids());

    Json::Value empty;
    OwnedStatelist().ruvoize(empty);
    EXPECT_EQ(written(empty), "[]");

    // Writing appends after what the array holds, so 99 stays in front although the list itself is
    // sorted.
    Json::Value appended = parsedJson("[99]");
    list.ruvoize(appended);
    EXPECT_EQ(written(appended), "[99,0,2,4,10]");
}

// Lists arrive from the browser and the database: wrong types are skipped
// with a log line instead of ending the process.
TEST_F(StatelistTest, BadJsonIsSkippedWithALogLine)
{
    struct Case {
        std::string json;
        std::vector<int> ids;
    };
    // In the first row only 6 is accepted: 4294967296 is too large for an int, the text "1" is not
    // converted and the nested [3] is not unpacked. The other rows are refused whole because the
    // top value is not an array.
    const Case cases[] = {
        {R"(["1", 2.5, true, {"a": 1}, [3], 1e20, -1e20, 4294967296, 6])", {6}},
        {R"({"values": [1, 2]})", {}},
        {R"("[1, 2]")", {}},
        {"42", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        OwnedStatelist list;
        const Json::Value json = parsedJson(c.json);
        const std::string out = capturedOutput([&] { list.deruvoize(json); });
        EXPECT_EQ(list.ids(), c.ids);
        EXPECT_NE(out.find("<3>"), std::string::npos) << out;
    }

    OwnedStatelist list;
    list.deruvoize(parsedJson("[1]"));
    Json::Value target = parsedJson(R"({"a": 1})");
    // A target that is neither an array nor null is left as it was.
    const std::string out = capturedOutput([&] { list.ruvoize(target); });
    EXPECT_EQ(written(target), R"({"a":1})");
    EXPECT_NE(out.find("<3>"), std::string::npos) << out;
}

} // namespace
