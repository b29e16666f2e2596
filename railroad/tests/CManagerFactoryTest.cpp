#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "railroad/manager/CManagerFactory.h"
#include "railroad/manager/CommunicationManager.h"
#include "railroad/manager/base/BaseManager.h"
#include "railroad/manager/database/DatabaseManager.h"
#include "railroad/manager/train/TrainManager.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/tests/ManagerBoard.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/FreePort.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

TEST(CManagerFactoryTest, BuildsANewCommunicationManagerOnEveryCall)
{
    ManagerBoard board;
    CManagerFactory factory;
    std::unique_ptr<IManager> first(factory.getInstance(MANAGER_TYPE_COMMUNICATOR, board.brain()));
    ASSERT_NE(dynamic_cast<CommunicationManager*>(first.get()), nullptr);
    EXPECT_EQ(first->type(), MANAGER_TYPE_COMMUNICATOR);
    first.reset();
    std::unique_ptr<IManager> second(factory.getInstance(MANAGER_TYPE_COMMUNICATOR, board.brain()));
    EXPECT_NE(dynamic_cast<CommunicationManager*>(second.get()), nullptr);
}

TEST(CManagerFactoryTest, BuildsTheWebManager)
{
    ManagerBoard board("websocket_port = " + std::to_string(norvane::testsupport::freePort()) + "\n");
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

TEST(CManagerFactoryTest, BuildsTheDatabaseAndTrainManagers)
{
    ManagerBoard board;
    CManagerFactory factory;
    std::unique_ptr<IManager> database(factory.getInstance(MANAGER_TYPE_DATABASE, board.brain()));
    ASSERT_NE(dynamic_cast<DatabaseManager*>(database.get()), nullptr);
    EXPECT_EQ(database->type(), MANAGER_TYPE_DATABASE);
    std::unique_ptr<IManager> train(factory.getInstance(MANAGER_TYPE_TRAIN, board.brain()));
    ASSERT_NE(dynamic_cast<TrainManager*>(train.get()), nullptr);
    EXPECT_EQ(train->type(), MANAGER_TYPE_TRAIN);
}

TEST(CManagerFactoryTest, GivesNoManagerForTypesWithoutOneOrWhoseClassIsMissing)
{
    ManagerBoard board;
    CManagerFactory factory;
    // The plan manager is not in the library yet: asking for it logs an
    // error line that names it.
    struct Case {
        int type;
        const char* missing;
    } const cases[] = {
        {MANAGER_TYPE_BRAIN, nullptr},
        {MANAGER_TYPE_SERVICE, nullptr},
        {MANAGER_TYPE_I2CONSOLE, nullptr}, {MANAGER_TYPE_PLAN, "\"plan\""}, {MANAGER_TYPE_UNKNOWN, nullptr},
        {10, nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<IManager> manager;
        std::string log = capturedOutput(
            [&] { manager.reset(factory.getInstance(static_cast<manager_type_t>(c.type), board.brain())); });
        EXPECT_EQ(manager, nullptr) << c.type;
        if (c.missing == nullptr) {
            EXPECT_EQ(log, "") << c.type;
        } else {
            EXPECT_TRUE(contains(log, "<3>") && contains(log, std::string("manager ") + c.missing + " is not built"))
                << log;
        }
    }
}

} // namespace
