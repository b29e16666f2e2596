#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/commands/CCommand.h"
#include "comm/commands/CCommandFactory.h"
#include "comm/postbox/CPostoffice.h"
#include "hardware/CManager.h"
#include "testsupport/Child.h"
#include "testsupport/PrivateQueueKeys.h"
#include "testsupport/TestManagers.h"

using namespace norvane::railroadcontrol;
using namespace norvane::parameter;
using namespace norvane::testsupport;
using norvane::hardware::Serial;

namespace {

const command_subject_t TURNOUT = 1;

// Thrown by a manager's task when its part of the exchange is over, to leave run().
struct Done {};

// A manager of the test: knows the addresses of the three managers, paces its
// loop like the real ones and counts what went wrong.
class TestManager : public CManager {
public:
    TestManager(uint8_t id, const char* name) : CManager(Serial(BOARD), id, name, false), failures(0), done__(false)
    {
        for (uint8_t manager : {WEB, COM, PLAN}) {
            addresses__.emplace_back(new Address(Serial(BOARD), manager));
            addresstable_.add(addresses__.back().get());
        }
    }
    void subscribe() override {}
    void unsubscribe() override {}

    int task() override
    {
        work_();
        if (done__ && interoffice_.numOutMessages() == 0 && pending_() == 0) {
            throw Done();
        }
        usleep(100);
        return 0;
    }

    int failures;

protected:
    void check_(bool condition) { failures += condition ? 0 : 1; }
    void finish_() { done__ = true; }
    int sendTo_(uint8_t receiver, ICommand* command)
    {
        return interoffice_.send(address_, addresstable_.get(receiver), command);
    }
    virtual void work_() {}
    virtual size_t pending_() { return 0; }

private:
    std::vector<std::unique_ptr<Address>> addresses__;
    bool done__;
};

// Routes every message not addressed to itself; an ACTION addressed to it ends it.
class ComManager : public TestManager {
public:
    ComManager() : TestManager(COM, "com"), office__(COM, MANAGER_NAMES)
    {
        for (uint8_t id : {TRAIN, DB, BASE, WEB, PLAN}) {
            office__.createOutbox(id);
        }
    }
    int interpreter() override
    {
        if (rxMsg_->receiver().type() != COM) {
            check_(office__.send(rxMsg_) == 0);
            rxMsg_ = nullptr;
            return 0;
        }
        std::unique_ptr<ICommand> command(rxMsg_->cmd());
        check_(command->type() == CMD_TYPE_ACTION);
        finish_();
        return 0;
    }

protected:
    void work_() override { office__.task(); }
    size_t pending_() override { return office__.numOutMessages(); }

private:
    CPostoffice office__;
};

// Owns three turnouts: answers GET with one SET each and FINISHED, takes a SET
// and sends the changed turnout back.
class PlanManager : public TestManager {
public:
    PlanManager() : TestManager(PLAN, "plan"), states__{{1, "left"}, {2, "left"}, {3, "right"}} {}
    int interpreter() override
    {
        std::unique_ptr<ICommand> command(rxMsg_->cmd());
        check_(rxMsg_->sender() == addresstable_.get(WEB));
        if (command->type() == CMD_TYPE_GET) {
            check_(command->subject() == TURNOUT && command->selector() == CONTAINER_TYPE_ALL);
            for (const auto& turnout : states__) {
                CCommand set(CMD_TYPE_SET, TURNOUT, CONTAINER_TYPE_SINGLE);
                (*set.content())["id"] = turnout.first;
                (*set.content())["state"] = turnout.second;
                check_(sendTo_(WEB, &set) == 0);
            }
            CCommand finished(CMD_TYPE_FINISHED, TURNOUT, CONTAINER_TYPE_ALL);
            check_(sendTo_(WEB, &finished) == 0);
        } else if (command->type() == CMD_TYPE_SET) {
            const Json::Value& content = *command->content();
            int id = content["id"].asInt();
            check_(states__.count(id) == 1);
            states__[id] = content["state"].asString();
            CCommand changed(CMD_TYPE_SET, TURNOUT, CONTAINER_TYPE_SINGLE);
            (*changed.content())["id"] = id;
            (*changed.content())["state"] = states__[id];
            check_(sendTo_(WEB, &changed) == 0);
            finish_();
        } else {
            check_(false);
        }
        return 0;
    }

private:
    std::map<int, std::string> states__;
};

// Asks for all turnouts, switches turnout 2 and waits for it to come back
// changed; then tells the communication manager to end.
class WebManager : public TestManager {
public:
    WebManager() : TestManager(WEB, "web"), asked__(false), finished__(false) {}
    int interpreter() override
    {
        std::unique_ptr<ICommand> command(rxMsg_->cmd());
        check_(rxMsg_->sender() == addresstable_.get(PLAN));
        check_(rxMsg_->receiver() == address_);
        const Json::Value& content = *command->content();
        if (command->type() == CMD_TYPE_SET && !finished__) {
            turnouts__[content["id"].asInt()] = content["state"].asString();
        } else if (command->type() == CMD_TYPE_FINISHED) {
            finished__ = true;
            check_(turnouts__ == (std::map<int, std::string>{{1, "left"}, {2, "left"}, {3, "right"}}));
            CCommand set(CMD_TYPE_SET, TURNOUT, CONTAINER_TYPE_SINGLE);
            (*set.content())["id"] = 2;
            (*set.content())["state"] = "right";
            check_(sendTo_(PLAN, &set) == 0);
        } else if (command->type() == CMD_TYPE_SET) {
            check_(content["id"].asInt() == 2 && content["state"].asString() == "right");
            CCommand stop(CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF);
            check_(sendTo_(COM, &stop) == 0);
            finish_();
        } else {
            check_(false);
        }
        return 0;
    }

protected:
    void work_() override
    {
        if (!asked__) {
            // Before "com" exists: the message waits in the outbox.
            std::unique_ptr<ICommand> get(CCommandFactory::getInstance(TURNOUT, CONTAINER_TYPE_ALL));
            check_(sendTo_(PLAN, get.get()) == 0);
            asked__ = true;
        }
    }

private:
    bool asked__;
    bool finished__;
    std::map<int, std::string> turnouts__;
};

// Runs a manager in a child process; the child reports what went wrong
// after its manager has removed its queue.
template <class M>
std::string runManager()
{
    M manager;
    try {
        manager.run();
    } catch (const Done&) {
        return manager.failures == 0 ? "" : std::to_string(manager.failures) + " failures";
    }
    return "run() ended without finishing the exchange";
}

TEST(ManagerProcessesTest, ManagersExchangeGetAndSetThroughThePostOffice)
{
    PrivateQueueKeys keys;
    ::testing::internal::CaptureStdout();
    {
        // The start order of the system: the communication manager comes last.
        struct {
            const char* name;
            Child child;
        } children[] = {{"plan", Child([](const Child::Link&) { return runManager<PlanManager>(); })},
                        {"web", Child([](const Child::Link&) { return runManager<WebManager>(); })},
                        {"com", Child([](const Child::Link&) { return runManager<ComManager>(); })}};
        // Each report is awaited for a bounded time; a child that hangs says so.
        for (auto& manager : children) {
            ASSERT_TRUE(manager.child.started()) << manager.name;
            EXPECT_EQ(manager.child.report(), "") << manager.name;
        }
    }
    ::testing::internal::GetCapturedStdout();
}

} // namespace
