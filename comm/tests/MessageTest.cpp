#include "comm/message/CMessage.h"

#include <gtest/gtest.h>

#include <memory>

#include "comm/commands/CCommand.h"
#include "comm/commands/CCommandFactory.h"
#include "comm/message/CManagerMessage.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/TestManagers.h"

using namespace norvane::railroadcontrol;
using namespace norvane::parameter;
using norvane::hardware::Serial;
using norvane::testsupport::BOARD;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

const char* const GET_TURNOUTS_FROM_WEB_TO_PLAN =
    "{\"content\":\"{\\\"content\\\":null,\\\"selector\\\":2,\\\"subject\\\":1,\\\"type\\\":1}\\n\","
    "\"receiver\":\"{\\\"responsible\\\":8,\\\"serial\\\":\\\"RUVO0001ABCD0042\\\"}\\n\","
    "\"sender\":\"{\\\"responsible\\\":0,\\\"serial\\\":\\\"RUVO0001ABCD0042\\\"}\\n\"}\n";

CManagerMessage getTurnouts()
{
    std::unique_ptr<ICommand> get(CCommandFactory::getInstance(1, CONTAINER_TYPE_ALL));
    return CManagerMessage(Address(Serial(BOARD), 0), Address(Serial(BOARD), 8), get.get());
}

TEST(CMessageTest, TextIsByteExact)
{
    CManagerMessage message = getTurnouts();
    EXPECT_EQ(message.serialize(), GET_TURNOUTS_FROM_WEB_TO_PLAN);
    EXPECT_EQ(message.serializedLength(), static_cast<int>(message.serialize().size()));
    EXPECT_STREQ(message.data(), "{\"content\":null,\"selector\":2,\"subject\":1,\"type\":1}\n");
    EXPECT_EQ(message.level(), COMMUNICATION_LEVEL_MANAGER);
}

TEST(CMessageTest, TextReadsBackToAnEqualMessage)
{
    Json::Value content;
    content["id"] = 17;
    content["parameter"]["name"] = "Weiche \"7\" \\ links\n";
    content["parameter"]["umlaut"] = "Gleis \xC3\xBC";
    CCommand set(CMD_TYPE_SET, 1, CONTAINER_TYPE_SINGLE);
    *set.content() = content;
    CManagerMessage sent(Address(Serial(BOARD), 8), Address(Serial("VIRTUALSERIAL00000100"), 1), &set);

    CMessage received;
    received.deserialize(sent.serialize().c_str());
    EXPECT_TRUE(received.sender() == sent.sender());
    EXPECT_TRUE(received.receiver() == sent.receiver());
    EXPECT_STREQ(received.data(), sent.data());
    EXPECT_EQ(received.serialize(), sent.serialize());

    std::unique_ptr<ICommand> command(received.cmd());
    EXPECT_EQ(command->type(), CMD_TYPE_SET);
    EXPECT_EQ(command->subject(), 1);
    EXPECT_EQ(command->selector(), CONTAINER_TYPE_SINGLE);
    EXPECT_EQ(*command->content(), content);
}

TEST(CMessageTest, BytesAfterTheFirstObjectAreIgnored)
{
    std::string text = std::string(GET_TURNOUTS_FROM_WEB_TO_PLAN) + "{\"content\":\"x\"} trailing garbage";
    CMessage message;
    message.deserialize(text.c_str());
    EXPECT_EQ(message.receiver().type(), 8);
    EXPECT_EQ(message.serialize(), GET_TURNOUTS_FROM_WEB_TO_PLAN);
}

TEST(CMessageTest, TextThatIsNoMessageKeepsThePreviousParts)
{
    std::string deep(100000, '[');
    const char* texts[] = {"no json", "", "[\"content\"]", "42", deep.c_str(), nullptr};
    for (const char* text : texts) {
        CMessage message;
        message.deserialize(GET_TURNOUTS_FROM_WEB_TO_PLAN);
        std::string log = capturedOutput([&] { message.deserialize(text); });
        EXPECT_EQ(message.serialize(), GET_TURNOUTS_FROM_WEB_TO_PLAN) << (text ? text : "null");
        EXPECT_TRUE(contains(log, "Error parsing JSON String")) << log;
    }
}

TEST(CMessageTest, MembersOfTheWrongTypeReadAsEmptyText)
{
    CMessage message;
    message.deserialize(GET_TURNOUTS_FROM_WEB_TO_PLAN);
    std::string log = capturedOutput([&] {
        message.deserialize("{\"content\":{\"type\":1},\"receiver\":8,\"sender\":\"{\\\"responsible\\\":4}\"}");
    });
    EXPECT_STREQ(message.data(), "");
    // A receiver that is no text leaves the receiver as it was.
    EXPECT_EQ(message.receiver().type(), 8);
    EXPECT_EQ(message.sender().type(), 4);
    EXPECT_TRUE(contains(log, "message member \"content\" is no text")) << log;
}

TEST(CMessageTest, ContentThatIsNoCommandGivesAnUndefinedCommand)
{
    CMessage message;
    message.deserialize("{\"content\":\"not a command\",\"receiver\":\"\",\"sender\":\"\"}");
    std::unique_ptr<ICommand> command;
    std::string log = capturedOutput([&] { command.reset(message.cmd()); });
    EXPECT_EQ(command->type(), CMD_TYPE_NDEF);
    EXPECT_TRUE(contains(log, "Error parsing message:not a command")) << log;

    message.deserialize("{\"content\":\"{\\\"type\\\":[]}\",\"receiver\":\"\",\"sender\":\"\"}");
    capturedOutput([&] { command.reset(message.cmd()); });
    EXPECT_EQ(command->type(), CMD_TYPE_NDEF);
}

TEST(CMessageTest, DefaultMessageHasDefaultAddressesAndNoContent)
{
    CMessage message;
    EXPECT_TRUE(message.sender() == Address());
    EXPECT_TRUE(message.receiver() == Address());
    EXPECT_STREQ(message.data(), "");
    std::unique_ptr<ICommand> command;
    capturedOutput([&] { command.reset(message.cmd()); });
    EXPECT_EQ(command->type(), CMD_TYPE_NDEF);
}

} // namespace
