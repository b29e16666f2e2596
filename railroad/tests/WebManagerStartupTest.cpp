// The web manager from power-on to its run state, with the other managers
// played through its queues and browsers on its websocket.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "railroad/manager/Helper/IManagerSubTask.h"
#include "railroad/tests/WebManagerRig.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::parameter::CONTAINER_TYPE_ALL;
using norvane::parameter::CONTAINER_TYPE_CATALOGUE;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using norvane::testsupport::WebsocketTestClient;

namespace {

// A GET of the web manager as the peers see it.
Json::Value get(int to, int subject, int selector)
{
    Json::Value message;
    message["to"] = to;
    message["from"] = MANAGER_TYPE_WEB;
    message["command"]["type"] = CMD_TYPE_GET;
    message["command"]["subject"] = subject;
    message["command"]["selector"] = selector;
    message["command"]["content"] = Json::Value();
    return message;
}

TEST(WebManagerStartupTest, AsksForCataloguesThenTrainsAndServesBrowsersThroughoutStartUp)
{
    WebManagerRig rig;
    rig.turn(2);
    EXPECT_TRUE(rig.peers.received().empty());
    rig.ready(MANAGER_TYPE_DATABASE);
    std::vector<Json::Value> catalogues;
    for (int catalogue : {1, 2, 3, 4, 6}) {
        catalogues.push_back(get(MANAGER_TYPE_DATABASE, catalogue, CONTAINER_TYPE_CATALOGUE));
    }
    EXPECT_EQ(rig.peers.received(), catalogues);
    for (int catalogue : {1, 2, 3, 4, 6}) {
        rig.finished(MANAGER_TYPE_DATABASE, catalogue, CONTAINER_TYPE_CATALOGUE);
    }
    rig.turn();
    ASSERT_EQ(rig.web->state__, WEB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER);

    // Objects and notifications that come while the plan manager is awaited.
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 3, R"({"name": {"value": "Keller"}})");
    rig.deliver(MANAGER_TYPE_BASE, CMD_TYPE_NOTIFICATION, WEB_NOTIFICATION_TYPE_WARNING, CONTAINER_TYPE_NDEF,
                R"({"type": 11000012, "value": "Brick fehlt"})");
    WebsocketTestClient& early = rig.connectServed();
    ASSERT_EQ(early.texts().size(), 1u);
    expectInitialState(parsedJson(early.texts()[0]), {}, {11000012});

    // The base manager sends the web manager no READY.
    std::string log = capturedOutput([&] { rig.ready(MANAGER_TYPE_BASE); });
    EXPECT_TRUE(contains(log, "READY from base ignored")) << log;
    rig.turn(3);
    EXPECT_EQ(rig.web->state__, WEB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER);
    EXPECT_TRUE(rig.peers.received().empty());

    // The READY and the last answer are acted on without a pause: the
    // objects are asked for at once, and the answers looked for every
    // millisecond.
    rig.ready(MANAGER_TYPE_PLAN);
    long before = rig.slept;
    rig.turn();
    EXPECT_EQ(rig.peers.received(),
              std::vector<Json::Value>{get(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_ALL)});
    rig.turn();
    EXPECT_EQ(rig.slept - before, 1000L);
    rig.finished(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_ALL);
    rig.turn(2);
    ASSERT_EQ(rig.web->state__, WEB_MANAGER_STATE_RUN);

    std::vector<Json::Value> started = WebManagerRig::frames(early, 1);
    ASSERT_EQ(started.size(), 2u);
    expectInitialState(started[0], {3}, {11000012});
    EXPECT_EQ(started[1], parsedJson(R"({"target": "notifications", "type": 0, "id": 11000017,
                                         "parameter": {"label": {"value": "Das System ist gestartet"}}})"));

    WebsocketTestClient& late = rig.connectServed();
    expectInitialState(parsedJson(late.texts()[0]), {3}, {11000012, 11000017});
}

TEST(WebManagerStartupTest, AWatchdogRestartsTheServiceOnceAndCountsAgain)
{
    // The catalogues never come: 20000 waiting turns, then the restart.
    {
        WebManagerRig rig;
        rig.turn();
        rig.ready(MANAGER_TYPE_DATABASE);
        rig.turn(20000);
        EXPECT_EQ(rig.restarts(), 0);
        std::string log = capturedOutput([&] { rig.turn(); });
        EXPECT_TRUE(contains(log, ".....DEADLOCK AVOIDED....")) << log;
        EXPECT_EQ(rig.restarts(), 1);
        rig.turn(20000);
        EXPECT_EQ(rig.restarts(), 1);
        rig.turn();
        EXPECT_EQ(rig.restarts(), 2);
        EXPECT_EQ(rig.web->state__, WEB_MANAGER_STATE_WAIT_FOR_CATALOGUES);
    }
    // The database manager is never ready: 60000 waiting turns.
    {
        WebManagerRig rig;
        rig.turn(1 + 60000);
        EXPECT_EQ(rig.restarts(), 0);
        rig.turn();
        EXPECT_EQ(rig.restarts(), 1);
        rig.turn(60000);
        EXPECT_EQ(rig.restarts(), 1);
        rig.turn();
        EXPECT_EQ(rig.restarts(), 2);
        // Each waiting turn lasts 12 ms of the clock.
        EXPECT_EQ(rig.slept, 2L * 60000 * 12000);
    }
}

TEST(WebManagerStartupTest, AWebsocketPortInUseIsTriedAgainEveryFiveSecondsUntilItIsFree)
{
    // Another server holds a port the system gave it.
    int blocker = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address = {};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = 0;
    int off = 0;
    setsockopt(blocker, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(blocker, 1), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin6_port);

    std::string log;
    std::unique_ptr<WebManagerRig> rig;
    log = capturedOutput([&] { rig.reset(new WebManagerRig("", port)); });
    EXPECT_TRUE(contains(log, "cannot start the server on port " + std::to_string(port) + ": Address already in use"))
        << log;
    // Waiting for the database manager, each turn sleeps 12 ms after its
    // look at the clock: the 418th such turn is the first to find 5 s gone.
    rig->turn();
    log = capturedOutput([&] { rig->turn(417); });
    EXPECT_FALSE(contains(log, "cannot start")) << log;
    log = capturedOutput([&] { rig->turn(); });
    EXPECT_TRUE(contains(log, "cannot start")) << log;

    close(blocker);
    rig->turn(418);
    WebsocketTestClient& browser = rig->connectServed();
    expectInitialState(parsedJson(browser.texts()[0]), {}, {});
}

// A sub-task of the test: counts its calls and ends on the call given.
class CountedSubTask : public IManagerSubTask {
public:
    CountedSubTask(int& calls, int endOnCall) : calls__(calls), endOnCall__(endOnCall) {}
    int task() override { return ++calls__ == endOnCall__ ? 1 : 0; }

private:
    int& calls__;
    int endOnCall__;
};

TEST(WebManagerStartupTest, ARunTurnStepsEverySubTaskAndDropsTheFinishedOnesAtOnce)
{
    WebManagerRig rig;
    rig.startUp();
    int first = 0;
    int second = 0;
    rig.web->subtasks_.push_back(new CountedSubTask(first, 1));
    rig.web->subtasks_.push_back(new CountedSubTask(second, 0));
    long before = rig.slept;
    rig.turn();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(rig.web->subtasks_.size(), 1u);
    rig.turn();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(rig.slept - before, 2 * 20000L);
}

TEST(WebManagerStartupTest, BrowserFramesAreTakenOffTheWebsocketEveryTurn)
{
    WebManagerRig rig;
    rig.startUp();
    WebsocketTestClient& browser = rig.connectServed();
    for (int i = 0; i < 250; ++i) {
        browser.sendText(R"({"id": 3, "parameter": {"name": {"value": ")" + std::to_string(i) + R"("}}})");
    }
    rig.turn(20);
    char frame[100];
    EXPECT_EQ(rig.web->websocket__->receive(frame, sizeof(frame)), 0);
    rig.set(MANAGER_TYPE_PLAN, OBJECT_TYPE_LAYER, 3, R"({"name": {"value": "Keller"}})");
    EXPECT_TRUE(rig.turnUntil([&] { return browser.texts().size() == 2; }));
}

} // namespace
