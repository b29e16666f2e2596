// The plan manager in a process of its own, with the database manager on
// the test's seeded database, the communication manager and recording peers
// for the base, web and train managers, each over real queues.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/CDatabase.h"
#include "railroad/manager/CManagerFactory.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/tests/CommunicationParts.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/ScriptedManager.h"
#include "railroad/tests/support/LayoutSeed.h"
#include "testsupport/Child.h"
#include "testsupport/TestDatabase.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::database::CDatabase;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::railroadcontrol::testviews::LayoutSeed;
using norvane::testsupport::Child;
using norvane::testsupport::TestDatabase;

namespace {

class TrackplanManagerProcessTest : public DatabaseBoardTest {};

bool fromPlan(const IMessage& message)
{
    return message.sender().type() == MANAGER_TYPE_PLAN;
}

// A peer that waits for the plan manager's READY; the web peer also keeps
// the texts of the notifications it was sent.
std::string readyFromPlanAwaited(manager_type_t type, std::string* notifications)
{
    ScriptedManager manager(type);
    bool ready = false;
    manager.onMessage = [&](const IMessage& message) {
        std::unique_ptr<ICommand> command(message.cmd());
        if (!fromPlan(message)) {
            return;
        }
        if (command->type() == CMD_TYPE_READY) {
            ready = true;
        } else if (command->type() == CMD_TYPE_NOTIFICATION && notifications != nullptr) {
            *notifications += std::to_string((*command->content())["type"].asInt()) + " " +
                              (*command->content())["value"].asString() + "\n";
        }
    };
    return manager.runUntil([&] { return ready; });
}

} // namespace

TEST_F(TrackplanManagerProcessTest, BuildsTheSeededLayoutAfterTheHandshakeAndAnnouncesItsBlocks)
{
    {
        CDatabase db;
        ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
        // One oval cut by two isolators: two blocks, no bumper.
        LayoutSeed::write(db, 1, 6);
    }
    norvane::hardware::Brain* brain = board_->brain();
    Child web([](const Child::Link&) {
        std::string notifications;
        std::string failures = readyFromPlanAwaited(MANAGER_TYPE_WEB, &notifications);
        const std::string built = "11000017 Gleisplan erfolgreich analysiert. Er hat 2 Blöcke\n";
        if (notifications != built) {
            failures += "notifications: " + notifications;
        }
        return failures;
    });
    Child train([](const Child::Link&) { return readyFromPlanAwaited(MANAGER_TYPE_TRAIN, nullptr); });
    // The base peer announces itself and has no plugs; the plan manager may
    // ask for them only after that READY.
    Child base([](const Child::Link&) {
        ScriptedManager manager(MANAGER_TYPE_BASE);
        bool ready = false;
        manager.send(MANAGER_TYPE_PLAN, CCommand(CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF));
        manager.onMessage = [&](const IMessage& message) {
            std::unique_ptr<ICommand> command(message.cmd());
            if (!fromPlan(message)) {
                return;
            }
            if (command->type() == CMD_TYPE_GET && command->subject() == OBJECT_TYPE_PLUG) {
                manager.send(MANAGER_TYPE_PLAN, CCommand(CMD_TYPE_FINISHED, OBJECT_TYPE_PLUG,
                                                         norvane::parameter::CONTAINER_TYPE_ALL));
            } else if (command->type() == CMD_TYPE_GET) {
                manager.fail("GET of " + std::to_string(command->subject()) + " sent to the base manager");
            } else if (command->type() == CMD_TYPE_READY) {
                ready = true;
            }
        };
        return manager.runUntil([&] { return ready; });
    });
    Child plan([brain](const Child::Link&) {
        CManagerFactory factory;
        std::unique_ptr<IManager> manager(factory.getInstance(MANAGER_TYPE_PLAN, brain));
        manager->run();
        return std::string("the manager loop ended");
    });
    Child database([brain](const Child::Link&) {
        CManagerFactory factory;
        std::unique_ptr<IManager> manager(factory.getInstance(MANAGER_TYPE_DATABASE, brain));
        manager->run();
        return std::string("the manager loop ended");
    });
    Child com([brain](const Child::Link&) {
        TurnedCommunicationManager manager(brain);
        for (;;) {
            manager.turn();
        }
        return std::string();
    });
    ASSERT_TRUE(web.started() && train.started() && base.started() && plan.started() && database.started() &&
                com.started());

    EXPECT_EQ(base.report(), "");
    EXPECT_EQ(web.report(), "");
    EXPECT_EQ(train.report(), "");
}
