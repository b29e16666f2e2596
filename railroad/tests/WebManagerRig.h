#ifndef NORVANE_RAILROAD_TESTS_WEBMANAGERRIG_H
#define NORVANE_RAILROAD_TESTS_WEBMANAGERRIG_H

#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "railroad/manager/web/WebManager.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/TestManager.h"
#include "system/interfaces/websocket/CWebsocket.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ParsedJson.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WebsocketTestClient.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

// The web manager one loop turn at a time, with what the tests look at.
class TurnedWebManager : public WebManager {
public:
    explicit TurnedWebManager(hardware::Brain* brain) : WebManager(brain) {}

    void turn() { loopTurn_(); }

    using WebManager::appendTrainsToBlock__;
    using WebManager::checkTrainPlaceOnBlockByUser__;
    using WebManager::connectLocsAndTrains__;
    using WebManager::cvEditor__;
    using WebManager::emergencyStop__;
    using WebManager::getObjectType__;
    using WebManager::getParameterValueAsInt__;
    using WebManager::hasParameterWantedValue__;
    using WebManager::measurementAdded__;
    using WebManager::openNotifications__;
    using WebManager::processObjectNotifications__;
    using WebManager::processWebRequestSettings__;
    using WebManager::processWebRequestWifiSetting__;
    using WebManager::runSubtasks_;
    using WebManager::sendCloseNotification__;
    using WebManager::sendNotification__;
    using WebManager::sendNotificationMsgTextString__;
    using WebManager::sessions__;
    using WebManager::state__;
    using WebManager::somethingChangedOnTrackplan__;
    using WebManager::subtasks_;
    using WebManager::systemCommands__;
    using WebManager::tempBuf__;
    using WebManager::unviewTrainMembers__;
    using WebManager::updateView__;
    using WebManager::websocket__;
    using WebManager::disconnectLayerTransition__;
    using WebManager::digitalConnectUseSingleOrGroupAddress__;
    using WebManager::renewDigitalParameterTextField__;
    using WebManager::askToRemoveTrainsFromNotification__;
    using WebManager::generateNewItem__;
    using WebManager::plugViewer__;
    using WebManager::SESSION_LIFETIME_US;
};

// One web manager in the test's process on a board, port, clock and
// restart command of its own; the other managers are played through its
// queues, the browsers by websocket clients. Every wait of the web manager
// moves the test clock instead of sleeping; the restart command records
// each run in the file "restarts".
class WebManagerRig {
public:
    // Port 0: the server listens on one the system picks, see servedPort().
    explicit WebManagerRig(const std::string& extraConfig = "", int websocketPort = 0)
        : scripts(),
          board("websocket_port = " + std::to_string(websocketPort) + "\nrestart_command = " +
                scripts.script("restart.sh", "echo restart >> " + scripts.file("restarts") + "\n") + "\n" +
                extraConfig),
          clock(1000, 0), delay([this](long microseconds) {
              slept += microseconds;
              clock.advanceMicroseconds(static_cast<uint64_t>(microseconds));
          }),
          peers("web"), web(new TurnedWebManager(board.brain()))
    {
    }

    ~WebManagerRig()
    {
        browsers.clear();
        web.reset();
    }

    // Turns the web manager, each turn followed by a look of every browser.
    void turn(int turns = 1)
    {
        for (int i = 0; i < turns; ++i) {
            web->turn();
            pollBrowsers();
        }
    }

    void pollBrowsers()
    {
        for (std::unique_ptr<testsupport::WebsocketTestClient>& browser : browsers) {
            browser->poll();
        }
    }

    // Turns until the condition holds; false when it does not in many turns.
    bool turnUntil(const std::function<bool()>& done)
    {
        for (int round = 0; round < 4000; ++round) {
            turn();
            if (done()) {
                return true;
            }
            usleep(200);
        }
        return false;
    }

    // A command from another manager, handled in the next turn.
    void deliver(manager_type_t sender, command_type_t type, int subject, parameter::container_type_t selector,
                 const std::string& content = "null")
    {
        peers.send(static_cast<uint8_t>(sender), MANAGER_TYPE_WEB, type, subject, selector, content);
        turn();
    }

    // An object as its responsible manager sends it.
    void set(manager_type_t sender, int type, int id, const std::string& parameters)
    {
        deliver(sender, CMD_TYPE_SET, type, parameter::CONTAINER_TYPE_SINGLE,
                "{\"id\": " + std::to_string(id) + ", \"type\": " + std::to_string(type) +
                    ", \"parameter\": " + parameters + "}");
    }

    void ready(manager_type_t sender) { deliver(sender, CMD_TYPE_READY, 0, parameter::CONTAINER_TYPE_NDEF); }

    void finished(manager_type_t sender, int subject, parameter::container_type_t selector)
    {
        deliver(sender, CMD_TYPE_FINISHED, subject, selector);
    }

    // From power-on to the wait for the plan manager.
    void untilPlanManager()
    {
        turn(2);
        ready(MANAGER_TYPE_DATABASE);
        for (int catalogue : {1, 2, 3, 4, 6}) {
            finished(MANAGER_TYPE_DATABASE, catalogue, parameter::CONTAINER_TYPE_CATALOGUE);
        }
        turn();
        ASSERT_EQ(web->state__, WEB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER);
    }

    // From the wait for the plan manager to the run state.
    void fromPlanManager()
    {
        ready(MANAGER_TYPE_PLAN);
        turn();
        finished(MANAGER_TYPE_PLAN, OBJECT_TYPE_TRAIN, parameter::CONTAINER_TYPE_ALL);
        turn(2);
        ASSERT_EQ(web->state__, WEB_MANAGER_STATE_RUN);
    }

    void startUp()
    {
        untilPlanManager();
        fromPlanManager();
    }

    // The port the web manager's server listens on; 0 while it is closed.
    int servedPort() const { return web->websocket__ != nullptr ? web->websocket__->port() : 0; }

    // A browser that is connected and served.
    testsupport::WebsocketTestClient& connect()
    {
        browsers.emplace_back(new testsupport::WebsocketTestClient());
        testsupport::WebsocketTestClient& browser = *browsers.back();
        EXPECT_TRUE(browser.connect(servedPort(), interfaces::CWebsocket::PROTOCOL_NAME));
        EXPECT_TRUE(turnUntil([&] { return browser.upgraded(); }));
        return browser;
    }

    // A browser that has its initial state.
    testsupport::WebsocketTestClient& connectServed()
    {
        testsupport::WebsocketTestClient& browser = connect();
        EXPECT_TRUE(turnUntil([&] { return !browser.texts().empty(); }));
        return browser;
    }

    // The frames a browser got from the index on, parsed.
    static std::vector<Json::Value> frames(const testsupport::WebsocketTestClient& browser, size_t from = 0)
    {
        std::vector<Json::Value> parsed;
        for (size_t i = from; i < browser.texts().size(); ++i) {
            parsed.push_back(testsupport::parsedJson(browser.texts()[i]));
        }
        return parsed;
    }

    IWebObject* object(long id, int type) { return web->objectstorage.objects->findObject(id, type); }

    int restarts() const
    {
        std::string runs = scripts.read("restarts");
        return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
    }

    testsupport::TempFolder scripts;
    ManagerBoard board;
    testsupport::InstalledClock clock;
    long slept = 0;
    testsupport::InstantDelay delay;
    Peers peers;
    std::unique_ptr<TurnedWebManager> web;
    std::vector<std::unique_ptr<testsupport::WebsocketTestClient>> browsers;
};

// What every initial state holds besides the objects: the removals before
// them, the plan, settings and CV editor pages after them.
const std::vector<std::string> INITIAL_REMOVALS = {
    R"({"target": "items", "type": "signal", "action": "remove"})",
    R"({"target": "items", "type": "turnout", "action": "remove"})",
    R"({"target": "items", "type": "accessory", "action": "remove"})",
    R"({"target": "items", "action": "remove"})",
    R"({"target": "system", "action": "remove"})",
    R"({"target": "notifications", "action": "remove"})",
    R"({"target": "plans", "action": "remove"})",
};

const std::vector<std::string> INITIAL_PAGES = {
    R"({"id": 65, "target": "plans", "parameter": {"editMode": false}})",
    R"({"target": "system", "id": "sysGeneral", "type": "basic", "parameter": {"Restart": {"value": "0",
        "values": {"0": "Nein", "1": "Ja"}, "setup": {"type": "select", "group": 1, "live": false}}}})",
    R"({"target": "system", "id": "s10", "type": "info", "parameter": {"version": {"value": 1,
        "setup": {"type": "select", "group": 1}}}})",
    R"({"target": "system", "id": "s1", "type": "network", "parameter": {"showWifiPassword": {"value": "0",
        "values": {"0": "Nein", "1": "Ja"}, "setup": {"type": "select", "group": 0, "live": true, "index": 56}}}})",
    R"({"target": "system", "id": "s2", "type": "security", "parameter": {"showPin": {"value": "0",
        "values": {"0": "Nein", "1": "Ja"}, "setup": {"type": "select", "group": 0, "live": true, "index": 11}}}})",
    R"({"target": "system", "id": "s5", "type": "shutdown", "parameter": {"shutdown": {"value": "0",
        "values": {"0": "Nein", "1": "Ja"}, "setup": {"type": "select", "group": 1, "live": false, "index": 1}}}})",
};

// Checks an initial state made of the fixed parts around `objects` views
// with these ids, and ending with notifications of these ids.
inline void expectInitialState(const Json::Value& state, const std::vector<int>& objects,
                               const std::vector<int>& notifications)
{
    ASSERT_TRUE(state.isArray());
    ASSERT_EQ(state.size(), INITIAL_REMOVALS.size() + objects.size() + INITIAL_PAGES.size() + 1 + notifications.size());
    Json::ArrayIndex at = 0;
    for (const std::string& removal : INITIAL_REMOVALS) {
        EXPECT_EQ(state[at++], testsupport::parsedJson(removal));
    }
    for (int id : objects) {
        EXPECT_EQ(state[at++]["id"], id);
    }
    for (const std::string& page : INITIAL_PAGES) {
        EXPECT_EQ(state[at++], testsupport::parsedJson(page));
    }
    EXPECT_EQ(state[at]["id"], "s11");
    EXPECT_EQ(state[at++]["type"], "cvEditor");
    for (int id : notifications) {
        EXPECT_EQ(state[at]["target"], "notifications");
        EXPECT_EQ(state[at++]["id"], id);
    }
}

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
