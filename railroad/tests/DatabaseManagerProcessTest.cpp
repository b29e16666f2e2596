// The database manager in a process of its own, as the supervisor runs it,
// with the communication manager and the managers it serves in processes
// of their own, over real queues and the test's own database.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "railroad/manager/CManagerFactory.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/tests/CommunicationParts.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/ScriptedManager.h"
#include "testsupport/Child.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::Child;

namespace {

// Adds nothing to the base fixture but the suite's name. Database and board are ready before the
// test body starts a child.
class DatabaseManagerProcessTest : public DatabaseBoardTest {};

// The same command serves in both directions: it is what the managers expect from the database
// manager and what the plan manager sends back.
CCommand ready()
{
    return CCommand(CMD_TYPE_READY, 0, norvane::parameter::CONTAINER_TYPE_NDEF);
}

// A manager that only waits for the database manager's READY.
std::string readyAwaited(manager_type_t type)
{
    // The returned text lists the failures, so an empty string means success. A message that does
    // not match the expected READY is noted as a failure, and the loop ends once READY has
    // arrived.
    ScriptedManager manager(type);
    Expected fromDatabase(MANAGER_TYPE_DATABASE, {ready()});
    manager.onMessage = [&](const IMessage& message) {
        if (!fromDatabase.take(manager, message)) {
            manager.fail("message from " + std::to_string(message.sender().type()));
        }
    };
    return manager.runUntil([&] { return fromDatabase.complete(); });
}

} // namespace

// The plan manager's child walks through the whole exchange: READY, its GET, two SETs, FINISHED,
// its own READY. The other three only wait for READY.
TEST_F(DatabaseManagerProcessTest, AnnouncesReadyToEveryManagerAndAnswersTheirRequests)
{
    // The rows have to exist before the database child starts, because it reads the objects once
    // at start-up and answers the GET from them.
    ASSERT_EQ(database_.execute("CALL newTurnout(@a, 'W1', 2, 0, 3, 0, 500, 5, 0, 0, 0, 1, 0, 0, 50, 100);\n"
                                "CALL newTurnout(@b, 'W2', 1, 0, 3, 0, 500, 5, 0, 0, 0, 1, 0, 0, 50, 100);\n"),
              0)
        << database_.error();
    norvane::hardware::Brain* brain = board_->brain();
    Child web([](const Child::Link&) { return readyAwaited(MANAGER_TYPE_WEB); });
    Child base([](const Child::Link&) { return readyAwaited(MANAGER_TYPE_BASE); });
    Child train([](const Child::Link&) { return readyAwaited(MANAGER_TYPE_TRAIN); });
    // The plan manager asks for the turnouts after READY and then sends its own.
    Child plan([](const Child::Link&) {
        ScriptedManager manager(MANAGER_TYPE_PLAN);
        std::vector<std::string> names;
        // The two flags order the exchange. READY counts only once, SET and FINISHED only between
        // READY and the end; anything else lands in the last branch as a failure.
        bool announced = false;
        bool finished = false;
        manager.onMessage = [&](const IMessage& message) {
            // The unique_ptr takes over the command that cmd() returns and frees it on each path.
            std::unique_ptr<ICommand> command(message.cmd());
            if (!(message.sender() == managerAt(MANAGER_TYPE_DATABASE))) {
                manager.fail("message from " + std::to_string(message.sender().type()));
            } else if (command->type() == CMD_TYPE_READY && !announced) {
                announced = true;
                manager.send(MANAGER_TYPE_DATABASE,
                             CCommand(CMD_TYPE_GET, OBJECT_TYPE_TURNOUT, norvane::parameter::CONTAINER_TYPE_ALL));
            } else if (command->type() == CMD_TYPE_SET && announced && !finished) {
                names.push_back((*command->content())["parameter"]["name"]["value"].asString());
            } else if (command->type() == CMD_TYPE_FINISHED && announced && !finished) {
                finished = true;
                manager.send(MANAGER_TYPE_DATABASE, ready());
            } else {
                manager.fail("unexpected command " + std::to_string(command->type()));
            }
        };
        std::string failures = manager.runUntil([&] { return finished; });
        // Compares the order as well as the names: W1 was created first and has to arrive first.
        if (names != std::vector<std::string>{"W1", "W2"}) {
            failures += "turnouts received: " + std::to_string(names.size()) + "\n";
        }
        return failures;
    });
    Child database([brain](const Child::Link&) {
        CManagerFactory factory;
        std::unique_ptr<IManager> manager(factory.getInstance(MANAGER_TYPE_DATABASE, brain));
        manager->run();
        return std::string("the manager loop ended");
    });
    Child com([brain](const Child::Link&) {
        TurnedCommunicationManager manager(brain);
        // Passes the messages of the other processes on for as long as the child lives, so the
        // return below is not reached.
        for (;;) {
            manager.turn();
        }
        return std::string();
    });
    // Without one of the six the others would wait in vain, so the test stops before it asks for
    // reports.
    ASSERT_TRUE(web.started() && base.started() && train.started() && plan.started() && database.started() &&
                com.started());

    // Only the four children whose scripts come to an end are asked. The database and
    // communication managers loop on and have no result to give.
    EXPECT_EQ(web.report(), "");
    EXPECT_EQ(base.report(), "");
    EXPECT_EQ(train.report(), "");
    EXPECT_EQ(plan.report(), "");
}
