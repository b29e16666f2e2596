/*
 * Runs the postboxes against real System V message queues. A CInteroffice reads its manager's own
 * queue and writes to "com"; a CPostoffice keeps one outbox for each receiver and routes by
 * manager id. Messages wait inside the sender until the queue exists, and task() then connects and
 * moves them on in order. A send returns 0 when the message was sent or kept and -1 when it was
 * refused. The tests cover order, the bounds on waiting messages, bad input, queues that refuse or
 * vanish, and that payloads stay out of the log.
 */
#include <gtest/gtest.h>
#include <sys/msg.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "comm/commands/CCommand.h"
#include "comm/commands/CCommandFactory.h"
#include "comm/message/CJsonText.h"
#include "comm/message/CManagerMessage.h"
#include "comm/postbox/CInbox.h"
#include "comm/postbox/CInteroffice.h"
#include "comm/postbox/COutbox.h"
#include "comm/postbox/CPostoffice.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "testsupport/PrivateQueueKeys.h"
#include "testsupport/TestManagers.h"
#include "tools/Configuration.h"

using namespace norvane::railroadcontrol;
using namespace norvane::parameter;
using namespace norvane::testsupport;
using norvane::hardware::Serial;
using norvane::interfaces::CMessageQueue;
using norvane::interfaces::INTERFACE_SUBTYPE_CLIENT;
using norvane::interfaces::INTERFACE_SUBTYPE_SERVER;
using norvane::tools::Configuration;

namespace {

// The serial is the same for all, so two of these addresses differ only in the manager id.
Address address(uint8_t id)
{
    return Address(Serial(BOARD), id);
}

// A command whose subject tells the messages of a test apart.
std::unique_ptr<ICommand> numbered(int number, const std::string& payload = std::string())
{
    // The number travels as the command subject and comes back through subjectOf(). The tests read
    // back only small numbers, up to 12.
    std::unique_ptr<ICommand> command(new CCommand(CMD_TYPE_SET, static_cast<command_subject_t>(number),
                                                   CONTAINER_TYPE_SINGLE));
    // Without a payload the content stays null and the message short. With one, the tests can
    // search the log for it.
    if (!payload.empty()) {
        (*command->content())["password"] = payload;
    }
    return command;
}

// Frees the command that cmd() hands over; the message stays with the caller.
int subjectOf(IMessage* message)
{
    std::unique_ptr<ICommand> command(message->cmd());
    return command->subject();
}

// Room for short messages; a message longer than this the queue can never take.
const int QUEUE_BYTES = 2000;

// Lowers the byte limit of an existing queue; false when that fails.
bool shrink(const char* name, int bytes)
{
    CMessageQueue queue(name);
    msqid_ds status;
    // The queue has to exist already, as a client does not create it. The current status is read
    // first because IPC_SET also writes owner and mode from the same structure, and only the byte
    // limit is to change.
    if (queue.open(INTERFACE_SUBTYPE_CLIENT) != 0 || msgctl(queue.id, IPC_STAT, &status) != 0) {
        return false;
    }
    status.msg_qbytes = static_cast<msglen_t>(bytes);
    return msgctl(queue.id, IPC_SET, &status) == 0;
}

// Each test gets a fresh fixture, so the keys are in place before its first queue is opened and
// last until its local postboxes are gone. Tests that load a configuration name keys.path() in it
// again, so that their queues stay under the same key source.
class PostboxTest : public ::testing::Test {
protected:
    PrivateQueueKeys keys;
};

TEST_F(PostboxTest, InterofficeQueuesUntilComExistsThenSendsOnePerTurnInOrder)
{
    CInteroffice web(WEB, "web", false);
    for (int i = 1; i <= 3; ++i) {
        // The command is a temporary that is gone after this line, though the message may wait for
        // many turns. The postbox therefore has to keep the message text and not the command.
        EXPECT_EQ(web.send(address(WEB), address(PLAN), numbered(i).get()), 0);
    }
    // A turn without a "com" queue loses nothing: all three messages go on waiting.
    web.task();
    EXPECT_EQ(web.numOutMessages(), 3u);

    CInbox com("com");
    web.task(); // connects
    EXPECT_EQ(web.numOutMessages(), 3u);
    EXPECT_EQ(com.receive(), nullptr);
    for (int i = 1; i <= 3; ++i) {
        // One message leaves per turn, so after turn i there are 3 - i left and a second receive()
        // finds the queue empty.
        web.task();
        EXPECT_EQ(web.numOutMessages(), static_cast<size_t>(3 - i));
        std::unique_ptr<IMessage> message(com.receive());
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(subjectOf(message.get()), i);
        EXPECT_TRUE(message->sender() == address(WEB));
        EXPECT_TRUE(message->receiver() == address(PLAN));
        EXPECT_EQ(com.receive(), nullptr);
    }
}

TEST_F(PostboxTest, ConnectedInterofficeSendsAtOnceAfterAnyWaitingMessages)
{
    CInteroffice web(WEB, "web", false);
    EXPECT_EQ(web.send(address(WEB), address(PLAN), numbered(1).get()), 0);
    CInbox com("com");
    // This turn only connects; message 1 is still waiting when the next send begins.
    web.task();
    // Sent later, but not before the message that was waiting.
    EXPECT_EQ(web.send(address(WEB), address(PLAN), numbered(2).get()), 0);
    EXPECT_EQ(web.numOutMessages(), 0u);
    for (int i = 1; i <= 2; ++i) {
        std::unique_ptr<IMessage> message(com.receive());
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(subjectOf(message.get()), i);
    }
}

TEST_F(PostboxTest, InboxHandsOverOneMessagePerTurn)
{
    // Has to come before the outbox connects, since this side creates the "plan" queue.
    CInteroffice plan(PLAN, "plan", false);
    COutbox toPlan("plan");
    ASSERT_EQ(toPlan.connect(), 0);
    EXPECT_EQ(toPlan.connectionState(), COutbox::CONNECTED);
    // A long message first, so that a short one after it shows any leftover bytes.
    std::unique_ptr<ICommand> first = numbered(1, std::string(5000, 'x'));
    std::unique_ptr<ICommand> second = numbered(2);
    CManagerMessage long_(address(WEB), address(PLAN), first.get());
    CManagerMessage short_(address(WEB), address(PLAN), second.get());
    // An outbox only borrows the message, which lives on the stack here. CPostoffice::send() in
    // the tests below is given messages made with new and takes them over.
    ASSERT_EQ(toPlan.send(&long_), COutbox::SEND_RESULT_SENT);
    ASSERT_EQ(toPlan.send(&short_), COutbox::SEND_RESULT_SENT);

    plan.task();
    // Both messages are in the queue, but a turn fetches just one. Until the next turn receive()
    // gives null, although the short message is already there.
    EXPECT_EQ(plan.numInMessages(), 1u);
    std::unique_ptr<IMessage> received(plan.receive());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->serialize(), long_.serialize());
    EXPECT_EQ(plan.receive(), nullptr);
    EXPECT_EQ(plan.numInMessages(), 0u);

    plan.task();
    received.reset(plan.receive());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->serialize(), short_.serialize());
}

TEST_F(PostboxTest, InboxTurnsBadTextIntoAnEmptyMessage)
{
    CInbox plan("plan");
    CMessageQueue writer("plan");
    ASSERT_EQ(writer.open(INTERFACE_SUBTYPE_CLIENT), 0);
    // An object that breaks off, deep nesting, and a complete object followed by a zero byte and
    // more text. The length of 24 is given because a plain C string would end at the zero byte,
    // after 15 bytes.
    const std::string texts[] = {"{\"content\":", std::string(9000, '['),
                                 std::string("{\"content\":\"x\"}\0garbage", 24)};
    for (const std::string& text : texts) {
        ASSERT_EQ(writer.send(text.data(), static_cast<int>(text.size())), 0);
        std::unique_ptr<IMessage> message;
        capturedOutput([&] { message.reset(plan.receive()); });
        // Text that cannot be read still gives a message, not null; its default receiver address
        // is how a caller can tell.
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->receiver() == Address());
    }
}

TEST_F(PostboxTest, InboxGoesOnPastEmptyOversizeAndOutOfRangeMessagesInOneCall)
{
    CInbox plan("plan");
    CMessageQueue writer("plan");
    ASSERT_EQ(writer.open(INTERFACE_SUBTYPE_CLIENT), 0);
    ASSERT_EQ(writer.send("", 0), 0);
    // Laid out as msgsnd expects it: a positive type first, then the text. The size passed along
    // counts the text only.
    struct {
        long type;
        char text[12000];
    } oversize = {1, {}};
    // Whether 12000 bytes fit into one message depends on the system's limit. The result is kept
    // because the "Buffer too small" line may appear only if the message really got into the
    // queue.
    bool kernelTakesOversize = msgsnd(writer.id, &oversize, sizeof(oversize.text), IPC_NOWAIT) == 0;
    // Kept in 8 bits, 264 would reach plan (8) and 257 base (1).
    const char* const outOfRange[] = {"264", "18446744073709551615", "-1", "257"};
    for (const char* id : outOfRange) {
        Json::Value root;
        root["content"] = "{\"type\":2}\n";
        // The address is put together by hand because address() takes 8 bits and could not hold
        // these ids.
        root["receiver"] = std::string("{\"responsible\":") + id + ",\"serial\":\"" + BOARD + "\"}\n";
        root["sender"] = address(WEB).serialize();
        std::string text = CJsonText::compact(root);
        ASSERT_EQ(writer.send(text.data(), static_cast<int>(text.size())), 0);
    }
    std::unique_ptr<ICommand> good = numbered(1);
    CManagerMessage message(address(WEB), address(PLAN), good.get());
    std::string text = message.serialize();
    ASSERT_EQ(writer.send(text.data(), static_cast<int>(text.size())), 0);

    std::unique_ptr<IMessage> received;
    // A single call has to pass the empty message, the four refused addresses and perhaps the
    // oversize one. If it returned null at the first of them, a caller would take the queue for
    // empty while a good message was still in it.
    std::string log = capturedOutput([&] { received.reset(plan.receive()); });
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->serialize(), text);
    for (const char* id : {"264", "-1", "257"}) {
        EXPECT_TRUE(contains(log, "address refused: manager id " + std::string(id) + " is out of range")) << log;
    }
    // 18446744073709551615 does not fit into a signed 64-bit number, so the log names the limit
    // instead of the id.
    EXPECT_TRUE(contains(log, "manager id beyond 9223372036854775807 is out of range")) << log;
    EXPECT_EQ(contains(log, "Error: Buffer too small"), kernelTakesOversize) << log;
    EXPECT_EQ(plan.receive(), nullptr);
}

TEST_F(PostboxTest, ReceiverThatTakesNothingForSecondsIsRefusedPastTheBoundWhileOthersGoOn)
{
    std::string config = keys.path() + "/bound.conf";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is loaded. The bound is set before the postboxes are built.
    std::ofstream(config) << "msgqueue_key_source = " << keys.path() << "/\npostbox_waiting_max = 4\n";
    ASSERT_EQ(Configuration::getInstance()->load(config), 0);
    InstalledClock clock(100, 0);
    // Counts the places where the part occurs. contains() could not tell one warning from one
    // warning per refused message.
    auto count = [](const std::string& log, const std::string& part) {
        size_t found = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) {
            ++found;
        }
        return found;
    };

    CPostoffice office(COM, MANAGER_NAMES);
    office.createOutbox(PLAN);
    office.createOutbox(WEB);
    CInbox web("web");
    office.task(); // connects to "web"; "plan" is not there yet
    std::vector<int> results;
    std::string log = capturedOutput([&] {
        // Past the bound, but the receiver has had no time yet: kept.
        for (int i = 1; i <= 6; ++i) {
            results.push_back(
                office.send(new CManagerMessage(address(WEB), address(PLAN), numbered(i, "geheim").get())));
        }
        // Message 7 comes one nanosecond before the 5 seconds are over and is kept, although more
        // than 4 are waiting. One nanosecond later 8, 9 and 10 are refused. Seven waiting messages
        // also stay below 8, twice the bound, where time no longer counts.
        clock.advance(4, 999999999);
        results.push_back(office.send(new CManagerMessage(address(WEB), address(PLAN), numbered(7, "geheim").get())));
        clock.advance(0, 1);
        for (int i = 8; i <= 10; ++i) {
            results.push_back(
                office.send(new CManagerMessage(address(WEB), address(PLAN), numbered(i, "geheim").get())));
        }
    });
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, -1, -1, -1}));
    EXPECT_EQ(count(log, "further messages are refused"), 1u) << log;
    // The bytes are those of the content texts without the addresses: 68 for each of these
    // commands, and 7 * 68 = 476.
    EXPECT_EQ(count(log, "queue plan: 7 messages of 476 bytes wait for it and it has taken none for 5 s, "
                         "further messages are refused"),
              1u)
        << log;
    EXPECT_FALSE(contains(log, "geheim")) << log;
    EXPECT_EQ(office.numOutMessages(), 7u);

    // Another receiver's message goes at once.
    EXPECT_EQ(office.send(new CManagerMessage(address(PLAN), address(WEB), numbered(11).get())), 0);
    std::unique_ptr<IMessage> received(web.receive());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(subjectOf(received.get()), 11);

    // The receiver takes one: it is served again, past the bound too.
    CInbox plan("plan");
    // The turn connects to the new queue and delivers message 1. That one delivery ends the
    // refusals, and the log then tells how many messages were lost.
    log = capturedOutput([&] { office.task(); });
    EXPECT_EQ(count(log, "queue plan takes messages again, 3 were refused"), 1u) << log;
    EXPECT_EQ(office.send(new CManagerMessage(address(WEB), address(PLAN), numbered(12).get())), 0);
    // Messages 2 to 7 and 12 are waiting, and each turn delivers one, which makes seven turns.
    for (int turn = 0; turn < 7; ++turn) {
        office.task();
    }
    // Messages 8 to 10 are missing because they were refused; the others keep their order.
    for (int expected : {1, 2, 3, 4, 5, 6, 7, 12}) {
        received.reset(plan.receive());
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(subjectOf(received.get()), expected);
    }
    EXPECT_EQ(office.numOutMessages(), 0u);

    // A manager's own messages to "com" are bounded alike.
    CInteroffice train(TRAIN, "train", false);
    results.clear();
    log = capturedOutput([&] {
        for (int i = 1; i <= 4; ++i) {
            results.push_back(train.send(address(TRAIN), address(PLAN), numbered(i).get()));
        }
        clock.advance(5, 0);
        for (int i = 5; i <= 6; ++i) {
            results.push_back(train.send(address(TRAIN), address(PLAN), numbered(i).get()));
        }
    });
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, -1, -1}));
    EXPECT_EQ(count(log, "queue com: 4 messages of"), 1u) << log;
}

TEST_F(PostboxTest, ReceiverThatTakesNothingStaysWithinTheByteBound)
{
    std::string config = keys.path() + "/bytes.conf";
    std::ofstream(config) << "msgqueue_key_source = " << keys.path() << "/\npostbox_waiting_bytes_max = 5000\n";
    ASSERT_EQ(Configuration::getInstance()->load(config), 0);
    InstalledClock clock(100, 0);
    CPostoffice office(COM, MANAGER_NAMES);
    office.createOutbox(PLAN);
    const std::string kilobyte(1000, 'k');
    std::string log = capturedOutput([&] {
        for (int i = 1; i <= 4; ++i) {
            // Each content text has 1062 bytes, so four of them make 4248 and stay below the bound
            // of 5000.
            EXPECT_EQ(office.send(new CManagerMessage(address(WEB), address(PLAN), numbered(i, kilobyte).get())), 0);
        }
        clock.advance(60, 0);
        // Would pass the bound: refused, a message that still fits is not.
        for (int i = 5; i <= 1000; ++i) {
            // A fifth message would bring the sum to more than 5300 bytes. As nothing has been
            // taken for 60 seconds, each of these is refused and the waiting bytes stay where they
            // are.
            EXPECT_EQ(office.send(new CManagerMessage(address(WEB), address(PLAN), numbered(i, kilobyte).get())), -1);
        }
        // The short message, well under 100 bytes, still fits below 5000. Refusing one message
        // does not close the outbox to smaller ones.
        EXPECT_EQ(office.send(new CManagerMessage(address(WEB), address(PLAN), numbered(1001).get())), 0);
    });
    EXPECT_EQ(office.numOutMessages(), 5u);
    EXPECT_TRUE(contains(log, "queue plan: 4 messages of 4248 bytes wait for it")) << log;
}

TEST_F(PostboxTest, StandaloneInterofficeHasNoPostboxes)
{
    // With true as the last argument there is no queue to talk to: sending fails at once, a turn
    // does nothing and receive() gives null.
    CInteroffice alone(PLAN, "plan", true);
    EXPECT_EQ(alone.send(address(PLAN), address(WEB), numbered(1).get()), -1);
    alone.task();
    EXPECT_EQ(alone.receive(), nullptr);
    EXPECT_EQ(alone.numInMessages(), 0u);
}

TEST_F(PostboxTest, TooLongMessageIsRefusedAndLoggedWithoutItsText)
{
    CInteroffice web(WEB, "web", false);
    std::unique_ptr<ICommand> secret = numbered(7, "geheim-" + std::string(10000, 's'));
    // The first pass runs without a "com" queue, the second one connected. The message is refused
    // in both, so one that could never be sent does not sit at the head of the waiting messages
    // and hold up the rest.
    for (bool connected : {false, true}) {
        std::unique_ptr<CInbox> com;
        if (connected) {
            com.reset(new CInbox("com"));
            web.task();
        }
        int result = 0;
        std::string log = capturedOutput([&] { result = web.send(address(WEB), address(PLAN), secret.get()); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(web.numOutMessages(), 0u);
        EXPECT_TRUE(contains(log, "MessageQueue: message was too long")) << log;
        EXPECT_TRUE(contains(log, "message too long for a queue, not sent: receiver 8, command type 2,")) << log;
        EXPECT_FALSE(contains(log, "geheim")) << log;
    }
}

TEST_F(PostboxTest, PostofficeRefusesATooLongMessageWithoutItsText)
{
    CPostoffice office(COM, MANAGER_NAMES);
    office.createOutbox(PLAN);
    std::unique_ptr<ICommand> secret = numbered(7, "geheim-" + std::string(10000, 's'));
    // Again first without the receiver's queue and then connected: the length is checked on
    // sending, not only when a queue is there to refuse it.
    for (bool connected : {false, true}) {
        std::unique_ptr<CInbox> plan;
        if (connected) {
            plan.reset(new CInbox("plan"));
            office.task();
        }
        int result = 0;
        std::string log = capturedOutput(
            [&] { result = office.send(new CManagerMessage(address(WEB), address(PLAN), secret.get())); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(office.numOutMessages(), 0u);
        EXPECT_TRUE(contains(log, "MessageQueue: message was too long")) << log;
        EXPECT_TRUE(contains(log, "message too long for a queue, not delivered: receiver 8, command type 2,"))
            << log;
        EXPECT_FALSE(contains(log, "geheim")) << log;
    }
}

TEST_F(PostboxTest, PostofficeReportsReceiversItCannotReach)
{
    CPostoffice office(COM, MANAGER_NAMES);
    office.createOutbox(TRAIN);
    std::unique_ptr<ICommand> command = numbered(1, "geheim");
    // Only TRAIN has an outbox. BRAIN and DB are refused for the lack of one, and 42 is an id
    // without a queue name.
    for (uint8_t receiver : {BRAIN, DB, static_cast<uint8_t>(42)}) {
        int result = 0;
        std::string log = capturedOutput(
            [&] { result = office.send(new CManagerMessage(address(WEB), address(receiver), command.get())); });
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(contains(log, "RECEIVER NOT FOUND")) << log;
        EXPECT_TRUE(contains(log, "receiver " + std::to_string(receiver) + ", command type 2,")) << log;
        EXPECT_FALSE(contains(log, "geheim")) << log;
        auto name = MANAGER_NAMES.find(receiver);
        // The log line with the name is expected only for receivers listed in MANAGER_NAMES, and
        // 42 is not.
        if (name != MANAGER_NAMES.end()) {
            EXPECT_TRUE(contains(log, "(): " + name->second + "\n")) << log;
        }
    }
    EXPECT_EQ(office.numOutMessages(), 0u);
    // Null is refused like a message that cannot be delivered.
    EXPECT_EQ(office.send(nullptr), -1);

    std::string log = capturedOutput([&] { office.createOutbox(42); });
    EXPECT_TRUE(contains(log, "no queue name for manager 42")) << log;
    log = capturedOutput([&] { office.deleteOutbox(TRAIN); });
    EXPECT_TRUE(contains(log, "Error! CPostoffice: deleteOutbox not implemented yet!")) << log;
    EXPECT_NE(office.getOutbox(address(TRAIN)), nullptr);
}

TEST_F(PostboxTest, PostofficeRoutesByManagerIdAndHoldsMessagesForQueuesNotYetMade)
{
    CPostoffice office(COM, MANAGER_NAMES);
    for (uint8_t id : {TRAIN, DB, BASE, WEB, PLAN}) {
        office.createOutbox(id);
    }
    EXPECT_STREQ(office.getOutbox(address(PLAN))->name.get(), "plan");
    // The office has no outbox to its own manager, and asking for one gives null.
    EXPECT_EQ(office.getOutbox(address(COM)), nullptr);

    std::unique_ptr<ICommand> one = numbered(1);
    std::unique_ptr<ICommand> two = numbered(2);
    EXPECT_EQ(office.send(new CManagerMessage(address(WEB), address(PLAN), one.get())), 0);
    EXPECT_EQ(office.numOutMessages(), 1u);

    CInbox plan("plan");
    CInbox web("web");
    office.task(); // connects and routes the waiting message in the same step
    EXPECT_EQ(office.numOutMessages(), 0u);
    std::unique_ptr<IMessage> received(plan.receive());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(subjectOf(received.get()), 1);

    // Goes out without a further turn: the one task() call above connected the outbox to "web" as
    // well as the one to "plan".
    EXPECT_EQ(office.send(new CManagerMessage(address(PLAN), address(WEB), two.get())), 0);
    received.reset(web.receive());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(subjectOf(received.get()), 2);
    EXPECT_TRUE(received->sender() == address(PLAN));
    EXPECT_EQ(plan.receive(), nullptr);
}

TEST_F(PostboxTest, PostofficeKeepsEachReceiversOrder)
{
    CPostoffice office(COM, MANAGER_NAMES);
    office.createOutbox(PLAN);
    office.createOutbox(WEB);
    for (int i = 1; i <= 3; ++i) {
        std::unique_ptr<ICommand> command = numbered(i);
        // Messages 1 and 3 go to "plan" and 2 goes to "web", whose queue does not exist yet.
        office.send(new CManagerMessage(address(WEB), address(i == 2 ? WEB : PLAN), command.get()));
    }
    CInbox plan("plan");
    office.task();
    std::unique_ptr<ICommand> four = numbered(4);
    // The outbox to "plan" is connected now, but two older messages wait for it.
    office.send(new CManagerMessage(address(WEB), address(PLAN), four.get()));
    // Message 1 is delivered; 2 waits for "web", and 3 and 4 wait for "plan". Sending 4 directly
    // would have let it overtake 3.
    EXPECT_EQ(office.numOutMessages(), 3u);
    CInbox web("web");
    office.task();
    office.task();
    office.task();
    EXPECT_EQ(office.numOutMessages(), 0u);
    // Message 2 waited between 1 and 3 without holding up "plan": order is kept for each receiver,
    // not across all of them.
    for (int expected : {1, 3, 4}) {
        std::unique_ptr<IMessage> received(plan.receive());
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(subjectOf(received.get()), expected);
    }
    std::unique_ptr<IMessage> received(web.receive());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(subjectOf(received.get()), 2);
}

TEST_F(PostboxTest, MessageToAQueueThatIsGoneIsDroppedWithALine)
{
    CPostoffice office(COM, MANAGER_NAMES);
    office.createOutbox(PLAN);
    std::unique_ptr<CInbox> plan(new CInbox("plan"));
    office.task();
    // Removes the queue while the outbox still counts as connected, so its next send goes to a
    // queue id that is no longer valid and fails with EINVAL.
    plan.reset();
    std::unique_ptr<ICommand> command = numbered(1, "geheim");
    // The second attempt has to end like the first: the message is dropped and reported, not kept
    // for a queue that is gone.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int result = 0;
        std::string log = capturedOutput(
            [&] { result = office.send(new CManagerMessage(address(WEB), address(PLAN), command.get())); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(office.numOutMessages(), 0u);
        EXPECT_TRUE(contains(log, "queue plan refuses the message, not delivered: receiver 8, command type 2,"))
            << log;
        EXPECT_TRUE(contains(log, "cause: " + std::string(strerror(EINVAL)))) << log;
        EXPECT_FALSE(contains(log, "kept for a later turn")) << log;
        EXPECT_FALSE(contains(log, "geheim")) << log;
    }

    // During the stop a gone reader is the stop's doing: one warning, no error.
    office.stopping();
    std::string log = capturedOutput([&] {
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(office.send(new CManagerMessage(address(WEB), address(PLAN), numbered(i).get())), -1);
        }
    });
    EXPECT_FALSE(contains(log, "Error")) << log;
    const std::string told = "queue plan refuses messages during the stop, not delivered: receiver 8, command type 2,";
    // Finds the first warning and searches again behind it. Three messages were refused, but only
    // one line may tell of it.
    size_t first = log.find(told);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("during the stop", first + told.size()), std::string::npos) << log;
}

TEST_F(PostboxTest, TwiceTheBoundIsRefusedAtOnceAndABurstWithinItIsKept)
{
    std::string config = keys.path() + "/hard.conf";
    std::ofstream(config) << "msgqueue_key_source = " << keys.path() << "/\npostbox_waiting_max = 4\n"
                          << "postbox_waiting_bytes_max = 100000\n";
    // The byte bound is set high so that only the number of messages decides here: with a bound of
    // 4 the limit without any waiting time is 8.
    ASSERT_EQ(Configuration::getInstance()->load(config), 0);
    InstalledClock clock(100, 0);
    CPostoffice office(COM, MANAGER_NAMES);
    office.createOutbox(PLAN);
    std::vector<int> results;
    std::string log = capturedOutput([&] {
        for (int i = 1; i <= 10; ++i) {
            results.push_back(office.send(new CManagerMessage(address(WEB), address(PLAN), numbered(i).get())));
        }
    });
    // No time has passed: within twice the bound everything waits, past it nothing.
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, -1, -1}));
    EXPECT_EQ(office.numOutMessages(), 8u);
    EXPECT_TRUE(contains(log, "queue plan: 8 messages of")) << log;
    EXPECT_TRUE(contains(log, "2 times its bound, further messages are refused")) << log;

    // The bytes alike: one message past twice the byte bound never waits.
    std::ofstream(config) << "msgqueue_key_source = " << keys.path() << "/\npostbox_waiting_bytes_max = 2000\n";
    ASSERT_EQ(Configuration::getInstance()->load(config), 0);
    CPostoffice bytes(COM, MANAGER_NAMES);
    bytes.createOutbox(PLAN);
    capturedOutput([&] {
        // The content has 3062 bytes, above the bound of 2000 but below twice that, and no time
        // has passed, so it is kept. The next one has 1262 bytes and would bring the sum to 4324,
        // past 4000.
        EXPECT_EQ(bytes.send(new CManagerMessage(address(WEB), address(PLAN), numbered(1, std::string(3000, 'k')).get())), 0);
        EXPECT_EQ(bytes.send(new CManagerMessage(address(WEB), address(PLAN), numbered(2, std::string(1200, 'k')).get())), -1);
    });
    EXPECT_EQ(bytes.numOutMessages(), 1u);
}

TEST_F(PostboxTest, InterofficeDropsWhatTheQueueRefusesAndSendsWhatFollows)
{
    CInteroffice web(WEB, "web", false);
    // Waiting while "com" does not exist yet, then refused by the queue at the first attempt.
    std::unique_ptr<ICommand> tooBig = numbered(1, "geheim-" + std::string(3000, 'b'));
    EXPECT_EQ(web.send(address(WEB), address(PLAN), tooBig.get()), 0);
    EXPECT_EQ(web.send(address(WEB), address(PLAN), numbered(2).get()), 0);
    CInbox com("com");
    // Done after the inbox has created the queue and before the first message is sent. The waiting
    // message was short enough when it was accepted, but now exceeds what the queue can hold.
    ASSERT_TRUE(shrink("com", QUEUE_BYTES));
    web.task(); // connects
    EXPECT_EQ(web.numOutMessages(), 2u);

    // Dropping the refused message does not use up the turn: message 2 goes out in the same one. A
    // message kept for another try would block it for good.
    std::string log = capturedOutput([&] { web.task(); });
    EXPECT_EQ(web.numOutMessages(), 0u);
    EXPECT_TRUE(contains(log, "queue com refuses the message, not sent: receiver 8, command type 2,")) << log;
    // EMSGSIZE sets this apart from a queue that is merely full, where the message would be kept
    // for a later turn.
    EXPECT_TRUE(contains(log, "cause: " + std::string(strerror(EMSGSIZE)))) << log;
    EXPECT_FALSE(contains(log, "geheim")) << log;
    std::unique_ptr<IMessage> received(com.receive());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(subjectOf(received.get()), 2);

    // Sent at once while connected.
    int result = 0;
    // While connected, the refusal reaches the caller directly as -1, and nothing is left waiting.
    log = capturedOutput([&] { result = web.send(address(WEB), address(PLAN), tooBig.get()); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(web.numOutMessages(), 0u);
    EXPECT_TRUE(contains(log, "queue com refuses the message, not sent: receiver 8, command type 2,")) << log;
    EXPECT_FALSE(contains(log, "geheim")) << log;
    EXPECT_EQ(web.send(address(WEB), address(PLAN), numbered(3).get()), 0);
    received.reset(com.receive());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(subjectOf(received.get()), 3);
    EXPECT_EQ(com.receive(), nullptr);
}

TEST_F(PostboxTest, PostofficeDropsWhatTheQueueRefusesAndDeliversWhatFollows)
{
    CPostoffice office(COM, MANAGER_NAMES);
    office.createOutbox(PLAN);
    // The commands stay with the test. Each CManagerMessage is built anew from them and handed
    // over, so tooBig can be sent a second time further down.
    std::unique_ptr<ICommand> tooBig = numbered(1, "geheim-" + std::string(3000, 'b'));
    std::unique_ptr<ICommand> two = numbered(2);
    std::unique_ptr<ICommand> three = numbered(3);
    EXPECT_EQ(office.send(new CManagerMessage(address(WEB), address(PLAN), tooBig.get())), 0);
    EXPECT_EQ(office.send(new CManagerMessage(address(WEB), address(PLAN), two.get())), 0);
    CInbox plan("plan");
    ASSERT_TRUE(shrink("plan", QUEUE_BYTES));

    // Connects, drops the refused message and routes the next in the same step.
    std::string log = capturedOutput([&] { office.task(); });
    EXPECT_EQ(office.numOutMessages(), 0u);
    EXPECT_TRUE(contains(log, "queue plan refuses the message, not delivered: receiver 8, command type 2,")) << log;
    EXPECT_TRUE(contains(log, "cause: " + std::string(strerror(EMSGSIZE)))) << log;
    EXPECT_FALSE(contains(log, "geheim")) << log;
    std::unique_ptr<IMessage> received(plan.receive());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(subjectOf(received.get()), 2);

    int result = 0;
    log = capturedOutput(
        [&] { result = office.send(new CManagerMessage(address(WEB), address(PLAN), tooBig.get())); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(office.numOutMessages(), 0u);
    EXPECT_TRUE(contains(log, "queue plan refuses the message, not delivered: receiver 8, command type 2,")) << log;
    // The refusal just before leaves the outbox connected, so message 3 goes out at once and is
    // the next one read.
    EXPECT_EQ(office.send(new CManagerMessage(address(WEB), address(PLAN), three.get())), 0);
    received.reset(plan.receive());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(subjectOf(received.get()), 3);
    EXPECT_EQ(plan.receive(), nullptr);
}

} // namespace
