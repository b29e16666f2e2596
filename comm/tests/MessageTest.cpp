/*
 * Checks the text form of a manager message byte by byte: an outer JSON object whose content,
 * receiver and sender are JSON texts held as strings. Messages built from a command and two
 * addresses are serialized, read back with deserialize() and turned into a command again with
 * cmd(). Fixed strings and text written by the JSON library serve as yardsticks. The other tests
 * feed in broken or out-of-range text and look at what the message keeps, which command comes out
 * and what the captured log tells.
 */
#include "comm/message/CMessage.h"

#include <gtest/gtest.h>

#include <memory>

#include "comm/commands/CCommand.h"
#include "comm/commands/CCommandFactory.h"
#include "comm/message/CJsonText.h"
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

// The member values are escaped because they are JSON inside a JSON string, and each inner text
// ends with a newline of its own besides the outer one. Members stand in alphabetical order; any
// other order, spacing or newline breaks the comparisons.
const char* const GET_TURNOUTS_FROM_WEB_TO_PLAN =
    "{\"content\":\"{\\\"content\\\":null,\\\"selector\\\":2,\\\"subject\\\":1,\\\"type\\\":1}\\n\","
    "\"receiver\":\"{\\\"responsible\\\":8,\\\"serial\\\":\\\"RUVO0001ABCD0042\\\"}\\n\","
    "\"sender\":\"{\\\"responsible\\\":0,\\\"serial\\\":\\\"RUVO0001ABCD0042\\\"}\\n\"}\n";

// The command is freed on return while the callers go on to serialize the message, so a message
// must not need its command once it is built.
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
    // data() gives the content with one level of escaping removed, while serialize() gives the
    // whole envelope.
    EXPECT_STREQ(message.data(), "{\"content\":null,\"selector\":2,\"subject\":1,\"type\":1}\n");
    EXPECT_EQ(message.level(), COMMUNICATION_LEVEL_MANAGER);
}

TEST(CMessageTest, TextReadsBackToAnEqualMessage)
{
    Json::Value content;
    content["id"] = 17;
    // Quotes, a backslash and a newline have to survive two rounds of escaping, one for the
    // content text and one for the envelope around it.
    content["parameter"]["name"] = "Weiche \"7\" \\ links\n";
    content["parameter"]["umlaut"] = "Gleis \xC3\xBC";
    CCommand set(CMD_TYPE_SET, 1, CONTAINER_TYPE_SINGLE);
    *set.content() = content;
    // The two addresses differ in serial and in id, so a sender and receiver swapped while reading
    // would show.
    CManagerMessage sent(Address(Serial(BOARD), 8), Address(Serial("VIRTUALSERIAL00000100"), 1), &set);

    CMessage received;
    received.deserialize(sent.serialize().c_str());
    EXPECT_TRUE(received.sender() == sent.sender());
    EXPECT_TRUE(received.receiver() == sent.receiver());
    EXPECT_STREQ(received.data(), sent.data());
    EXPECT_EQ(received.serialize(), sent.serialize());

    // cmd() hands over a command that the caller has to free.
    std::unique_ptr<ICommand> command(received.cmd());
    EXPECT_EQ(command->type(), CMD_TYPE_SET);
    EXPECT_EQ(command->subject(), 1);
    EXPECT_EQ(command->selector(), CONTAINER_TYPE_SINGLE);
    EXPECT_EQ(*command->content(), content);
}

TEST(CMessageTest, BytesAfterTheFirstObjectAreIgnored)
{
    // The second object has a content member as well: if reading went on past the first object,
    // "x" would replace the command text.
    std::string text = std::string(GET_TURNOUTS_FROM_WEB_TO_PLAN) + "{\"content\":\"x\"} trailing garbage";
    CMessage message;
    message.deserialize(text.c_str());
    EXPECT_EQ(message.receiver().type(), 8);
    EXPECT_EQ(message.serialize(), GET_TURNOUTS_FROM_WEB_TO_PLAN);
}

TEST(CMessageTest, TextThatIsNoMessageKeepsThePreviousParts)
{
    // Two of the texts are valid JSON but no object: the array and 42. The 100000 open brackets
    // stand for nesting so deep that it has to end in a logged parse error, like plain nonsense,
    // the empty text and null.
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
    // The message is filled first so that emptied and kept members can be told apart: the content
    // goes from a command text to "", the receiver stays at 8 and the sender changes from 0 to 4.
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
    // The log gives the size of the content, not its text: "not a command" has 13 bytes.
    message.deserialize("{\"content\":\"not a command\",\"receiver\":\"\",\"sender\":\"\"}");
    std::unique_ptr<ICommand> command;
    std::string log = capturedOutput([&] { command.reset(message.cmd()); });
    EXPECT_EQ(command->type(), CMD_TYPE_NDEF);
    EXPECT_TRUE(contains(log, "Error parsing message: 13 bytes of content that are no JSON\n")) << log;

    // This content is a valid object, but an array is no command type, so the result is undefined
    // here too.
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
    // Even without content cmd() gives a command object and not null, so callers can ask for its
    // type directly.
    capturedOutput([&] { command.reset(message.cmd()); });
    EXPECT_EQ(command->type(), CMD_TYPE_NDEF);
}

// The message text as the JSON library writes it.
std::string writtenByTheLibrary(const std::string& content)
{
    Json::Value root;
    root["content"] = content;
    root["receiver"] = Address(Serial(BOARD), 8).serialize();
    root["sender"] = Address(Serial(BOARD), 0).serialize();
    return CJsonText::compact(root);
}

TEST(CMessageTest, TextIsWhatTheJsonLibraryWritesAndReads)
{
    // Holds the characters 1 to 31. Zero is left out because data() is read as a C string, which
    // would end there.
    std::string controls;
    for (char c = 1; c < 0x20; ++c) {
        controls += c;
    }
    // Covers the empty text, nested escapes, UTF-8 sequences of two, three and four bytes, bytes
    // that are no valid UTF-8, and a long text whose only character to escape comes last.
    const std::string contents[] = {
        "",
        "{\"content\":{\"name\":\"Weiche \\\"7\\\" \\\\ links\\n\"},\"type\":2}\n",
        controls + "\x7f/",
        "Gleis \xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80",
        "bad \xFF\xC3",
        std::string(9000, 'x') + "\"",
    };
    for (const std::string& content : contents) {
        std::string text = writtenByTheLibrary(content);
        // The content is compared with what the library reads back, not with the input, so invalid
        // bytes are held to the library's own treatment of them.
        Json::Value expected;
        ASSERT_TRUE(CJsonText::parse(text.c_str(), expected));
        CMessage message;
        message.deserialize(text.c_str());
        EXPECT_EQ(message.data(), expected["content"].asString()) << text;
        EXPECT_EQ(message.receiver().type(), 8);
        EXPECT_EQ(message.serialize(), text);
        EXPECT_EQ(message.serializedLength(), static_cast<int>(text.size()));
    }
    // Other forms of the same message read the same.
    std::string canonical = writtenByTheLibrary("{\"type\":2}\n");
    // The second form has another member order, a space inside an address, no newline after the
    // receiver and an escaped opening brace. Serializing has to bring all of this back to the
    // canonical text.
    const std::string forms[] = {
        " " + canonical,
        "{\"sender\":\"{\\\"responsible\\\":0,\\\"serial\\\":\\\"RUVO0001ABCD0042\\\"}\\n\","
        "\"receiver\":\"{\\\"serial\\\":\\\"RUVO0001ABCD0042\\\", \\\"responsible\\\":8}\","
        "\"content\":\"\\u007b\\\"type\\\":2}\\n\"}",
    };
    for (const std::string& form : forms) {
        CMessage message;
        message.deserialize(form.c_str());
        EXPECT_EQ(message.serialize(), canonical) << form;
    }
}

TEST(CMessageTest, CommandSubjectOutOfRangeRefusesTheCommand)
{
    const struct {
        const char* subject;
        // The subject expected from cmd(), or -1 where the whole command is refused.
        int read;
    } cases[] = {
        {"255", 255},
        {"257", -1},
        {"-1", -1},
        {"18446744073709551615", -1},
    };
    // Cut to 8 bits, 257 would pass as subject 1, and both -1 and 18446744073709551615 as 255. The
    // refusal keeps such a command from acting on another subject.
    for (const auto& c : cases) {
        CMessage message;
        message.deserialize(writtenByTheLibrary(std::string("{\"selector\":1,\"subject\":") + c.subject +
                                                ",\"type\":2}\n")
                                .c_str());
        std::unique_ptr<ICommand> command;
        std::string log = capturedOutput([&] { command.reset(message.cmd()); });
        if (c.read < 0) {
            EXPECT_EQ(command->type(), CMD_TYPE_NDEF) << c.subject;
            EXPECT_TRUE(contains(log, std::string("message refused: command subject ") + c.subject +
                                          " is out of range"))
                << log;
        } else {
            EXPECT_EQ(command->type(), CMD_TYPE_SET);
            EXPECT_EQ(command->subject(), c.read);
        }
    }
}

TEST(CMessageTest, ContentThatIsNoCommandIsLoggedByItsLengthOnly)
{
    // The second content holds a newline; printed as it is, its rest would look like a log line of
    // its own. Logging only the byte count, 18 here, avoids that and keeps passwords out of the
    // log.
    const struct {
        const char* content;
        const char* logged;
    } cases[] = {
        {"{\"password\":\"geheim\",", "Error parsing message: 21 bytes of content that are no JSON\n"},
        {"oops\n<3>[1] forged", "Error parsing message: 18 bytes of content that are no JSON\n"},
        {"geheim", "Error parsing message: 6 bytes of content that are no JSON\n"},
    };
    for (const auto& c : cases) {
        CMessage message;
        message.deserialize(writtenByTheLibrary(c.content).c_str());
        std::unique_ptr<ICommand> command;
        std::string log = capturedOutput([&] { command.reset(message.cmd()); });
        EXPECT_EQ(command->type(), CMD_TYPE_NDEF);
        EXPECT_TRUE(contains(log, c.logged)) << log;
        EXPECT_FALSE(contains(log, "geheim")) << log;
        EXPECT_FALSE(contains(log, "oops")) << log;
    }
}

} // namespace
