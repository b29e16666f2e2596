// Manager processes that talk through a forked communication manager, as in
// the running system: each manager in a child process of its own, with its
// own inbox queue, all of them on queue keys of this test only.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/msg.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hardware/CManager.h"
#include "railroad/tests/CommunicationParts.h"
#include "railroad/tests/ManagerBoard.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::interfaces::CMessageQueue;
using norvane::testsupport::BOARD;

namespace {

const command_subject_t TURNOUT = 1;
const command_subject_t LOCOMOTIVE = 2;
// How long the test waits for a child before it gives up on it; only a
// hanging child ever comes near it.
const int PATIENCE_MS = 120000;

Address managerAt(uint8_t type)
{
    return addressOn(BOARD, type);
}

// A child process of the test. Its body returns what went wrong, "" when
// nothing did; the child passes that to the test through a pipe and ends.
// Child and test can also wait for each other: the child notes, the test lets
// it go on. A child dies with the test process.
class Child {
public:
    // The child's side of the two waits.
    struct Link {
        int toTest;
        int fromTest;
        void note() const { (void)!write(toTest, "n", 1); }
        void awaitGo() const
        {
            char go;
            (void)!read(fromTest, &go, 1);
        }
    };

    explicit Child(const std::function<std::string(const Link&)>& body) : pid__(-1), report__{-1, -1}
    {
        int notes[2];
        int goes[2];
        if (pipe(report__) != 0 || pipe(notes) != 0 || pipe(goes) != 0) {
            return;
        }
        pid__ = fork();
        if (pid__ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(report__[0]);
            std::string report = body(Link{notes[1], goes[0]});
            (void)!write(report__[1], report.data(), report.size());
            _exit(0);
        }
        close(report__[1]);
        close(notes[1]);
        close(goes[0]);
        notes__ = notes[0];
        go__ = goes[1];
    }

    ~Child()
    {
        if (pid__ > 0) {
            kill(pid__, SIGKILL);
            waitpid(pid__, nullptr, 0);
        }
        for (int end : {report__[0], notes__, go__}) {
            if (end >= 0) {
                close(end);
            }
        }
    }

    bool started() const { return pid__ > 0; }

    // True once the child has noted; false when it ended or hung instead.
    bool awaitNote()
    {
        char note;
        return readable__(notes__) && read(notes__, &note, 1) == 1;
    }

    void go() { (void)!write(go__, "g", 1); }

    // Asks the child to end as the supervisor asks a manager.
    void stop() { kill(pid__, SIGTERM); }

    // What the child reported when it ended.
    std::string report()
    {
        std::string text;
        char buffer[4096];
        for (;;) {
            if (!readable__(report__[0])) {
                return text + " [no end of the report within the test's patience]";
            }
            ssize_t length = read(report__[0], buffer, sizeof(buffer));
            if (length <= 0) {
                break;
            }
            text.append(buffer, static_cast<size_t>(length));
        }
        int status = 0;
        waitpid(pid__, &status, 0);
        pid__ = -1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            text += " [the child did not end normally]";
        }
        return text;
    }

private:
    static bool readable__(int end)
    {
        pollfd waiting = {end, POLLIN, 0};
        return poll(&waiting, 1, PATIENCE_MS) == 1;
    }

    pid_t pid__;
    int report__[2];
    int notes__ = -1;
    int go__ = -1;
};

volatile sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

// The communication manager in a child: it forwards until it is told to end.
std::unique_ptr<Child> startCommunicationManager(norvane::hardware::Brain* brain)
{
    return std::unique_ptr<Child>(new Child([brain](const Child::Link&) {
        struct sigaction action = {};
        action.sa_handler = requestStop;
        sigaction(SIGTERM, &action, nullptr);
        TurnedCommunicationManager manager(brain);
        while (stopRequested == 0) {
            manager.turn();
        }
        return std::string();
    }));
}

// A manager of the test on the manager base: hands every received message to
// `onMessage`, gives `onTurn` every turn, and turns until `finished` holds
// and its outbox is empty. Failures are gathered in `failures`.
class ScriptedManager : public CManager {
public:
    explicit ScriptedManager(manager_type_t type)
        : CManager(norvane::hardware::Serial(BOARD), static_cast<uint8_t>(type),
                   RailroadManagerDefinitions::manager_names.at(type), false)
    {
    }

    int interpreter() override
    {
        onMessage(*rxMsg_);
        return 0;
    }

    int task() override
    {
        if (onTurn) {
            onTurn();
        }
        usleep(100);
        return 0;
    }

    void subscribe() override {}
    void unsubscribe() override {}

    std::string runUntil(const std::function<bool()>& finished)
    {
        while (!finished() || interoffice_.numOutMessages() != 0) {
            loopTurn_();
        }
        return failures;
    }

    void send(manager_type_t receiver, CCommand command)
    {
        if (interoffice_.send(address_, managerAt(receiver), &command) != 0) {
            fail("could not send to " + std::to_string(receiver));
        }
    }

    bool outboxEmpty() const { return interoffice_.numOutMessages() == 0; }

    // Records a failure; the first few are enough to tell what went wrong.
    void fail(const std::string& what)
    {
        if (failures.size() < 2000) {
            failures += what + "\n";
        }
    }

    // Checks a received message against the one its sender built.
    void expectMessage(const IMessage& received, manager_type_t sender, CCommand sent)
    {
        std::string found = differences(received, managerAt(sender), address_, sent);
        if (!found.empty()) {
            fail(found);
        }
    }

    std::function<void(const IMessage&)> onMessage;
    std::function<void()> onTurn;
    std::string failures;
};

// The messages one manager expects from another, in their order.
class Expected {
public:
    Expected(manager_type_t sender, std::vector<CCommand> commands) : sender(sender), commands__(std::move(commands))
    {
    }

    // Checks the next message from this sender; false for one from another.
    bool take(ScriptedManager& manager, const IMessage& message)
    {
        if (message.sender().type() != sender) {
            return false;
        }
        if (next__ >= commands__.size()) {
            manager.fail("more messages than expected from " + std::to_string(sender));
        } else {
            manager.expectMessage(message, sender, commands__[next__++]);
        }
        return true;
    }

    bool complete() const { return next__ == commands__.size(); }

    const manager_type_t sender;

private:
    std::vector<CCommand> commands__;
    size_t next__ = 0;
};

CCommand get(command_subject_t subject)
{
    return CCommand(CMD_TYPE_GET, subject, norvane::parameter::CONTAINER_TYPE_SINGLE);
}

CCommand finished(command_subject_t subject)
{
    return CCommand(CMD_TYPE_FINISHED, subject, norvane::parameter::CONTAINER_TYPE_SINGLE);
}

// The objects a manager holds of one type, answered to GET as one SET each.
std::vector<CCommand> setsOf(command_subject_t subject, std::vector<int> ids)
{
    std::vector<CCommand> sets;
    for (int id : ids) {
        sets.push_back(numbered(subject, id));
    }
    return sets;
}

// The answer to a GET: one SET per object, then FINISHED.
std::vector<CCommand> answerOf(command_subject_t subject, std::vector<int> ids)
{
    std::vector<CCommand> answer = setsOf(subject, ids);
    answer.push_back(finished(subject));
    return answer;
}

// A manager that owns `ids` of `subject`: answers the web manager's GET and
// takes the messages that follow it, which `afterGet` lists.
std::string ownerOf(manager_type_t type, command_subject_t subject, const std::vector<int>& ids,
                    const std::vector<CCommand>& afterGet)
{
    ScriptedManager manager(type);
    std::vector<CCommand> expected = {get(subject)};
    expected.insert(expected.end(), afterGet.begin(), afterGet.end());
    Expected fromWeb(MANAGER_TYPE_WEB, expected);
    bool answered = false;
    manager.onMessage = [&](const IMessage& message) {
        if (!fromWeb.take(manager, message)) {
            manager.fail("message from " + std::to_string(message.sender().type()));
        }
        if (!answered) {
            for (CCommand& command : answerOf(subject, ids)) {
                manager.send(MANAGER_TYPE_WEB, command);
            }
            answered = true;
        }
    };
    return manager.runUntil([&] { return fromWeb.complete(); });
}

class ManagerRoutingTest : public ::testing::Test {
protected:
    // Waits until the communication manager has taken every message out of
    // its queue; false when it does not within the test's patience.
    bool comQueueDrained()
    {
        int queue = msgget(CMessageQueue::keyFor("com"), 0);
        for (int waited = 0; queue != -1 && waited < PATIENCE_MS; ++waited) {
            msqid_ds status;
            if (msgctl(queue, IPC_STAT, &status) != 0) {
                return false;
            }
            if (status.msg_qnum == 0) {
                return true;
            }
            usleep(1000);
        }
        return false;
    }

    ManagerBoard board;
};

TEST_F(ManagerRoutingTest, GetIsAnsweredThroughTheCommunicationManagerAndALateManagerGetsItsMailInOrder)
{
    const std::vector<CCommand> locomotiveChanges = setsOf(LOCOMOTIVE, {21, 22, 21, 23, 22});

    Child plan([](const Child::Link&) { return ownerOf(MANAGER_TYPE_PLAN, TURNOUT, {1, 2, 3}, {}); });
    Child web([&](const Child::Link& link) {
        ScriptedManager manager(MANAGER_TYPE_WEB);
        Expected fromPlan(MANAGER_TYPE_PLAN, answerOf(TURNOUT, {1, 2, 3}));
        Expected fromTrain(MANAGER_TYPE_TRAIN, answerOf(LOCOMOTIVE, {21, 22, 23}));
        manager.onMessage = [&](const IMessage& message) {
            if (!fromPlan.take(manager, message) && !fromTrain.take(manager, message)) {
                manager.fail("message from " + std::to_string(message.sender().type()));
            }
        };
        bool asked = false;
        bool noted = false;
        manager.onTurn = [&] {
            if (!asked) {
                manager.send(MANAGER_TYPE_PLAN, get(TURNOUT));
                manager.send(MANAGER_TYPE_TRAIN, get(LOCOMOTIVE));
                for (const CCommand& change : locomotiveChanges) {
                    manager.send(MANAGER_TYPE_TRAIN, change);
                }
                asked = true;
            } else if (!noted && manager.outboxEmpty()) {
                link.note();
                noted = true;
            }
        };
        return manager.runUntil([&] { return fromPlan.complete() && fromTrain.complete(); });
    });
    // The system's order: the communication manager comes last.
    std::unique_ptr<Child> com = startCommunicationManager(board.brain());
    ASSERT_TRUE(plan.started() && web.started() && com->started());

    // The train manager starts only when its mail waits in the communication manager.
    ASSERT_TRUE(web.awaitNote());
    ASSERT_TRUE(comQueueDrained());
    Child train(
        [&](const Child::Link&) { return ownerOf(MANAGER_TYPE_TRAIN, LOCOMOTIVE, {21, 22, 23}, locomotiveChanges); });

    EXPECT_EQ(plan.report(), "");
    EXPECT_EQ(train.report(), "");
    EXPECT_EQ(web.report(), "");
    com->stop();
    EXPECT_EQ(com->report(), "");
}

// Numbered messages from the web manager to the plan and train managers,
// each stream closed by FINISHED, in one burst. With `stallPlan` the plan
// manager reads nothing, its queue holding only a few messages, until the
// train manager has all of its messages; only then does the second half of
// the plan manager's messages follow, while the first half still waits.
void streamThroughCom(ManagerBoard& board, int perReceiver, bool stallPlan)
{
    std::vector<CCommand> stream;
    for (int id = 1; id <= perReceiver; ++id) {
        stream.push_back(numbered(TURNOUT, id));
    }
    stream.push_back(finished(TURNOUT));
    const size_t planFirst = stallPlan ? stream.size() / 2 : stream.size();

    auto receiver = [&](manager_type_t type, bool stall) {
        return [&stream, type, stall](const Child::Link& link) {
            ScriptedManager manager(type);
            if (stall) {
                int queue = msgget(CMessageQueue::keyFor(RailroadManagerDefinitions::manager_names.at(type)), 0);
                msqid_ds status;
                if (queue == -1 || msgctl(queue, IPC_STAT, &status) != 0) {
                    return std::string("no queue to shrink");
                }
                status.msg_qbytes = 2000;
                if (msgctl(queue, IPC_SET, &status) != 0) {
                    return std::string("queue not shrunk");
                }
                link.note();
                link.awaitGo();
            }
            Expected fromWeb(MANAGER_TYPE_WEB, stream);
            manager.onMessage = [&](const IMessage& message) {
                if (!fromWeb.take(manager, message)) {
                    manager.fail("message from " + std::to_string(message.sender().type()));
                }
            };
            return manager.runUntil([&] { return fromWeb.complete(); });
        };
    };

    Child plan(receiver(MANAGER_TYPE_PLAN, stallPlan));
    if (stallPlan) {
        ASSERT_TRUE(plan.awaitNote());
    }
    Child train(receiver(MANAGER_TYPE_TRAIN, false));
    std::unique_ptr<Child> com = startCommunicationManager(board.brain());
    Child web([&](const Child::Link& link) {
        ScriptedManager manager(MANAGER_TYPE_WEB);
        manager.onMessage = [&](const IMessage& message) {
            manager.fail("message from " + std::to_string(message.sender().type()));
        };
        bool sent = false;
        manager.onTurn = [&] {
            if (!sent) {
                for (size_t index = 0; index < stream.size(); ++index) {
                    if (index < planFirst) {
                        manager.send(MANAGER_TYPE_PLAN, stream[index]);
                    }
                    manager.send(MANAGER_TYPE_TRAIN, stream[index]);
                }
                sent = true;
            }
        };
        manager.runUntil([&] { return sent; });
        if (planFirst < stream.size()) {
            link.note();
            link.awaitGo();
            for (size_t index = planFirst; index < stream.size(); ++index) {
                manager.send(MANAGER_TYPE_PLAN, stream[index]);
            }
        }
        return manager.runUntil([] { return true; });
    });
    ASSERT_TRUE(plan.started() && train.started() && com->started() && web.started());

    EXPECT_EQ(train.report(), "");
    if (stallPlan) {
        ASSERT_TRUE(web.awaitNote());
        plan.go();
        web.go();
    }
    EXPECT_EQ(plan.report(), "");
    EXPECT_EQ(web.report(), "");
    com->stop();
    EXPECT_EQ(com->report(), "");
}

TEST_F(ManagerRoutingTest, ABurstArrivesCompleteAndInOrderAtEveryReceiver)
{
    streamThroughCom(board, 2500, false);
}

TEST_F(ManagerRoutingTest, AReceiverThatStopsReadingLosesNothingAndHoldsUpNoOtherReceiver)
{
    streamThroughCom(board, 1000, true);
}

} // namespace
