// The base manager's start-up in a process of its own, with a forked
// communication manager and recording database, plan and web managers, all
// over real queues of this test only.
#include <gtest/gtest.h>
#include <sys/msg.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/tests/ForkedCommunicationManager.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/ScriptedManager.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "testsupport/Child.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using interfaces::CMessageQueue;
using testmanagers::Expected;
using testmanagers::ManagerBoard;
using testmanagers::ScriptedManager;
using testsupport::Child;
using testsupport::PATIENCE_MS;

CCommand getAll(int type)
{
    return CCommand(CMD_TYPE_GET, static_cast<command_subject_t>(type), parameter::CONTAINER_TYPE_ALL);
}

CCommand ready()
{
    return CCommand(CMD_TYPE_READY, 0, parameter::CONTAINER_TYPE_NDEF);
}

// A peer that sends READY to the base manager at once, then answers each
// GET from it with FINISHED and checks that it gets `expected`.
std::string peer(manager_type_t type, const std::vector<CCommand>& expected)
{
    ScriptedManager manager(type);
    Expected fromBase(MANAGER_TYPE_BASE, expected);
    manager.onMessage = [&](const IMessage& message) {
        if (!fromBase.take(manager, message)) {
            manager.fail("message from " + std::to_string(message.sender().type()));
            return;
        }
        std::unique_ptr<ICommand> cmd(message.cmd());
        if (cmd->type() == CMD_TYPE_GET) {
            manager.send(MANAGER_TYPE_BASE, CCommand(CMD_TYPE_FINISHED, cmd->subject(), cmd->selector()));
        }
    };
    if (type != MANAGER_TYPE_WEB) {
        manager.send(MANAGER_TYPE_BASE, ready());
    }
    return manager.runUntil([&] { return fromBase.complete(); });
}

// True once `count` messages wait in the queue, within the test's patience.
bool waiting(const char* queueName, msgqnum_t count)
{
    int queue = msgget(CMessageQueue::keyFor(queueName), 0);
    for (int waited = 0; queue != -1 && waited < PATIENCE_MS; ++waited) {
        msqid_ds status;
        if (msgctl(queue, IPC_STAT, &status) != 0) {
            return false;
        }
        if (status.msg_qnum >= count) {
            return true;
        }
        usleep(1000);
    }
    return false;
}

TEST(BaseManagerStartUpTest, ReadyPeersLetTheManagerThroughEveryWaitInOneTurn)
{
    ManagerBoard board;
    CCommand initialised(CMD_TYPE_NOTIFICATION, WEB_NOTIFICATION_TYPE_INFO, parameter::CONTAINER_TYPE_NDEF);
    (*initialised.content())["type"] = static_cast<int>(NOTIFICATION_ID_INFO_INITIALIZATION);
    (*initialised.content())["value"] = "Hardware ist initiiert. Der Gleisplan wird initiiert...";

    Child database([](const Child::Link&) {
        return peer(MANAGER_TYPE_DATABASE, {getAll(OBJECT_TYPE_PLUG), getAll(OBJECT_TYPE_CALIBRATION)});
    });
    Child plan([](const Child::Link&) {
        return peer(MANAGER_TYPE_PLAN, {ready(), getAll(OBJECT_TYPE_TRAIN), getAll(OBJECT_TYPE_ACCESSORY)});
    });
    Child web([&](const Child::Link&) { return peer(MANAGER_TYPE_WEB, {initialised}); });
    Child base([&](const Child::Link&) {
        BaseManager manager(board.brain());
        BaseManagerAccess access(manager);
        // Both READYs wait before the manager's first turn, so they come
        // while it is still bringing up the hardware.
        if (!waiting("base", 2)) {
            return std::string("no READY from the peers");
        }
        std::string failures;
        int waitsForObjects = 0;
        int waitsForPlan = 0;
        for (int turns = 0; access.state() != BaseManager::BASE_MANAGER_STATE_RUN; ++turns) {
            if (turns > 1000000) {
                return std::string("not in the run state");
            }
            waitsForObjects += access.state() == BaseManager::BASE_MANAGER_STATE_WAIT_FOR_OBJECTS ? 1 : 0;
            waitsForPlan += access.state() == BaseManager::BASE_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER ? 1 : 0;
            access.turn();
        }
        access.flush();
        if (waitsForObjects < 1) {
            failures += "did not wait for its objects\n";
        }
        if (waitsForPlan != 1) {
            failures += "waited " + std::to_string(waitsForPlan) + " turns for the plan manager's READY\n";
        }
        return failures;
    });
    std::unique_ptr<Child> com = testmanagers::startCommunicationManager(board.brain());
    ASSERT_TRUE(database.started() && plan.started() && web.started() && base.started() && com->started());

    EXPECT_EQ(base.report(), "");
    EXPECT_EQ(database.report(), "");
    EXPECT_EQ(plan.report(), "");
    EXPECT_EQ(web.report(), "");
    com->stop();
    EXPECT_EQ(com->report(), "");
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
