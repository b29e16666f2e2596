// Manager processes that talk through a forked communication manager, as in
// the running system: each manager in a child process of its own, with its
// own inbox queue, all of them on queue keys of this test only.
#include <gtest/gtest.h>
#include <sys/msg.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hardware/CManager.h"
#include "railroad/tests/CommunicationParts.h"
#include "railroad/tests/ForkedCommunicationManager.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/ScriptedManager.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "testsupport/Child.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::interfaces::CMessageQueue;
using norvane::testsupport::BOARD;
using norvane::testsupport::Child;
using norvane::testsupport::PATIENCE_MS;

namespace {

const command_subject_t TURNOUT = 1;
const command_subject_t LOCOMOTIVE = 2;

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
