/*
 * Runs CMessageQueue against real System V queues, within one process and across fork. The usual
 * path is that a server object creates the queue, a client of the same name attaches, and messages
 * go from client to server. Results are judged by return codes, captured log text and msgctl on
 * the public id. Such queues outlive their processes, so the tests lean on the server's destructor
 * to remove them. Where the kernel's message limit or a missing privilege stands in the way, a
 * test is skipped or accepts the logged warning instead.
 */
#include "system/interfaces/msgqueue/CMessageQueue.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/msg.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/CapturedOutput.h"
#include "testsupport/PrivateQueueKeys.h"
#include "tools/CLogger.h"
#include "tools/Configuration.h"

using namespace norvane::interfaces;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::PrivateQueueKeys;
using norvane::tools::Configuration;

namespace {

// Every test gets a key source of its own, so its queues meet no queue of
// another test or of an installation on the machine.
class CMessageQueueTest : public ::testing::Test {
protected:
    // Messages above the kernel's limit cannot travel at all; the test command
    // raises it in a private IPC namespace.
    static bool kernelCarries(long bytes)
    {
        // If the file cannot be read the value stays 0, so the caller skips its test instead of
        // failing.
        long msgmax = 0;
        std::ifstream("/proc/sys/kernel/msgmax") >> msgmax;
        return msgmax >= bytes;
    }

    // Lets the queue hold at most `bytes` bytes of messages; false when the
    // kernel refuses.
    static bool shrink(const CMessageQueue& queue, msglen_t bytes)
    {
        // IPC_SET writes owner and permissions along with the byte limit, so the current status is
        // read first and only the limit changed.
        msqid_ds status;
        if (msgctl(queue.id, IPC_STAT, &status) != 0) {
            return false;
        }
        status.msg_qbytes = bytes;
        return msgctl(queue.id, IPC_SET, &status) == 0;
    }

    // Built before the test body and destroyed after it, so it is in place when a queue object
    // computes its key in its constructor.
    PrivateQueueKeys keys;
};

TEST_F(CMessageQueueTest, TextUpToTenThousandBytesTravelsLongerIsRefused)
{
    if (!kernelCarries(10000)) {
        GTEST_SKIP() << "kernel.msgmax below 10000";
    }
    CMessageQueue server("web");
    CMessageQueue client("web");
    ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0);
    ASSERT_EQ(client.open(INTERFACE_SUBTYPE_CLIENT), 0);
    EXPECT_EQ(server.id, client.id);

    std::string longest(10000, 'x');
    longest.front() = '{';
    longest.back() = '}';
    ASSERT_EQ(client.send(longest.data(), 10000), 0);
    // The filling contains no zero byte, so the text below has the right length only if receive
    // writes its end mark after byte 10000.
    std::vector<char> buffer(100000, '#');
    ASSERT_EQ(server.receive(buffer.data(), buffer.size()), 1);
    EXPECT_EQ(std::string(buffer.data()), longest);

    // One byte above my_message::MAX_LENGTH: send refuses it before calling the kernel, so the
    // server then finds nothing.
    std::string tooLong(10001, 'y');
    std::string log = capturedOutput([&] { EXPECT_EQ(client.send(tooLong.data(), 10001), -1); });
    EXPECT_NE(log.find("MessageQueue: message was too long"), std::string::npos);
    EXPECT_EQ(server.receive(buffer.data(), buffer.size()), 0);

    // A negative length has to be stopped early, because as a size_t it would turn into a huge
    // count for the copy.
    EXPECT_EQ(client.send("x", -1), -1);
    EXPECT_EQ(server.receive(buffer.data(), buffer.size()), 0);
}

TEST_F(CMessageQueueTest, ReceiveReportsEmptyMissingBufferAndUnopenedQueue)
{
    // Without open the id stays -1, and receive answers -2 without calling the kernel.
    CMessageQueue unopened("plan");
    char buffer[16] = "unchanged";
    EXPECT_EQ(unopened.receive(buffer, sizeof(buffer)), -2);

    CMessageQueue server("plan");
    ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0);
    EXPECT_EQ(server.receive(buffer, sizeof(buffer)), 0);
    // The buffer is written only after a message has been taken, so an empty queue leaves the
    // caller's old text standing.
    EXPECT_STREQ(buffer, "unchanged");
    // The check for a null buffer comes before everything that touches the queue.
    EXPECT_EQ(server.receive(nullptr, 16), -1);
    EXPECT_EQ(server.disconnect(), 0);
    EXPECT_EQ(server.type(), INTERFACE_TYPE_MSGQUEUE);
}

TEST_F(CMessageQueueTest, MessageAtLeastAsLongAsTheBufferIsDropped)
{
    CMessageQueue server("train");
    CMessageQueue client("train");
    ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0);
    ASSERT_EQ(client.open(INTERFACE_SUBTYPE_CLIENT), 0);

    // A buffer of 100 bytes takes 99 characters and the end mark: 99 < 100 is copied, while 100 <
    // 100 fails and the message is dropped.
    std::string fits(99, 'a');
    std::string tooBig(100, 'b');
    std::string last = "c";
    ASSERT_EQ(client.send(fits.data(), 99), 0);
    ASSERT_EQ(client.send(tooBig.data(), 100), 0);
    ASSERT_EQ(client.send(last.data(), 1), 0);

    char buffer[100];
    ASSERT_EQ(server.receive(buffer, sizeof(buffer)), 1);
    EXPECT_EQ(std::string(buffer), fits);

    // The result is 1 although the text is lost, because a message did leave the queue.
    std::string log = capturedOutput([&] { EXPECT_EQ(server.receive(buffer, sizeof(buffer)), 1); });
    EXPECT_NE(log.find("Error: Buffer too small"), std::string::npos);
    // The earlier message is not handed over a second time.
    EXPECT_STREQ(buffer, "");

    // The next message is whole, and nothing of the longer one before it shows.
    ASSERT_EQ(server.receive(buffer, sizeof(buffer)), 1);
    // The tail of the first message is still in the buffer. Without the end mark at index 1 this
    // would read as `c` followed by 98 times `a`.
    EXPECT_STREQ(buffer, "c");
    EXPECT_EQ(server.receive(buffer, sizeof(buffer)), 0);
}

TEST_F(CMessageQueueTest, EmptyMessageTakenIsToldFromNoMessage)
{
    CMessageQueue server("plan");
    CMessageQueue client("plan");
    ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0);
    ASSERT_EQ(client.open(INTERFACE_SUBTYPE_CLIENT), 0);
    char buffer[16];
    EXPECT_EQ(server.receive(buffer, sizeof(buffer)), 0);
    EXPECT_FALSE(server.lastReceiveSkipped());

    // A message of length 0 is valid for the kernel and takes a place in the queue, although it
    // carries only its type.
    ASSERT_EQ(client.send("", 0), 0);
    ASSERT_EQ(client.send("next", 4), 0);
    // Same result as for an empty queue; only lastReceiveSkipped tells a reader that it should ask
    // again at once.
    EXPECT_EQ(server.receive(buffer, sizeof(buffer)), 0);
    EXPECT_TRUE(server.lastReceiveSkipped());
    ASSERT_EQ(server.receive(buffer, sizeof(buffer)), 1);
    // Each receive clears the flag first, so it speaks only of the latest call.
    EXPECT_FALSE(server.lastReceiveSkipped());
    EXPECT_STREQ(buffer, "next");
}

TEST_F(CMessageQueueTest, MessageLongerThanAnyOfTheSystemDoesNotBlockTheQueue)
{
    if (!kernelCarries(12000)) {
        GTEST_SKIP() << "kernel.msgmax below 12000";
    }
    CMessageQueue server("base");
    ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0);

    // The kernel's message layout: a positive long as type, then the text. It is sent with msgsnd
    // directly because send refuses more than 10000 bytes, and the size passed leaves out the
    // type.
    struct {
        long type;
        char text[12000];
    } foreign = {1, {}};
    ASSERT_EQ(msgsnd(server.id, &foreign, sizeof(foreign.text), 0), 0);
    CMessageQueue client("base");
    ASSERT_EQ(client.open(INTERFACE_SUBTYPE_CLIENT), 0);
    ASSERT_EQ(client.send("next", 4), 0);

    std::vector<char> buffer(100000);
    // The first msgrcv fails with E2BIG and leaves the message queued. receive then takes it out
    // cut short with MSG_NOERROR, returns 0 and so frees the way for the next one.
    std::string log = capturedOutput([&] { EXPECT_EQ(server.receive(buffer.data(), buffer.size()), 0); });
    EXPECT_NE(log.find("Error: Buffer too small"), std::string::npos);
    ASSERT_EQ(server.receive(buffer.data(), buffer.size()), 1);
    EXPECT_STREQ(buffer.data(), "next");
}

TEST_F(CMessageQueueTest, KeysFollowNameAndKeySource)
{
    // The constructor computes the key, so objects that are never opened are enough and no queue
    // is created.
    EXPECT_EQ(CMessageQueue("web").key, CMessageQueue("web").key);
    EXPECT_NE(CMessageQueue("web").key, CMessageQueue("com").key);
    key_t own = CMessageQueue("web").key;

    std::string other = keys.path() + "/other.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // load reads it.
    std::ofstream(other) << "msgqueue_key_source = " << keys.path() << "/other/\n";
    ASSERT_EQ(Configuration::getInstance()->load(other), 0);
    // keyFor asks the configuration anew for each object, so this one gets the new source while
    // `own` keeps the key made from the old one.
    EXPECT_NE(CMessageQueue("web").key, own);
}

TEST_F(CMessageQueueTest, ClientAttachesOnlyOnceTheServerHasCreatedTheQueue)
{
    CMessageQueue client("db");
    // A client calls msgget without IPC_CREAT, so a missing queue is an error and is not created
    // on the way.
    EXPECT_EQ(client.open(INTERFACE_SUBTYPE_CLIENT), -1);
    EXPECT_EQ(client.id, -1);

    CMessageQueue server("db");
    // An ASSERT inside the lambda ends only the lambda; the test itself would run on.
    std::string log = capturedOutput([&] { ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0); });
    EXPECT_NE(log.find("Opened MsgQueue db with id " + std::to_string(server.id)), std::string::npos);
    msqid_ds status;
    ASSERT_EQ(msgctl(server.id, IPC_STAT, &status), 0);
    // Without the privilege to go above kernel.msgmnb the queue keeps its size, and says so.
    EXPECT_TRUE(status.msg_qbytes == 1000000u || log.find("cannot raise the queue size") != std::string::npos);

    // The same object may try again after a failed open, which is how a writer waits for its
    // reader to appear.
    EXPECT_EQ(client.open(INTERFACE_SUBTYPE_CLIENT), 0);
    EXPECT_EQ(client.id, server.id);
}

TEST_F(CMessageQueueTest, DestroyedServerTakesItsQueueAlongClientsDoNot)
{
    CMessageQueue client("web");
    {
        CMessageQueue server("web");
        ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0);
        {
            // Its destructor runs before the next open. Only an object opened as server removes
            // the queue, so `client` can still attach.
            CMessageQueue otherClient("web");
            ASSERT_EQ(otherClient.open(INTERFACE_SUBTYPE_CLIENT), 0);
        }
        ASSERT_EQ(client.open(INTERFACE_SUBTYPE_CLIENT), 0);
        EXPECT_EQ(client.send("{}", 2), 0);
    }
    // The client still holds the id of the removed queue, so msgsnd fails with a cause other than
    // a full queue and send refuses.
    std::string log = capturedOutput([&] { EXPECT_EQ(client.send("{\"a\":1}", 7), -1); });
    EXPECT_NE(log.find("MessageQueue: sending message to.."), std::string::npos);
    EXPECT_NE(log.find("(): web\n"), std::string::npos);
    EXPECT_NE(log.find("len: 7, cause: "), std::string::npos);
    // The message text must stay out of the log; name, length and cause are enough for the report.
    EXPECT_EQ(log.find("{\"a\":1}"), std::string::npos);
    EXPECT_EQ(CMessageQueue("web").open(INTERFACE_SUBTYPE_CLIENT), -1);
}

TEST_F(CMessageQueueTest, FullQueueAnswersAtOnceQuietlyAndTakesAgainOnceDrained)
{
    CMessageQueue server("com");
    CMessageQueue client("com");
    ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0);
    ASSERT_EQ(client.open(INTERFACE_SUBTYPE_CLIENT), 0);
    // Room for three messages of 100 bytes.
    ASSERT_TRUE(shrink(server, 300));
    // One digit and 99 letters make 100 bytes for n below 10, and the digit shows which message
    // arrived.
    auto text = [](int n) { return std::to_string(n) + std::string(99, 'm'); };

    // A blocking send would hang here instead of failing.
    std::string log = capturedOutput([&] {
        // Three times 100 bytes fill the limit of 300 exactly. A fourth would need 400, and since
        // 100 bytes alone would fit, send reports a full queue and not a refusal.
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(client.send(text(n).data(), 100), 0);
        }
        for (int attempt = 0; attempt < 50; ++attempt) {
            EXPECT_EQ(client.send(text(3).data(), 100), CMessageQueue::SEND_QUEUE_FULL);
        }
    });
    // A full queue is the reader's backlog, so even fifty attempts must not leave a log line.
    EXPECT_EQ(log, "");
    EXPECT_EQ(client.lastSendError(), EAGAIN);

    char buffer[200];
    ASSERT_EQ(server.receive(buffer, sizeof(buffer)), 1);
    EXPECT_EQ(std::string(buffer), text(0));
    // Taking one message frees 100 bytes, which is room for one more and not for two.
    EXPECT_EQ(client.send(text(3).data(), 100), 0);
    EXPECT_EQ(client.send(text(4).data(), 100), CMessageQueue::SEND_QUEUE_FULL);
    // Message 4 was turned away and must not appear: the queue holds 1, 2 and 3 in the order of
    // sending.
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(server.receive(buffer, sizeof(buffer)), 1);
        EXPECT_EQ(std::string(buffer), text(n));
    }
    EXPECT_EQ(server.receive(buffer, sizeof(buffer)), 0);
}

TEST_F(CMessageQueueTest, MessageLongerThanTheQueueHoldsIsRefusedNotLeftForLater)
{
    CMessageQueue server("train");
    CMessageQueue client("train");
    ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0);
    ASSERT_EQ(client.open(INTERFACE_SUBTYPE_CLIENT), 0);
    ASSERT_TRUE(shrink(server, 2000));

    // The kernel answers such a message as if the queue were full, even when
    // it is empty: waiting would never help.
    const std::string tooBig(3000, 'b');
    std::string log = capturedOutput([&] {
        EXPECT_EQ(client.send(tooBig.data(), static_cast<int>(tooBig.size())), CMessageQueue::SEND_REFUSED);
    });
    // The kernel said EAGAIN, but 3000 exceeds the queue's limit of 2000, so send reports EMSGSIZE
    // and the caller does not retry for ever.
    EXPECT_EQ(client.lastSendError(), EMSGSIZE);
    EXPECT_NE(log.find("MessageQueue: sending message to.."), std::string::npos) << log;
    EXPECT_NE(log.find("len: 3000, cause: " + std::string(strerror(EMSGSIZE))), std::string::npos) << log;

    // Exactly at the limit a message still goes; only a longer one is refused.
    const std::string fits(2000, 'f');
    EXPECT_EQ(client.send(fits.data(), static_cast<int>(fits.size())), 0);
    std::vector<char> buffer(100000);
    ASSERT_EQ(server.receive(buffer.data(), static_cast<int>(buffer.size())), 1);
    EXPECT_EQ(std::string(buffer.data()), fits);
    EXPECT_EQ(server.receive(buffer.data(), static_cast<int>(buffer.size())), 0);
}

TEST_F(CMessageQueueTest, UnusableQueueIsReportedOnceUntilASendSucceedsNeverWithTheText)
{
    const std::string secret = "{\"password\":\"geheim\"}";
    // Counts the first line of the failure report, which is written once per report.
    auto failures = [](const std::string& log) {
        size_t count = 0;
        for (size_t at = log.find("MessageQueue: sending message to.."); at != std::string::npos;
             at = log.find("MessageQueue: sending message to..", at + 1)) {
            ++count;
        }
        return count;
    };
    // Two sends in a row: with the same failure the second must add no report.
    auto sendTwice = [&](CMessageQueue& queue, int expected) {
        return capturedOutput([&] {
            for (int attempt = 0; attempt < 2; ++attempt) {
                EXPECT_EQ(queue.send(secret.data(), secret.size()), expected);
            }
        });
    };

    // Never opened, so its id is -1 and the kernel rejects each send.
    CMessageQueue client("db");
    std::string log = sendTwice(client, -1); // not attached to any queue
    EXPECT_EQ(failures(log), 1u) << log;
    EXPECT_NE(log.find("(): db\n"), std::string::npos) << log;
    EXPECT_NE(log.find("len: " + std::to_string(secret.size()) + ", cause: "), std::string::npos) << log;
    EXPECT_EQ(log.find("geheim"), std::string::npos) << log;

    // Held by pointer so that the server, and its queue with it, can be destroyed in the middle of
    // the test.
    std::unique_ptr<CMessageQueue> server(new CMessageQueue("db"));
    ASSERT_EQ(server->open(INTERFACE_SUBTYPE_SERVER), 0);
    ASSERT_EQ(client.open(INTERFACE_SUBTYPE_CLIENT), 0);
    // The successful sends also reset the state that suppresses repeated reports, which the last
    // part relies on.
    EXPECT_EQ(failures(sendTwice(client, 0)), 0u);

    // After a success the next failure (the queue is gone) is reported again, once.
    server.reset();
    log = sendTwice(client, -1);
    EXPECT_EQ(failures(log), 1u) << log;
    EXPECT_EQ(log.find("geheim"), std::string::npos) << log;
}

TEST_F(CMessageQueueTest, ServerReplacesAQueueLeftOverFromAnEarlierRun)
{
    CMessageQueue server("com");
    // Created with msgget directly, so no object owns it, as after a process that ended without
    // removing its queue.
    int stale = msgget(server.key, IPC_CREAT | 0600);
    ASSERT_NE(stale, -1);
    std::string log = capturedOutput([&] { ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0); });
    EXPECT_NE(log.find("left over"), std::string::npos);
    // The first attempt to create fails with EEXIST, the old queue is removed, and the second
    // attempt succeeds with a new id.
    EXPECT_NE(server.id, stale);
    msqid_ds status;
    EXPECT_EQ(msgctl(stale, IPC_STAT, &status), -1);
}

TEST_F(CMessageQueueTest, ServerCreatesTheQueueForItsOwnerOnly)
{
    CMessageQueue server("db");
    ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0);
    msqid_ds status;
    ASSERT_EQ(msgctl(server.id, IPC_STAT, &status), 0);
    // The mask keeps only the permission bits. open also writes the status back when it raises the
    // size, so this shows that owner and mode survive that step.
    EXPECT_EQ(status.msg_perm.mode & 0777, 0600);
    EXPECT_EQ(status.msg_perm.uid, geteuid());
}

TEST_F(CMessageQueueTest, MessagesTravelBetweenProcessesInOrder)
{
    CMessageQueue server("com");
    // Opened before the fork, so the child is sure to find the queue.
    ASSERT_EQ(server.open(INTERFACE_SUBTYPE_SERVER), 0);
    const int count = 50;

    pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child inherits a copy of `server`. It must leave through _exit, which runs no
    // destructors, or it would remove the queue while the parent still reads.
    if (child == 0) {
        CMessageQueue outbox("com");
        if (outbox.open(INTERFACE_SUBTYPE_CLIENT) != 0) {
            _exit(2);
        }
        for (int i = 0; i < count; ++i) {
            // The padding grows by 150 bytes per message up to 49 * 150 = 7350, and adds up to
            // 183750 bytes over the run.
            std::string text = "{\"n\":" + std::to_string(i) + ",\"pad\":\"" + std::string(i * 150, 'p') + "\"}";
            // A full queue refuses at once; the writer tries again, as the outboxes do.
            int attempts = 0;
            while (outbox.send(text.data(), text.size()) != 0) {
                // The bound ends the child with code 3 if the reader never makes room, so the
                // parent's waitpid cannot hang on it.
                if (++attempts > 1000000) {
                    _exit(3);
                }
                usleep(10);
            }
        }
        _exit(0);
    }
    // Read while the writer writes: a queue smaller than the whole run must not stall it.
    std::vector<char> buffer(100000);
    std::vector<std::string> received;
    // The number of rounds is limited, so a writer that ended early leads to a failed check below
    // and not to an endless loop.
    for (int round = 0; round < 100000 && received.size() < static_cast<size_t>(count); ++round) {
        int result = server.receive(buffer.data(), buffer.size());
        ASSERT_GE(result, 0);
        if (result == 1) {
            received.emplace_back(buffer.data());
        } else {
            usleep(100);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The exit code tells the failures apart: 2 for a client that could not attach, 3 for a writer
    // that gave up.
    ASSERT_EQ(WEXITSTATUS(status), 0);

    ASSERT_EQ(received.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string expected = "{\"n\":" + std::to_string(i) + ",\"pad\":\"" + std::string(i * 150, 'p') + "\"}";
        EXPECT_EQ(received[i], expected);
    }
    // Nothing may be left over, so no message was queued twice by the retries.
    EXPECT_EQ(server.receive(buffer.data(), buffer.size()), 0);
}

TEST_F(CMessageQueueTest, ServerInAnotherProcessIsReachedByName)
{
    // `ready` tells the parent that the child has tried to open its queue, and `done` tells the
    // child that the message has been sent.
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Each side closes the pipe ends it does not use; otherwise a read would wait for ever
        // after the other process died.
        close(ready[0]);
        close(done[1]);
        int code = 0;
        {
            // The inner block ends the life of the inbox before _exit, which would skip the
            // destructor that removes the queue.
            CMessageQueue inbox("web");
            char byte = 0;
            bool ok = inbox.open(INTERFACE_SUBTYPE_SERVER) == 0;
            char buffer[64] = {};
            // The byte is written even when open failed, and `ok` is looked at only afterwards, so
            // the parent is not left waiting.
            ok = write(ready[1], &byte, 1) == 1 && ok && read(done[0], &byte, 1) == 1 &&
                 inbox.receive(buffer, sizeof(buffer)) == 1 && std::string(buffer) == "hello web";
            code = ok ? 0 : 3;
        }
        _exit(code);
    }
    close(ready[1]);
    close(done[0]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    CMessageQueue outbox("web");
    ASSERT_EQ(outbox.open(INTERFACE_SUBTYPE_CLIENT), 0);
    ASSERT_EQ(outbox.send("hello web", 9), 0);
    // Sent only after the message is queued: the child's receive does not wait and would otherwise
    // find nothing.
    ASSERT_EQ(write(done[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The server's process removed its queue when it ended.
    EXPECT_EQ(outbox.send("late", 4), -1);
}

TEST_F(CMessageQueueTest, KernelLimitBelowTheMessageSizeIsReportedAtOpenAndRefusedAtSend)
{
    // unshare changes the namespace of the calling process for good, so it runs in a child and
    // leaves the other tests alone.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A fresh IPC namespace has the stock limit of 8192 bytes.
        if (unshare(CLONE_NEWIPC) != 0) {
            // A code that the other exits of this child do not use; the parent turns it into a
            // skipped test.
            _exit(77);
        }
        CMessageQueue server("web");
        ::testing::internal::CaptureStdout();
        int opened = server.open(INTERFACE_SUBTYPE_SERVER);
        std::string log = ::testing::internal::GetCapturedStdout();
        // 10000 bytes pass send's own length check, so the refusal has to come from the kernel,
        // which answers EINVAL above its limit.
        std::string text(10000, 'z');
        // Above the kernel's limit a message is refused for good; shorter ones still go.
        bool refused = server.send(text.data(), 10000) == CMessageQueue::SEND_REFUSED &&
                       server.lastSendError() == EINVAL && server.send(text.data(), 8192) == 0;
        bool reported = log.find("kernel.msgmax is 8192") != std::string::npos;
        // No destructor removes the queue here; it vanishes with the private namespace when the
        // child, its only process, ends.
        _exit(opened == 0 && refused && reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no private IPC namespace available";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

using CMessageQueueDeathTest = CMessageQueueTest;

// EXPECT_EXIT runs each call in a process of its own, so the exit does not end the test program.
// exit(-1) arrives as 255 because only the low eight bits of the status are kept.
TEST_F(CMessageQueueDeathTest, ConnectAndBroadcastEndTheProcess)
{
    CMessageQueue queue("web");
    EXPECT_EXIT(queue.connect(nullptr), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(queue.broadcast("x", 1), ::testing::ExitedWithCode(255), "");
}

} // namespace
