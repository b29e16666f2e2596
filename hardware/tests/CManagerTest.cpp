/*
 * Drives a manager's loop inside the test process, turn by turn or through run(), and compares the
 * recorded order of interpreter() and task() calls with the expected one. Messages enter through a
 * real queue named "plan", and whatever task() sends leaves through the queue "com", which exists
 * only in tests that create an inbox for it. The manager's public fields act as switches: a test
 * sets them before a turn, and task() or interpreter() reads them during it. The same turns also
 * show when the heap is given back and who owns a received message.
 */
#include "hardware/CManager.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "comm/commands/CCommand.h"
#include "comm/message/CManagerMessage.h"
#include "comm/postbox/CInbox.h"
#include "comm/postbox/COutbox.h"
#include "hardware/StopRequest.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/PrivateQueueKeys.h"
#include "testsupport/TestManagers.h"

using namespace norvane::railroadcontrol;
using namespace norvane::parameter;
using namespace norvane::testsupport;
using norvane::hardware::Serial;

namespace {

// Thrown by task() to get out of run(), which otherwise loops until a stop is requested.
struct EndOfLoop {};

// A manager that records what the loop asks of it.
class RecordingManager : public CManager {
public:
    // With turnsLeft at -1 the countdown in task() is off, so the manager never throws unless a
    // test sets a positive number.
    RecordingManager() : CManager(Serial(BOARD), PLAN, "plan", false), takeOver(false), turnsLeft(-1) {}
    ~RecordingManager() override
    {
        // Messages taken over in interpreter() belong to this object, as the loop no longer
        // deletes them.
        for (IMessage* message : taken) {
            delete message;
        }
    }

    int interpreter() override
    {
        std::unique_ptr<ICommand> command(rxMsg_->cmd());
        events.push_back("interpreter " + std::to_string(command->subject()));
        if (takeOver) {
            // Clearing rxMsg_ is what hands the message over; with the pointer left in place, both
            // the loop and the destructor would delete it.
            taken.push_back(rxMsg_);
            rxMsg_ = nullptr;
        }
        return 0;
    }

    int task() override
    {
        events.push_back("task");
        // Counts the field itself down to 0, so one setting sends in a single turn: 5 sends five
        // messages in the next task() and none in the one after.
        for (; sendsInNextTask > 0; --sendsInNextTask) {
            CCommand command(CMD_TYPE_SET, 1, CONTAINER_TYPE_SINGLE);
            interoffice_.send(address_, Address(Serial(BOARD), WEB), &command);
        }
        if (stopsAndWaits) {
            // The stop is requested before the wait begins, so nothing but the message left by the
            // stop can end that wait.
            norvane::hardware::StopRequest::request(SIGTERM);
            awaitAsIfTheStopCameJustBefore();
            return 0;
        }
        // Throws on the turn that reaches 0: set to 3, the first two calls leave 2 and 1 and the
        // third throws, after its "task" was recorded.
        if (turnsLeft > 0 && --turnsLeft == 0) {
            throw EndOfLoop();
        }
        return 0;
    }

    void subscribe() override {}
    void unsubscribe() override {}

    void turn() { loopTurn_(); }
    // The heap goes back after `burst` messages, counted in `heapReturns`.
    void countHeapReturns(uint64_t burst) { heapReturn_ = norvane::tools::HeapReturn(burst, [this] { ++heapReturns; }); }
    size_t waitingMessages() const { return interoffice_.numInMessages(); }
    // The wait for the inbox as it begins when the stop signal comes just
    // after the loop last looked for it.
    void awaitAsIfTheStopCameJustBefore() { interoffice_.awaitMessage(); }

    bool takeOver;
    int turnsLeft;
    bool stopsAndWaits = false;
    int sendsInNextTask = 0;
    int heapReturns = 0;
    std::vector<std::string> events;
    std::vector<IMessage*> taken;
};

class CManagerTest : public ::testing::Test {
protected:
    // Puts a message for the plan manager into its queue, as the post office does.
    void post(int subject)
    {
        // Needs the queue "plan", so tests create the manager before they post. A failed ASSERT
        // here leaves only this helper, and the test itself goes on.
        COutbox toPlan("plan");
        ASSERT_EQ(toPlan.connect(), 0);
        CCommand command(CMD_TYPE_SET, static_cast<command_subject_t>(subject), CONTAINER_TYPE_SINGLE);
        CManagerMessage message(Address(Serial(BOARD), WEB), Address(Serial(BOARD), PLAN), &command);
        ASSERT_EQ(toPlan.send(&message), COutbox::SEND_RESULT_SENT);
    }

    // As a fixture member it is built before the test body and destroyed after it, so it outlives
    // the managers and inboxes created there.
    PrivateQueueKeys keys;
};

TEST_F(CManagerTest, EmptyInboxStillGivesTaskATurn)
{
    RecordingManager manager;
    EXPECT_EQ(manager.type(), PLAN);
    EXPECT_EQ(manager.init(), 0);
    EXPECT_EQ(manager.stop(), 0);
    for (int i = 0; i < 3; ++i) {
        manager.turn();
    }
    EXPECT_EQ(manager.events, (std::vector<std::string>{"task", "task", "task"}));
}

TEST_F(CManagerTest, EachTurnInterpretsAtMostOneMessageThenRunsTask)
{
    RecordingManager manager;
    post(1);
    post(2);
    manager.turn();
    manager.turn();
    manager.turn();
    // Both messages are queued before the first turn, yet task() runs between them; the third turn
    // finds the inbox empty and still runs it.
    EXPECT_EQ(manager.events,
              (std::vector<std::string>{"interpreter 1", "task", "interpreter 2", "task", "task"}));
    EXPECT_EQ(manager.waitingMessages(), 0u);
}

// The heap goes back once the messages of a burst, taken and sent, are over:
// not while messages still come in or wait to leave.
TEST_F(CManagerTest, HeapGoesBackOnceAfterABurstOfMessages)
{
    RecordingManager manager;
    manager.countHeapReturns(4);
    // Gives the message sent later a queue to leave through; without it that message would stay
    // waiting and hold the heap return back.
    CInbox com("com");
    for (int subject = 1; subject <= 3; ++subject) {
        post(subject);
    }
    std::vector<int> returns;
    for (int i = 0; i < 3; ++i) {
        manager.turn();
        returns.push_back(manager.heapReturns);
    }
    EXPECT_EQ(returns, (std::vector<int>{0, 0, 0})) << "three taken, each turn took one";
    // The first turn without a message, but the count stands at 3, below the burst of 4.
    manager.turn();
    EXPECT_EQ(manager.heapReturns, 0) << "three taken are no burst yet";
    // One sent makes the burst, given back in the quiet turn that sent it.
    manager.sendsInNextTask = 1;
    manager.turn();
    EXPECT_EQ(manager.heapReturns, 1);
    // Two more quiet turns must not give the heap back again, as the count starts anew after a
    // return.
    manager.turn();
    manager.turn();
    EXPECT_EQ(manager.heapReturns, 1);
}

TEST_F(CManagerTest, HeapStaysWhileSentMessagesWaitToLeave)
{
    RecordingManager manager;
    manager.countHeapReturns(4);
    // Five is above the burst of 4, so only the waiting messages can hold the return back.
    manager.sendsInNextTask = 5;
    manager.turn();
    manager.turn();
    EXPECT_EQ(manager.heapReturns, 0) << "no queue \"com\" yet: the five wait";
    CInbox com("com");
    int turns = 0;
    // The limit of 20 turns makes a missing return fail the test instead of hanging it.
    while (manager.heapReturns == 0 && turns < 20) {
        manager.turn();
        ++turns;
    }
    EXPECT_EQ(manager.heapReturns, 1);
    std::unique_ptr<IMessage> message;
    int left = 0;
    // Each reset() deletes the previous message, and the null from an empty queue ends the loop.
    while ((message.reset(com.receive()), message != nullptr)) {
        ++left;
    }
    EXPECT_EQ(left, 5) << "the heap went back only once all had left";
}

TEST_F(CManagerTest, MessageTakenOverByTheInterpreterIsNotDeleted)
{
    RecordingManager manager;
    manager.takeOver = true;
    post(5);
    manager.turn();
    ASSERT_EQ(manager.taken.size(), 1u);
    // Still a live message: the loop left it to the interpreter.
    EXPECT_TRUE(manager.taken[0]->receiver() == Address(Serial(BOARD), PLAN));
}

TEST_F(CManagerTest, RunLogsAndLoopsUntilTheProcessEnds)
{
    RecordingManager manager;
    manager.turnsLeft = 3;
    post(9);
    // The exception must pass through run() uncaught for this to hold; the log is captured up to
    // that point.
    std::string log = capturedOutput([&] { EXPECT_THROW(manager.run(), EndOfLoop); });
    EXPECT_TRUE(contains(log, "Application running...")) << log;
    EXPECT_TRUE(contains(log, "[" + std::to_string(getpid()) + "] plan")) << log;
    EXPECT_EQ(manager.events, (std::vector<std::string>{"interpreter 9", "task", "task", "task"}));
}

TEST_F(CManagerTest, AStopThatComesJustBeforeTheWaitForTheInboxEndsTheWait)
{
    RecordingManager manager;
    manager.stopsAndWaits = true;
    std::string log = capturedOutput([&] {
        // Returns normally, without EndOfLoop: once the wait is over, the loop sees the stop and
        // leaves.
        manager.run();
        // Nothing came but the stop's empty message, which was passed over.
        EXPECT_EQ(manager.waitingMessages(), 0u);
    });
    EXPECT_TRUE(contains(log, "Application running...")) << log;
    EXPECT_EQ(manager.events, (std::vector<std::string>{"task"}));
    // The request is state of the whole process, so it is cleared here to keep later tests from
    // starting with a stop pending.
    norvane::hardware::StopRequest::reset();
}

} // namespace
