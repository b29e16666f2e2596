// What the running database manager stores: changed parameters, new rows
// and removals, over its real queues and the test's own database.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/CDatabase.h"
#include "railroad/manager/database/RemovingStatements.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"
#include "railroad/tests/DatabaseBoardTest.h"
#include "railroad/tests/DatabaseManagerRig.h"
#include "railroad/tests/TestRows.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/DatabaseRelay.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ParsedJson.h"
#include "testsupport/SelectParts.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::Settings;
using norvane::TRailroadObjectFactory;
using norvane::database::CDatabase;
using norvane::database::CDataset;
using norvane::database::CDbCondition;
using norvane::database::CDbQSelect;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::parameter::CONTAINER_TYPE_SINGLE;
using norvane::parameter::FIND_CRITERIA_NAME;
using norvane::testsupport::allOf;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using norvane::testsupport::tableField;
using norvane::testsupport::DatabaseRelay;
using norvane::testsupport::TempFolder;
using norvane::testsupport::TestDatabase;

namespace {

// The column has to be part of the row, because the result of find is dereferenced unchecked. This
// also holds for textOf below.
int intOf(CDataset& row, const char* column)
{
    return row.find(column, FIND_CRITERIA_NAME)->asInt();
}

// Fixture that looks at the manager's work from outside. db_ is a connection of its own, next to
// the one the manager opens, so what row and count read is what really reached the server and not
// the manager's copy in memory. Schema changes and triggers go through database_ instead.
class DatabaseManagerWritesTest : public DatabaseBoardTest {
protected:
    void SetUp() override
    {
        // The base has to run first: database_ supplies the name db_ connects to, and board_
        // supplies the brain running() hands to the rig.
        DatabaseBoardTest::SetUp();
        // The demo flag lives in a singleton shared by the whole process, so a value left by
        // another test would decide whether the manager writes at all.
        Settings::getInstance()->setDemoEnabled(false);
        ASSERT_EQ(db_.connect("localhost", TestDatabase::user(), TestDatabase::password(), database_.name()), 0);
    }

    // The demo mode test ends with the flag switched on; this keeps it from reaching the tests
    // that run after it.
    void TearDown() override { Settings::getInstance()->setDemoEnabled(false); }

    // The manager in its run state, the database's objects read.
    std::unique_ptr<DatabaseManagerRig> running()
    {
        // Rows a test wants the manager to hold must be created before this call, since the
        // objects are read while it starts. That is why the tests call newTurnout first and
        // running() second.
        std::unique_ptr<DatabaseManagerRig> rig(new DatabaseManagerRig(board_->brain()));
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and can't be
        // used in a function that returns the rig.
        EXPECT_TRUE(rig->startUp());
        rig->deliver(MANAGER_TYPE_PLAN, CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF);
        // Drops whatever was sent during the start, so the first received() of a test holds just
        // the answers to its own requests.
        rig->peers.received();
        return rig;
    }

    // The row of `id` in `view`; null when there is none.
    std::unique_ptr<CDataset> row(const char* view, int id)
    {
        // Selects by id and takes the first row. The row from getNext belongs to the caller and
        // outlives the result, so the result can be cleared before the row is returned. Clearing
        // it each time leaves db_ ready for the next query.
        CDbQSelect select = allOf(view);
        select.conditions.add(CDbCondition(tableField(view, "id"), std::to_string(id).c_str()));
        db_.getResult(select);
        std::unique_ptr<CDataset> found(db_.result != nullptr ? db_.result->getNext() : nullptr);
        db_.clearResult();
        return found;
    }

    // The view of an object type, as the element-table catalogue names it.
    std::string viewOf(int type)
    {
        // Gives an empty string when the catalogue has no line for the type. The caller in the
        // test of all kinds then gets no matching row and stops there.
        db_.getResult("SELECT viewName FROM elementTables WHERE type = " + std::to_string(type));
        std::unique_ptr<CDataset> found(db_.result != nullptr ? db_.result->getNext() : nullptr);
        db_.clearResult();
        return found != nullptr ? found->find("viewName", FIND_CRITERIA_NAME)->asChar() : "";
    }

    // The rows a "SELECT COUNT(*) AS n ..." counts.
    int count(const std::string& statement)
    {
        // The statement must name its count "n". A result of -1 means that no row came back at
        // all, which keeps a failed query apart from a true count of 0.
        db_.getResult(statement);
        std::unique_ptr<CDataset> found(db_.result != nullptr ? db_.result->getNext() : nullptr);
        db_.clearResult();
        return found != nullptr ? intOf(*found, "n") : -1;
    }

    int newTurnout(const char* name)
    {
        // Sixteen placeholders stand against fifteen values: the one left over is for the new id,
        // which call returns, like the OUT newId of newLayer further down. The value 500 is the
        // pulse duration that the test of failed updates expects to find unchanged.
        return db_.call("newTurnout(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {name, "2", "0", "3", "0", "500", "5", "0", "0", "0", "1", "0", "0", "50", "100"});
    }

    // Holds one current result at a time, which the helpers read and clear.
    CDatabase db_;
};

std::string textOf(CDataset& row, const char* column)
{
    return row.find(column, FIND_CRITERIA_NAME)->asChar();
}

// The full form of a new object of the kind, as a browser's NEW carries it.
Json::Value newForm(int type)
{
    // The factory hands over a new object, owned here, so the form carries the values an object of
    // that kind starts with. The cast keeps eight bits, so type has to lie between 0 and 255.
    std::unique_ptr<IDatabaseObject> object(
        TRailroadObjectFactory<IDatabaseObject*>::getInstance()->getObject(static_cast<uint8_t>(type)));
    Json::Value form;
    object->ruvoize(form, RUVOIZE_FULL);
    return form;
}

// A turnout's NEW under a name, as the train manager passes a browser's on.
std::string namedTurnout(const std::string& name)
{
    // Only the name differs from a fresh turnout. The names let a test recognise each creation in
    // the answers and count its rows in the view.
    Json::Value form = newForm(OBJECT_TYPE_TURNOUT);
    form["parameter"]["name"]["value"] = name;
    return Json::FastWriter().write(form);
}

// What was sent, each as its command type's name and, for a SET, the
// object's name: "T0", "FINISHED", "NOTIFICATION 11000062".
std::vector<std::string> told(const std::vector<Json::Value>& sent)
{
    // Flattens the messages into lines, so that order, number and kind can be compared with one
    // expected list.
    std::vector<std::string> lines;
    for (const Json::Value& message : sent) {
        const Json::Value& command = message["command"];
        switch (command["type"].asInt()) {
        case CMD_TYPE_SET:
            lines.push_back(command["content"]["parameter"]["name"]["value"].asString());
            break;
        case CMD_TYPE_FINISHED:
            lines.push_back("FINISHED");
            break;
        case CMD_TYPE_NOTIFICATION:
            lines.push_back("NOTIFICATION " + std::to_string(command["content"]["type"].asInt()));
            break;
        // Any other command appears as its bare number, so an unexpected message makes the
        // comparison fail instead of being passed over.
        default:
            lines.push_back(std::to_string(command["type"].asInt()));
        }
    }
    return lines;
}

} // namespace

TEST_F(DatabaseManagerWritesTest, ChangedDatabaseParametersAreStoredBoundAndDeployed)
{
    const int id = newTurnout("W1");
    std::unique_ptr<DatabaseManagerRig> rig = running();
    // The apostrophe, the backslash and the double quote would each end or change an SQL literal
    // if the text were pasted into the statement. Reading back the identical string shows that it
    // was passed as a bound value.
    const std::string name = "it's a \\ and a \"quote\"";
    Json::Value change;
    change["id"] = id;
    change["type"] = OBJECT_TYPE_TURNOUT;
    change["parameter"]["name"]["value"] = name;
    change["parameter"]["pulseDuration"]["value"] = 750;
    // No column: never written, so no statement fails on it.
    change["parameter"]["locked"]["value"] = 1;
    rig->deliver(MANAGER_TYPE_PLAN, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE, change);

    // A change that was stored draws no answer to the sender; a notification here would mean that
    // a write failed.
    EXPECT_TRUE(rig->peers.received().empty());
    std::unique_ptr<CDataset> stored = row("v_turnouts", id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(textOf(*stored, "name"), name);
    EXPECT_EQ(intOf(*stored, "pulseDuration"), 750);
    IDatabaseObject* turnout = rig->object(id, OBJECT_TYPE_TURNOUT);
    // undeployed marks a value that still has to be written. It must be cleared after success, or
    // the next change to this turnout would write the value once more.
    EXPECT_FALSE(turnout->getPar("name")->undeployed());
    EXPECT_FALSE(turnout->getPar("pulseDuration")->undeployed());
}

TEST_F(DatabaseManagerWritesTest, AFailedUpdateIsReportedOnceAndTriedAgainWithEveryWriteUntilItSucceeds)
{
    const int id = newTurnout("W1");
    std::unique_ptr<DatabaseManagerRig> rig = running();
    // The database refuses every new pulse duration while the trigger lives.
    const std::string refusing = "DELIMITER //\nCREATE TRIGGER refusePulse BEFORE UPDATE ON turnouts FOR EACH ROW\n"
                                 "IF NEW.pulseDuration <> OLD.pulseDuration THEN\n"
                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'pulse refused'; END IF //\n"
                                 "DELIMITER ;\n";
    // The trigger compares the new pulse duration with the old one, so an update of the name alone
    // passes while any change of the duration is refused.
    ASSERT_EQ(database_.execute(refusing), 0) << database_.error();
    // Delivers one SET with the given parameters and returns the texts of the notices it caused.
    // Each message that comes back must be an 11000015, the notice for a failed update or removal.
    const auto set = [&](const std::string& parameters) {
        rig->deliver(MANAGER_TYPE_PLAN, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
                     R"({"id": )" + std::to_string(id) + R"(, "type": 1, "parameter": {)" + parameters + "}}");
        std::vector<std::string> notices;
        for (const Json::Value& sent : rig->peers.received()) {
            EXPECT_EQ(sent["command"]["content"]["type"].asInt(), 11000015);
            notices.push_back(sent["command"]["content"]["value"].asString());
        }
        return notices;
    };
    std::vector<std::string> notices = set(R"("name": {"value": "W9"}, "pulseDuration": {"value": 750})");
    ASSERT_EQ(notices.size(), 1u);
    // rfind with position 0 can match at the very start only, so a result of 0 means "begins
    // with". The other prefix checks in these tests work the same way.
    EXPECT_EQ(notices[0].rfind("Update: Error in database access: ", 0), 0u) << notices[0];
    EXPECT_TRUE(contains(notices[0], "pulse refused")) << notices[0];
    // Name and pulse duration came in one SET, yet the name is stored although the duration was
    // refused. One refused parameter must not hold back the others; it just stays marked as
    // undeployed.
    EXPECT_EQ(textOf(*row("v_turnouts", id), "name"), "W9");
    EXPECT_TRUE(rig->object(id, OBJECT_TYPE_TURNOUT)->getPar("pulseDuration")->undeployed());

    // Tried again with the next write, without telling the user again.
    EXPECT_TRUE(set(R"("name": {"value": "W10"})").empty());
    // The second attempt at 750 was refused as well, so the row still has 500, but the new name
    // got through and no second notice was sent.
    EXPECT_EQ(textOf(*row("v_turnouts", id), "name"), "W10");
    EXPECT_EQ(intOf(*row("v_turnouts", id), "pulseDuration"), 500);

    ASSERT_EQ(database_.execute("DROP TRIGGER refusePulse;\n"), 0);
    // This SET carries a name only. The 750 stored with it comes from the manager's own object,
    // which kept the value since the first attempt.
    EXPECT_TRUE(set(R"("name": {"value": "W11"})").empty());
    EXPECT_EQ(intOf(*row("v_turnouts", id), "pulseDuration"), 750);
    EXPECT_FALSE(rig->object(id, OBJECT_TYPE_TURNOUT)->undeployed());

    // Once it has succeeded, a new failure is told again.
    ASSERT_EQ(database_.execute(refusing), 0) << database_.error();
    // 800 differs from the stored 750, so the trigger fires again. The success in between ended
    // the silence about this failure, hence one new notice.
    EXPECT_EQ(set(R"("pulseDuration": {"value": 800})").size(), 1u);
}

TEST_F(DatabaseManagerWritesTest, RunningTurnsSleepOnlyWhenNothingWaitsToBeSent)
{
    newTurnout("W1");
    newTurnout("W2");
    std::unique_ptr<DatabaseManagerRig> rig = running();
    // A queue "com" that takes nothing more holds the answer back in the outbox.
    COutbox filler("com");
    ASSERT_EQ(filler.connect(), 0);
    // Large messages fill the queue after few sends. What they contain doesn't matter, as they are
    // thrown away below.
    CCommand padding(CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE);
    (*padding.content())["name"] = std::string(4000, 'x');
    CManagerMessage message(managerAddress(MANAGER_TYPE_WEB), managerAddress(MANAGER_TYPE_PLAN), &padding);
    // Runs until a send is no longer accepted, which is the sign that the queue is full and the
    // manager's answer can't leave.
    while (filler.send(&message) == COutbox::SEND_RESULT_SENT) {
    }
    // Forgets the sleeps of the start, so that the list shows the turns from here on.
    rig->sleeps.clear();
    rig->deliver(MANAGER_TYPE_PLAN, CMD_TYPE_GET, OBJECT_TYPE_TURNOUT, norvane::parameter::CONTAINER_TYPE_ALL);
    // A further turn with the answer still stuck. It must not sleep either, or the answer would be
    // delayed once there is room.
    rig->manager.turn();
    EXPECT_TRUE(rig->sleeps.empty());

    // Once the queue has room the answer leaves, one message per turn, and
    // only the idle turn after it sleeps.
    rig->peers.received();
    int sets = 0;
    // Two SETs and the FINISHED that closes a list take three turns, and the fourth is idle and
    // sleeps. The limit of five makes a manager that doesn't sleep fail the test instead of
    // looping forever.
    for (int turn = 0; turn < 5 && rig->sleeps.empty(); ++turn) {
        rig->manager.turn();
        for (const Json::Value& sent : rig->peers.received()) {
            sets += sent["command"]["type"].asInt() == CMD_TYPE_SET ? 1 : 0;
        }
    }
    EXPECT_EQ(sets, 2);
    // The loop stops at the first sleep, so exactly one entry is expected.
    EXPECT_EQ(rig->sleeps, (std::vector<long>{10}));
}

// Its objects are its rows: a SET makes none, whoever sends it.
TEST_F(DatabaseManagerWritesTest, ASetForAnObjectNotHeldIsOnlyLogged)
{
    std::unique_ptr<DatabaseManagerRig> rig = running();
    // Counted after the start, so a difference at the end can come from the SET alone.
    const size_t objects = rig->manager.objectstorage.objects->elements.size();
    std::string log = capturedOutput([&] {
        rig->deliver(MANAGER_TYPE_PLAN, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
                     std::string(R"({"id": 999999, "type": 1, "parameter": {"name": {"value": "X"}}})"));
    });
    EXPECT_TRUE(contains(log, "SET for unknown object 999999 of type 1 not created")) << log;
    EXPECT_TRUE(rig->peers.received().empty());
    EXPECT_EQ(row("v_elements", 999999), nullptr);
    EXPECT_EQ(rig->manager.objectstorage.objects->elements.size(), objects);
}

TEST_F(DatabaseManagerWritesTest, DemoModeStoresNothingButTheDemoFlagBeingSwitchedOff)
{
    const int id = newTurnout("W1");
    // The flag is changed in the table before the manager starts, because it takes the setting
    // over while reading its objects. The assertion on Settings below confirms that it did.
    ASSERT_EQ(database_.execute("UPDATE settings SET intValue = 1 WHERE name = 'demoEnabled';\n"), 0);
    std::unique_ptr<DatabaseManagerRig> rig = running();
    ASSERT_TRUE(Settings::getInstance()->getDemoEnabled());
    rig->deliver(MANAGER_TYPE_PLAN, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
                 R"({"id": )" + std::to_string(id) + R"(, "type": 1, "parameter": {"name": {"value": "Demo"}}})");
    EXPECT_EQ(textOf(*row("v_turnouts", id), "name"), "W1");

    int demoFlag = 0;
    // The id of the setting is not known beforehand, so it is looked up among the manager's
    // objects by type and name. If it isn't found, demoFlag stays 0 and the test stops.
    for (IDatabaseObject* object : rig->manager.objectstorage.objects->elements) {
        if (object->type()->getP("value")->asInt() == OBJECT_TYPE_SETTINGS &&
            std::string(object->getPar("name")->getP("value")->asChar()) == "demoEnabled") {
            demoFlag = object->id()->getP("value")->asInt();
        }
    }
    ASSERT_NE(demoFlag, 0);
    // The one change that must get through while demo mode is on, as it could not be ended from a
    // client otherwise. It has to reach both the row and the running Settings.
    rig->deliver(MANAGER_TYPE_WEB, CMD_TYPE_SET, OBJECT_TYPE_SETTINGS, CONTAINER_TYPE_SINGLE,
                 R"({"id": )" + std::to_string(demoFlag) +
                     R"(, "type": 19, "parameter": {"intValue": {"value": 0}}})");
    EXPECT_FALSE(Settings::getInstance()->getDemoEnabled());
    EXPECT_EQ(intOf(*row("v_settings", demoFlag), "intValue"), 0);
    // What was changed in demo mode is not written with a later change.
    rig->deliver(MANAGER_TYPE_PLAN, CMD_TYPE_SET, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
                 R"({"id": )" + std::to_string(id) + R"(, "type": 1, "parameter": {"pulseDuration": {"value": 750}}})");
    EXPECT_EQ(intOf(*row("v_turnouts", id), "pulseDuration"), 750);
    // The name "Demo" was refused earlier. If it had stayed marked as undeployed, the pulse
    // duration's write would have carried it along, as the retry after a failed update does.
    EXPECT_EQ(textOf(*row("v_turnouts", id), "name"), "W1");

    // NEW and REMOVE are ignored in demo mode without a reply.
    Settings::getInstance()->setDemoEnabled(true);
    rig->deliver(MANAGER_TYPE_WEB, CMD_TYPE_NEW, OBJECT_TYPE_LAYER, CONTAINER_TYPE_SINGLE, newForm(OBJECT_TYPE_LAYER));
    rig->deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE,
                 R"({"id": )" + std::to_string(id) + R"(, "type": 1})");
    EXPECT_TRUE(rig->peers.received().empty());
    EXPECT_NE(row("v_turnouts", id), nullptr);
    EXPECT_NE(rig->object(id, OBJECT_TYPE_TURNOUT), nullptr);
}

TEST_F(DatabaseManagerWritesTest, EveryKindIsCreatedSentBackInFullAndRemovedAgain)
{
    std::unique_ptr<DatabaseManagerRig> rig = running();
    // The kinds with a removing procedure are the kinds with a creating one.
    for (const std::pair<const int, std::string>& removing : RemovingStatements::all()) {
        const int type = removing.first;
        rig->deliver(MANAGER_TYPE_WEB, CMD_TYPE_NEW, type, CONTAINER_TYPE_SINGLE, newForm(type));
        std::vector<Json::Value> sent = rig->peers.received();
        // One NEW gives exactly one answer. The ASSERT also protects the access to sent[0] that
        // follows.
        ASSERT_EQ(sent.size(), 1u) << type;
        const int id = sent[0]["command"]["content"]["id"].asInt();
        ASSERT_GT(id, 0) << type;
        ASSERT_NE(rig->object(id, type), nullptr) << type;
        EXPECT_EQ(sent[0]["to"].asInt(), MANAGER_TYPE_WEB) << type;
        EXPECT_EQ(sent[0]["from"].asInt(), MANAGER_TYPE_DATABASE) << type;
        EXPECT_EQ(sent[0]["command"]["type"].asInt(), CMD_TYPE_SET) << type;
        EXPECT_EQ(sent[0]["command"]["subject"].asInt(), type) << type;
        EXPECT_EQ(sent[0]["command"]["selector"].asInt(), CONTAINER_TYPE_SINGLE) << type;
        EXPECT_NE(row("v_elements", id), nullptr) << type;
        // As the database has the new row.
        std::unique_ptr<CDataset> stored = row(viewOf(type).c_str(), id);
        ASSERT_NE(stored, nullptr) << type;
        {
            // Names the kind in any failure reported inside expectCarriesRow, which doesn't know
            // it. The inner block ends the trace before the removal is checked.
            SCOPED_TRACE(type);
            norvane::railroadcontrol::testrows::expectCarriesRow(sent[0]["command"]["content"], *stored);
        }

        rig->deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, type, CONTAINER_TYPE_SINGLE,
                     R"({"id": )" + std::to_string(id) + R"(, "type": )" + std::to_string(type) + "}");
        // A removal has to take away the row and the manager's object, and it is not answered when
        // it succeeds.
        EXPECT_EQ(row("v_elements", id), nullptr) << type;
        EXPECT_EQ(rig->object(id, type), nullptr) << type;
        EXPECT_TRUE(rig->peers.received().empty()) << type;
    }
}

TEST_F(DatabaseManagerWritesTest, FailedWritesNotifyTheUserAndSendNothingElse)
{
    std::unique_ptr<DatabaseManagerRig> rig = running();
    // This layer must exist before the procedures are dropped, so that the removal further down
    // has a real row to fail on.
    rig->deliver(MANAGER_TYPE_WEB, CMD_TYPE_NEW, OBJECT_TYPE_LAYER, CONTAINER_TYPE_SINGLE, newForm(OBJECT_TYPE_LAYER));
    const int layer = rig->peers.received().at(0)["command"]["content"]["id"].asInt();
    ASSERT_EQ(database_.execute("DROP PROCEDURE newLayer;\nDROP PROCEDURE removeLayer;\n"), 0);

    rig->deliver(MANAGER_TYPE_WEB, CMD_TYPE_NEW, OBJECT_TYPE_LAYER, CONTAINER_TYPE_SINGLE, newForm(OBJECT_TYPE_LAYER));
    std::vector<Json::Value> sent = rig->peers.received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["to"].asInt(), MANAGER_TYPE_WEB);
    EXPECT_EQ(sent[0]["command"]["type"].asInt(), CMD_TYPE_NOTIFICATION);
    EXPECT_EQ(sent[0]["command"]["content"]["type"].asInt(), 11000062);
    const std::string text = sent[0]["command"]["content"]["value"].asString();
    // The three placeholders are the new id, the name and the z position. The text opens with the
    // call that failed, and the server's own message follows.
    EXPECT_EQ(text.rfind("Error in Database CALL: \nnewLayer (?,?,?) \n", 0), 0u) << text;
    EXPECT_TRUE(contains(text, "newLayer does not exist")) << text;
    EXPECT_EQ(text.back(), '\n');

    // The row stays, the user is told, the store's copy goes all the same.
    rig->deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, OBJECT_TYPE_LAYER, CONTAINER_TYPE_SINGLE,
                 R"({"id": )" + std::to_string(layer) + R"(, "type": 15})");
    sent = rig->peers.received();
    ASSERT_EQ(sent.size(), 1u);
    // A failed removal is told with 11000015, like a failed update, while a failed creation uses
    // 11000062.
    EXPECT_EQ(sent[0]["command"]["content"]["type"].asInt(), 11000015);
    EXPECT_EQ(sent[0]["command"]["content"]["value"].asString().rfind("Remove: Error in database access: ", 0), 0u);
    EXPECT_NE(row("v_layers", layer), nullptr);
    EXPECT_EQ(rig->object(layer, OBJECT_TYPE_LAYER), nullptr);
}

TEST_F(DatabaseManagerWritesTest, BadRequestsChangeNothingAndGetALogLine)
{
    const int id = newTurnout("W1");
    std::unique_ptr<DatabaseManagerRig> rig = running();
    const size_t objects = rig->manager.objectstorage.objects->elements.size();
    // Each case holds a request and the piece of log text it must cause. The forms break one rule
    // each: an id given as text, a fractional type, no id, a type given as text, an array instead
    // of an object. The type 257 doesn't fit into eight bits; cut down it would be 1, a turnout,
    // so it has to be refused before any such cast.
    struct Case {
        command_type_t command;
        int subject;
        std::string content;
        const char* logged;
    } const cases[] = {
        {CMD_TYPE_REMOVE, 1, R"({"id": ")" + std::to_string(id) + R"(", "type": 1})", "REMOVE refused"},
        {CMD_TYPE_REMOVE, 1, R"({"id": )" + std::to_string(id) + R"(, "type": 1.5})", "REMOVE refused"},
        {CMD_TYPE_REMOVE, 1, R"({"type": 1})", "REMOVE refused"},
        {CMD_TYPE_NEW, 1, R"({"parameter": {"type": {"value": "1"}}})", "NEW refused"},
        {CMD_TYPE_NEW, 1, R"({"parameter": {"type": {"value": 257}}})", "NEW refused"},
        {CMD_TYPE_NEW, 1, R"([1, 2])", "NEW refused"},
        // Settings have no creating procedure.
        {CMD_TYPE_NEW, 19, Json::FastWriter().write(newForm(OBJECT_TYPE_SETTINGS)), "Error in Call"},
    };
    for (const Case& c : cases) {
        std::string log =
            capturedOutput([&] { rig->deliver(MANAGER_TYPE_WEB, c.command, c.subject, CONTAINER_TYPE_SINGLE, c.content); });
        EXPECT_TRUE(contains(log, c.logged)) << c.content << "\n" << log;
        EXPECT_TRUE(rig->peers.received().empty()) << c.content;
        EXPECT_EQ(rig->manager.objectstorage.objects->elements.size(), objects) << c.content;
    }
    // The first two cases name the id of a real turnout, so this shows that a badly typed request
    // was not converted and carried out.
    EXPECT_NE(row("v_turnouts", id), nullptr);

    // Id 0 runs nothing.
    rig->deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, 1, CONTAINER_TYPE_SINGLE,
                 std::string(R"({"id": 0, "type": 1})"));
    EXPECT_TRUE(rig->peers.received().empty());
    EXPECT_NE(row("v_turnouts", id), nullptr);
}

TEST_F(DatabaseManagerWritesTest, ANewRowThatCannotBeReadBackIsReportedAndNotSent)
{
    // Without this line of the catalogue the manager knows no view for layers. The creating
    // procedure still works, so the failure comes when the new row is read back.
    ASSERT_EQ(database_.execute("DELETE FROM elementTables WHERE type = 15;\n"), 0);
    std::unique_ptr<DatabaseManagerRig> rig = running();
    rig->deliver(MANAGER_TYPE_WEB, CMD_TYPE_NEW, OBJECT_TYPE_LAYER, CONTAINER_TYPE_SINGLE, newForm(OBJECT_TYPE_LAYER));
    std::vector<Json::Value> sent = rig->peers.received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["command"]["type"].asInt(), CMD_TYPE_NOTIFICATION);
    EXPECT_EQ(sent[0]["command"]["content"]["type"].asInt(), 11000062);
    EXPECT_TRUE(contains(sent[0]["command"]["content"]["value"].asString(), "No view found"));
}

TEST_F(DatabaseManagerWritesTest, EveryRemovingCallIsAProcedureOfTheSchema)
{
    ASSERT_EQ(db_.getResult("SELECT ROUTINE_NAME AS name FROM information_schema.ROUTINES"
                            " WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME LIKE 'remove%'"),
              0);
    std::set<std::string> schema;
    // Each row from getNext is owned by the caller, so it goes into a unique_ptr at once. A null
    // ends the loop.
    while (CDataset* taken = db_.result->getNext()) {
        std::unique_ptr<CDataset> found(taken);
        schema.insert(textOf(*found, "name"));
    }
    db_.clearResult();
    std::set<std::string> called;
    for (const std::pair<const int, std::string>& removing : RemovingStatements::all()) {
        const std::string& call = removing.second;
        ASSERT_EQ(call.rfind("CALL ", 0), 0u) << call;
        // Cuts out the text between "CALL " and the bracket, then the blanks at its end. For "CALL
        // removeMeasurement (?)" the bracket is at 23, so 18 characters are taken, and the last
        // one, a blank, is dropped.
        std::string name = call.substr(5, call.find('(') - 5);
        called.insert(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    // Comparing whole sets finds both errors: a call without a procedure, and a procedure in the
    // schema that no kind calls.
    EXPECT_EQ(called, schema);
    EXPECT_EQ(RemovingStatements::of(OBJECT_TYPE_MEASURE), "CALL removeMeasurement (?)");
    // A kind without a removing procedure gives an empty statement.
    EXPECT_EQ(RemovingStatements::of(OBJECT_TYPE_SETTINGS), "");
}

// Every creation waiting is made in one turn and answered in its order; a
// GET among them is answered after the creations before it, with them.
TEST_F(DatabaseManagerWritesTest, TheCreationsWaitingForATurnAreAllAnsweredInTheirOrderEachRowOnce)
{
    std::unique_ptr<DatabaseManagerRig> rig = running();
    for (const char* name : {"T0", "T1", "T2"}) {
        // send just puts the message in the queue. Nothing is handled before the single turn
        // below, so all six requests are waiting together.
        rig->peers.send(MANAGER_TYPE_TRAIN, MANAGER_TYPE_DATABASE, CMD_TYPE_NEW, OBJECT_TYPE_TURNOUT,
                        CONTAINER_TYPE_SINGLE, namedTurnout(name));
    }
    rig->peers.send(MANAGER_TYPE_TRAIN, MANAGER_TYPE_DATABASE, CMD_TYPE_GET, OBJECT_TYPE_TURNOUT,
                    norvane::parameter::CONTAINER_TYPE_ALL);
    for (const char* name : {"T3", "T4"}) {
        rig->peers.send(MANAGER_TYPE_TRAIN, MANAGER_TYPE_DATABASE, CMD_TYPE_NEW, OBJECT_TYPE_TURNOUT,
                        CONTAINER_TYPE_SINGLE, namedTurnout(name));
    }
    rig->manager.turn();
    std::vector<Json::Value> sent = rig->peers.received();
    // The first three names answer the creations, the next three and FINISHED answer the GET. The
    // GET lists neither T3 nor T4, because they were sent after it.
    EXPECT_EQ(told(sent),
              (std::vector<std::string>{"T0", "T1", "T2", "T0", "T1", "T2", "FINISHED", "T3", "T4"}));
    int last = 0;
    for (const Json::Value& message : sent) {
        EXPECT_EQ(message["to"].asInt(), MANAGER_TYPE_TRAIN);
        const int id = message["command"]["content"]["id"].asInt();
        // The GET repeats ids that were already seen. They are not above last, so each new object
        // is looked up once.
        if (message["command"]["type"].asInt() == CMD_TYPE_SET && id > last) {
            EXPECT_NE(rig->object(id, OBJECT_TYPE_TURNOUT), nullptr);
            last = id;
        }
    }
    for (const char* name : {"T0", "T1", "T2", "T3", "T4"}) {
        EXPECT_EQ(count(std::string("SELECT COUNT(*) AS n FROM v_turnouts WHERE name = '") + name + "'"), 1) << name;
    }
}

// The server committed a turn's creations, but the connection ended before
// its answer to COMMIT came: their rows are found, each creation is answered
// once, and none is written again.
TEST_F(DatabaseManagerWritesTest, CreationsWhoseCommitWasNotAnsweredAreFoundAndWrittenOnce)
{
    TempFolder folder;
    // The relay sits between the manager and the server's socket. It is declared before the rig,
    // so it is still there when the rig is destroyed.
    DatabaseRelay relay(folder.path + "/relay.sock", TestDatabase::socket());
    // Emptied first, because reset(new ...) would build the second board while the first still
    // exists.
    board_.reset();
    board_.reset(new ManagerBoard(databaseKeys(folder.path + "/relay.sock")));
    std::unique_ptr<DatabaseManagerRig> rig = running();
    const size_t stored = rig->manager.objectstorage.objects->elements.size();
    const std::vector<std::string> names = {"Unanswered0", "Unanswered1", "Unanswered2"};
    for (const std::string& name : names) {
        rig->peers.send(MANAGER_TYPE_TRAIN, MANAGER_TYPE_DATABASE, CMD_TYPE_NEW, OBJECT_TYPE_TURNOUT,
                        CONTAINER_TYPE_SINGLE, namedTurnout(name));
    }
    // Armed after the start and after all requests are queued, so the lost answer belongs to the
    // commit of the turn that follows.
    relay.dropNextCommitAnswer();
    const std::string log = capturedOutput([&] { rig->manager.turn(); });
    // Proves that the connection really broke at the commit; without it the remaining checks would
    // pass on an undisturbed turn too.
    EXPECT_EQ(relay.dropped(), 1) << log;
    EXPECT_EQ(told(rig->peers.received()), names) << log;
    for (const std::string& name : names) {
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM v_turnouts WHERE name = '" + name + "'"), 1) << name;
    }
    EXPECT_EQ(rig->manager.objectstorage.objects->elements.size(), stored + names.size());
}

// A creation that fails among others takes back only its own rows; one
// that loses the transaction with it (the server ends the connection) has
// the others written again. Each is answered once, in its order.
TEST_F(DatabaseManagerWritesTest, ACreationFailingAmongOthersLosesNoneOfThemAndLeavesNoRow)
{
    struct Case {
        const char* prefix;
        const char* layerProcedure;
    };
    // Both procedures insert a row into objects before they fail, so there is something to take
    // back. The first raises an error and leaves the connection open; the second ends its own
    // connection, and the open transaction goes with it.
    const Case cases[] = {
        {"Failed", "INSERT INTO objects (type) VALUES (15);\n"
                   "    SET newId = LAST_INSERT_ID();\n"
                   "    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no layer';\n"},
        {"Lost", "INSERT INTO objects (type) VALUES (15);\n"
                 "    KILL CONNECTION_ID();\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        std::unique_ptr<DatabaseManagerRig> rig = running();
        // The procedure is replaced after the start. The turnouts use another procedure, so they
        // can still be created.
        ASSERT_EQ(database_.execute(std::string("DELIMITER //\n"
                                                "CREATE OR REPLACE PROCEDURE newLayer(OUT newId INT, IN pName "
                                                "VARCHAR(255), IN pZPosition INT)\nBEGIN\n    ") +
                                    c.layerProcedure + "END //\nDELIMITER ;\n"),
                  0)
            << database_.error();
        const int objects = count("SELECT COUNT(*) AS n FROM objects");
        const size_t stored = rig->manager.objectstorage.objects->elements.size();
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i) {
            // Both cases work on the same database, so the prefix keeps the counts of the second
            // apart from the rows of the first.
            names.push_back(c.prefix + std::to_string(i));
        }
        for (const std::string& name : {names[0], names[1]}) {
            rig->peers.send(MANAGER_TYPE_TRAIN, MANAGER_TYPE_DATABASE, CMD_TYPE_NEW, OBJECT_TYPE_TURNOUT,
                            CONTAINER_TYPE_SINGLE, namedTurnout(name));
        }
        rig->peers.send(MANAGER_TYPE_WEB, MANAGER_TYPE_DATABASE, CMD_TYPE_NEW, OBJECT_TYPE_LAYER,
                        CONTAINER_TYPE_SINGLE, Json::FastWriter().write(newForm(OBJECT_TYPE_LAYER)));
        // The failing layer stands between the second and the third turnout, so there is work to
        // preserve before it and work to carry on with after it.
        rig->peers.send(MANAGER_TYPE_TRAIN, MANAGER_TYPE_DATABASE, CMD_TYPE_NEW, OBJECT_TYPE_TURNOUT,
                        CONTAINER_TYPE_SINGLE, namedTurnout(names[2]));
        std::string log = capturedOutput([&] { rig->manager.turn(); });
        std::vector<std::string> sets;
        int notifications = 0;
        for (const std::string& line : told(rig->peers.received())) {
            // The layer's failure goes to another receiver than the turnouts' answers, so it is
            // counted separately, and the order is checked among the turnouts.
            if (line == "NOTIFICATION 11000062") {
                ++notifications;
            } else {
                sets.push_back(line);
            }
        }
        EXPECT_EQ(sets, names) << log;
        EXPECT_EQ(notifications, 1) << log;
        for (const std::string& name : names) {
            EXPECT_EQ(count("SELECT COUNT(*) AS n FROM v_turnouts WHERE name = '" + name + "'"), 1) << name;
        }
        // Three turnouts add three rows. A layer row left behind would make it four, and turnouts
        // written twice after the lost connection would raise it further.
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM objects"), objects + 3);
        EXPECT_EQ(rig->manager.objectstorage.objects->elements.size(), stored + 3);
    }
}
