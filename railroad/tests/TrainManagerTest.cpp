// The train manager in the test process over its real queues: start-up
// requests, the wait for the plan manager, and what it passes on.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hardware/StopRequest.h"
#include "railroad/manager/train/TrainManager.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/TestManager.h"
#include "testsupport/InstantDelay.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::Settings;
using norvane::hardware::StopRequest;
using norvane::parameter::CONTAINER_TYPE_ALL;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::parameter::CONTAINER_TYPE_SINGLE;
using norvane::testsupport::InstantDelay;

namespace {

// Makes the manager's loopTurn_() callable, so a test can run one turn at a time on its own thread
// and look at the result between turns. Only the stop test calls run() instead.
class TurnedTrainManager : public TrainManager {
public:
    explicit TurnedTrainManager(norvane::hardware::Brain* brain) : TrainManager(brain) {}
    void turn() { loopTurn_(); }
};

class TrainManagerTest : public ::testing::Test {
protected:
    // The callback turns microseconds into milliseconds before recording them, so a delay of
    // 100000 appears in sleeps as 100.
    TrainManagerTest()
        : board(), delay([this](long us) { sleeps.push_back(us / 1000); }), peers("train"), manager(board.brain())
    {
    }

    // Settings is one instance shared by the whole process, and one test here switches the demo
    // mode on through a message. Resetting it both before and after keeps that from leaking into
    // another test.
    void SetUp() override { Settings::getInstance()->setDemoEnabled(false); }
    void TearDown() override { Settings::getInstance()->setDemoEnabled(false); }

    // Queues one message and runs exactly one turn, so a test can check the effect as soon as this
    // returns. The default content is the JSON text null, for commands such as FINISHED and READY
    // that are sent here without an object.
    void deliver(uint8_t sender, command_type_t type, int subject, container_type_t selector,
                 const std::string& content = "null")
    {
        peers.send(sender, MANAGER_TYPE_TRAIN, type, subject, selector, content);
        manager.turn();
    }

    // Through the start-up into the run state, the requests answered.
    void running()
    {
        // These two turns send the start-up requests. Taking them out with received() lets a test
        // count later messages from zero.
        manager.turn();
        manager.turn();
        peers.received();
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, OBJECT_TYPE_WAGGON, CONTAINER_TYPE_ALL);
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_ALL);
        deliver(MANAGER_TYPE_PLAN, CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
        // A failed ASSERT returns from this helper only. The calling test goes on and is reported
        // as failed.
        ASSERT_EQ(manager.state(), TRAIN_MANAGER_STATE_RUN);
    }

    // A SET from the train manager to `receiver` of the whole object: `id`,
    // `type` and the literal `values` of parameters it was not sent.
    void expectFullSet(const Json::Value& sent, int receiver, int id, int type,
                       const std::vector<std::pair<const char*, Json::Value>>& values)
    {
        EXPECT_EQ(sent["to"].asInt(), receiver);
        EXPECT_EQ(sent["from"].asInt(), MANAGER_TYPE_TRAIN);
        EXPECT_EQ(sent["command"]["type"].asInt(), CMD_TYPE_SET);
        // The object type travels twice, as the command's subject and inside the content, and both
        // must match.
        EXPECT_EQ(sent["command"]["subject"].asInt(), type);
        EXPECT_EQ(sent["command"]["selector"].asInt(), CONTAINER_TYPE_SINGLE);
        const Json::Value& content = sent["command"]["content"];
        EXPECT_EQ(content["id"].asInt(), id);
        EXPECT_EQ(content["type"].asInt(), type);
        // Only the listed parameters are compared; others in the content don't fail the check.
        for (const std::pair<const char*, Json::Value>& value : values) {
            const Json::Value& carried = content["parameter"][value.first]["value"];
            // Json::Value's == also compares the kind of number, so an integer 120 would not equal
            // the real 120.0. Doubles are therefore compared by their numeric value.
            if (value.second.isDouble()) {
                EXPECT_TRUE(carried.isNumeric()) << value.first;
                EXPECT_DOUBLE_EQ(carried.asDouble(), value.second.asDouble()) << value.first;
            } else {
                EXPECT_EQ(carried, value.second) << value.first;
            }
        }
    }

    // The order of these members matters: sleeps exists before the delay whose callback fills it,
    // and the board before the manager that takes its brain. Destruction runs in reverse, so the
    // manager goes first.
    ManagerBoard board;
    std::vector<long> sleeps;
    InstantDelay delay;
    Peers peers;
    TurnedTrainManager manager;
};

// Builds the JSON text of an object that carries nothing but a name. The name is inserted
// unescaped, so it must not contain a quote or a backslash.
std::string named(int id, int type, const std::string& name)
{
    return R"({"id": )" + std::to_string(id) + R"(, "type": )" + std::to_string(type) +
           R"(, "parameter": {"name": {"value": ")" + name + R"("}}})";
}

} // namespace

TEST_F(TrainManagerTest, AsksForWaggonsThenLocomotivesAndWaitsForThePlanManager)
{
    manager.turn();
    manager.turn();
    std::vector<Json::Value> sent = peers.received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["to"].asInt(), MANAGER_TYPE_DATABASE);
    EXPECT_EQ(sent[0]["command"]["type"].asInt(), CMD_TYPE_GET);
    EXPECT_EQ(sent[0]["command"]["subject"].asInt(), OBJECT_TYPE_WAGGON);
    EXPECT_EQ(sent[1]["to"].asInt(), MANAGER_TYPE_DATABASE);
    EXPECT_EQ(sent[1]["command"]["subject"].asInt(), OBJECT_TYPE_LOCOMOTIVE);
    EXPECT_TRUE(sleeps.empty());

    // One answer is not enough: the manager keeps waiting for objects until the locomotives are
    // reported finished too.
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, OBJECT_TYPE_WAGGON, CONTAINER_TYPE_ALL);
    EXPECT_EQ(manager.state(), TRAIN_MANAGER_STATE_WAIT_FOR_OBJECTS);
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_ALL);
    EXPECT_EQ(manager.state(), TRAIN_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER);
    // Every turn before the plan manager's READY sleeps 100 ms.
    manager.turn();
    manager.turn();
    // The whole record is compared, so this also shows that the four earlier turns, two at the
    // start and two with FINISHED, did not sleep.
    EXPECT_EQ(sleeps, (std::vector<long>{100, 100}));
    deliver(MANAGER_TYPE_PLAN, CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
    EXPECT_EQ(manager.state(), TRAIN_MANAGER_STATE_RUN);
}

TEST_F(TrainManagerTest, NewObjectsGoInFullToTheirManagersAndChangesToTheDatabaseManager)
{
    running();
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_SINGLE,
            named(21, OBJECT_TYPE_LOCOMOTIVE, "BR 01"));
    std::vector<Json::Value> sent = peers.received();
    ASSERT_EQ(sent.size(), 1u);
    // Only the name was delivered. The other four values are the object's own defaults, which
    // shows that the web manager gets the full object.
    expectFullSet(sent[0], MANAGER_TYPE_WEB, 21, OBJECT_TYPE_LOCOMOTIVE,
                  {{"name", "BR 01"}, {"track", 2}, {"speedMax", 120.0}, {"speedIntMax", 500}, {"length", 4.0}});

    deliver(MANAGER_TYPE_PLAN, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
            named(31, OBJECT_TYPE_TRAIN, "Zug"));
    sent = peers.received();
    // A new train goes to two receivers, the web manager first and then the base manager, while
    // the locomotive above went to the web manager alone.
    ASSERT_EQ(sent.size(), 2u);
    const std::vector<std::pair<const char*, Json::Value>> train = {
        {"name", "Zug"}, {"speedIntMax", 800}, {"maxAcceleration", 20.0}, {"signalSpeedLimit", -1.0}};
    expectFullSet(sent[0], MANAGER_TYPE_WEB, 31, OBJECT_TYPE_TRAIN, train);
    expectFullSet(sent[1], MANAGER_TYPE_BASE, 31, OBJECT_TYPE_TRAIN, train);
    EXPECT_EQ(sent[0]["command"], sent[1]["command"]);

    // A settings object from the plan manager updates the record and goes
    // nowhere.
    deliver(MANAGER_TYPE_PLAN, CMD_TYPE_SET, OBJECT_TYPE_SETTINGS, CONTAINER_TYPE_SINGLE,
            R"({"id": 41, "type": 19, "parameter": {"settingSubtype": {"value": 3}, "intValue": {"value": 1}}})");
    // SetUp() switched the demo mode off, so it can only be on because of this message.
    EXPECT_TRUE(Settings::getInstance()->getDemoEnabled());
    EXPECT_TRUE(peers.received().empty());

    // The sender decides the route: a SET from the web manager goes on to the database manager,
    // not back to the web.
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_SINGLE,
            named(21, OBJECT_TYPE_LOCOMOTIVE, "BR 02"));
    sent = peers.received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["to"].asInt(), MANAGER_TYPE_DATABASE);
    EXPECT_EQ(sent[0]["command"]["type"].asInt(), CMD_TYPE_SET);
    const Json::Value& update = sent[0]["command"]["content"];
    EXPECT_EQ(update["id"].asInt(), 21);
    // A change carries only the parameter that differs, unlike the full objects above.
    EXPECT_EQ(update["parameter"].getMemberNames(), (std::vector<std::string>{"name"}));
    EXPECT_EQ(update["parameter"]["name"]["value"].asString(), "BR 02");

    // The same value again is no change.
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_SINGLE,
            named(21, OBJECT_TYPE_LOCOMOTIVE, "BR 02"));
    // One more turn gives anything left pending the chance to go out before the queue is checked
    // for being empty.
    manager.turn();
    EXPECT_TRUE(peers.received().empty());
}

// The web manager handed a rename over before it ended, and the
// communication manager, held up on a loaded machine, passes it on long after
// the train manager was asked to stop: it is still taken, as it comes before
// the train manager's stop mark, and handed on to the database manager.
TEST_F(TrainManagerTest, AtAStopEveryChangeAheadOfTheStopMarkReachesTheDatabaseManager)
{
    running();
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_SINGLE,
            named(21, OBJECT_TYPE_LOCOMOTIVE, "BR 01"));
    peers.received();

    std::vector<Json::Value> sent;
    // Plays the communication manager on a second thread, because run() blocks the test's own
    // thread. Both threads append to sent without a lock; that works because the test touches it
    // only after join().
    std::thread com([&] {
        const std::chrono::steady_clock::time_point late =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        bool marked = false;
        while (std::chrono::steady_clock::now() < late) {
            for (const Json::Value& message : peers.received()) {
                // The stop mark is a message the train manager addresses to itself. It is only
                // noted here and held back until the rename has been queued.
                marked = marked || (message["from"] == MANAGER_TYPE_TRAIN && message["to"] == MANAGER_TYPE_TRAIN);
                sent.push_back(message);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The rename must enter the queue before the mark, since that order is what the test is
        // about.
        peers.send(MANAGER_TYPE_WEB, MANAGER_TYPE_TRAIN, CMD_TYPE_SET, OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_SINGLE,
                   named(21, OBJECT_TYPE_LOCOMOTIVE, "BR 03"));
        if (marked) {
            peers.send(MANAGER_TYPE_TRAIN, MANAGER_TYPE_TRAIN, CMD_TYPE_NDEF, 0, CONTAINER_TYPE_NDEF);
        }
    });
    // The stop is already requested when run() begins, so run() has to return by itself once the
    // mark comes back. The request outlives run(), hence the reset() for later tests.
    StopRequest::request(SIGTERM);
    manager.run();
    StopRequest::reset();
    com.join();
    // The thread stopped collecting before it sent the rename, so what the manager passed on
    // because of it is still waiting here.
    for (const Json::Value& message : peers.received()) {
        sent.push_back(message);
    }

    std::vector<std::string> stored;
    for (const Json::Value& message : sent) {
        if (message["to"] == MANAGER_TYPE_DATABASE && message["command"]["type"] == CMD_TYPE_SET) {
            stored.push_back(message["command"]["content"]["parameter"]["name"]["value"].asString());
        }
    }
    // Comparing the whole list shows that the rename arrived exactly once, neither lost nor
    // doubled.
    EXPECT_EQ(stored, std::vector<std::string>{"BR 03"});
}
