#ifndef NORVANE_RAILROAD_TESTS_DATABASEMANAGERRIG_H
#define NORVANE_RAILROAD_TESTS_DATABASEMANAGERRIG_H

#include <json/json.h>

#include <string>
#include <vector>

#include "railroad/manager/database/DatabaseManager.h"
#include "railroad/tests/TestManager.h"
#include "testsupport/InstantDelay.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

// The database manager, one loop turn at a time.
class TurnedDatabaseManager : public DatabaseManager {
public:
    explicit TurnedDatabaseManager(hardware::Brain* brain) : DatabaseManager(brain) {}
    void turn() { loopTurn_(); }
};

// The database manager in the test process with the managers around it,
// its sleeps counted on the test's clock instead of slept.
class DatabaseManagerRig {
public:
    explicit DatabaseManagerRig(hardware::Brain* brain)
        : sleeps(), delay([this](long us) { sleeps.push_back(us / 1000); }), peers("db"), manager(brain)
    {
    }

    // Beside another manager under test, whose peers read what is sent.
    DatabaseManagerRig(hardware::Brain* brain, Peers& first)
        : sleeps(), delay([this](long us) { sleeps.push_back(us / 1000); }), peers("db", first), manager(brain)
    {
    }

    // Turns until the start-up read is done and READY is sent; false when
    // it is not within `turns`.
    bool startUp(int turns = 10)
    {
        for (int i = 0; i < turns && manager.state() != DB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER; ++i) {
            manager.turn();
        }
        return manager.state() == DB_MANAGER_STATE_WAIT_FOR_TRACKPLANMANAGER;
    }

    // Delivers one command from `sender` and lets the manager handle it.
    void deliver(uint8_t sender, command_type_t type, int subject, container_type_t selector,
                 const std::string& content = "null")
    {
        peers.send(sender, MANAGER_TYPE_DATABASE, type, subject, selector, content);
        manager.turn();
    }

    void deliver(uint8_t sender, command_type_t type, int subject, container_type_t selector,
                 const Json::Value& content)
    {
        deliver(sender, type, subject, selector, Json::FastWriter().write(content));
    }

    IDatabaseObject* object(long id, int type) { return manager.objectstorage.objects->findObject(id, type); }

    // The commands sent so far of one command type, each as {"to", "from",
    // "command"}; the others are dropped.
    std::vector<Json::Value> sent(command_type_t type)
    {
        std::vector<Json::Value> found;
        for (const Json::Value& message : peers.received()) {
            if (message["command"]["type"].asInt() == type) {
                found.push_back(message);
            }
        }
        return found;
    }

    // Sleeps asked for, in milliseconds, in their order.
    std::vector<long> sleeps;
    testsupport::InstantDelay delay;
    Peers peers;
    TurnedDatabaseManager manager;
};

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
