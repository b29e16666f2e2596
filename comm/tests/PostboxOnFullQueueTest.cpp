// The postboxes over a queue whose reader has fallen behind: a send comes
// back at once, the postbox keeps the message and delivers it once the reader
// has drained the queue. Two managers that write to each other can so never
// wait for each other.
#include <gtest/gtest.h>
#include <sys/msg.h>

#include <memory>
#include <string>

#include "comm/commands/CCommand.h"
#include "comm/message/CManagerMessage.h"
#include "comm/postbox/CInbox.h"
#include "comm/postbox/CInteroffice.h"
#include "comm/postbox/CPostoffice.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/PrivateQueueKeys.h"
#include "testsupport/TestManagers.h"

using namespace norvane::railroadcontrol;
using norvane::hardware::Serial;
using norvane::interfaces::CMessageQueue;
using norvane::interfaces::INTERFACE_SUBTYPE_CLIENT;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::BOARD;
using norvane::testsupport::COM;
using norvane::testsupport::PLAN;
using norvane::testsupport::PrivateQueueKeys;
using norvane::testsupport::WEB;

namespace {

Address address(uint8_t id)
{
    return Address(Serial(BOARD), id);
}

std::unique_ptr<ICommand> numbered(int number)
{
    std::unique_ptr<ICommand> command(new CCommand(CMD_TYPE_SET, static_cast<command_subject_t>(number),
                                                   norvane::parameter::CONTAINER_TYPE_SINGLE));
    (*command->content())["password"] = "geheim";
    return command;
}

int subjectOf(IMessage* message)
{
    std::unique_ptr<ICommand> command(message->cmd());
    return command->subject();
}

// Another writer of the queue that fills it to the brim, and later reads back
// what it wrote, as the queue's reader would.
class Filler {
public:
    explicit Filler(const char* name) : queue__(name) {}

    // Shrinks the queue to a few messages and fills it; false when that fails.
    bool fill()
    {
        if (queue__.open(INTERFACE_SUBTYPE_CLIENT) != 0) {
            return false;
        }
        msqid_ds status;
        if (msgctl(queue__.id, IPC_STAT, &status) != 0) {
            return false;
        }
        status.msg_qbytes = 2000;
        if (msgctl(queue__.id, IPC_SET, &status) != 0) {
            return false;
        }
        const std::string text(100, 'f');
        while (queue__.send(text.data(), static_cast<int>(text.size())) == 0) {
            ++count__;
        }
        return count__ > 0;
    }

    // Takes its own messages out again; they are the oldest in the queue.
    bool drain()
    {
        char buffer[200];
        for (; count__ > 0; --count__) {
            if (queue__.receive(buffer, sizeof(buffer)) != 1 || std::string(buffer) != std::string(100, 'f')) {
                return false;
            }
        }
        return true;
    }

private:
    CMessageQueue queue__;
    int count__ = 0;
};

class PostboxOnFullQueueTest : public ::testing::Test {
protected:
    PrivateQueueKeys keys;
};

TEST_F(PostboxOnFullQueueTest, InterofficeKeepsMessagesWhileComIsFullAndSendsThemInOrderAfterwards)
{
    CInbox com("com");
    CInteroffice web(WEB, "web", false);
    web.task(); // connects
    Filler filler("com");
    ASSERT_TRUE(filler.fill());

    std::unique_ptr<ICommand> first = numbered(1);
    std::unique_ptr<ICommand> second = numbered(2);
    std::string log = capturedOutput([&] {
        EXPECT_EQ(web.send(address(WEB), address(PLAN), first.get()), 0);
        EXPECT_EQ(web.send(address(WEB), address(PLAN), second.get()), 0);
    });
    EXPECT_EQ(web.numOutMessages(), 2u);
    EXPECT_TRUE(contains(log, "kept for a later turn: receiver 8, command type 2,")) << log;
    EXPECT_FALSE(contains(log, "geheim")) << log;

    // While the reader is behind, the turns go on without a word.
    log = capturedOutput([&] {
        for (int turn = 0; turn < 20; ++turn) {
            web.task();
        }
    });
    EXPECT_EQ(log, "");
    EXPECT_EQ(web.numOutMessages(), 2u);

    ASSERT_TRUE(filler.drain());
    for (int expected : {1, 2}) {
        web.task();
        std::unique_ptr<IMessage> received(com.receive());
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(subjectOf(received.get()), expected);
        std::unique_ptr<ICommand> command(received->cmd());
        EXPECT_EQ((*command->content())["password"].asString(), "geheim");
    }
    EXPECT_EQ(web.numOutMessages(), 0u);
    EXPECT_EQ(com.receive(), nullptr);
}

TEST_F(PostboxOnFullQueueTest, PostofficeKeepsTheMessageWhileTheReceiversQueueIsFull)
{
    CInbox plan("plan");
    CPostoffice office(COM, {{PLAN, "plan"}});
    office.createOutbox(PLAN);
    office.task(); // connects
    Filler filler("plan");
    ASSERT_TRUE(filler.fill());

    std::unique_ptr<ICommand> command = numbered(5);
    std::string log = capturedOutput(
        [&] { EXPECT_EQ(office.send(new CManagerMessage(address(COM), address(PLAN), command.get())), 0); });
    EXPECT_EQ(office.numOutMessages(), 1u);
    EXPECT_FALSE(contains(log, "geheim")) << log;

    log = capturedOutput([&] {
        for (int turn = 0; turn < 20; ++turn) {
            office.task();
        }
    });
    EXPECT_EQ(log, "");
    EXPECT_EQ(office.numOutMessages(), 1u);

    ASSERT_TRUE(filler.drain());
    office.task();
    EXPECT_EQ(office.numOutMessages(), 0u);
    std::unique_ptr<IMessage> received(plan.receive());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(subjectOf(received.get()), 5);
    EXPECT_TRUE(received->receiver() == address(PLAN));
}

} // namespace
