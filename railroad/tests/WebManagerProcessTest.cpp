// The web manager in a process of its own, as the system runs it: built by
// the manager factory, reached through a forked communication manager by
// database and plan managers of the test over real queues, and by browsers
// over its websocket. Its waits run on a clock of its own that they move.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "railroad/manager/CManagerFactory.h"
#include "railroad/tests/CommunicationParts.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/TestManager.h"
#include "railroad/tests/WebManagerRig.h"
#include "system/interfaces/websocket/CWebsocket.h"
#include "testsupport/Child.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ListeningPort.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ParsedJson.h"
#include "testsupport/WebsocketTestClient.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::parameter::CONTAINER_TYPE_SINGLE;
using norvane::testsupport::Child;
using norvane::testsupport::parsedJson;
using norvane::testsupport::PATIENCE_MS;
using norvane::testsupport::WebsocketTestClient;

namespace {

volatile sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

// Stores an object in a manager's store as a SET brings it.
template <typename T>
void store(TestManager<T>& manager, int type, int id, const std::string& parameters)
{
    CCommand set(CMD_TYPE_SET, static_cast<command_subject_t>(type), CONTAINER_TYPE_SINGLE);
    *set.content() = parsedJson("{\"id\": " + std::to_string(id) + ", \"type\": " + std::to_string(type) +
                                ", \"parameter\": " + parameters + "}");
    manager.objectstorage.updateModel(&set);
}

template <typename T>
void ready(TestManager<T>& manager)
{
    CCommand command(CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
    manager.sendTo_(MANAGER_TYPE_WEB, &command);
}

TEST(WebManagerProcessTest, StartsUpWithTheOtherManagersAndServesItsBrowsersThroughout)
{
    // The forked manager's sleeps advance its clock at once, far faster than
    // the test's browsers answer in real time: no browser is let go for
    // silence here.
    ManagerBoard board("websocket_port = 0\nwebsocket_timeout = 86400\n");
    TestManager<IDatabaseObject*> database(MANAGER_TYPE_DATABASE, board.brain());
    TestManager<ITrackplanObject*> plan(MANAGER_TYPE_PLAN, board.brain());
    store(plan, OBJECT_TYPE_TRAIN, 50, R"({"name": {"value": "ICE"}})");
    store(plan, OBJECT_TYPE_LAYER, 3, R"({"name": {"value": "Keller"}})");

    Child web([&](const Child::Link&) {
        norvane::testsupport::InstalledClock clock(1000, 0);
        norvane::testsupport::InstantDelay delay(
            [&](long microseconds) { clock.advanceMicroseconds(static_cast<uint64_t>(microseconds)); });
        CManagerFactory factory;
        std::unique_ptr<IManager> manager(factory.getInstance(MANAGER_TYPE_WEB, board.brain()));
        manager->run();
        return std::string("the manager loop ended");
    });
    Child com([&](const Child::Link&) {
        struct sigaction action = {};
        action.sa_handler = requestStop;
        sigaction(SIGTERM, &action, nullptr);
        TurnedCommunicationManager manager(board.brain());
        while (stopRequested == 0) {
            manager.turn();
        }
        return std::string();
    });
    ASSERT_TRUE(web.started() && com.started());

    std::vector<std::unique_ptr<WebsocketTestClient>> browsers;
    // Turns the test's managers and looks at the browsers until the condition holds.
    auto until = [&](const std::function<bool()>& done) {
        std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(PATIENCE_MS)) {
            database.turn();
            plan.turn();
            for (std::unique_ptr<WebsocketTestClient>& browser : browsers) {
                browser->poll();
            }
            if (done()) {
                return true;
            }
            usleep(500);
        }
        return false;
    };
    // A browser that has its initial state; it tries until the server
    // listens on the port the system gave it.
    int port = 0;
    auto connect = [&] {
        std::unique_ptr<WebsocketTestClient> attempt;
        EXPECT_TRUE(until([&] {
            port = port != 0 ? port : norvane::testsupport::listeningPort(web.pid());
            if (port == 0) {
                return false;
            }
            attempt.reset(new WebsocketTestClient());
            return attempt->connect(port, norvane::interfaces::CWebsocket::PROTOCOL_NAME);
        }));
        browsers.push_back(std::move(attempt));
        WebsocketTestClient* browser = browsers.back().get();
        EXPECT_TRUE(until([&] { return !browser->texts().empty(); }));
        return browser;
    };

    WebsocketTestClient* early = connect();
    expectInitialState(parsedJson(early->texts()[0]), {}, {});
    // The database manager is ready and answers the catalogue requests
    // with what it has: none. The browsers are told to load the page anew.
    ready(database);
    ASSERT_TRUE(until([&] { return early->texts().size() == 2; }));
    EXPECT_EQ(parsedJson(early->texts()[1]), parsedJson(R"({"target": "locationReload"})"));

    // The layer comes on its own, the train as the answer to the request
    // that follows the plan manager's READY.
    plan.sendToGUI(plan.objectstorage.objects->findObject(3, OBJECT_TYPE_LAYER), RUVOIZE_FULL);
    ready(plan);
    ASSERT_TRUE(until([&] { return early->texts().size() == 4; }));
    std::vector<Json::Value> started = WebManagerRig::frames(*early, 2);
    expectInitialState(started[0], {3, 50}, {});
    EXPECT_EQ(started[1]["id"], 11000017);

    WebsocketTestClient* late = connect();
    expectInitialState(parsedJson(late->texts()[0]), {3, 50}, {11000017});
    browsers.clear();
    com.stop();
    EXPECT_EQ(com.report(), "");
}

} // namespace
