// Plan editing from a browser through the system as it runs: the web, plan
// and database managers in processes of their own on the test's database,
// the communication manager, a base peer and a real browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "db/CDatabase.h"
#include "railroad/manager/CManagerFactory.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/tests/CommunicationParts.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/ScriptedManager.h"
#include "railroad/tests/support/LayoutSeed.h"
#include "system/interfaces/websocket/CWebsocket.h"
#include "testsupport/Child.h"
#include "testsupport/ListeningPort.h"
#include "testsupport/ParsedJson.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/WebsocketTestClient.h"
#include "tools/ClockSource.h"
#include "tools/Delay.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::database::CDatabase;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::railroadcontrol::testviews::LayoutSeed;
using norvane::testsupport::Child;
using norvane::testsupport::parsedJson;
using norvane::testsupport::PATIENCE_MS;
using norvane::testsupport::TestDatabase;
using norvane::testsupport::WebsocketTestClient;

namespace {

class WebManagerPlanEditingProcessTest : public DatabaseBoardTest {
protected:
    // The board leads the managers to the test's database; the web manager
    // listens on a port the system gives it.
    void SetUp() override
    {
        ASSERT_EQ(database_.create(), 0) << database_.error();
        board_.reset(new ManagerBoard(databaseKeys(TestDatabase::socket()) +
                                      "websocket_port = 0\nwebsocket_timeout = 86400\n"));
        ASSERT_EQ(db_.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
    }

    // The column "n" of the statement's one row; -1 when there is none.
    int count(const std::string& statement)
    {
        EXPECT_EQ(db_.getResult(statement), 0) << statement;
        std::unique_ptr<norvane::database::CDataset> row(db_.result != nullptr ? db_.result->getNext() : nullptr);
        db_.clearResult();
        return row != nullptr ? row->find("n", norvane::parameter::FIND_CRITERIA_NAME)->asInt() : -1;
    }

    CDatabase db_;
};

std::string runManager(manager_type_t type, norvane::hardware::Brain* brain)
{
    CManagerFactory factory;
    std::unique_ptr<IManager> manager(factory.getInstance(type, brain));
    manager->run();
    return "the manager loop ended";
}

// The base manager's part in the plan manager's start-up: its READY, and no
// plugs.
std::string basePeer()
{
    ScriptedManager manager(MANAGER_TYPE_BASE);
    bool ready = false;
    manager.send(MANAGER_TYPE_PLAN, CCommand(CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF));
    manager.onMessage = [&](const IMessage& message) {
        std::unique_ptr<ICommand> command(message.cmd());
        if (message.sender().type() != MANAGER_TYPE_PLAN) {
            return;
        }
        if (command->type() == CMD_TYPE_GET && command->subject() == OBJECT_TYPE_PLUG) {
            manager.send(MANAGER_TYPE_PLAN,
                         CCommand(CMD_TYPE_FINISHED, OBJECT_TYPE_PLUG, norvane::parameter::CONTAINER_TYPE_ALL));
        } else if (command->type() == CMD_TYPE_READY) {
            ready = true;
        }
    };
    return manager.runUntil([&] { return ready; });
}

TEST_F(WebManagerPlanEditingProcessTest, ABrowserBuildsElementsWithSessionsAndRemovesThemFromTheDatabase)
{
    LayoutSeed::write(db_, 1, 6);
    norvane::hardware::Brain* brain = board_->brain();
    Child base([](const Child::Link&) { return basePeer(); });
    Child plan([brain](const Child::Link&) { return runManager(MANAGER_TYPE_PLAN, brain); });
    Child database([brain](const Child::Link&) { return runManager(MANAGER_TYPE_DATABASE, brain); });
    Child web([brain](const Child::Link&) {
        // The board's process clock moves with every wait at once: here the
        // web manager waits and measures in real time, so that a pending
        // session lasts its 30 s while the others answer.
        norvane::tools::ClockSource::getInstance()->replace(nullptr);
        norvane::tools::Delay::getInstance()->replace(norvane::tools::Delay::sleeper_t());
        return runManager(MANAGER_TYPE_WEB, brain);
    });
    Child com([brain](const Child::Link&) {
        TurnedCommunicationManager manager(brain);
        for (;;) {
            manager.turn();
        }
        return std::string();
    });
    ASSERT_TRUE(base.started() && plan.started() && database.started() && web.started() && com.started());

    std::unique_ptr<WebsocketTestClient> browser;
    size_t seen = 0;
    auto until = [&](const std::function<bool()>& done) {
        std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(PATIENCE_MS)) {
            if (browser != nullptr) {
                browser->poll();
            }
            if (done()) {
                return true;
            }
            usleep(2000);
        }
        return false;
    };
    // The id of the first object view since the last look that carries the
    // session; 0 while there is none.
    auto viewWithSession = [&](const std::string& session) {
        for (; seen < browser->texts().size(); ++seen) {
            Json::Value frame = parsedJson(browser->texts()[seen]);
            if (frame.isObject() && frame["session"] == session) {
                ++seen;
                return frame["id"].asInt();
            }
        }
        return 0;
    };
    int port = 0;
    ASSERT_TRUE(until([&] {
        port = port != 0 ? port : norvane::testsupport::listeningPort(web.pid());
        if (port == 0) {
            return false;
        }
        browser.reset(new WebsocketTestClient());
        return browser->connect(port, norvane::interfaces::CWebsocket::PROTOCOL_NAME);
    }));
    // The plan is shown once a full initial state lists the seeded objects.
    ASSERT_TRUE(until([&] {
        for (const std::string& text : browser->texts()) {
            Json::Value state = parsedJson(text);
            if (state.isArray() && state.size() > 20) {
                return true;
            }
        }
        return false;
    }));
    seen = browser->texts().size();

    browser->sendText(R"({"id": 0, "target": "plan", "type": "turnout", "session": "A",
        "parameter": {"type": {"value": "1"}, "x1": 30, "y1": 20, "layer": 1}})");
    int element = 0;
    ASSERT_TRUE(until([&] { return (element = viewWithSession("A")) != 0; }));
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM trackplanElements WHERE id = " + std::to_string(element) +
                    " AND subtype = 1 AND x1 = 30 AND y1 = 20 AND layer = 1"),
              1);

    browser->sendText(R"({"id": 0, "target": "plan", "type": "track", "session": "B",
        "parameter": {"type": {"value": "bumper"}, "x1": 32, "y1": 20, "layer": 1, "rotation": 90}})");
    int bumper = 0;
    ASSERT_TRUE(until([&] { return (bumper = viewWithSession("B")) != 0; }));
    const std::string bumperId = std::to_string(bumper);
    // Its delimiter on its cell, its signal on the cell before it; the
    // bumper names both.
    ASSERT_TRUE(until([&] {
        return count("SELECT COUNT(*) AS n FROM trackplanElements e JOIN trackplanMicroElements d"
                     " ON d.id = e.connDelimME JOIN trackplanMicroElements s ON s.id = e.connSigME"
                     " WHERE e.id = " +
                     bumperId + " AND d.connElem = " + bumperId + " AND d.subtype = 1 AND d.x1 = 32 AND d.y1 = 20" +
                     " AND s.connElem = " + bumperId + " AND s.subtype = 2 AND s.x1 = 31 AND s.y1 = 20") == 1;
    }));

    browser->sendText(R"({"action": "remove", "id": )" + bumperId + "}");
    browser->sendText(R"({"action": "remove", "id": )" + std::to_string(element) + "}");
    EXPECT_TRUE(until([&] {
        return count("SELECT COUNT(*) AS n FROM objects WHERE id = " + bumperId + " OR id = " +
                     std::to_string(element)) == 0 &&
               count("SELECT COUNT(*) AS n FROM trackplanMicroElements WHERE connElem = " + bumperId) == 0;
    }));
    browser.reset();
    EXPECT_EQ(base.report(), "");
}

} // namespace
