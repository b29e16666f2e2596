// The base manager in a process of its own on a simulated chain, with the
// database manager on the test's own database: plugs put into the bricks
// are created, read from their EEPROMs and stored with their master data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "db/CDatabase.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/CManagerFactory.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/tests/CommunicationParts.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/ScriptedManager.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/Child.h"
#include "testsupport/TestDatabase.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using testmanagers::ManagerBoard;
using testmanagers::ScriptedManager;
using testsupport::Child;
using testsupport::TestDatabase;

// Three bricks, each with a plug in its socket; the third plug has no EEPROM.
const char* const CHAIN = R"({"bases": [{"bricks": [
    {"port": 1, "serial": "RB01000000000001", "plug": "PL01000000000001",
     "plugEeprom": {"master": {"itemType": 8, "model": "SAV", "description": "Kontaktgleis"}, "pieceSize": 30}},
    {"port": 2, "serial": "RB01000000000002", "plug": "BX01000000000002",
     "plugEeprom": {"master": {"itemType": 4, "model": "BAV", "description": "Weichenbox"}}},
    {"port": 3, "serial": "RB01000000000003", "plug": "PL01000000000003"}]}]})";

// The columns of one plug row that the test compares. The equality operator lets whole maps of
// plugs be compared at once, so a missing, extra or half-filled row counts as a difference.
struct Stored {
    std::string description;
    int itemType;
    int itemSubtype;
    int subtype;
    bool operator==(const Stored& other) const
    {
        return description == other.description && itemType == other.itemType && itemSubtype == other.itemSubtype &&
               subtype == other.subtype;
    }
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Stored. Without it a failed comparison would show the raw bytes of the struct.
void PrintTo(const Stored& stored, std::ostream* out)
{
    *out << "{\"" << stored.description << "\", " << stored.itemType << ", " << stored.itemSubtype << ", "
         << stored.subtype << "}";
}

class BaseManagerMasterDataProcessTest : public testmanagers::DatabaseBoardTest {
protected:
    void SetUp() override
    {
        DatabaseBoardTest::SetUp();
        // The board's clock and waits are the process's: the old board goes first.
        board_.reset();
        // The reset above cannot be folded into this one: the new board would then be constructed
        // before the old one is deleted, and both would exist for a moment.
        board_.reset(new ManagerBoard(databaseKeys(TestDatabase::socket()), CHAIN));
    }

    // The stored plugs by serial.
    std::map<std::string, Stored> storedPlugs(database::CDatabase& db)
    {
        std::map<std::string, Stored> plugs;
        // A failed query gives an empty map, which the polling test treats like rows that have not
        // arrived yet, so it tries again.
        if (db.getResult("SELECT serialNumber, itemShortDescription, itemType, itemSubtype, subtype FROM v_plugs") !=
            0) {
            return plugs;
        }
        // The loop ends only because getNext() takes the row out of the result and size() shrinks;
        // the unique_ptr then deletes the row.
        while (db.result != nullptr && db.result->size() > 0) {
            std::unique_ptr<database::CDataset> row(db.result->getNext());
            // The pointer found is used unchecked below, so each name asked for must also stand in
            // the select list above.
            auto value = [&](const char* name) { return row->find(name, parameter::FIND_CRITERIA_NAME); };
            plugs[value("serialNumber")->asChar()] =
                Stored{value("itemShortDescription")->asChar(), static_cast<int>(value("itemType")->asInt()),
                       static_cast<int>(value("itemSubtype")->asInt()), static_cast<int>(value("subtype")->asInt())};
        }
        db.clearResult();
        return plugs;
    }
};

// A manager that takes whatever it is sent; the plan manager also tells the
// base manager that it is ready and answers its requests.
std::string listener(manager_type_t type)
{
    ScriptedManager manager(type);
    manager.onMessage = [&](const IMessage& message) {
        std::unique_ptr<ICommand> cmd(message.cmd());
        // Only the plan manager answers, and only a CMD_TYPE_GET: it returns CMD_TYPE_FINISHED
        // with the subject and selector of the request, so the sender can match the two. Other
        // messages are dropped.
        if (type == MANAGER_TYPE_PLAN && cmd->type() == CMD_TYPE_GET) {
            manager.send(static_cast<manager_type_t>(message.sender().type()),
                         CCommand(CMD_TYPE_FINISHED, cmd->subject(), cmd->selector()));
        }
    };
    // Sent once, before the message loop starts, so the base manager hears of the plan manager
    // without having to ask.
    if (type == MANAGER_TYPE_PLAN) {
        manager.send(MANAGER_TYPE_BASE, CCommand(CMD_TYPE_READY, 0, parameter::CONTAINER_TYPE_NDEF));
    }
    // The condition is never true, so the listener does not stop by itself after some number of
    // messages.
    return manager.runUntil([] { return false; });
}

TEST_F(BaseManagerMasterDataProcessTest, EveryPlugWithAnEepromIsStoredWithItsMasterDataAndPlugType)
{
    hardware::Brain* brain = board_->brain();
    Child plan([](const Child::Link&) { return listener(MANAGER_TYPE_PLAN); });
    Child web([](const Child::Link&) { return listener(MANAGER_TYPE_WEB); });
    Child train([](const Child::Link&) { return listener(MANAGER_TYPE_TRAIN); });
    Child database([brain](const Child::Link&) {
        CManagerFactory factory;
        std::unique_ptr<IManager> manager(factory.getInstance(MANAGER_TYPE_DATABASE, brain));
        manager->run();
        return std::string("the manager loop ended");
    });
    ManagerBoard* board = board_.get();
    // The plugs go in within the base manager's own process and before its first turn, so they are
    // already in their sockets when it detects the bricks.
    Child base([brain, board](const Child::Link&) {
        // The bricks report their plugs once the manager has found them.
        for (const std::shared_ptr<simulation::CChainBrick>& brick : board->chain().bricks()) {
            brick->plugIn(0, brick->description().plugSerial);
        }
        BaseManager manager(brain);
        BaseManagerAccess access(manager);
        for (;;) {
            access.turn();
        }
        // Never reached, but it gives the lambda its std::string return type; without it the type
        // would be deduced as void.
        return std::string();
    });
    Child com([brain](const Child::Link&) {
        testmanagers::TurnedCommunicationManager manager(brain);
        for (;;) {
            manager.turn();
        }
        return std::string();
    });
    // If a child did not start, the test ends here instead of waiting out the whole patience for
    // rows that cannot come.
    ASSERT_TRUE(plan.started() && web.started() && train.started() && database.started() && base.started() &&
                com.started());

    database::CDatabase db;
    ASSERT_EQ(db.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
    // The models SAV and BAV from the EEPROMs come back as item subtypes. The third plug is
    // expected as a row too, but with an empty description and zeros, although its serial begins
    // with PL like that of the first.
    const std::map<std::string, Stored> expected = {
        {"PL01000000000001", {"Kontaktgleis", trackplan::ITEM_TYPE_BRIDGE, trackplan::ITEM_SUBTYPE_BRIDGE_SAV,
                              trackplan::PLUG_TYPE_SENSOR}},
        {"BX01000000000002",
         {"Weichenbox", trackplan::ITEM_TYPE_BOX, trackplan::ITEM_SUBTYPE_BOX_BAV, trackplan::PLUG_TYPE_BOX}},
        {"PL01000000000003", {"", 0, 0, 0}},
    };
    std::map<std::string, Stored> stored;
    // Reads every 50 ms until all three plugs match, since a row may be there before its master
    // data. Only the sleeps are counted, so slow queries stretch the wait beyond PATIENCE_MS.
    for (int waited = 0; waited < testsupport::PATIENCE_MS && stored != expected; waited += 50) {
        usleep(50000);
        stored = storedPlugs(db);
    }
    // After a timeout this compares the last rows read, so the failure message shows how far the
    // plugs got.
    EXPECT_EQ(stored, expected);
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
