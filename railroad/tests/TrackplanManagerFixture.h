#ifndef NORVANE_RAILROAD_TESTS_TRACKPLANMANAGERFIXTURE_H
#define NORVANE_RAILROAD_TESTS_TRACKPLANMANAGERFIXTURE_H

#include <gtest/gtest.h>

#include <json/json.h>

#include <string>
#include <vector>

#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/tests/LayoutViews.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/TestManager.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TickingClock.h"
#include "tools/ClockSource.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

using parameter::CONTAINER_TYPE_ALL;
using parameter::CONTAINER_TYPE_CATALOGUE;
using parameter::CONTAINER_TYPE_NDEF;
using parameter::CONTAINER_TYPE_SINGLE;

// The plan manager in the test process, turned by the test, over its real
// queues; the peers stand for every other manager.
class TurnedTrackplanManager : public TrackplanManager {
public:
    explicit TurnedTrackplanManager(hardware::Brain* brain) : TrackplanManager(brain) {}
    void turn() { loopTurn_(); }
    using TrackplanManager::processNew_;
    using TrackplanManager::processTrackplan_;
    using TrackplanManager::trackerController_;
    using TrackplanManager::trackplan_;
};

class TrackplanManagerTest : public ::testing::Test {
protected:
    // `boardConfig`: further configuration lines of the board.
    explicit TrackplanManagerTest(const std::string& boardConfig = "")
        : board(boardConfig), delay([this](long us) { sleeps.push_back(us); }), peers("plan"), manager(board.brain())
    {
    }

    void TearDown() override { Settings::getInstance()->setSignalSystem(norvane::SIGNAL_SYSTEM_GERMAN); }

    void deliver(uint8_t sender, command_type_t type, int subject, container_type_t selector,
                 const std::string& content = "null")
    {
        peers.send(sender, MANAGER_TYPE_PLAN, type, subject, selector, content);
        manager.turn();
    }

    void turns(int count)
    {
        for (int i = 0; i < count; ++i) {
            manager.turn();
        }
    }

    // Receiver, command type and subject of every message sent since the last call.
    std::vector<std::vector<int>> sent()
    {
        std::vector<std::vector<int>> messages;
        for (const Json::Value& message : peers.received()) {
            messages.push_back({message["to"].asInt(), message["command"]["type"].asInt(),
                                message["command"]["subject"].asInt()});
        }
        return messages;
    }

    // Through the handshake into INIT_TRACKPLAN, every request answered;
    // of the catalogues, those of `catalogues` arrive.
    void upToTheBuild(const std::vector<int>& catalogues = {1, 2, 3, 4})
    {
        turns(1);
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
        for (int type : catalogues) {
            deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, type, CONTAINER_TYPE_CATALOGUE,
                    "{\"type\": " + std::to_string(type) + "}");
        }
        for (int type = 1; type <= 4; ++type) {
            deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, type, CONTAINER_TYPE_CATALOGUE);
        }
        turns(1);
        for (int type : {8, 19, 1, 3, 16, 4, 15, 5, 6, 12, 11}) {
            deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, type, CONTAINER_TYPE_ALL);
        }
        turns(1);
        deliver(MANAGER_TYPE_BASE, CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
        deliver(MANAGER_TYPE_BASE, CMD_TYPE_FINISHED, OBJECT_TYPE_PLUG, CONTAINER_TYPE_ALL);
    }

    void cataloguesDelivered()
    {
        for (int type = 1; type <= 4; ++type) {
            deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, type, CONTAINER_TYPE_CATALOGUE,
                    "{\"type\": " + std::to_string(type) + "}");
        }
    }

    // A plug report of the base manager with these parameters (JSON members).
    void reportPlug(int id, const std::string& parameters)
    {
        deliver(MANAGER_TYPE_BASE, CMD_TYPE_SET, OBJECT_TYPE_PLUG, CONTAINER_TYPE_SINGLE,
                R"({"id": )" + std::to_string(id) + R"(, "type": 17, "parameter": {)" + parameters + "}}");
    }

    // In the run state, a new bridge the base manager reports: no plug type
    // yet, switched on, under its default name.
    void newBridgeReported(int id)
    {
        upToTheBuild();
        cataloguesDelivered();
        turns(204);
        reportPlug(id, R"("subtype": {"value": 0}, "itemType": {"value": 8}, "active": {"value": 1}, )"
                       R"("name": {"value": "BRIDGE-DEV"})");
    }

    void deliverForm(uint8_t sender, command_type_t type, int subject, container_type_t selector,
                     const Json::Value& content)
    {
        CCommand command(type, static_cast<command_subject_t>(subject), selector);
        *command.content() = content;
        peers.send(sender, MANAGER_TYPE_PLAN, &command);
        manager.turn();
    }

    // The track and micro elements of the layout as the database manager
    // sends them; the views' ids are the layout's.
    void layoutDelivered(trackplan::testsupport::ReferenceLayout& layout)
    {
        ATrackplan scratch;
        testviews::LayoutViews views(layout, scratch);
        for (const auto& element : views.elements) {
            Json::Value form;
            element->ruvoize(form, RUVOIZE_FULL);
            deliverForm(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRACKPLANELEMENT, CONTAINER_TYPE_SINGLE,
                        form);
        }
        for (const auto& micro : views.microElements) {
            Json::Value form;
            micro->ruvoize(form, RUVOIZE_FULL);
            deliverForm(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRACKPLANMICROELEMENT,
                        CONTAINER_TYPE_SINGLE, form);
        }
    }

    // The element geometries, without which no plan can be analysed.
    void trackElementCatalogueDelivered()
    {
        TrackElementCatalogue catalogue;
        testviews::fillWithStandardRows(catalogue);
        Json::Value form;
        catalogue.ruvoize(form, RUVOIZE_FULL);
        deliverForm(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, CATALOGUE_TYPE_TRACKPLANELEMENTTYPES,
                    CONTAINER_TYPE_CATALOGUE, form);
    }

    // Through the handshake into RUN, with an empty plan.
    void runningEmpty()
    {
        upToTheBuild();
        cataloguesDelivered();
        turns(204);
        ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
        sent();
    }

    // Through the handshake and the build of the layout into RUN.
    void runningWith(trackplan::testsupport::ReferenceLayout& layout)
    {
        upToTheBuild();
        cataloguesDelivered();
        trackElementCatalogueDelivered();
        layoutDelivered(layout);
        turns(204);
        ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    }

    // Everything sent since the last call; what the manager sent to itself
    // went round through its inbox, as the communication manager returns it,
    // and what that caused is in the list too.
    std::vector<Json::Value> loopedBack()
    {
        std::vector<Json::Value> all;
        for (std::vector<Json::Value> round = peers.received(); !round.empty(); round = peers.received()) {
            for (const Json::Value& message : round) {
                all.push_back(message);
                if (message["to"].asInt() != MANAGER_TYPE_PLAN) {
                    continue;
                }
                const Json::Value& command = message["command"];
                deliverForm(MANAGER_TYPE_PLAN, static_cast<command_type_t>(command["type"].asInt()),
                            command["subject"].asInt(), static_cast<container_type_t>(command["selector"].asInt()),
                            command["content"]);
            }
        }
        return all;
    }

    ITrackplanObject* stored(long id, int type) { return manager.objectstorage.objects->findObject(id, type); }

    void signalSystemSet(int value)
    {
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, OBJECT_TYPE_SETTINGS, CONTAINER_TYPE_SINGLE,
                R"({"id": 41, "type": 19, "parameter": {"settingSubtype": {"value": 13}, "intValue": {"value": )" +
                    std::to_string(value) + "}}}");
    }

    ManagerBoard board;
    std::vector<long> sleeps;
    testsupport::InstantDelay delay;
    Peers peers;
    TurnedTrackplanManager manager;
};

// The process clock for the trains: moved by whole turns, and on at every
// reading as the real clock is; it outlives the manager and its trains.
struct DrivingClocks {
    ~DrivingClocks() { tools::ClockSource::getInstance()->replace(nullptr); }
    testsupport::ManualClock turnClock{100, 0};
    testsupport::TickingClock clock{turnClock};
};

// The plan manager with trains that move: every driven turn is 10 ms.
class TrackplanManagerDrivingTest : private DrivingClocks, public TrackplanManagerTest {
protected:
    // In place of the board rig's clock, which only its delays move.
    TrackplanManagerDrivingTest() { tools::ClockSource::getInstance()->replace(&clock); }

    void driven(int count)
    {
        for (int i = 0; i < count; ++i) {
            turnClock.advanceMicroseconds(10000u);
            manager.turn();
        }
    }
};

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
