// The plan manager in the test process over its real queues: the start-up
// handshake, the build of the trackplan, the re-analysis and the speed
// throttle towards the browser.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hardware/StopRequest.h"
#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "railroad/tests/TrackplanManagerFixture.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "tools/Delay.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::parameter::CONTAINER_TYPE_ALL;
using norvane::parameter::CONTAINER_TYPE_CATALOGUE;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::parameter::CONTAINER_TYPE_SINGLE;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::Settings;
using norvane::hardware::StopRequest;
using norvane::testsupport::InstantDelay;
using trackplan::testsupport::ReferenceLayout;

namespace {

const std::vector<int> READY_TO_BASE = {MANAGER_TYPE_BASE, CMD_TYPE_READY, 0};
const std::vector<int> READY_TO_WEB = {MANAGER_TYPE_WEB, CMD_TYPE_READY, 0};
const std::vector<int> READY_TO_TRAIN = {MANAGER_TYPE_TRAIN, CMD_TYPE_READY, 0};
const std::vector<int> READY_TO_DATABASE = {MANAGER_TYPE_DATABASE, CMD_TYPE_READY, 0};

} // namespace

TEST_F(TrackplanManagerTest, AsksForCataloguesObjectsAndPlugsInTheirOrderAndWaitsForEachAnswer)
{
    turns(3);
    EXPECT_TRUE(sent().empty());
    // Waiting for the database manager sleeps 12 ms per turn.
    EXPECT_EQ(sleeps, (std::vector<long>{12000, 12000}));

    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
    std::vector<Json::Value> catalogues = peers.received();
    ASSERT_EQ(catalogues.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(catalogues[i]["to"].asInt(), MANAGER_TYPE_DATABASE);
        EXPECT_EQ(catalogues[i]["command"]["type"].asInt(), CMD_TYPE_GET);
        EXPECT_EQ(catalogues[i]["command"]["subject"].asInt(), i + 1);
        EXPECT_EQ(catalogues[i]["command"]["selector"].asInt(), CONTAINER_TYPE_CATALOGUE);
    }
    for (int type = 1; type <= 3; ++type) {
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, type, CONTAINER_TYPE_CATALOGUE);
    }
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_WAITING_FOR_CATALOGUES);
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, 4, CONTAINER_TYPE_CATALOGUE);
    turns(1);
    std::vector<int> subjects;
    for (const std::vector<int>& message : sent()) {
        EXPECT_NE(message[0], MANAGER_TYPE_BASE);
        EXPECT_EQ(message[1], CMD_TYPE_GET);
        subjects.push_back(message[2]);
    }
    EXPECT_EQ(subjects, (std::vector<int>{8, 19, 1, 3, 16, 4, 15, 5, 6, 12, 11}));

    // Every waiting turn pauses 1 ms after the inbox is drained.
    sleeps.clear();
    for (int type : {8, 19, 1, 3, 16, 4, 15, 5, 6, 12, 11}) {
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, type, CONTAINER_TYPE_ALL);
    }
    turns(5);
    // The plugs only after the base manager is ready.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_WAIT_FOR_BASE_MANAGER);
    deliver(MANAGER_TYPE_BASE, CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
    EXPECT_EQ(sent(), (std::vector<std::vector<int>>{{MANAGER_TYPE_BASE, CMD_TYPE_GET, OBJECT_TYPE_PLUG}}));
    turns(2);
    deliver(MANAGER_TYPE_BASE, CMD_TYPE_FINISHED, OBJECT_TYPE_PLUG, CONTAINER_TYPE_ALL);
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_INIT_TRACKPLAN);
    turns(3);
    EXPECT_EQ(sleeps, std::vector<long>(11 + 5 + 1 + 2 + 1 + 3, 1000));
}

TEST_F(TrackplanManagerTest, APlanWithoutElementsIsReportedInvalidAfterTheWaitAndStillReachesRun)
{
    upToTheBuild();
    sent();
    turns(200);
    EXPECT_TRUE(sent().empty());
    turns(1);
    std::vector<Json::Value> notification = peers.received();
    ASSERT_EQ(notification.size(), 1u);
    EXPECT_EQ(notification[0]["to"].asInt(), MANAGER_TYPE_WEB);
    EXPECT_EQ(notification[0]["command"]["type"].asInt(), CMD_TYPE_NOTIFICATION);
    EXPECT_EQ(notification[0]["command"]["content"]["type"].asInt(), 11000018);
    EXPECT_EQ(notification[0]["command"]["content"]["value"].asString(),
              "Gleisplan ist ungültig und konnte nicht analysiert werden. Fehler: Keine Gleisplanelemente vorhanden!");
    // The turn that finds it built, the held measurements, the train check.
    turns(3);
    EXPECT_EQ(sent(), (std::vector<std::vector<int>>{READY_TO_BASE, READY_TO_WEB, READY_TO_TRAIN, READY_TO_DATABASE}));
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
}

TEST_F(TrackplanManagerTest, ATrackElementArrivingAfter150TurnsRestartsTheWaitForTheBuild)
{
    upToTheBuild();
    cataloguesDelivered();
    trackElementCatalogueDelivered();
    turns(150);
    sent();
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRACKPLANELEMENT, CONTAINER_TYPE_SINGLE,
            R"({"id": 5, "type": 5, "parameter": {"subtype": {"value": 3}}})");
    // The element is shown, and the 200 turns start again.
    EXPECT_EQ(sent(), (std::vector<std::vector<int>>{{MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRACKPLANELEMENT}}));
    turns(199);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_INIT_TRACKPLAN);
    turns(1);
    // A lone turnout is no valid plan, but it was built.
    std::vector<Json::Value> built = peers.received();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0]["command"]["content"]["type"].asInt(), 11000018);
}

// Bumpers whose delimiters are connected end in blocks of their own, which
// the browser does not count.
TEST_F(TrackplanManagerTest, BlocksAtBumpersWithConnectedDelimitersAreNotCountedInTheSuccessNotification)
{
    std::unique_ptr<ReferenceLayout> yard = ReferenceLayout::yard();
    // A fifth block: the straight siding's bumper behind a delimiter.
    yard->addIsolator(norvane::railroadcontrol::trackplan::TrackplanPosition(3, 6, 0),
                      norvane::railroadcontrol::trackplan::TrackplanMicroPosition(0, 0, 0));
    upToTheBuild();
    cataloguesDelivered();
    trackElementCatalogueDelivered();
    layoutDelivered(*yard);
    // Ids in placing order: the bumpers are 1, 4, 6 and 8, the isolators 9
    // to 12; the bumper at 6 is delimited by 10, the one at 4 by 12, the one
    // at 8 has no delimiter of its own.
    for (const char* bumper : {R"({"id": 4, "type": 5, "parameter": {"connDelimME": {"value": 12}}})",
                               R"({"id": 6, "type": 5, "parameter": {"connDelimME": {"value": 10}}})"}) {
        deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TRACKPLANELEMENT, CONTAINER_TYPE_SINGLE, bumper);
    }
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    std::unique_ptr<TRuvoObjectContainer<ITrackplanObject*>> blocks(
        manager.objectstorage.objects->get(OBJECT_TYPE_BLOCK, CONTAINER_TYPE_ALL));
    EXPECT_EQ(blocks->elements.size(), 5u);
    std::vector<std::string> notifications;
    for (const Json::Value& message : peers.received()) {
        if (message["command"]["type"].asInt() == CMD_TYPE_NOTIFICATION) {
            notifications.push_back(std::to_string(message["command"]["content"]["type"].asInt()) + " " +
                                    message["command"]["content"]["value"].asString());
        }
    }
    EXPECT_EQ(notifications, (std::vector<std::string>{"11000017 Gleisplan erfolgreich analysiert. Er hat 3 Blöcke"}));
}

// A layer transition's "itemID" names the layer it leads to, not a turnout.
TEST_F(TrackplanManagerTest, ALayerTransitionIsNoTurnoutToConnect)
{
    using trackplan::TrackplanPosition;
    // Two transitions leading into each other from layer 1 up to layer 2.
    ReferenceLayout layout("layer transition");
    layout.placeLayerTransition(TrackplanPosition(1, 0, 1), 1, 90);
    layout.placeLayerTransition(TrackplanPosition(1, 0, 2), -1, 90);
    layout.placeAll({
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 0, 1}, 270},
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, {0, 0, 2}, 270},
    });
    const std::string log = capturedOutput([&] { runningWith(layout); });
    EXPECT_TRUE(contains(log, "Gleisplan erfolgreich analysiert"));
    EXPECT_FALSE(contains(log, "TurnoutView not found"));
}

TEST_F(TrackplanManagerTest, AReanalysisIsRefusedBeforeRunAndEndsWithASecondReady)
{
    upToTheBuild();
    EXPECT_EQ(manager.processTrackplan_(), -1);
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_INIT_TRACKPLAN);
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    sent();

    CCommand changed(CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF);
    (*changed.content())["actionID"] = INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED;
    peers.send(MANAGER_TYPE_WEB, MANAGER_TYPE_PLAN, &changed);
    manager.turn();
    std::vector<Json::Value> started = peers.received();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["command"]["content"]["type"].asInt(), 11000017);
    EXPECT_EQ(started[0]["command"]["content"]["value"].asString(),
              "Gleisplan-Analyse wird durchgeführt. Bitte warten ...");
    turns(204);
    std::vector<std::vector<int>> after = sent();
    ASSERT_GE(after.size(), 4u);
    EXPECT_EQ(std::vector<std::vector<int>>(after.end() - 4, after.end()),
              (std::vector<std::vector<int>>{READY_TO_BASE, READY_TO_WEB, READY_TO_TRAIN, READY_TO_DATABASE}));
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
}

TEST(TrackplanManagerSpeedThrottle, AnAcceleratingTrainIsShownInStepsOfTwoAndAtItsTarget)
{
    struct Case {
        double target;
        std::vector<double> shown;
    } const cases[] = {
        {10.0, {0.5, 2.5, 4.5, 6.5, 8.5, 10.0}},
        // A limit below the target is the speed always shown.
        {5.0, {0.5, 2.5, 4.5, 5.0}},
    };
    for (const Case& c : cases) {
        std::vector<double> shown;
        double last = 0.0;
        for (double speed = 0.5; speed <= c.target + 0.01; speed += 0.5) {
            if (TrackplanManager::hasSpeedUpdateSendToManager(last, speed, c.target, 2.0)) {
                shown.push_back(speed);
                last = speed;
            }
        }
        EXPECT_EQ(shown, c.shown) << c.target;
    }
    // Stopping is always shown, and the first speed after a stop.
    EXPECT_TRUE(TrackplanManager::hasSpeedUpdateSendToManager(1.0, 0.0, 10.0, 2.0));
    EXPECT_FALSE(TrackplanManager::hasSpeedUpdateSendToManager(3.0, 3.5, 10.0, 2.0));
}

TEST(TrackplanManagerBoardClock, TheBoardTimeStampMovesWithTheWaitsOnlyWhenTheBoardFollowsTheProcessClock)
{
    struct Case {
        ManagerBoard::board_clock_t clock;
        int ticksAfter100Ms;
    } const cases[] = {
        {ManagerBoard::BOARD_CLOCK_STILL, 0},
        // Ticks of 5 ms.
        {ManagerBoard::BOARD_CLOCK_FOLLOWS_PROCESS, 20},
    };
    for (const Case& c : cases) {
        ManagerBoard board("", "{\"bases\": []}", c.clock);
        TrackplanManager manager(board.brain());
        const int before = manager.getBoardTimestamp();
        ASSERT_GE(before, 0);
        norvane::tools::Delay::getInstance()->ms(100);
        EXPECT_EQ(manager.getBoardTimestamp(), (before + c.ticksAfter100Ms) % 1000) << c.clock;
    }
}

TEST_F(TrackplanManagerTest, ASignalSystemChangeStartsAReanalysisOnlyInRun)
{
    upToTheBuild();
    cataloguesDelivered();
    sent();
    signalSystemSet(0);
    const std::vector<std::vector<int>> toEveryKeeper = {{MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_SETTINGS},
                                                         {MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_SETTINGS},
                                                         {MANAGER_TYPE_BASE, CMD_TYPE_SET, OBJECT_TYPE_SETTINGS},
                                                         {MANAGER_TYPE_TRAIN, CMD_TYPE_SET, OBJECT_TYPE_SETTINGS}};
    EXPECT_EQ(sent(), toEveryKeeper);

    signalSystemSet(1);
    EXPECT_EQ(sent(), toEveryKeeper);
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_INIT_TRACKPLAN);

    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    sent();
    signalSystemSet(0);
    std::vector<std::vector<int>> expected = {{MANAGER_TYPE_WEB, CMD_TYPE_NOTIFICATION, WEB_NOTIFICATION_TYPE_INFO}};
    expected.insert(expected.end(), toEveryKeeper.begin(), toEveryKeeper.end());
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_INIT_TRACKPLAN);
}

TEST_F(TrackplanManagerTest, ANewTrainStartsInactiveIsTrackedAndGoesToWebBaseAndDatabase)
{
    upToTheBuild();
    cataloguesDelivered();
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    sent();
    // Made inactive here: a change the database has to store.
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
            R"({"id": 31, "type": 11, "parameter": {"active": {"value": 1}}})");
    std::vector<int> receivers;
    for (const Json::Value& message : peers.received()) {
        receivers.push_back(message["to"].asInt());
        EXPECT_EQ(message["command"]["type"].asInt(), CMD_TYPE_SET);
        EXPECT_FALSE(message["command"]["content"]["parameter"]["active"]["value"].asBool());
    }
    EXPECT_EQ(receivers, (std::vector<int>{MANAGER_TYPE_WEB, MANAGER_TYPE_BASE, MANAGER_TYPE_DATABASE}));
    EXPECT_NE(manager.trackerController_.tracker(31), nullptr);
}

TEST(TrackplanManagerWatchdog, UnansweredCataloguesAskForTheRestartOnceAndTheWaitKeepsSleeping)
{
    norvane::testsupport::TempFolder scripts;
    const std::string script =
        scripts.script("record.sh", "for a in \"$@\"; do echo \"$a\" >> " + scripts.path + "/calls; done\n");
    ManagerBoard board("restart_command = " + script + " restart\n");
    std::vector<long> sleeps;
    InstantDelay delay([&sleeps](long us) { sleeps.push_back(us); });
    Peers peers("plan");
    TurnedTrackplanManager manager(board.brain());
    manager.turn();
    peers.send(MANAGER_TYPE_DATABASE, MANAGER_TYPE_PLAN, CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
    manager.turn();
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_WAITING_FOR_CATALOGUES);
    sleeps.clear();
    // 20000 waiting turns, then the restart, and the wait goes on.
    for (int i = 0; i < 20000 + 50; ++i) {
        manager.turn();
    }
    EXPECT_EQ(scripts.read("calls"), "restart\n");
    EXPECT_EQ(sleeps, std::vector<long>(20050, 12000));
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_WAITING_FOR_CATALOGUES);
}

TEST_F(TrackplanManagerTest, ATurnoutIsConnectedOnlyToAPlugOfItsKind)
{
    upToTheBuild();
    cataloguesDelivered();
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    struct Case {
        int plugSubtype;
        int plugIdKept;
    } const cases[] = {
        {9, 1},   // turnout plug
        {14, 1},  // digital bus
        {10, 0},  // signal plug
        {5, 0},   // power-supply plug, not pure digital
    };
    int id = 100;
    for (const Case& c : cases) {
        ++id;
        deliver(MANAGER_TYPE_BASE, CMD_TYPE_SET, OBJECT_TYPE_PLUG, CONTAINER_TYPE_SINGLE,
                R"({"id": )" + std::to_string(id) + R"(, "type": 17, "parameter": {"subtype": {"value": )" +
                    std::to_string(c.plugSubtype) + "}}}");
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
                R"({"id": )" + std::to_string(id + 100) + R"(, "type": 1, "parameter": {"plugID": {"value": )" +
                    std::to_string(id) + "}}}");
        ITrackplanObject* turnout = manager.objectstorage.objects->findObject(id + 100, OBJECT_TYPE_TURNOUT);
        ASSERT_NE(turnout, nullptr);
        EXPECT_EQ(turnout->getPar("plugID")->getP("value")->asInt(), c.plugIdKept * id) << c.plugSubtype;
    }
}

TEST_F(TrackplanManagerTest, ANewTurnoutPlacedOnATrackElementBecomesItsItem)
{
    upToTheBuild();
    cataloguesDelivered();
    turns(204);
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRACKPLANELEMENT, CONTAINER_TYPE_SINGLE,
            R"({"id": 5, "type": 5, "parameter": {"subtype": {"value": 3}}})");
    sent();
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
            R"({"id": 7, "type": 1, "parameter": {"elementID": {"value": 5}}})");
    ITrackplanObject* element = manager.objectstorage.objects->findObject(5, OBJECT_TYPE_TRACKPLANELEMENT);
    ITrackplanObject* turnout = manager.objectstorage.objects->findObject(7, OBJECT_TYPE_TURNOUT);
    EXPECT_EQ(element->getPar("itemID")->getP("value")->asInt(), 7);
    EXPECT_EQ(turnout->getPar("elementID")->getP("value")->asInt(), 0);
    // The element's change is stored and shown; the turnout is shown.
    std::vector<Json::Value> messages = peers.received();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0]["to"].asInt(), MANAGER_TYPE_DATABASE);
    EXPECT_EQ(messages[0]["command"]["content"]["parameter"]["itemID"]["value"].asInt(), 7);
    EXPECT_EQ(messages[1]["to"].asInt(), MANAGER_TYPE_WEB);
    EXPECT_EQ(messages[1]["command"]["content"]["parameter"]["itemID"]["value"].asInt(), 7);
    EXPECT_EQ(messages.back()["to"].asInt(), MANAGER_TYPE_WEB);
    EXPECT_EQ(messages.back()["command"]["subject"].asInt(), OBJECT_TYPE_TURNOUT);
}

TEST_F(TrackplanManagerTest, ANewPlugIsShownUnlessItBelongsToABoxOrAMultiplexer)
{
    upToTheBuild();
    cataloguesDelivered();
    turns(204);
    sent();
    struct Case {
        int itemType;
        std::vector<std::vector<int>> sent;
    } const cases[] = {
        {1, {{MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_PLUG}}},
        {4, {}},  // box
        {5, {}},  // multiplexer
    };
    int id = 200;
    for (const Case& c : cases) {
        deliver(MANAGER_TYPE_BASE, CMD_TYPE_SET, OBJECT_TYPE_PLUG, CONTAINER_TYPE_SINGLE,
                R"({"id": )" + std::to_string(++id) + R"(, "type": 17, "parameter": {"subtype": {"value": 9}, )" +
                    R"("itemType": {"value": )" + std::to_string(c.itemType) + "}}}");
        EXPECT_EQ(sent(), c.sent) << c.itemType;
    }
}

// The base manager owns the plugs. Here it stands for itself as it works:
// a plug sent to it with a value other than its own takes that value and is
// reported back. A browser's save of an unconnected bridge (its flag
// cleared at the base manager) crosses the plan manager's flag set for it:
// both settle on one value within a few messages, and what the plan manager
// sends back carries only what it changed itself.
TEST_F(TrackplanManagerTest, APlugReportCrossingAChangeOfTheFlagSettlesOnOneValue)
{
    upToTheBuild();
    cataloguesDelivered();
    turns(204);
    const auto report = [](const std::string& parameters) {
        return R"({"id": 201, "type": 17, "parameter": {)" + parameters + "}}";
    };
    // An unconnected single-channel power-supply bridge: shown waiting.
    deliver(MANAGER_TYPE_BASE, CMD_TYPE_SET, OBJECT_TYPE_PLUG, CONTAINER_TYPE_SINGLE,
            report(R"("subtype": {"value": 5}, "itemType": {"value": 8}, "active": {"value": 1}, )"
                   R"("notification": {"value": false})"));
    ITrackplanObject* plug = manager.objectstorage.objects->find(201, norvane::parameter::FIND_CRITERIA_ID);
    ASSERT_NE(plug, nullptr);
    ASSERT_TRUE(plug->getPar("notification")->getP("value")->asBool());
    sent();

    // The base manager cleared the flag at the save and reported it, then
    // took the flag set here, which crossed that report, and reported it too.
    bool baseValue = true;
    std::vector<std::string> inFlight = {report(R"("notification": {"value": false}, "name": {"value": "B1"})"),
                                         report(R"("notification": {"value": true})")};
    int reports = 0;
    for (; !inFlight.empty() && reports < 20; ++reports) {
        deliver(MANAGER_TYPE_BASE, CMD_TYPE_SET, OBJECT_TYPE_PLUG, CONTAINER_TYPE_SINGLE, inFlight.front());
        inFlight.erase(inFlight.begin());
        for (const Json::Value& message : peers.received()) {
            if (message["to"].asInt() != MANAGER_TYPE_BASE) {
                continue;
            }
            const Json::Value& parameters = message["command"]["content"]["parameter"];
            EXPECT_FALSE(parameters.isMember("name")) << message;
            const Json::Value flag = parameters["notification"]["value"];
            if (flag.isBool() && flag.asBool() != baseValue) {
                baseValue = flag.asBool();
                inFlight.push_back(report(std::string(R"("notification": {"value": )") +
                                          (baseValue ? "true" : "false") + "}"));
            }
        }
    }
    EXPECT_TRUE(inFlight.empty()) << reports << " reports";
    EXPECT_EQ(plug->getPar("notification")->getP("value")->asBool(), baseValue);
    EXPECT_STREQ(plug->getPar("name")->getP("value")->asChar(), "B1");
}

// What the plan manager changes itself on a plug the base manager reported
// goes back to it, without the values reported.
TEST_F(TrackplanManagerTest, WhatThePlanManagerChangesOnAReportedPlugGoesBackWithoutTheReport)
{
    upToTheBuild();
    cataloguesDelivered();
    turns(204);
    reportPlug(202, R"("subtype": {"value": 0}, "itemType": {"value": 8}, "active": {"value": 1})");
    peers.received();
    reportPlug(202, R"("connectedItem": {"value": 7}, "name": {"value": "P"})");
    std::vector<Json::Value> toBase;
    for (const Json::Value& message : peers.received()) {
        if (message["to"].asInt() == MANAGER_TYPE_BASE) {
            toBase.push_back(message["command"]["content"]["parameter"]);
        }
    }
    ASSERT_EQ(toBase.size(), 1u);
    EXPECT_EQ(toBase[0]["connectedItem"]["value"].asInt(), 0) << toBase[0];
    EXPECT_FALSE(toBase[0].isMember("name")) << toBase[0];
}

// The base manager shows its plug reports to the browsers itself. Shown
// again from here, a report carrying the old name would reach the web
// manager after the base manager's report of a rename and undo it.
TEST_F(TrackplanManagerTest, APlugTheBaseManagerReportedIsNotShownAgainFromHere)
{
    newBridgeReported(204);
    peers.received();
    // Made a power supply, its flag cleared and its old name in full: the
    // browser's rename follows from the base manager on its own.
    reportPlug(204, R"("subtype": {"value": 5}, "notification": {"value": false}, "name": {"value": "BRIDGE-DEV"})");
    for (const Json::Value& message : peers.received()) {
        EXPECT_NE(message["to"].asInt(), MANAGER_TYPE_WEB) << message;
        EXPECT_FALSE(message["command"]["content"]["parameter"].isMember("name")) << message;
    }
    EXPECT_STREQ(manager.objectstorage.objects->find(204, norvane::parameter::FIND_CRITERIA_ID)
                     ->getPar("name")->getP("value")->asChar(),
                 "BRIDGE-DEV");
}

// A new bridge's dialog is opened here; before that reaches the base
// manager, its report of the bridge made a power supply comes with the flag
// it has kept, cleared. The dialog stays open: the flag goes to the base
// manager, which shows it to the browsers itself, and nothing of the report
// is shown again from here.
TEST_F(TrackplanManagerTest, ADialogOpenedHereOutlivesAReportThatCrossedIt)
{
    newBridgeReported(205);
    ITrackplanObject* plug = manager.objectstorage.objects->find(205, norvane::parameter::FIND_CRITERIA_ID);
    ASSERT_NE(plug, nullptr);
    ASSERT_TRUE(plug->getPar("notification")->getP("value")->asBool());
    for (const Json::Value& message : peers.received()) {
        ASSERT_FALSE(message["to"].asInt() == MANAGER_TYPE_BASE &&
                     message["command"]["content"]["parameter"].isMember("notification"))
            << "the flag left before the report: " << message;
    }

    reportPlug(205, R"("subtype": {"value": 5}, "notification": {"value": false}, "name": {"value": "BRIDGE-DEV"})");
    std::vector<Json::Value> toBase;
    for (const Json::Value& message : peers.received()) {
        EXPECT_NE(message["to"].asInt(), MANAGER_TYPE_WEB) << message;
        if (message["to"].asInt() == MANAGER_TYPE_BASE) {
            toBase.push_back(message["command"]["content"]["parameter"]);
        }
    }
    EXPECT_TRUE(plug->getPar("notification")->getP("value")->asBool());
    ASSERT_EQ(toBase.size(), 1u);
    EXPECT_TRUE(toBase[0]["notification"]["value"].asBool()) << toBase[0];
    EXPECT_FALSE(toBase[0].isMember("name")) << toBase[0];

    // The base manager takes it and reports it: settled, nothing goes back.
    reportPlug(205, R"("notification": {"value": true})");
    turns(60);
    for (const Json::Value& message : peers.received()) {
        EXPECT_FALSE(message["to"].asInt() == MANAGER_TYPE_BASE &&
                     message["command"]["content"]["parameter"].isMember("notification"))
            << message;
    }
    EXPECT_TRUE(plug->getPar("notification")->getP("value")->asBool());
}

TEST_F(TrackplanManagerTest, HeldBackObjectsAreShownOnceAndHandledWhenTheCataloguesAskedForAgainAreIn)
{
    norvane::testsupport::InstalledClock clock(1000, 0);
    upToTheBuild({1, 3});
    sent();
    for (int id = 201; id <= 210; ++id) {
        peers.send(MANAGER_TYPE_DATABASE, MANAGER_TYPE_PLAN, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
                   R"({"id": )" + std::to_string(id) + R"(, "type": 1, "parameter": {"name": {"value": "W"}}})");
    }
    turns(1);
    const std::vector<std::vector<int>> shown(10, {MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT});
    std::vector<std::vector<int>> asked = {{MANAGER_TYPE_DATABASE, CMD_TYPE_GET, 2},
                                           {MANAGER_TYPE_DATABASE, CMD_TYPE_GET, 4}};
    std::vector<Json::Value> messages = peers.received();
    ASSERT_EQ(messages.size(), 13u);
    std::vector<std::vector<int>> kinds;
    for (const Json::Value& message : messages) {
        kinds.push_back({message["to"].asInt(), message["command"]["type"].asInt(), message["command"]["subject"].asInt()});
    }
    std::vector<std::vector<int>> expected = shown;
    expected.insert(expected.end(), asked.begin(), asked.end());
    expected.push_back({MANAGER_TYPE_WEB, CMD_TYPE_NOTIFICATION, WEB_NOTIFICATION_TYPE_INFO});
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(messages.back()["command"]["content"]["type"].asInt(), 11000014);
    EXPECT_EQ(messages.back()["command"]["content"]["value"].asString(), "Datenbank konnte nicht gelesen werden: 2, 4");

    // Nothing is sent again until the retry.
    turns(100);
    EXPECT_TRUE(sent().empty());
    clock.advance(10, 0);
    turns(1);
    expected = asked;
    expected.push_back({MANAGER_TYPE_WEB, CMD_TYPE_NOTIFICATION, WEB_NOTIFICATION_TYPE_INFO});
    EXPECT_EQ(sent(), expected);

    // Once all are in, each is handled in full, and shown as such.
    for (int type : {2, 4}) {
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, type, CONTAINER_TYPE_CATALOGUE,
                "{\"type\": " + std::to_string(type) + "}");
    }
    EXPECT_EQ(sent(), shown);
    EXPECT_NE(dynamic_cast<TurnoutView*>(stored(201, OBJECT_TYPE_TURNOUT))->viewObjectModel(), nullptr);
    turns(300);
    EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
}

namespace {

// The directional validity of every signal model of the built plan, by the
// micro element's id.
std::map<long, int> signalValidities(TrackplanManager& manager)
{
    std::map<long, int> found;
    for (ITrackplanObject* object : manager.objectstorage.objects->elements) {
        MicroElementView* micro = dynamic_cast<MicroElementView*>(object);
        if (micro != nullptr && micro->viewObjectModel() != nullptr &&
            micro->viewObjectModel()->type() == trackplan::MICRO_ELEMENT_SIGNAL) {
            found[idOf(micro)] = micro->viewObjectModel()->directionalValidity();
        }
    }
    return found;
}

} // namespace

TEST_F(TrackplanManagerTest, WithSwissSignalsEverySignalIsInvertedOncePerBuild)
{
    std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::signalledOvals(1, 3);
    runningWith(*layout);
    // The setting arrives as the database has it; its changes start builds.
    signalSystemSet(0);
    const std::map<long, int> german = signalValidities(manager);
    ASSERT_FALSE(german.empty());
    std::map<long, int> inverted;
    for (const std::pair<const long, int>& signal : german) {
        ASSERT_TRUE(signal.second == trackplan::TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS ||
                    signal.second == trackplan::TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS);
        inverted[signal.first] = signal.second == trackplan::TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS
                                     ? trackplan::TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS
                                     : trackplan::TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS;
    }
    signalSystemSet(1);
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    EXPECT_EQ(signalValidities(manager), inverted);
    // Each build starts from the views again.
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF,
            R"({"actionID": )" + std::to_string(INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED) + "}");
    turns(204);
    EXPECT_EQ(signalValidities(manager), inverted);
    signalSystemSet(0);
    turns(204);
    EXPECT_EQ(signalValidities(manager), german);
}

TEST_F(TrackplanManagerTest, OnlyAPureDigitalLayoutPutsATrainSetOnItsBlockBackOnIt)
{
    std::unique_ptr<ReferenceLayout> oval = ReferenceLayout::oval();
    runningWith(*oval);
    std::unique_ptr<TRuvoObjectContainer<ITrackplanObject*>> blocks(
        manager.objectstorage.objects->get(OBJECT_TYPE_BLOCK, CONTAINER_TYPE_ALL));
    ASSERT_GE(blocks->elements.size(), 2u);
    BlockView* block = dynamic_cast<BlockView*>(blocks->elements.front());
    ASSERT_NE(block->viewObjectModel(), nullptr);
    const long blockId = idOf(block);
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
            R"({"id": 31, "type": 11, "parameter": {"isSet": {"value": 1}, "segmentID": {"value": )" +
                std::to_string(block->viewObjectModel()->getSegmentId()) + R"(}, "lastBlockLocalID": {"value": )" +
                std::to_string(block->viewObjectModel()->getLocalId()) + "}}}");
    const auto itemsAfterABuild = [&](bool pureDigital) {
        Settings::getInstance()->setPureDigital(pureDigital);
        deliver(MANAGER_TYPE_WEB, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF,
                R"({"actionID": )" + std::to_string(INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED) + "}");
        turns(204);
        EXPECT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
        std::map<long, long> items;
        std::unique_ptr<TRuvoObjectContainer<ITrackplanObject*>> built(
            manager.objectstorage.objects->get(OBJECT_TYPE_BLOCK, CONTAINER_TYPE_ALL));
        for (ITrackplanObject* object : built->elements) {
            const long item = object->getPar("itemID")->getP("value")->ReqAsLong();
            if (item != 0) {
                items[idOf(object)] = item;
            }
        }
        return items;
    };
    EXPECT_TRUE(itemsAfterABuild(false).empty());
    EXPECT_EQ(itemsAfterABuild(true), (std::map<long, long>{{blockId, 31}}));
    Settings::getInstance()->setPureDigital(false);
}

// The web manager handed a rename over before it ended, and the
// communication manager passed it on ahead of the plan manager's stop mark:
// it waits in the inbox when the plan manager is asked to stop, and is still
// taken and handed on to the database manager.
TEST_F(TrackplanManagerTest, AtAStopEveryChangeAheadOfTheStopMarkReachesTheDatabaseManager)
{
    runningEmpty();
    deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
            R"({"id": 31, "type": 11, "parameter": {"name": {"value": "Zug"}}})");
    peers.received();

    peers.send(MANAGER_TYPE_WEB, MANAGER_TYPE_PLAN, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
               R"({"id": 31, "type": 11, "parameter": {"name": {"value": "Zug Nord"}}})");
    peers.send(MANAGER_TYPE_PLAN, MANAGER_TYPE_PLAN, CMD_TYPE_NDEF, 0, CONTAINER_TYPE_NDEF);
    // The stop's time runs out only by the manager's own count of looks.
    norvane::testsupport::InstalledClock standing(1000, 0);
    StopRequest::request(SIGTERM);
    capturedOutput([&] { manager.run(); });
    StopRequest::reset();

    std::vector<std::string> stored;
    for (const Json::Value& message : peers.received()) {
        if (message["to"] == MANAGER_TYPE_DATABASE && message["command"]["type"] == CMD_TYPE_SET) {
            stored.push_back(message["command"]["content"]["parameter"]["name"]["value"].asString());
        }
    }
    EXPECT_EQ(stored, std::vector<std::string>{"Zug Nord"});
}
