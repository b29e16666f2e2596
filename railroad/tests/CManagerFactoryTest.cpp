/*
 * Asks the manager factory for managers by type number and checks the class and the type that come
 * back. A ManagerBoard supplies the brain that the managers are built on, and the caller owns what
 * the factory returns. Types without a manager must give null and print nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "railroad/manager/CManagerFactory.h"
#include "railroad/manager/CommunicationManager.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/database/DatabaseManager.h"
#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/manager/train/TrainManager.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/tests/ManagerBoard.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

TEST(CManagerFactoryTest, BuildsANewCommunicationManagerOnEveryCall)
{
    // Declared before the managers, so it is destroyed after them and its brain outlives their
    // destructors.
    ManagerBoard board;
    CManagerFactory factory;
    std::unique_ptr<IManager> first(factory.getInstance(MANAGER_TYPE_COMMUNICATOR, board.brain()));
    // The cast gives null both for a missing manager and for one of another class, so one check
    // covers the two.
    ASSERT_NE(dynamic_cast<CommunicationManager*>(first.get()), nullptr);
    EXPECT_EQ(first->type(), MANAGER_TYPE_COMMUNICATOR);
    // The first manager is gone before the second is asked for. A factory that kept and returned
    // its old object would hand out a dangling pointer here.
    first.reset();
    std::unique_ptr<IManager> second(factory.getInstance(MANAGER_TYPE_COMMUNICATOR, board.brain()));
    EXPECT_NE(dynamic_cast<CommunicationManager*>(second.get()), nullptr);
}

TEST(CManagerFactoryTest, BuildsTheWebManager)
{
    // By socket convention port 0 lets the system pick a free port, so the test does not depend on
    // a fixed one.
    ManagerBoard board("websocket_port = 0\n");
    CManagerFactory factory;
    std::unique_ptr<IManager> web(factory.getInstance(MANAGER_TYPE_WEB, board.brain()));
    ASSERT_NE(dynamic_cast<WebManager*>(web.get()), nullptr);
    EXPECT_EQ(web->type(), MANAGER_TYPE_WEB);
}

TEST(CManagerFactoryTest, BuildsTheBaseManagerOfTheBoard)
{
    ManagerBoard board;
    CManagerFactory factory;
    std::unique_ptr<IManager> manager(factory.getInstance(MANAGER_TYPE_BASE, board.brain()));
    ASSERT_NE(dynamic_cast<BaseManager*>(manager.get()), nullptr);
    EXPECT_EQ(manager->type(), MANAGER_TYPE_BASE);
}

TEST(CManagerFactoryTest, BuildsTheDatabaseTrainAndPlanManagers)
{
    ManagerBoard board;
    CManagerFactory factory;
    std::unique_ptr<IManager> plan(factory.getInstance(MANAGER_TYPE_PLAN, board.brain()));
    ASSERT_NE(dynamic_cast<TrackplanManager*>(plan.get()), nullptr);
    EXPECT_EQ(plan->type(), MANAGER_TYPE_PLAN);
    // The managers stay alive side by side until the end of the test, so building one must not
    // need another to be gone.
    std::unique_ptr<IManager> database(factory.getInstance(MANAGER_TYPE_DATABASE, board.brain()));
    ASSERT_NE(dynamic_cast<DatabaseManager*>(database.get()), nullptr);
    EXPECT_EQ(database->type(), MANAGER_TYPE_DATABASE);
    std::unique_ptr<IManager> train(factory.getInstance(MANAGER_TYPE_TRAIN, board.brain()));
    ASSERT_NE(dynamic_cast<TrainManager*>(train.get()), nullptr);
    EXPECT_EQ(train->type(), MANAGER_TYPE_TRAIN);
}

TEST(CManagerFactoryTest, GivesNoManagerForTypesWithoutOne)
{
    ManagerBoard board;
    CManagerFactory factory;
    // Four named types and the bare number 10, which is cast to the enum like the others.
    const int types[] = {MANAGER_TYPE_BRAIN, MANAGER_TYPE_SERVICE, MANAGER_TYPE_I2CONSOLE, MANAGER_TYPE_UNKNOWN, 10};
    for (int type : types) {
        std::unique_ptr<IManager> manager;
        std::string log = capturedOutput(
            [&] { manager.reset(factory.getInstance(static_cast<manager_type_t>(type), board.brain())); });
        EXPECT_EQ(manager, nullptr) << type;
        EXPECT_EQ(log, "") << type;
    }
}

} // namespace
