// Which managers hear of a changed object, one table per object type: each
// row is one SET reaching the plan manager in RUN and the SETs and actions
// it sends on, in their order.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "railroad/tests/TrackplanManagerFixture.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ParsedJson.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// Each test feeds SETs to one plan manager that already stands in RUN, and compares the receiver
// and command type of everything it sends back with the lists in its table. expectRows does this
// row by row and also checks the carried id, subject and values. The rows of a test share the
// manager and its stored objects, so a row builds on what earlier rows left behind and their order
// matters. What a table cannot express, such as the exact set of parameters, a stored reading, the
// log or the passing of time, is checked around the expectRows calls.
const int DATABASE = MANAGER_TYPE_DATABASE;
const int WEB = MANAGER_TYPE_WEB;
const int BASE = MANAGER_TYPE_BASE;
const int TRAIN = MANAGER_TYPE_TRAIN;

// An object's SET content with the given parameters.
std::string form(long id, int type, const std::string& parameters)
{
    // The parameters are pasted in as they stand, so they must be JSON members without the outer
    // braces; an empty string gives an empty parameter object. form(201, 1, R"("name": {"value":
    // "W1"})") becomes {"id": 201, "type": 1, "parameter": {"name": {"value": "W1"}}}.
    return R"({"id": )" + std::to_string(id) + R"(, "type": )" + std::to_string(type) + R"(, "parameter": {)" +
           parameters + "}}";
}

// A plug switched on, with its kind and the kind of its device.
std::string activePlug(long id, int subtype, int itemType, const std::string& more = "")
{
    // `more` lands directly behind the active member, so a non-empty one has to begin with its own
    // comma, as the subSubtype of plug 313 does.
    return form(id, OBJECT_TYPE_PLUG,
                R"("subtype": {"value": )" + std::to_string(subtype) + R"(}, "itemType": {"value": )" +
                    std::to_string(itemType) + R"(}, "active": {"value": 1})" + more);
}

struct Row {
    std::string what;
    // Decides the route together with the content: a notification of plug 301 goes to web and base
    // when the web manager sends it, and nowhere when the base manager does.
    uint8_t sender;
    std::string content;
    // Receiver and command type of each message sent on.
    std::vector<std::vector<int>> sent;
};

class TrackplanManagerDistributionTest : public TrackplanManagerTest {
protected:
    // Ends by draining the start-up messages, so the first row sees only its own. If RUN is not
    // reached, the fatal failure makes gtest skip the test body.
    void SetUp() override { runningEmpty(); }

    // The rows' SETs one after the other, each checked on its own; returns
    // what the last one sent. Every SET sent on carries the object and each
    // parameter of the row with its value, but a plug's readings.
    std::vector<Json::Value> expectRows(int type, const std::vector<Row>& rows)
    {
        // Overwritten by each row. A test that must look into the messages of a certain row
        // therefore puts that row last in its table, or runs it alone.
        std::vector<Json::Value> last;
        for (const Row& row : rows) {
            // Delivering runs exactly one turn of the manager, so whatever a row expects has to go
            // out within that turn.
            deliver(row.sender, CMD_TYPE_SET, type, CONTAINER_TYPE_SINGLE, row.content);
            last = peers.received();
            const Json::Value delivered = parsedJson(row.content);
            std::vector<std::vector<int>> messages;
            for (const Json::Value& message : last) {
                messages.push_back({message["to"].asInt(), message["command"]["type"].asInt()});
                // An action carries an actionID and ids instead of an object, so the checks below
                // do not fit it; its receiver and type are already noted for the comparison with
                // the row.
                if (message["command"]["type"].asInt() != CMD_TYPE_SET) {
                    continue;
                }
                EXPECT_EQ(message["command"]["subject"].asInt(), type) << row.what;
                const Json::Value& carried = message["command"]["content"];
                EXPECT_EQ(carried["id"], delivered["id"]) << row.what;
                // Walks the parameters of the row, not those of the message: extra parameters in a
                // message go unnoticed here. Tests that need the exact set compare getMemberNames
                // themselves.
                for (const std::string& name : delivered["parameter"].getMemberNames()) {
                    if (name == "pressed" || name == "occupied") {
                        EXPECT_FALSE(carried["parameter"].isMember(name)) << row.what << " " << name;
                        continue;
                    }
                    const Json::Value& value = carried["parameter"][name]["value"];
                    const Json::Value& sent = delivered["parameter"][name]["value"];
                    if (sent.isString()) {
                        EXPECT_EQ(value.asString(), sent.asString()) << row.what << " " << name;
                    } else {
                        // A flag delivered as 1 may come back as true, so numbers are compared as
                        // doubles. The type check comes first because a missing parameter reads as
                        // null, which converts to 0 and would pass for a row that sends 0.
                        EXPECT_TRUE(value.isNumeric() || value.isBool()) << row.what << " " << name;
                        EXPECT_DOUBLE_EQ(value.asDouble(), sent.asDouble()) << row.what << " " << name;
                    }
                }
            }
            // Compares order as well as content; an empty list in the row demands that nothing was
            // sent at all.
            EXPECT_EQ(messages, row.sent) << row.what;
        }
        return last;
    }
};

// The pairs have the same shape as those collected in expectRows: receiver first, then command
// type.
const std::vector<int> SET_TO_DATABASE = {DATABASE, CMD_TYPE_SET};
const std::vector<int> SET_TO_WEB = {WEB, CMD_TYPE_SET};
const std::vector<int> SET_TO_BASE = {BASE, CMD_TYPE_SET};
const std::vector<int> SET_TO_TRAIN = {TRAIN, CMD_TYPE_SET};

} // namespace

TEST_F(TrackplanManagerDistributionTest, Turnout)
{
    expectRows(OBJECT_TYPE_TURNOUT,
               {
                   // As the database has it: only shown.
                   {"new", DATABASE, form(201, 1, R"("name": {"value": "W1"})"), {SET_TO_WEB}},
                   {"locked only", WEB, form(201, 1, R"("locked": {"value": 1})"), {SET_TO_DATABASE, SET_TO_WEB}},
                   {"name", WEB, form(201, 1, R"("name": {"value": "W2"})"), {SET_TO_DATABASE, SET_TO_WEB}},
               });
}

// Unlike a turnout, an accessory that is new from the database is also sent back to it.
TEST_F(TrackplanManagerDistributionTest, Accessory)
{
    expectRows(OBJECT_TYPE_ACCESSORY,
               {
                   {"new", DATABASE, form(202, 4, R"("name": {"value": "L1"})"), {SET_TO_DATABASE, SET_TO_WEB}},
                   {"name", WEB, form(202, 4, R"("name": {"value": "L2"})"), {SET_TO_DATABASE, SET_TO_WEB}},
               });
}

// The browser is left out only when nothing but the voltage or the digital format comes. Once the
// name comes along, the SET to the web carries the voltage 16 too, as expectRows checks each
// parameter of the row in both messages.
TEST_F(TrackplanManagerDistributionTest, PowerSupplyVoltageAndDigitalFormatAreStoredButNotShown)
{
    expectRows(OBJECT_TYPE_POWERSUPPLY,
               {
                   {"new", DATABASE, form(203, 8, R"("name": {"value": "B1"})"), {SET_TO_DATABASE, SET_TO_WEB}},
                   {"voltage only", WEB, form(203, 8, R"("voltage": {"value": 14})"), {SET_TO_DATABASE}},
                   {"digital format only", WEB, form(203, 8, R"("digitalFormat": {"value": 1})"), {SET_TO_DATABASE}},
                   {"voltage and name", WEB, form(203, 8, R"("voltage": {"value": 16}, "name": {"value": "B2"})"),
                    {SET_TO_DATABASE, SET_TO_WEB}},
               });
}

TEST_F(TrackplanManagerDistributionTest, ABlockIsShownAndNeverStored)
{
    // The blocks come from an analysed plan.
    std::unique_ptr<trackplan::testsupport::ReferenceLayout> oval = trackplan::testsupport::ReferenceLayout::oval();
    // SetUp built an empty plan, without element geometries. They have to be there before the
    // action below starts a new analysis, or no block would come of the layout.
    trackElementCatalogueDelivered();
    layoutDelivered(*oval);
    deliver(MANAGER_TYPE_WEB, CMD_TYPE_ACTION, 0, CONTAINER_TYPE_NDEF,
            R"({"actionID": )" + std::to_string(INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED) + "}");
    // Enough turns to go through the whole build and back to RUN; the assertion after it makes
    // sure of that.
    turns(204);
    ASSERT_EQ(manager.state(), TrackplanManager::TRACKPLAN_MANAGER_STATE_RUN);
    std::unique_ptr<TRuvoObjectContainer<ITrackplanObject*>> blocks(
        manager.objectstorage.objects->get(OBJECT_TYPE_BLOCK, CONTAINER_TYPE_ALL));
    ASSERT_FALSE(blocks->elements.empty());
    // The analysis creates the blocks, so the id is read from the store rather than fixed in the
    // test.
    const long id = idOf(blocks->elements.front());
    // Discards what the build sent, which would otherwise be counted for the first row.
    sent();
    expectRows(OBJECT_TYPE_BLOCK,
               {{"notification", WEB, form(id, 9, R"("notification": {"value": 1})"), {SET_TO_WEB}}});
}

// Sensors also concern the base manager, which hears of them last, whether the change comes from
// the database or from the web.
TEST_F(TrackplanManagerDistributionTest, Sensor)
{
    expectRows(OBJECT_TYPE_SENSOR,
               {
                   {"new", DATABASE, form(204, 16, R"("name": {"value": "S1"})"),
                    {SET_TO_DATABASE, SET_TO_WEB, SET_TO_BASE}},
                   {"name", WEB, form(204, 16, R"("name": {"value": "S2"})"),
                    {SET_TO_DATABASE, SET_TO_WEB, SET_TO_BASE}},
               });
}

TEST_F(TrackplanManagerDistributionTest, SettingsGoToEveryKeeper)
{
    expectRows(OBJECT_TYPE_SETTINGS,
               {
                   {"new", DATABASE, form(42, 19, R"("settingSubtype": {"value": 3}, "intValue": {"value": 1})"),
                    {SET_TO_DATABASE, SET_TO_WEB, SET_TO_BASE, SET_TO_TRAIN}},
                   {"value", WEB, form(42, 19, R"("intValue": {"value": 2})"),
                    {SET_TO_DATABASE, SET_TO_WEB, SET_TO_BASE, SET_TO_TRAIN}},
               });
}

TEST_F(TrackplanManagerDistributionTest, ACalibrationIsLoggedOnly)
{
    // No message goes out, so the log is the only visible trace of the delivery. Failed
    // expectations inside the captured call still count for the test.
    const std::string log = capturedOutput([&] {
        expectRows(OBJECT_TYPE_CALIBRATION, {
                                                {"new", DATABASE, form(205, 20, ""), {}},
                                                {"update", BASE, form(205, 20, R"("name": {"value": "C"})"), {}},
                                            });
    });
    EXPECT_TRUE(contains(log, "calibration received"));
}

TEST_F(TrackplanManagerDistributionTest, APlugsOwnChangeIsShownWhenActiveAndNeitherBoxNorMultiplexer)
{
    const std::vector<Json::Value> shown =
        expectRows(OBJECT_TYPE_PLUG, {
                                         {"new", BASE, activePlug(301, 9, 1), {SET_TO_WEB}},
                                         {"notification", WEB, form(301, 17, R"("notification": {"value": 1})"),
                                          {SET_TO_WEB, SET_TO_BASE}},
                                     });
    // The browser and the base manager get the change alone: the plug's
    // other values here, such as its subtype, may be older than a browser's
    // change still on its way through the base manager.
    ASSERT_EQ(shown.size(), 2u);
    for (const Json::Value& message : shown) {
        // Compares the complete list of names, since expectRows would accept further parameters
        // beside the notification.
        EXPECT_EQ(message["command"]["content"]["parameter"].getMemberNames(),
                  (std::vector<std::string>{"notification"}))
            << message;
    }

    // Goes on with plug 301 as the table above left it. Switching it off comes before the next
    // notification, which therefore reaches the base manager alone. Plugs 302 and 303 are active
    // too, but their item types 4 and 5 keep them from the browser even when new.
    expectRows(OBJECT_TYPE_PLUG,
               {
                   {"name", WEB, form(301, 17, R"("name": {"value": "P"})"), {SET_TO_BASE}},
                   {"switched off", WEB, form(301, 17, R"("active": {"value": 0})"), {SET_TO_BASE}},
                   {"notification while off", WEB, form(301, 17, R"("notification": {"value": 0})"), {SET_TO_BASE}},
                   // The base manager owns the plugs and shows what it
                   // reports itself: that is neither shown again nor sent
                   // back to it.
                   {"switched on by the base manager", BASE, form(301, 17, R"("active": {"value": 1})"), {}},
                   {"reported notification", BASE, form(301, 17, R"("notification": {"value": 1})"), {}},
                   {"new box", BASE, activePlug(302, 9, 4), {}},
                   {"box notification", WEB, form(302, 17, R"("notification": {"value": 1})"), {SET_TO_BASE}},
                   {"new multiplexer", BASE, activePlug(303, 9, 5), {}},
                   {"multiplexer notification", WEB, form(303, 17, R"("notification": {"value": 1})"),
                    {SET_TO_BASE}},
                   {"reported box notification", BASE, form(302, 17, R"("notification": {"value": 0})"), {}},
               });
}

TEST_F(TrackplanManagerDistributionTest, APlugsReadingsNeverLeaveAndASwitchedOffUncouplingTrackIsAnnounced)
{
    expectRows(OBJECT_TYPE_PLUG,
               {
                   {"new sensor plug", BASE, activePlug(311, 6, 1), {SET_TO_WEB}},
                   // A plug without item is marked so at its first change.
                   {"sensor plug named", WEB, form(311, 17, R"("name": {"value": "S"})"), {SET_TO_WEB, SET_TO_BASE}},
                   {"pressed", BASE, form(311, 17, R"("pressed": {"value": 1})"), {}},
                   {"new power-supply plug", BASE, activePlug(312, 5, 1), {SET_TO_WEB}},
                   {"power-supply plug named", WEB, form(312, 17, R"("name": {"value": "B"})"),
                    {SET_TO_WEB, SET_TO_BASE}},
                   {"occupied", BASE, form(312, 17, R"("occupied": {"value": 1})"), {}},
               });
    // The reading is withheld from the other managers but still kept: the store holds the 1 that
    // the row delivered.
    EXPECT_EQ(stored(311, OBJECT_TYPE_PLUG)->getPar("pressed")->getP("value")->asInt(), 1);
    EXPECT_EQ(stored(312, OBJECT_TYPE_PLUG)->getPar("occupied")->getP("value")->asInt(), 1);
    // Nor do they go along with another change.
    for (const Row& row : std::vector<Row>{
             {"released and named", WEB, form(311, 17, R"("pressed": {"value": 0}, "name": {"value": "T"})"),
              {SET_TO_BASE}},
             {"free and named", WEB, form(312, 17, R"("occupied": {"value": 0}, "name": {"value": "C"})"),
              {SET_TO_BASE}},
         }) {
        // Each row runs in its own call, because expectRows returns the messages of its last row
        // only.
        const std::vector<Json::Value> toBase = expectRows(OBJECT_TYPE_PLUG, {row});
        ASSERT_EQ(toBase.size(), 1u);
        EXPECT_EQ(toBase[0]["command"]["content"]["parameter"].getMemberNames(), std::vector<std::string>{"name"})
            << row.what;
    }

    const std::vector<int> actionToWeb = {WEB, CMD_TYPE_ACTION};
    // Switching off comes last so that its messages are the ones returned. State 3 sends the plain
    // SET to web and base; state 5 replaces the web's SET with an action, sent after the SET to
    // the base manager.
    std::vector<Json::Value> last = expectRows(
        OBJECT_TYPE_PLUG,
        {
            {"new uncoupling track", BASE, activePlug(313, 7, 1, R"(, "subSubtype": {"value": "14"})"), {SET_TO_WEB}},
            {"uncoupling track on", WEB, form(313, 17, R"("state": {"value": 3})"), {SET_TO_WEB, SET_TO_BASE}},
            {"uncoupling track off", WEB, form(313, 17, R"("state": {"value": 5})"), {SET_TO_BASE, actionToWeb}},
        });
    ASSERT_EQ(last.size(), 2u);
    // Entry 0 is the SET to the base manager, entry 1 the action, which names the plug only by its
    // id.
    EXPECT_EQ(last[1]["command"]["content"]["actionID"].asInt(), 27);
    EXPECT_EQ(last[1]["command"]["content"]["ids"], parsedJson("[313]"));

    // An accessory plug without its accessory type.
    const std::string log = capturedOutput([&] {
        // Same subtype 7 as plug 313 but no subSubtype: switching off yields no action, just the
        // ordinary SETs and a line in the log.
        expectRows(OBJECT_TYPE_PLUG,
                   {
                       {"new accessory plug", BASE, activePlug(314, 7, 1), {SET_TO_WEB}},
                       {"accessory plug off", WEB, form(314, 17, R"("state": {"value": 5})"),
                        {SET_TO_WEB, SET_TO_BASE}},
                   });
    });
    EXPECT_TRUE(contains(log, "char subSubtype ist leer"));
}

// The speeds of a train accelerating to its target, as its tracker sets
// them.
TEST_F(TrackplanManagerDistributionTest, TheBaseManagerHearsEverySpeedAndTheBrowserStepsOfTwoAndTheTarget)
{
    deliver(DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE,
            form(31, 11, R"("speedTarget": {"value": 10.0})"));
    sent();
    // Counted from the first speed shown, 0.5, in steps of 2 up to 8.5. The next step would be
    // 10.5, beyond the target, so 10.0 is there only because it is the target.
    const std::set<double> shown = {0.5, 2.5, 4.5, 6.5, 8.5, 10.0};
    std::vector<Row> rows;
    // Multiples of 0.5 are exact in binary, so the loop really ends on 10.0 and the lookup in the
    // set may compare for equality.
    for (double speed = 0.5; speed <= 10.0; speed += 0.5) {
        std::vector<std::vector<int>> receivers = {SET_TO_BASE};
        if (shown.count(speed) != 0) {
            receivers.push_back(SET_TO_WEB);
        }
        const std::string value = std::to_string(speed);
        rows.push_back({"speed " + value, WEB, form(31, 11, R"("speed": {"value": )" + value + "}"), receivers});
    }
    expectRows(OBJECT_TYPE_TRAIN, rows);
}

TEST_F(TrackplanManagerDistributionTest, APositionIsStoredAtMostOnceASecondWithTheWholeTrainAndShownEveryTime)
{
    // Installed before the train arrives, and standing still until advanced: the first two moves
    // happen at the same instant as the train's arrival, so neither is stored.
    norvane::testsupport::InstalledClock clock(1000, 0);
    deliver(DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE, form(31, 11, ""));
    sent();
    const auto moved = [](int x) { return form(31, 11, R"("x1": {"value": )" + std::to_string(x) + "}"); };
    expectRows(OBJECT_TYPE_TRAIN,
               {{"moved", WEB, moved(10), {SET_TO_WEB}}, {"moved again", WEB, moved(11), {SET_TO_WEB}}});
    // Moves the clock just past the one-second limit, so the next position is due for the
    // database.
    clock.advance(1, 1000000);
    // Within this test the local name hides the fixture's stored().
    const std::vector<Json::Value> stored =
        expectRows(OBJECT_TYPE_TRAIN, {{"moved a second later", WEB, moved(12), {SET_TO_DATABASE, SET_TO_WEB}}});
    // The row delivers x1 alone; more than 20 parameters show that the database gets the whole
    // train, while x1 is already the new 12.
    EXPECT_GT(stored[0]["command"]["content"]["parameter"].size(), 20u);
    EXPECT_EQ(stored[0]["command"]["content"]["parameter"]["x1"]["value"].asInt(), 12);
    // The clock has not moved since the last store, so the limit applies again and 13 is only
    // shown.
    expectRows(OBJECT_TYPE_TRAIN, {{"and moved again", WEB, moved(13), {SET_TO_WEB}}});
}

TEST_F(TrackplanManagerDistributionTest, ObjectNotificationsAskTheBaseForAnAddressAndTellTheBrowserOfACalibration)
{
    deliver(DATABASE, CMD_TYPE_SET, OBJECT_TYPE_TRAIN, CONTAINER_TYPE_SINGLE, form(31, 11, ""));
    sent();
    // Null if the train is not in the store or cannot notify; the assertion stops the test before
    // it is used.
    Notifying* train = dynamic_cast<Notifying*>(stored(31, OBJECT_TYPE_TRAIN));
    ASSERT_NE(train, nullptr);
    InternalNotification calibrated(INTERNAL_NOTIFICATION_ACTION_TRAIN_PWM_V1KMH_VMAX_SET);
    // The ids keep their order: the train first, then the value 120, as the browser receives them
    // in [31, 120].
    calibrated.addId(31);
    calibrated.addId(120);
    train->putNextAction(calibrated);
    train->putNextAction(InternalNotification(INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS, 7));
    // Another kind goes nowhere.
    train->putNextAction(InternalNotification(INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED, 8));
    // putNextAction only queues on the train; the manager fetches the actions during its own turns
    // and sends them in the order they were queued.
    turns(11);
    std::vector<Json::Value> actions = peers.received();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0]["to"].asInt(), WEB);
    EXPECT_EQ(actions[0]["command"]["type"].asInt(), CMD_TYPE_ACTION);
    EXPECT_EQ(actions[0]["command"]["content"], parsedJson(R"({"actionID": 26, "ids": [31, 120]})"));
    EXPECT_EQ(actions[1]["to"].asInt(), BASE);
    EXPECT_EQ(actions[1]["command"]["type"].asInt(), CMD_TYPE_ACTION);
    EXPECT_EQ(actions[1]["command"]["content"], parsedJson(R"({"actionID": 1, "ids": [7]})"));
    // An empty queue shows that the third action was taken as well and dropped, not merely left
    // waiting.
    EXPECT_FALSE(train->hasNotifications());
}
