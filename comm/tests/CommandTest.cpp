/*
 * Checks how a CCommand is written to JSON and read back, what the factory puts into it, and that
 * its compact text equals the compact form of that JSON. ruvoize adds type, subject, selector and
 * content to a root, and deruvoize fills a command from one. Content that is integer 0 stands for
 * a missing member: it is left out when written and put back when read, while null is written out.
 */
#include "comm/commands/CCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comm/commands/CCommandFactory.h"
#include "comm/message/CJsonText.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::parameter;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// An object with an inter-manager form, as the railroad objects have.
class Turnout : public IRuvoizable {
public:
    int ruvoize(Json::Value& root, ruvoize_type_t type) override
    {
        root["id"] = 17;
        root["type"] = 1;
        // The text shows which type the caller passed in, so a test can tell a full form from an
        // update.
        root["parameter"]["state"] = type == RUVOIZE_FULL ? "full" : "update";
        return 0;
    }
    int deruvoize(Json::Value&) override { return 0; }
};

std::string text(ICommand& command)
{
    Json::Value root;
    command.ruvoize(root, RUVOIZE_FULL);
    return CJsonText::compact(root);
}

TEST(CCommandTest, DefaultCommandCarriesNullContent)
{
    CCommand command;
    EXPECT_EQ(text(command), "{\"content\":null,\"selector\":0,\"subject\":0,\"type\":0}\n");
}

TEST(CCommandTest, IntegerZeroContentIsLeftOutAndComesBack)
{
    CCommand command(CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
    *command.content() = 0;
    EXPECT_EQ(text(command), "{\"selector\":0,\"subject\":0,\"type\":6}\n");

    // Other zeros and falsy values are content like any other.
    for (const Json::Value& value : {Json::Value(0.0), Json::Value(false), Json::Value("0")}) {
        *command.content() = value;
        Json::Value root;
        command.ruvoize(root, RUVOIZE_FULL);
        EXPECT_TRUE(root.isMember("content")) << value.toStyledString();
    }

    // Here the root has no content member, and reading it puts the integer 0 back, so leaving it
    // out loses nothing.
    Json::Value root;
    CCommand zero(CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
    *zero.content() = 0;
    zero.ruvoize(root, RUVOIZE_FULL);
    CCommand read;
    EXPECT_EQ(read.deruvoize(root), 0);
    EXPECT_EQ(read.type(), CMD_TYPE_READY);
    EXPECT_EQ(*read.content(), Json::Value(0));
}

// Any whole number another process sends as content is written out again,
// including those beyond the signed 64-bit range.
TEST(CCommandTest, NonZeroIntegerContentIsWritten)
{
    // The large values are the ends of the range: -2^63 is the lowest signed and 2^64 - 1 the
    // highest unsigned 64-bit number. No single 64-bit integer type holds both, so a zero check
    // that converts the content to one such type would not work for one of them.
    for (const char* number : {"1", "-9223372036854775808", "18446744073709551615"}) {
        Json::Value root;
        ASSERT_TRUE(CJsonText::parse((std::string("{\"type\":2,\"content\":") + number + "}").c_str(), root));
        CCommand command;
        command.deruvoize(root);
        Json::Value written;
        command.ruvoize(written, RUVOIZE_FULL);
        EXPECT_EQ(written["content"], root["content"]) << number;
    }
}

TEST(CCommandTest, ObjectContentAndOtherRootMembersStay)
{
    Turnout turnout;
    // The factory fixes the content here with RUVOIZE_UPDATE; the RUVOIZE_FULL given to ruvoize
    // below no longer changes it, so the state reads "update".
    std::unique_ptr<ICommand> command(
        CCommandFactory::getInstance(CMD_TYPE_SET, 1, CONTAINER_TYPE_SINGLE, &turnout, RUVOIZE_UPDATE));
    Json::Value root;
    root["other"] = "kept";
    EXPECT_EQ(command->ruvoize(root, RUVOIZE_FULL), 0);
    EXPECT_EQ(CJsonText::compact(root),
              "{\"content\":{\"id\":17,\"parameter\":{\"state\":\"update\"},\"type\":1},\"other\":\"kept\","
              "\"selector\":1,\"subject\":1,\"type\":2}\n");

    CCommand read;
    EXPECT_EQ(read.deruvoize(root), 0);
    EXPECT_EQ(read.type(), CMD_TYPE_SET);
    EXPECT_EQ(read.subject(), 1);
    EXPECT_EQ(read.selector(), CONTAINER_TYPE_SINGLE);
    EXPECT_EQ((*read.content())["id"].asInt(), 17);
}

TEST(CCommandTest, FactoryMakesGetCommands)
{
    std::unique_ptr<ICommand> get(CCommandFactory::getInstance(1, CONTAINER_TYPE_ALL));
    EXPECT_EQ(get->type(), CMD_TYPE_GET);
    EXPECT_EQ(get->subject(), 1);
    EXPECT_EQ(get->selector(), CONTAINER_TYPE_ALL);
    EXPECT_TRUE(get->content()->isNull());
}

TEST(CCommandTest, MissingObjectGivesNullContentAndAnErrorLine)
{
    std::unique_ptr<ICommand> command;
    std::string log = capturedOutput([&] {
        // capturedOutput returns the printed text, so the result leaves the lambda through
        // `command`; even without an object the factory returns a command.
        command.reset(CCommandFactory::getInstance(CMD_TYPE_SET, 1, CONTAINER_TYPE_SINGLE, nullptr, RUVOIZE_FULL));
    });
    EXPECT_TRUE(command->content()->isNull());
    EXPECT_TRUE(contains(log, "command without object")) << log;
}

TEST(CCommandTest, ReadsMembersWithDefaultsAndKeepsEightBitsOfTheSubject)
{
    // A bad member costs only itself: with type "2" as a string the result is -1 and the type
    // NDEF, but subject 1 and selector 1 are still read. Type 9 and selector 3 are accepted, 10
    // and 4 are not. Subject 258 keeps its low eight bits, 258 - 256 = 2, without an error, and
    // 2.0 counts as the whole number 2. Missing content reads as 0, a given null as null.
    struct Case {
        const char* json;
        int result;
        command_type_t type;
        int subject;
        container_type_t selector;
        Json::Value content;
    } cases[] = {
        {"{}", 0, CMD_TYPE_NDEF, 0, CONTAINER_TYPE_NDEF, Json::Value(0)},
        {"{\"subject\":258}", 0, CMD_TYPE_NDEF, 2, CONTAINER_TYPE_NDEF, Json::Value(0)},
        {"{\"type\":9,\"subject\":20,\"selector\":3,\"content\":null}", 0, CMD_TYPE_ACTION_CMD_CONTENT, 20,
         CONTAINER_TYPE_CATALOGUE, Json::Value()},
        {"{\"type\":2.0,\"subject\":1,\"selector\":1,\"content\":[1]}", 0, CMD_TYPE_SET, 1, CONTAINER_TYPE_SINGLE,
         Json::Value(Json::arrayValue)},
        // Values of the wrong type or range from another process: read as not set.
        {"{\"type\":\"2\",\"subject\":1,\"selector\":1}", -1, CMD_TYPE_NDEF, 1, CONTAINER_TYPE_SINGLE, Json::Value(0)},
        {"{\"type\":10,\"subject\":1,\"selector\":1}", -1, CMD_TYPE_NDEF, 1, CONTAINER_TYPE_SINGLE, Json::Value(0)},
        {"{\"type\":-1,\"subject\":1,\"selector\":4}", -1, CMD_TYPE_NDEF, 1, CONTAINER_TYPE_NDEF, Json::Value(0)},
        {"{\"type\":1,\"subject\":{},\"selector\":true}", -1, CMD_TYPE_GET, 0, CONTAINER_TYPE_NDEF, Json::Value(0)},
        {"{\"type\":1e300,\"subject\":1,\"selector\":1}", -1, CMD_TYPE_NDEF, 1, CONTAINER_TYPE_SINGLE, Json::Value(0)},
        {"[2,1,1]", -1, CMD_TYPE_NDEF, 0, CONTAINER_TYPE_NDEF, Json::Value(0)},
        {"\"text\"", -1, CMD_TYPE_NDEF, 0, CONTAINER_TYPE_NDEF, Json::Value(0)},
    };
    for (const Case& c : cases) {
        Json::Value root;
        ASSERT_TRUE(CJsonText::parse(c.json, root)) << c.json;
        // Reading into a command that already has values shows that unset members are reset: {}
        // must turn subject 99 into 0.
        CCommand command(CMD_TYPE_SET, 99, CONTAINER_TYPE_ALL);
        int result = 0;
        capturedOutput([&] { result = command.deruvoize(root); });
        EXPECT_EQ(result, c.result) << c.json;
        EXPECT_EQ(command.type(), c.type) << c.json;
        EXPECT_EQ(command.subject(), c.subject) << c.json;
        EXPECT_EQ(command.selector(), c.selector) << c.json;
        // The expected array is empty while the text has [1], so only the kind is compared.
        if (c.content.isArray()) {
            EXPECT_TRUE(command.content()->isArray()) << c.json;
        } else {
            EXPECT_EQ(*command.content(), c.content) << c.json;
        }
    }
}

TEST(CCommandTest, CompactTextIsTheWrittenJsonForm)
{
    // Quotes, a backslash, a line feed and the two bytes of a UTF-8 letter exercise the string
    // escaping.
    Json::Value object;
    object["name"] = "Weiche \"7\" \\ links\n\xC3\xBC";
    object["list"].append(2.5);
    object["list"].append(Json::Value());
    const Json::Value contents[] = {
        Json::Value(0),    Json::Value(0u), Json::Value(), object, Json::Value(Json::arrayValue),
        Json::Value(Json::UInt64(18446744073709551615ULL)), Json::Value("text"), Json::Value(false),
    };
    for (const Json::Value& content : contents) {
        // Integer zero is among the contents, so both ways must agree on leaving it out as well.
        CCommand command(CMD_TYPE_ACTION_CMD_CONTENT, 255, CONTAINER_TYPE_CATALOGUE);
        *command.content() = content;
        Json::Value root;
        command.ruvoize(root, RUVOIZE_FULL);
        EXPECT_EQ(command.compactText(), CJsonText::compact(root));
    }
}

} // namespace
