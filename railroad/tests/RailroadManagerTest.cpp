/*
 * Runs one manager at a time against simulated peers and checks what it stores, what it sends and
 * which hooks it calls. A Rig joins the manager to its peers: a command goes in as JSON text, one
 * turn of the manager handles it, and the messages it sent are read back. Reading them with
 * received() also empties the record, so each check sees only what was sent since the last one.
 * Expected messages hold plain numbers: managers are 0 web, 1 base, 3 com, 4 train, 6 db and 8
 * plan, and commands are 1 GET, 2 SET, 3 NEW, 4 REMOVE and 5 FINISHED.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/TestManager.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::parameter::CONTAINER_TYPE_ALL;
using norvane::parameter::CONTAINER_TYPE_CATALOGUE;
using norvane::parameter::CONTAINER_TYPE_NDEF;
using norvane::parameter::CONTAINER_TYPE_SINGLE;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// One manager under test with the managers around it.
template <typename T>
class Rig {
public:
    Rig(manager_type_t type, norvane::hardware::Brain* brain)
        : peers(RailroadManagerDefinitions::manager_names.at(type)), manager(type, brain)
    {
        manager.turn(); // connects the outbox
    }

    // Delivers one command from `sender` and lets the manager handle it.
    void deliver(uint8_t sender, command_type_t type, int subject, container_type_t selector,
                 const std::string& content = "null")
    {
        // The receiver is the manager's own type. The turn directly after it handles the command
        // before deliver() returns, so a caller can look at the storage, the hooks' calls and the
        // answers at once.
        peers.send(sender, static_cast<uint8_t>(manager.type()), type, subject, selector, content);
        manager.turn();
    }

    // Stores an object as the database manager sends it.
    void store(int type, int id, const std::string& parameters = "{}")
    {
        // The type goes in twice, as the subject of the command and as "type" of the content. The
        // parameters are pasted in unquoted and so must be valid JSON themselves: store(3, 31)
        // sends {"id": 31, "type": 3, "parameter": {}}.
        deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, type, CONTAINER_TYPE_SINGLE,
                "{\"id\": " + std::to_string(id) + ", \"type\": " + std::to_string(type) +
                    ", \"parameter\": " + parameters + "}");
    }

    // Gives nullptr for an object that is not held. The storage keeps the object and deletes it on
    // removal, so fetch it anew instead of keeping the pointer across a REMOVE.
    T object(long id, int type) { return manager.objectstorage.objects->findObject(id, type); }

    // Declared before the manager, so the peers are built first and destroyed last and are there
    // for the manager's whole life. Swapping the two members would turn that round.
    Peers peers;
    TestManager<T> manager;
};

// The messages a manager sent, as {"to", "from", "command"} texts.
void expectSent(Peers& peers, const std::vector<std::string>& texts)
{
    // Both sides are compared as parsed JSON, so spacing and the order of members don't matter,
    // but the number and order of the messages do.
    std::vector<Json::Value> expected;
    for (const std::string& text : texts) {
        expected.push_back(parsedJson(text));
    }
    EXPECT_EQ(peers.received(), expected);
}

// Each test gets a new board, while the rigs within one test share its brain.
class RailroadManagerTest : public ::testing::Test {
protected:
    ManagerBoard board;
};

} // namespace

TEST_F(RailroadManagerTest, GetIsAnsweredWithOneSetPerStoredObjectThenFinished)
{
    // The turnout between the two signals and the catalogue entry are there to be left out: a GET
    // for signals must pick by type and by container, not send whatever is stored.
    Rig<ITrackplanObject*> plan(MANAGER_TYPE_PLAN, board.brain());
    plan.store(OBJECT_TYPE_SIGNAL, 31, R"({"name": {"value": "S31"}})");
    plan.store(OBJECT_TYPE_TURNOUT, 12);
    plan.store(OBJECT_TYPE_SIGNAL, 32, R"({"name": {"value": "S32"}})");
    plan.deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_SET, CATALOGUE_TYPE_SIGNALTYPES, CONTAINER_TYPE_CATALOGUE,
                 R"({"id": 2})");
    // A SET from the database is taken in without an answer.
    ASSERT_TRUE(plan.peers.received().empty());

    // One SET per signal, in id order, carrying the stored object, then FINISHED.
    plan.deliver(MANAGER_TYPE_WEB, CMD_TYPE_GET, OBJECT_TYPE_SIGNAL, CONTAINER_TYPE_ALL);
    std::vector<Json::Value> answer = plan.peers.received();
    ASSERT_EQ(answer.size(), 3u);
    const char* const names[] = {"S31", "S32"};
    for (int i = 0; i < 2; ++i) {
        // The content carries more parameters than are of interest here. It is cut from a copy so
        // that the rest can be compared exactly, and the content itself is then checked member by
        // member.
        Json::Value header = answer[i];
        header["command"].removeMember("content");
        EXPECT_EQ(header, parsedJson(R"({"to": 0, "from": 8, "command": {"type": 2, "subject": 3, "selector": 1}})"));
        const Json::Value& content = answer[i]["command"]["content"];
        EXPECT_EQ(content["id"], 31 + i);
        EXPECT_EQ(content["type"], 3);
        EXPECT_EQ(content["parameter"]["name"]["value"], names[i]);
        EXPECT_EQ(content["parameter"]["id"]["value"], 31 + i);
    }
    // The GET asked with selector 2, all. Each SET above carries selector 1 because it holds a
    // single object, while FINISHED repeats the subject and the selector of the GET.
    EXPECT_EQ(answer[2],
              parsedJson(R"({"to": 0, "from": 8, "command": {"type": 5, "subject": 3, "selector": 2, "content": null}})"));

    // No layer is stored, yet FINISHED still comes. The asker counts its open requests down by it,
    // so silence would leave it waiting.
    plan.deliver(MANAGER_TYPE_WEB, CMD_TYPE_GET, OBJECT_TYPE_LAYER, CONTAINER_TYPE_SINGLE);
    expectSent(plan.peers,
               {R"({"to": 0, "from": 8, "command": {"type": 5, "subject": 15, "selector": 1, "content": null}})"});

    // The answer goes to whoever asked, also a manager of no address-table entry.
    plan.deliver(MANAGER_TYPE_COMMUNICATOR, CMD_TYPE_GET, CATALOGUE_TYPE_SIGNALTYPES, CONTAINER_TYPE_CATALOGUE);
    std::vector<Json::Value> sent = plan.peers.received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["to"], MANAGER_TYPE_COMMUNICATOR);
    EXPECT_EQ(sent[0]["command"]["type"], CMD_TYPE_SET);
    EXPECT_EQ(sent[0]["command"]["selector"], CONTAINER_TYPE_CATALOGUE);
    EXPECT_EQ(sent[0]["command"]["content"]["id"], 2);
    // Subject 2 is also the number of the locomotive object type. Only selector 3 marks it as the
    // signal type catalogue.
    EXPECT_EQ(sent[1], parsedJson(R"({"to": 3, "from": 8,
                                      "command": {"type": 5, "subject": 2, "selector": 3, "content": null}})"));

    // Commands of no known type, and unreadable ones, are answered with nothing.
    plan.deliver(MANAGER_TYPE_WEB, static_cast<command_type_t>(10), OBJECT_TYPE_SIGNAL, CONTAINER_TYPE_ALL);
    plan.deliver(MANAGER_TYPE_WEB, CMD_TYPE_NDEF, OBJECT_TYPE_SIGNAL, CONTAINER_TYPE_ALL);
    EXPECT_TRUE(plan.peers.received().empty());
    // Two signals and one turnout. The catalogue entry is not counted among the objects, and the
    // commands above have neither added nor removed one.
    EXPECT_EQ(plan.manager.objectstorage.objects->size(), 3u);
}

TEST_F(RailroadManagerTest, SetStoresObjectsAndHandsNewAndChangedOnesToTheirHooks)
{
    Rig<IWebObject*> web(MANAGER_TYPE_WEB, board.brain());
    // Three SETs give two hook calls: the first creates the object, the second brings the same
    // value and calls nothing, the third changes W1 to W2 and counts as an update.
    web.store(OBJECT_TYPE_TURNOUT, 12, R"({"name": {"value": "W1"}})");
    web.store(OBJECT_TYPE_TURNOUT, 12, R"({"name": {"value": "W1"}})");
    web.store(OBJECT_TYPE_TURNOUT, 12, R"({"name": {"value": "W2"}})");
    EXPECT_EQ(web.manager.calls, (std::vector<std::string>{"new 12", "update 12"}));
    EXPECT_STREQ(web.object(12, OBJECT_TYPE_TURNOUT)->getPar("name")->getP("value")->ReqAsChar(), "W2");

    // A new object its hook does not take stays stored; the log tells the
    // message without the parameter values, which may be secrets.
    web.manager.onNew = [](IWebObject*) { return 1; };
    // A hook result of 0 means taken, and the 1 returned here means not taken. Only this one store
    // runs inside the capture, so the log lines looked for below belong to it.
    std::string log =
        capturedOutput([&] { web.store(OBJECT_TYPE_SETTINGS, 40, R"({"wifiPassword": {"value": "geheim"}})"); });
    EXPECT_TRUE(contains(log, "ProcessNewMessage unsuccessful")) << log;
    EXPECT_TRUE(contains(log, "Message was received from db")) << log;
    EXPECT_TRUE(contains(log, " cmd type: 2")) << log;
    EXPECT_TRUE(contains(log, "wifiPassword")) << log;
    EXPECT_FALSE(contains(log, "geheim")) << log;
    EXPECT_NE(web.object(40, OBJECT_TYPE_SETTINGS), nullptr);
    EXPECT_TRUE(web.peers.received().empty());
}

TEST_F(RailroadManagerTest, NewGoesToTheDatabaseManagerAndRemoveToEveryOtherHolder)
{
    Rig<ITrainObject*> train(MANAGER_TYPE_TRAIN, board.brain());
    train.store(OBJECT_TYPE_LOCOMOTIVE, 5);
    // Storing the locomotive has already recorded a "new" call. It is dropped so that the last
    // check of this test sees only what NEW and REMOVE cause.
    train.manager.calls.clear();

    // The id is 0 because the object has no row yet. The train manager passes the content on
    // unchanged and stores nothing itself, so its count stays at the one locomotive 5.
    train.deliver(MANAGER_TYPE_WEB, CMD_TYPE_NEW, OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_SINGLE,
                  R"({"id": 0, "type": 2, "parameter": {"name": {"value": "BR 01"}}})");
    expectSent(train.peers, {R"({"to": 6, "from": 4, "command": {"type": 3, "subject": 2, "selector": 1,
                                  "content": {"id": 0, "type": 2, "parameter": {"name": {"value": "BR 01"}}}}})"});
    EXPECT_EQ(train.manager.objectstorage.objects->size(), 1u);

    // Locomotive 5 is held and 99 is not. Both removals are delivered before the messages are
    // read, so a message for 99 would turn up as a fourth one.
    train.deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_SINGLE,
                  R"({"id": 5, "type": 2})");
    train.deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, OBJECT_TYPE_LOCOMOTIVE, CONTAINER_TYPE_SINGLE,
                  R"({"id": 99, "type": 2})");
    // Passed on to the managers that may hold a copy, not back to its
    // sender; a removal of what it does not hold goes no further.
    auto forwarded = [](int to) {
        return R"({"to": )" + std::to_string(to) +
               R"(, "from": 4, "command": {"type": 4, "subject": 2, "selector": 1, "content": {"id": 5, "type": 2}}})";
    };
    // The order counts here too: plan, base, database. The web manager is left out as the sender.
    expectSent(train.peers, {forwarded(MANAGER_TYPE_PLAN), forwarded(MANAGER_TYPE_BASE), forwarded(MANAGER_TYPE_DATABASE)});
    EXPECT_EQ(train.manager.objectstorage.objects->size(), 0u);
    // Neither a forwarded NEW nor a REMOVE runs the hooks for new and changed objects.
    EXPECT_TRUE(train.manager.calls.empty());
}

// Only the database manager, which has the rows, and the type's responsible
// manager make a manager create an object; the web manager also shows what
// the plan manager passes on. The database manager creates none.
TEST_F(RailroadManagerTest, ASetCreatesAnObjectOnlyFromItsOwnerOrTheDatabase)
{
    // In each row the manager gets a SET from the sender for an object it doesn't hold. Trains
    // belong to the plan manager, so the base manager can't create one at the plan manager, but
    // the plan manager can at the base manager. Plugs belong to the base manager, which turns this
    // round. The web manager takes a plug from the plan manager although that is not its owner,
    // but not from the train manager.
    struct Case {
        manager_type_t manager;
        manager_type_t sender;
        int type;
        bool created;
    } cases[] = {
        {MANAGER_TYPE_PLAN, MANAGER_TYPE_DATABASE, OBJECT_TYPE_TRAIN, true},
        {MANAGER_TYPE_PLAN, MANAGER_TYPE_BASE, OBJECT_TYPE_TRAIN, false},
        {MANAGER_TYPE_PLAN, MANAGER_TYPE_WEB, OBJECT_TYPE_TRAIN, false},
        {MANAGER_TYPE_PLAN, MANAGER_TYPE_BASE, OBJECT_TYPE_PLUG, true},
        {MANAGER_TYPE_BASE, MANAGER_TYPE_PLAN, OBJECT_TYPE_TRAIN, true},
        {MANAGER_TYPE_BASE, MANAGER_TYPE_WEB, OBJECT_TYPE_PLUG, false},
        {MANAGER_TYPE_BASE, MANAGER_TYPE_TRAIN, OBJECT_TYPE_LOCOMOTIVE, true},
        {MANAGER_TYPE_WEB, MANAGER_TYPE_PLAN, OBJECT_TYPE_PLUG, true},
        {MANAGER_TYPE_WEB, MANAGER_TYPE_TRAIN, OBJECT_TYPE_PLUG, false},
        {MANAGER_TYPE_WEB, MANAGER_TYPE_BASE, OBJECT_TYPE_TRAIN, false},
        {MANAGER_TYPE_DATABASE, MANAGER_TYPE_PLAN, OBJECT_TYPE_TRAIN, false},
        {MANAGER_TYPE_DATABASE, MANAGER_TYPE_DATABASE, OBJECT_TYPE_TRAIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.manager) + " from " + std::to_string(c.sender) + " type " +
                     std::to_string(c.type));
        // Generic, because each kind of manager has its own Rig type. The outcome comes back as a
        // bool, since the rig and its objects are gone at the end of the switch branch.
        auto created = [&](auto& rig) {
            std::string log = capturedOutput([&] {
                rig.deliver(c.sender, CMD_TYPE_SET, c.type, CONTAINER_TYPE_SINGLE,
                            "{\"id\": 31, \"type\": " + std::to_string(c.type) + "}");
            });
            // The log line has to be there exactly when nothing was created, so a refusal can't go
            // unnoticed and a creation can't be reported as one.
            EXPECT_EQ(contains(log, "SET for unknown object 31 of type " + std::to_string(c.type) + " not created"),
                      !c.created)
                << log;
            // Only empties the record. What the manager sends on a SET is not the subject of this
            // table.
            rig.peers.received();
            return rig.object(31, c.type) != nullptr;
        };
        bool made = false;
        // The object class is a template argument and has to be fixed at compile time, so the
        // manager type of the row is mapped to it here. Every row starts with a new manager that
        // knows no object.
        switch (c.manager) {
        case MANAGER_TYPE_PLAN: {
            Rig<ITrackplanObject*> rig(c.manager, board.brain());
            made = created(rig);
            break;
        }
        case MANAGER_TYPE_BASE: {
            Rig<IBaseObject*> rig(c.manager, board.brain());
            made = created(rig);
            break;
        }
        case MANAGER_TYPE_WEB: {
            Rig<IWebObject*> rig(c.manager, board.brain());
            made = created(rig);
            break;
        }
        // The rows that get here are the two of the database manager. A row for another manager
        // needs a case of its own, or it would run with database objects.
        default: {
            Rig<IDatabaseObject*> rig(c.manager, board.brain());
            made = created(rig);
            break;
        }
        }
        EXPECT_EQ(made, c.created);
    }
}

// The reproduced case: the base manager's report of a train's slot reaches
// the plan manager after the train's removal, and once it knows the train
// is gone nothing, from nobody, brings it back.
TEST_F(RailroadManagerTest, NoSetBringsBackARemovedObject)
{
    Rig<ITrackplanObject*> plan(MANAGER_TYPE_PLAN, board.brain());
    plan.store(OBJECT_TYPE_TRAIN, 31);
    plan.peers.received();
    plan.deliver(MANAGER_TYPE_WEB, CMD_TYPE_REMOVE, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE, R"({"id": 31, "type": 11})");
    EXPECT_EQ(plan.peers.received().size(), 3u) << "to the base, train and database managers";
    // The base manager doesn't own trains and could not create one anyway. The database manager
    // could, so its SET shows that the removal outweighs even the sender that may otherwise
    // create. The log says "removed" here, not "unknown" as for an object never held.
    for (manager_type_t sender : {MANAGER_TYPE_BASE, MANAGER_TYPE_DATABASE}) {
        std::string log = capturedOutput([&] {
            plan.deliver(sender, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
                         R"({"id": 31, "type": 11, "parameter": {"digitalSlot": {"value": 3}}})");
        });
        EXPECT_TRUE(contains(log, "SET for removed object 31 of type 11 dropped")) << log;
        EXPECT_EQ(plan.object(31, OBJECT_TYPE_TRAIN), nullptr);
    }
    // Its removal heard again is not passed on again.
    plan.deliver(MANAGER_TYPE_BASE, CMD_TYPE_REMOVE, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE, R"({"id": 31, "type": 11})");
    EXPECT_TRUE(plan.peers.received().empty());
    // The one call is from the first store. The dropped SETs have reached no hook.
    EXPECT_EQ(plan.manager.calls, (std::vector<std::string>{"new 31"}));
}

TEST_F(RailroadManagerTest, ReadyCountsOnlyFromTheManagersThatSendIt)
{
    struct Case {
        manager_type_t receiver;
        manager_type_t sender;
        bool boss;
        bool database;
    };
    // The two bools are the flags expected after one READY. The plan manager's boss is the base
    // manager, and the other receivers listed have the plan manager as theirs. A READY from the
    // database manager sets the second flag at the plan and base managers, but not at the database
    // manager itself.
    const Case cases[] = {
        {MANAGER_TYPE_PLAN, MANAGER_TYPE_BASE, true, false},
        {MANAGER_TYPE_PLAN, MANAGER_TYPE_DATABASE, false, true},
        {MANAGER_TYPE_PLAN, MANAGER_TYPE_PLAN, false, false},
        {MANAGER_TYPE_BASE, MANAGER_TYPE_PLAN, true, false},
        {MANAGER_TYPE_BASE, MANAGER_TYPE_DATABASE, false, true},
        {MANAGER_TYPE_WEB, MANAGER_TYPE_PLAN, true, false},
        {MANAGER_TYPE_WEB, MANAGER_TYPE_BASE, false, false},
        {MANAGER_TYPE_WEB, MANAGER_TYPE_TRAIN, false, false},
        {MANAGER_TYPE_TRAIN, MANAGER_TYPE_PLAN, true, false},
        {MANAGER_TYPE_DATABASE, MANAGER_TYPE_PLAN, true, false},
        {MANAGER_TYPE_DATABASE, MANAGER_TYPE_DATABASE, false, false},
    };
    for (const Case& c : cases) {
        // The same object class serves all receivers, as no object is stored here and only the
        // manager type matters. A new rig per row starts with both flags unset.
        Rig<IWebObject*> rig(c.receiver, board.brain());
        std::string log = capturedOutput([&] { rig.deliver(c.sender, CMD_TYPE_READY, 0, CONTAINER_TYPE_NDEF); });
        EXPECT_EQ(rig.manager.isBossReady_(), c.boss) << c.receiver << " from " << c.sender;
        EXPECT_EQ(rig.manager.isDatabaseReady_(), c.database) << c.receiver << " from " << c.sender;
        // The sender is reported as ignored exactly when its READY has set neither flag.
        EXPECT_EQ(contains(log, "READY from " + std::string(RailroadManagerDefinitions::manager_names.at(c.sender)) +
                                    " ignored"),
                  !c.boss && !c.database)
            << log;
        EXPECT_TRUE(rig.peers.received().empty());
    }
}

TEST_F(RailroadManagerTest, RequestsGoToTheOwnerAndCountUntilTheirFinished)
{
    {
        Rig<ITrackplanObject*> plan(MANAGER_TYPE_PLAN, board.brain());
        // A FINISHED that answers nothing must not let a later request look answered.
        std::string log =
            capturedOutput([&] { plan.deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, 3, CONTAINER_TYPE_ALL); });
        // The count must stay at zero. If it fell to -1, the next request would bring it back to 0
        // and look answered before any answer had come.
        EXPECT_TRUE(contains(log, "FINISHED without an outstanding request ignored")) << log;
        EXPECT_TRUE(plan.manager.hasNoUnfulfilledRequests());

        // The plan manager is itself responsible for trains, so it asks the database manager (6)
        // for them. Locomotives it asks of their owner, the train manager (4), and the catalogue
        // again of the database manager.
        plan.manager.getElements(OBJECT_TYPE_TRAIN);
        plan.manager.getElements(OBJECT_TYPE_LOCOMOTIVE);
        plan.manager.getCatalogue(CATALOGUE_TYPE_SETTINGS);
        expectSent(plan.peers,
                   {R"({"to": 6, "from": 8, "command": {"type": 1, "subject": 11, "selector": 2, "content": null}})",
                    R"({"to": 4, "from": 8, "command": {"type": 1, "subject": 2, "selector": 2, "content": null}})",
                    R"({"to": 6, "from": 8, "command": {"type": 1, "subject": 6, "selector": 3, "content": null}})"});
        // The count goes 3, 2, 1 and is zero only after the last FINISHED. It goes by number, not
        // by subject: the loop passes 1, 2 and 3 as subjects, while 11, 2 and 6 were asked for.
        for (int answered = 1; answered <= 3; ++answered) {
            EXPECT_FALSE(plan.manager.hasNoUnfulfilledRequests()) << answered;
            plan.deliver(answered == 2 ? MANAGER_TYPE_TRAIN : MANAGER_TYPE_DATABASE, CMD_TYPE_FINISHED, answered,
                         CONTAINER_TYPE_ALL);
        }
        EXPECT_TRUE(plan.manager.hasNoUnfulfilledRequests());
    }
    // For the web manager the same train request goes to the plan manager (8), the owner, and not
    // to the database manager. It is left unanswered, so one request stays open.
    Rig<IWebObject*> web(MANAGER_TYPE_WEB, board.brain());
    web.manager.getElements(OBJECT_TYPE_TRAIN);
    expectSent(web.peers,
               {R"({"to": 8, "from": 0, "command": {"type": 1, "subject": 11, "selector": 2, "content": null}})"});
    EXPECT_FALSE(web.manager.hasNoUnfulfilledRequests());
}

TEST_F(RailroadManagerTest, NotificationsGoToTheWebManagerInTheChosenLanguage)
{
    Rig<IBaseObject*> base(MANAGER_TYPE_BASE, board.brain());
    // Selects which of the three ways of sending a row uses: a text from the table, a table text
    // with an insertion, or a text of the caller's own.
    enum sender_t { TABLE_TEXT, FORMATTED, OWN_TEXT };
    struct Case {
        const char* language;
        sender_t sender;
        notification_id_t id;
        const char* text; // the inserted or own text
        web_notification_type_t severity;
        const char* value;
    };
    // The severity is the one the caller passes and doesn't follow from the id: an id named as an
    // error is sent here as info. An insertion is dropped where the table text has no place for
    // it, as with "x", and an empty one leaves the text ending in ": ".
    const Case cases[] = {
        {"en", TABLE_TEXT, NOTIFICATION_ID_WARNING_CALIBRATION_AT_MUX_NOT_POSSIBLE, "", WEB_NOTIFICATION_TYPE_WARNING,
         "Power feeder calibration at MUX not possible"},
        {"de", TABLE_TEXT, NOTIFICATION_ID_WARNING_CALIBRATION_AT_MUX_NOT_POSSIBLE, "", WEB_NOTIFICATION_TYPE_WARNING,
         "Kalibrierung eines Gleisanschlusses an MUX nicht möglich"},
        // The inserted text is taken literally, never as a format.
        {"de", FORMATTED, NOTIFICATION_ID_WARNING_DIGI_SPEED_CHANGE_NOT_POSSIBLE, "ICE %s %d %n",
         WEB_NOTIFICATION_TYPE_WARNING, "Zug ICE %s %d %n: Momentan keine Geschwindigkeitsänderung möglich"},
        {"en", FORMATTED, NOTIFICATION_ID_ERROR_MEASURE_ERROR_UNKNOWN, "", WEB_NOTIFICATION_TYPE_ERROR,
         "Dimensioning, unknown error: "},
        {"en", FORMATTED, NOTIFICATION_ID_INFO_CVE_NO_TRAIN_SELECTED, "x", WEB_NOTIFICATION_TYPE_INFO,
         "No train selected."},
        {"de", TABLE_TEXT, NOTIFICATION_ID_ERROR_DIGITAL_TRAINS_ON_BRIDGEPEV, "", WEB_NOTIFICATION_TYPE_INFO,
         "Digitalzüge dürfen mit BRIDGE-PEV noch nicht betrieben werden"},
        {"en", FORMATTED, NOTIFICATION_ID_ERROR_EMERGENCY_STOP_NOT_DELIVERED, "brick RB01000000000002 ",
         WEB_NOTIFICATION_TYPE_ERROR, "Emergency stop did not reach every device: brick RB01000000000002 "},
        // No language set yet, or an id without a table text: an empty text.
        {"", TABLE_TEXT, NOTIFICATION_ID_WARNING_CALIBRATION_AT_MUX_NOT_POSSIBLE, "", WEB_NOTIFICATION_TYPE_INFO, ""},
        {"en", TABLE_TEXT, NOTIFICATION_ID_ERROR_BAD_DATABASE_ERROR, "", WEB_NOTIFICATION_TYPE_ERROR, ""},
        {"en", OWN_TEXT, NOTIFICATION_ID_ERROR_BAD_DATABASE_ERROR, "Datenbank %s kaputt",
         WEB_NOTIFICATION_TYPE_EMERGENCY_STOP, "Datenbank %s kaputt"},
    };
    for (const Case& c : cases) {
        // The language lives in one Settings instance shared by the whole program, so it is set
        // anew for every row, including the empty one.
        norvane::Settings::getInstance()->setLanguage(c.language);
        switch (c.sender) {
        case TABLE_TEXT:
            base.manager.sendNotificationToWeb_(c.id, c.severity);
            break;
        case FORMATTED:
            base.manager.sendNotificationToWebFormatted_(c.id, c.text, c.severity);
            break;
        case OWN_TEXT:
            base.manager.sendNotificationToWeb_(c.text, c.id, c.severity);
            break;
        }
        // The severity travels as the subject of the command, the id as "type" and the finished
        // text as "value". The receiver gets the text already in the chosen language.
        Json::Value command = parsedJson(R"({"type": 7, "selector": 0})");
        command["subject"] = c.severity;
        command["content"]["type"] = c.id;
        command["content"]["value"] = c.value;
        std::vector<Json::Value> sent = base.peers.received();
        // Must stop the test on failure, because the next lines read the first element.
        ASSERT_EQ(sent.size(), 1u) << c.id;
        EXPECT_EQ(sent[0]["to"], MANAGER_TYPE_WEB);
        EXPECT_EQ(sent[0]["from"], MANAGER_TYPE_BASE);
        EXPECT_EQ(sent[0]["command"], command) << c.id;
    }
    // Puts the shared setting back to no language, so that tests running later don't inherit the
    // one of the last row.
    norvane::Settings::getInstance()->setLanguage("");

    const notification_texts_t& texts = UserNotificationTexts::predefined();
    EXPECT_EQ(texts.size(), 40u);
    // Two entries, of which "de" and "en" together make up two, means exactly these languages and
    // no third. An added text needs both, and the count of 40 above has to follow.
    for (const notification_texts_t::value_type& entry : texts) {
        EXPECT_EQ(entry.second.size(), 2u) << entry.first;
        EXPECT_EQ(entry.second.count("de") + entry.second.count("en"), 2u) << entry.first;
    }
}

TEST_F(RailroadManagerTest, ReceivedNotificationsKeepTheLatestPerIdInIdOrder)
{
    Rig<IWebObject*> web(MANAGER_TYPE_WEB, board.brain());
    // The subject is the severity, as in the messages sent. Id 11000087 comes first with severity
    // 1 and "B", later with 0 and "C", and only the later pair is left, even though its severity
    // is the lower number.
    web.deliver(MANAGER_TYPE_BASE, CMD_TYPE_NOTIFICATION, 1, CONTAINER_TYPE_NDEF,
                R"({"type": 11000087, "value": "B"})");
    web.deliver(MANAGER_TYPE_PLAN, CMD_TYPE_NOTIFICATION, 2, CONTAINER_TYPE_NDEF,
                R"({"type": 11000003, "value": "A"})");
    web.deliver(MANAGER_TYPE_PLAN, CMD_TYPE_NOTIFICATION, 0, CONTAINER_TYPE_NDEF,
                R"({"type": 11000087, "value": "C"})");
    // Has no "type" to be filed under. In the end there is one entry with id 1, and its severity 4
    // is that of the array sent next, so nothing of "D" remains.
    web.deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_NOTIFICATION, 2, CONTAINER_TYPE_NDEF, R"({"value": "D"})");
    // Content that is no object reads as an object without members.
    web.deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_NOTIFICATION, 4, CONTAINER_TYPE_NDEF, R"([11000050, "E"])");
    // The id is readable but the value is a number, not a text. The entry keeps its id and
    // severity and gets the fallback text.
    web.deliver(MANAGER_TYPE_DATABASE, CMD_TYPE_NOTIFICATION, 1, CONTAINER_TYPE_NDEF,
                R"({"type": 11000050, "value": 7})");

    std::vector<std::string> stored;
    // Written as id, severity and text. The walk gives the ids in rising order, not in order of
    // arrival, so 11000003 stands before 11000087, which came first.
    for (const auto& entry : web.manager.webNotifications_) {
        stored.push_back(std::to_string(entry.first) + " " + std::to_string(entry.second.type) + " " +
                         entry.second.text);
    }
    EXPECT_EQ(stored, (std::vector<std::string>{"1 4 Fehler bei der Erfassung der Meldung", "11000003 2 A",
                                                "11000050 1 Fehler bei der Erfassung der Meldung", "11000087 0 C"}));
    EXPECT_TRUE(web.peers.received().empty());
}

TEST_F(RailroadManagerTest, ActionsTravelWithTheirIdsOrContent)
{
    Rig<IWebObject*> web(MANAGER_TYPE_WEB, board.brain());
    // A single id is sent as a list of one, [1]. An empty list sends no "ids" member at all, as
    // the third expected command shows. Ready-made content keeps its members and travels as
    // command type 9 instead of 8.
    web.manager.sendAction_(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_EMERGENCY_STOP, 1);
    web.manager.sendAction_(MANAGER_TYPE_PLAN, INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_OBJECTS, std::vector<int>{4, 5});
    web.manager.sendAction_(MANAGER_TYPE_PLAN, INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED, std::vector<int>());
    web.manager.sendActionCmdContent_(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_CVE_WRITE_DIGITAL_ADDRESS,
                                      parsedJson(R"({"actionID": 5, "trainID": 7, "addrValue": 3})"));
    const char* const actions[] = {
        R"({"type": 8, "subject": 0, "selector": 0, "content": {"actionID": 3, "ids": [1]}})",
        R"({"type": 8, "subject": 0, "selector": 0, "content": {"actionID": 23, "ids": [4, 5]}})",
        R"({"type": 8, "subject": 0, "selector": 0, "content": {"actionID": 4}})",
        R"({"type": 9, "subject": 0, "selector": 0, "content": {"actionID": 13, "trainID": 7, "addrValue": 3}})",
    };
    // Runs parallel to the actions above: entry i of both describes message i.
    const manager_type_t receivers[] = {MANAGER_TYPE_BASE, MANAGER_TYPE_PLAN, MANAGER_TYPE_PLAN, MANAGER_TYPE_BASE};
    std::vector<Json::Value> sent = web.peers.received();
    ASSERT_EQ(sent.size(), 4u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i]["to"], receivers[i]);
        EXPECT_EQ(sent[i]["command"], parsedJson(actions[i]));
    }

    struct Case {
        manager_type_t sender;
        command_type_t type;
        const char* content;
    };
    // Three of the ten rows get through. Action 5 arrives with an empty list because its "ids" is
    // no array, action 6 counts when it comes from the base manager, and action 12 is handed over
    // with its whole content. The others fall out for action id 0, a text among the ids, an action
    // id that is a text or absent, a reset sent by the plan manager, or content that is no object.
    const Case received[] = {
        {MANAGER_TYPE_PLAN, CMD_TYPE_ACTION, R"({"actionID": 0, "ids": [1]})"},
        {MANAGER_TYPE_PLAN, CMD_TYPE_ACTION, R"({"actionID": 5, "ids": 7})"},
        {MANAGER_TYPE_PLAN, CMD_TYPE_ACTION, R"({"actionID": 23, "ids": [4, "x", 6]})"},
        {MANAGER_TYPE_PLAN, CMD_TYPE_ACTION, R"({"actionID": "5", "ids": [1]})"},
        // The password reset is taken from the base manager only.
        {MANAGER_TYPE_PLAN, CMD_TYPE_ACTION, R"({"actionID": 6, "ids": [0]})"},
        {MANAGER_TYPE_PLAN, CMD_TYPE_ACTION_CMD_CONTENT, R"({"actionID": 6})"},
        {MANAGER_TYPE_BASE, CMD_TYPE_ACTION, R"({"actionID": 6, "ids": [0]})"},
        {MANAGER_TYPE_BASE, CMD_TYPE_ACTION_CMD_CONTENT, R"({"actionID": 12, "addr": 3, "type": 1})"},
        {MANAGER_TYPE_BASE, CMD_TYPE_ACTION_CMD_CONTENT, R"({"addr": 3})"},
        {MANAGER_TYPE_BASE, CMD_TYPE_ACTION, R"("actionID")"},
    };
    std::string log = capturedOutput([&] {
        for (const Case& c : received) {
            web.deliver(c.sender, c.type, 0, CONTAINER_TYPE_NDEF, c.content);
        }
    });
    // An id that is no int drops its action: read as 0 it could switch something off.
    EXPECT_EQ(web.manager.actions, (std::vector<std::pair<int, std::vector<int>>>{{5, {}}, {6, {0}}}));
    // Stops the test if the list is empty, since its first element is read next.
    ASSERT_EQ(web.manager.actionContents.size(), 1u);
    EXPECT_EQ(web.manager.actionContents[0].first, 12);
    EXPECT_EQ(web.manager.actionContents[0].second, parsedJson(R"({"actionID": 12, "addr": 3, "type": 1})"));
    EXPECT_TRUE(contains(log, "password reset from plan refused")) << log;
    EXPECT_TRUE(contains(log, "member \"actionID\" is no int: ignored")) << log;
    EXPECT_TRUE(contains(log, "\"ids\" holds members that are no int: action ignored")) << log;
    EXPECT_TRUE(web.peers.received().empty());
}

TEST_F(RailroadManagerTest, ParkedObjectsAreWalkedAsTheyWereAndRemovedOnesLeaveFirst)
{
    Rig<IWebObject*> web(MANAGER_TYPE_WEB, board.brain());
    for (int id = 1; id <= 5; ++id) {
        web.store(OBJECT_TYPE_TURNOUT, id);
    }
    // Turns a queue into the ids of its objects, so that the checks compare numbers instead of
    // pointers and a failure is readable.
    auto parked = [&](int kind) {
        std::vector<long> ids;
        for (IWebObject* object :
             web.manager.unprocessedObjects_[static_cast<TestManager<IWebObject*>::unprocessed_t>(kind)]) {
            ids.push_back(idOf(object));
        }
        return ids;
    };
    // References, not copies: the hook below adds to the manager's own queue while the manager is
    // walking it.
    auto& updates = web.manager.unprocessedObjects_[TestManager<IWebObject*>::UNPROCESSED_UPDATE];
    auto& news = web.manager.unprocessedObjects_[TestManager<IWebObject*>::UNPROCESSED_NEW];
    web.manager.calls.clear();

    // 1 is handled and parks 3; 2 waits; 3 waits behind 2 for the next walk.
    updates = {web.object(1, OBJECT_TYPE_TURNOUT), web.object(2, OBJECT_TYPE_TURNOUT)};
    // A result of 0 takes the object out of the queue, any other leaves it parked. Object 2 is
    // kept by this, and object 3 gets in during the walk.
    web.manager.onUpdate = [&](IWebObject* object) {
        if (idOf(object) == 1) {
            updates.push_back(web.object(3, OBJECT_TYPE_TURNOUT));
        }
        return idOf(object) == 2 ? 1 : 0;
    };
    // The walk begins with 1 and 2. Object 1 is done and leaves, 2 stays, and 3 is not visited
    // although it was added in time, which leaves 2, 3. Visiting additions at once could keep a
    // walk going without end.
    web.manager.processUnprocessedObjects_();
    EXPECT_EQ(web.manager.calls, (std::vector<std::string>{"update 1", "update 2"}));
    EXPECT_EQ(parked(TestManager<IWebObject*>::UNPROCESSED_UPDATE), (std::vector<long>{2, 3}));

    // A removed object leaves the queues before it is deleted, also in the
    // middle of a walk.
    news = {web.object(4, OBJECT_TYPE_TURNOUT)};
    // The content has only an id here. The type is taken from the subject of the command.
    web.deliver(MANAGER_TYPE_PLAN, CMD_TYPE_REMOVE, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE, R"({"id": 4})");
    web.manager.calls.clear();
    // The queue is now 2, 3. While 2 is handled, 3 is removed and deleted, so a walk that went on
    // with a pointer noted earlier would use a dead object. The only call must therefore be
    // "update 2".
    web.manager.onUpdate = [&](IWebObject* object) {
        if (idOf(object) == 2) {
            // Calls the manager directly instead of delivering a message, because the removal has
            // to happen inside the running walk and not in a later turn.
            CCommand remove(CMD_TYPE_REMOVE, OBJECT_TYPE_TURNOUT, CONTAINER_TYPE_SINGLE);
            (*remove.content())["id"] = 3;
            web.manager.removeObject_(&remove);
        }
        return 0;
    };
    web.manager.processUnprocessedObjects_();
    EXPECT_EQ(web.manager.calls, (std::vector<std::string>{"update 2"}));
    EXPECT_TRUE(parked(TestManager<IWebObject*>::UNPROCESSED_NEW).empty());
    EXPECT_TRUE(parked(TestManager<IWebObject*>::UNPROCESSED_UPDATE).empty());
    EXPECT_EQ(web.object(3, OBJECT_TYPE_TURNOUT), nullptr);

    // Asking the owner to remove an object drops the own copy at once.
    updates = {web.object(5, OBJECT_TYPE_TURNOUT)};
    // Empties the record, so that the single message counted below is the request itself.
    web.peers.received();
    // The pointer handed in is dead after this call, because the web manager's own copy goes at
    // once and without waiting for the plan manager's answer. That is why the object is looked up
    // again below, and why the queue must have let go of it too.
    web.manager.requestRemove(web.object(5, OBJECT_TYPE_TURNOUT));
    std::vector<Json::Value> sent = web.peers.received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["to"], MANAGER_TYPE_PLAN);
    EXPECT_EQ(sent[0]["command"]["type"], CMD_TYPE_REMOVE);
    EXPECT_EQ(sent[0]["command"]["subject"], OBJECT_TYPE_TURNOUT);
    EXPECT_EQ(sent[0]["command"]["content"]["id"], 5);
    EXPECT_EQ(web.object(5, OBJECT_TYPE_TURNOUT), nullptr);
    EXPECT_TRUE(parked(TestManager<IWebObject*>::UNPROCESSED_UPDATE).empty());
}

TEST_F(RailroadManagerTest, TheTrainSetOnABlockIsTheFirstSetAndInactiveOne)
{
    Rig<ITrackplanObject*> plan(MANAGER_TYPE_PLAN, board.brain());
    // The block's id is 6000004 and holds both parts of its place: segment 3 times 2000000 plus
    // the local number 4. The trains name the same place in two separate parameters.
    plan.store(OBJECT_TYPE_BLOCK, 3 * 2000000 + 4);
    struct Train {
        int isSet;
        bool active;
        int segment;
        int local;
    };
    // The trains get the ids 70 to 74. 70 is active, 71 is not set, 72 stands on local block 5,
    // and 73 and 74 both fit. The lower id wins, so the answer is 73.
    const Train trains[] = {{1, true, 3, 4}, {0, false, 3, 4}, {1, false, 3, 5}, {1, false, 3, 4}, {1, false, 3, 4}};
    int id = 70;
    for (const Train& train : trains) {
        Json::Value parameters;
        parameters["isSet"]["value"] = train.isSet;
        parameters["active"]["value"] = train.active;
        parameters["segmentID"]["value"] = train.segment;
        parameters["lastBlockLocalID"]["value"] = train.local;
        // store() takes the parameters as text, so the built value is written out first. The id
        // moves on by one with each train.
        plan.store(OBJECT_TYPE_TRAIN, id++, Json::FastWriter().write(parameters));
    }
    EXPECT_EQ(plan.manager.checkTrainSetOnBlock_(plan.object(3 * 2000000 + 4, OBJECT_TYPE_BLOCK)), 73);
    // An object that is not a block has no train on it and gives 0, here shown with the very train
    // found above.
    EXPECT_EQ(plan.manager.checkTrainSetOnBlock_(plan.object(73, OBJECT_TYPE_TRAIN)), 0);
}
