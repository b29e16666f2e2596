// The database manager's start-up against the test's own database: the
// version check, the read of catalogues and objects, READY, and what a
// server that is away, a wrong schema or odd rows make of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/DatabaseManagerRig.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/TempFolder.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::Settings;
using norvane::parameter::CONTAINER_TYPE_ALL;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::TempFolder;
using norvane::testsupport::TestDatabase;

namespace {

// The two rows differ in name and subtype only, 2 for W1 and 1 for W2. Tests compare the objects
// read and the answers sent with these numbers, so a change here has to be made there too.
const char* const TWO_TURNOUTS = "CALL newTurnout(@a, 'W1', 2, 0, 3, 0, 500, 5, 0, 0, 0, 1, 0, 0, 50, 100);\n"
                                 "CALL newTurnout(@b, 'W2', 1, 0, 3, 0, 500, 5, 0, 0, 0, 1, 0, 0, 50, 100);\n";

// The search goes on one character after each hit, so overlapping hits count as well: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Returns the stored objects of one type in the order the storage holds them. The pointers are
// borrowed from the rig's manager, so the rig has to outlive them.
std::vector<IDatabaseObject*> objectsOf(DatabaseManagerRig& rig, int type)
{
    std::vector<IDatabaseObject*> found;
    for (IDatabaseObject* object : rig.manager.objectstorage.objects->elements) {
        if (object->type()->getP("value")->asInt() == type) {
            found.push_back(object);
        }
    }
    return found;
}

// Returns a copy as std::string, so that comparisons look at the text and not at the pointer.
std::string textOf(IDatabaseObject* object, const char* parameter)
{
    return object->getPar(parameter)->getP("value")->asChar();
}

// Builds the whole message as the web manager's peer records it. Comparing complete messages also
// catches a wrong receiver, subject or selector.
Json::Value notification(int id, const std::string& text)
{
    Json::Value message;
    message["to"] = MANAGER_TYPE_WEB;
    message["from"] = MANAGER_TYPE_DATABASE;
    message["command"]["type"] = CMD_TYPE_NOTIFICATION;
    message["command"]["subject"] = WEB_NOTIFICATION_TYPE_INFO;
    message["command"]["selector"] = CONTAINER_TYPE_NDEF;
    message["command"]["content"]["type"] = id;
    message["command"]["content"]["value"] = text;
    return message;
}

// The settings record is a singleton shared by all tests of the process, and start-up writes the
// database's demoEnabled into it. It is put back before and after each test so that none sees the
// value of another.
class DatabaseManagerStartupTest : public DatabaseBoardTest {
protected:
    void SetUp() override
    {
        DatabaseBoardTest::SetUp();
        Settings::getInstance()->setDemoEnabled(false);
    }
    void TearDown() override { Settings::getInstance()->setDemoEnabled(false); }
};

} // namespace

TEST_F(DatabaseManagerStartupTest, ReadsCataloguesAndObjectsThenAnnouncesReadyAndAnswersGet)
{
    // A layer without its own row: its view has no rows for it, which is
    // read at once and never retried.
    ASSERT_EQ(database_.execute(std::string(TWO_TURNOUTS) +
                                "UPDATE settings SET intValue = 1 WHERE name = 'demoEnabled';\n"
                                "INSERT INTO objects (type) VALUES (15);\n"),
              0)
        << database_.error();
    DatabaseManagerRig rig(board_->brain());
    ASSERT_TRUE(rig.startUp());

    // The settings read at start are in the record before READY leaves.
    EXPECT_TRUE(Settings::getInstance()->getDemoEnabled());
    // Reading takes the messages off: the later call returns only what was sent after these four.
    std::vector<Json::Value> readies = rig.peers.received();
    ASSERT_EQ(readies.size(), 4u);
    // The order in which READY goes out is part of the check, with the web manager first.
    const int order[] = {MANAGER_TYPE_WEB, MANAGER_TYPE_PLAN, MANAGER_TYPE_BASE, MANAGER_TYPE_TRAIN};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(readies[i]["to"].asInt(), order[i]);
        EXPECT_EQ(readies[i]["from"].asInt(), MANAGER_TYPE_DATABASE);
        EXPECT_EQ(readies[i]["command"]["type"].asInt(), CMD_TYPE_READY);
    }
    // A start-up without trouble pauses once, for 50 ms. A retried read would show up as further
    // entries.
    EXPECT_EQ(rig.sleeps, (std::vector<long>{50}));

    std::vector<long> catalogues;
    for (IDatabaseObject* catalogue : rig.manager.objectstorage.catalogues->elements) {
        catalogues.push_back(catalogue->id()->getP("value")->asInt());
    }
    EXPECT_EQ(catalogues, (std::vector<long>{1, 2, 3, 4, 5, 6}));
    std::vector<IDatabaseObject*> turnouts = objectsOf(rig, OBJECT_TYPE_TURNOUT);
    ASSERT_EQ(turnouts.size(), 2u);
    EXPECT_EQ(textOf(turnouts[0], "name"), "W1");
    EXPECT_EQ(textOf(turnouts[1], "name"), "W2");
    // Objects filled from the database count as deployed; otherwise they would look like edits
    // still to be sent.
    EXPECT_FALSE(turnouts[0]->undeployed());
    // The layer exists as an object although its view gave no row.
    EXPECT_EQ(objectsOf(rig, OBJECT_TYPE_LAYER).size(), 1u);

    // Waiting for the plan manager, a turn with a request does not pause,
    // an idle one does.
    rig.deliver(MANAGER_TYPE_PLAN, CMD_TYPE_GET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_ALL);
    // Still the one pause of the start-up: the turn that handled the GET added none.
    EXPECT_EQ(rig.sleeps, (std::vector<long>{50}));
    rig.manager.turn();
    EXPECT_EQ(rig.sleeps, (std::vector<long>{50, 10}));
    std::vector<Json::Value> answers = rig.peers.received();
    // One SET for each turnout and the closing FINISHED.
    ASSERT_EQ(answers.size(), 3u);
    // The rows as TWO_TURNOUTS made them.
    const char* const names[] = {"W1", "W2"};
    const int subtypes[] = {2, 1};
    for (size_t i = 0; i < 2; ++i) {
        const Json::Value& set = answers[i];
        EXPECT_EQ(set["to"].asInt(), MANAGER_TYPE_PLAN);
        EXPECT_EQ(set["from"].asInt(), MANAGER_TYPE_DATABASE);
        EXPECT_EQ(set["command"]["type"].asInt(), CMD_TYPE_SET);
        EXPECT_EQ(set["command"]["subject"].asInt(), OBJECT_TYPE_TURNOUT);
        EXPECT_EQ(set["command"]["selector"].asInt(), norvane::parameter::CONTAINER_TYPE_SINGLE);
        const Json::Value& content = set["command"]["content"];
        EXPECT_EQ(content["id"].asInt(), turnouts[i]->id()->getP("value")->asInt());
        EXPECT_EQ(content["type"].asInt(), OBJECT_TYPE_TURNOUT);
        EXPECT_EQ(content["parameter"]["name"]["value"].asString(), names[i]);
        // The numbers follow the arguments of newTurnout: for W1 the call passes 2, 0, 3, 0, 500,
        // 5, which are subtype, trackType, state, plugID, pulseDuration and poles.
        const std::pair<const char*, int> values[] = {
            {"subtype", subtypes[i]}, {"trackType", 0},      {"state", 3},        {"plugID", 0},
            {"pulseDuration", 500},   {"poles", 5},          {"invert", 0},       {"digitalProtocol", 0},
            {"digitalSlot", 0},       {"digitalAddress", 1}, {"elementID", 0},    {"ac", 0},
            {"pulsePercentage", 50},  {"pulseFrequency", 100}};
        for (const std::pair<const char*, int>& value : values) {
            EXPECT_EQ(content["parameter"][value.first]["value"].asInt(), value.second) << names[i] << " " << value.first;
        }
    }
    // FINISHED repeats the subject and selector of the GET, so that the asker can tell which
    // request is complete.
    Json::Value finished;
    finished["to"] = MANAGER_TYPE_PLAN;
    finished["from"] = MANAGER_TYPE_DATABASE;
    finished["command"]["type"] = CMD_TYPE_FINISHED;
    finished["command"]["subject"] = OBJECT_TYPE_TURNOUT;
    finished["command"]["selector"] = CONTAINER_TYPE_ALL;
    // The null member is set explicitly, since JsonCpp treats an object with a null member and one
    // without it as different.
    finished["command"]["content"] = Json::Value();
    EXPECT_EQ(answers[2], finished);

    // The plan manager's READY leads to the run state, whose idle turn sleeps 10 ms.
    rig.deliver(MANAGER_TYPE_PLAN, CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
    // The delivery already ran the turn that handled READY. This further turn finds nothing to do
    // and shows the idle pause.
    rig.manager.turn();
    EXPECT_EQ(rig.manager.state(), DB_MANAGER_STATE_RUNNING);
    EXPECT_EQ(rig.sleeps.back(), 10);
}

// Three faults in one database: the view lists each turnout a second time, type 1 has lost its
// entry in elementTables, and one row has type 257. Start-up has to reach READY in spite of them.
TEST_F(DatabaseManagerStartupTest, OddRowsAreSkippedWithALogLineAndTheOtherObjectsFilled)
{
    // Each turnout listed twice, a type above a byte, and no view for turnouts.
    ASSERT_EQ(database_.execute(std::string(TWO_TURNOUTS) +
                                "DELETE FROM elementTables WHERE type = 1;\n"
                                "CREATE OR REPLACE VIEW v_elements AS SELECT id, type FROM objects"
                                " UNION ALL SELECT id, type FROM objects WHERE type = 1"
                                " UNION ALL SELECT 999999, 257;\n"),
              0)
        << database_.error();
    DatabaseManagerRig rig(board_->brain());
    std::string log = capturedOutput([&] { ASSERT_TRUE(rig.startUp()); });

    // One line for each of the two repeated turnouts.
    EXPECT_EQ(occurrences(log, "Object already exists!"), 2u) << log;
    // The missing view is reported once for the type, not once for each turnout.
    EXPECT_EQ(occurrences(log, "No view found"), 1u) << log;
    EXPECT_TRUE(contains(log, "missing factory product! Type: 257")) << log;
    std::vector<IDatabaseObject*> turnouts = objectsOf(rig, OBJECT_TYPE_TURNOUT);
    ASSERT_EQ(turnouts.size(), 2u);
    // Left with their id only: the name is a new turnout's.
    EXPECT_EQ(textOf(turnouts[0], "name"), "Neue Weiche");
    // 257 is 256 + 1, so cut down to a byte it would become type 1, a turnout. No such object may
    // exist.
    EXPECT_EQ(rig.object(999999, 1), nullptr);
    std::vector<std::string> settings;
    for (IDatabaseObject* setting : objectsOf(rig, OBJECT_TYPE_SETTINGS)) {
        settings.push_back(textOf(setting, "name"));
    }
    // A setting with its name filled in shows that the read went on to the other types after the
    // faults.
    EXPECT_NE(std::find(settings.begin(), settings.end(), "demoEnabled"), settings.end());
}

TEST_F(DatabaseManagerStartupTest, WrongSchemaVersionIsReportedEveryTenSecondsWithoutReady)
{
    // Replaces the procedure that reports the schema version, while the tables themselves stay as
    // they were.
    ASSERT_EQ(database_.execute("CREATE OR REPLACE PROCEDURE databaseID(OUT id INT) SET id = 2;\n"), 0)
        << database_.error();
    DatabaseManagerRig rig(board_->brain());
    // Five turns bring three reports, each followed by a pause of 10 s. The manager keeps trying
    // and does not leave the state.
    for (int turn = 0; turn < 5; ++turn) {
        rig.manager.turn();
    }
    EXPECT_EQ(rig.manager.state(), DB_MANAGER_STATE_READ_INITIAL);
    const Json::Value wrong =
        notification(11000014, "Datenbankversion ist ungültig. Wenden Sie sich an den Kundendienst!");
    // The comparison covers all messages sent, so it also proves that no READY went out.
    EXPECT_EQ(rig.peers.received(), (std::vector<Json::Value>{wrong, wrong, wrong}));
    EXPECT_EQ(rig.sleeps, (std::vector<long>{50, 10000, 10000, 10000}));
}

TEST_F(DatabaseManagerStartupTest, ServerAwayAtStartIsTriedEveryTenSecondsUntilItIsThere)
{
    const std::string socket = TestDatabase::socket();
    TempFolder later;
    const std::string laterSocket = later.path + "/mysqld.sock";
    // Emptied first, because reset with a new board would construct that one while the old one
    // still exists, and both set up the configuration.
    board_.reset();
    // The configured path points into an empty folder, so each attempt to connect fails although
    // the server itself is running.
    board_.reset(new ManagerBoard(databaseKeys(laterSocket)));
    DatabaseManagerRig rig(board_->brain());

    std::string log = capturedOutput([&] {
        for (int turn = 0; turn < 3; ++turn) {
            rig.manager.turn();
        }
    });
    EXPECT_EQ(rig.manager.state(), DB_MANAGER_STATE_POR);
    EXPECT_EQ(occurrences(log, "Error in state POR"), 3u) << log;
    // The configuration lines hold the password, and a connection error must not carry it into the
    // log.
    EXPECT_FALSE(contains(log, TestDatabase::password())) << log;
    const Json::Value away = notification(11000013, "Datenbank konnte nicht geöffnet werden 1");
    EXPECT_EQ(rig.peers.received(), (std::vector<Json::Value>{away, away, away}));
    EXPECT_EQ(rig.sleeps, (std::vector<long>{10000, 10000, 10000}));

    // The link makes the running server reachable under the configured path. The manager keeps its
    // configuration and gets through on its next try.
    ASSERT_EQ(symlink(socket.c_str(), laterSocket.c_str()), 0);
    EXPECT_TRUE(rig.startUp());
}

TEST_F(DatabaseManagerStartupTest, ReadRepeatedAfterAFailedOneHoldsEachCatalogueOnce)
{
    // Without this table one of the catalogue reads fails partway through the start-up, after the
    // connection has been made.
    ASSERT_EQ(database_.execute("RENAME TABLE settingChoices TO settingChoicesAway;\n"), 0) << database_.error();
    DatabaseManagerRig rig(board_->brain());
    std::string log = capturedOutput([&] {
        for (int turn = 0; turn < 3; ++turn) {
            rig.manager.turn();
        }
    });
    EXPECT_EQ(rig.manager.state(), DB_MANAGER_STATE_READ_INITIAL);
    // Three turns log one error: the repeated attempts all happen inside a single read.
    EXPECT_EQ(occurrences(log, "Error in state READ_INITIAL"), 1u) << log;
    std::vector<Json::Value> sent = rig.peers.received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["command"]["content"]["type"].asInt(), 11000014);
    // Only the start of the text is compared, because the cause of the failure follows it.
    EXPECT_TRUE(contains(sent[0]["command"]["content"]["value"].asString(),
                         "Datenbank konnte nicht gelesen werden: "));
    // 30 pauses between the 31 attempts of the catalogue's read, then the read's own.
    EXPECT_EQ(std::count(rig.sleeps.begin(), rig.sleeps.end(), 100), 30);
    EXPECT_EQ(rig.sleeps.back(), 10000);

    // With the table back, the same manager repeats the whole read on top of whatever the failed
    // one left behind.
    ASSERT_EQ(database_.execute("RENAME TABLE settingChoicesAway TO settingChoices;\n"), 0) << database_.error();
    ASSERT_TRUE(rig.startUp());
    // Catalogues kept from the failed read must not be added a second time, so six remain.
    EXPECT_EQ(rig.manager.objectstorage.catalogues->size(), 6);
    // The crossing has two lines, read once.
    Json::Value lines;
    // The track element catalogue is a singleton and outlives the failed read. Lines appended by
    // both reads would be doubled here.
    TrackElementCatalogue::getInstance()->ruvoize(lines, RUVOIZE_FULL);
    // Stays 0 if the catalogue has no element of type 8, so a missing crossing fails the check as
    // well. Read twice, it would show 4 states instead of 2.
    int crossing = 0;
    for (const Json::Value& element : lines["elements"]) {
        if (element["type"].asInt() == 8) {
            crossing = static_cast<int>(element["states"].size());
        }
    }
    EXPECT_EQ(crossing, 2);
}
