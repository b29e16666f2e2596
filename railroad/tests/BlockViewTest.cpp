/*
 * Tests a block view bound to a real block and power supply: the ids and element lists it writes,
 * the parameters it changes on block events, and the questions it raises for the user. Events
 * start at the supply or the block, reach the view's parameters, and an answer goes back to the
 * block through updateViewObjectModel. Element ids are written to an update once and to every full
 * form. Time comes from a clock the test moves by hand, and the layout settings must be chosen
 * before the step that reads them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/tests/ViewForms.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "testsupport/ParsedJson.h"
#include "trackplan/elements/ElementGroup.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::parameter::VIEW_TYPE_UPDATE;
using norvane::railroadcontrol::trackplan::Block;
using norvane::railroadcontrol::trackplan::PowerSupply;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;
using viewforms::expectForm;
using viewforms::formOf;

namespace {

// A block of segment 1 with local id 2 holding elements 3 and 7, its power
// supply on plug 44 plugged in, on a clock the test moves; the layout
// settings the view reads are put back after the test.
class BlockViewTest : public ::testing::Test {
protected:
    // The present settings are saved in the initializer list, before setLayout in the body
    // overwrites them. The elements are added as 7 and then 3, so an expected list of [3, 7] also
    // shows that the ids come out sorted.
    BlockViewTest()
        : clock_(100, 0), pureDigital_(Settings::getInstance()->isPureDigital()),
          autoAcquire_(Settings::getInstance()->isAutoAcquireDigitalAddress())
    {
        setLayout(false, false);
        for (int id : {7, 3}) {
            groups_.emplace_back(new trackplan::ElementGroup());
            groups_.back()->setId(id);
            block.addElement(groups_.back()->getElementList().front());
        }
        block.setSegmentId(1);
        block.setLocalId(2);
        supply.setPlugID(44);
        block.plugIn(&supply);
    }

    // The links are undone in the body, while view, block and supply all still exist; the members
    // themselves are destroyed only afterwards.
    ~BlockViewTest() override
    {
        view.clearViewObjectModel();
        block.unplug();
        setLayout(pureDigital_, autoAcquire_);
    }

    static void setLayout(bool pureDigital, bool autoAcquire)
    {
        Settings::getInstance()->setPureDigital(pureDigital);
        Settings::getInstance()->setAutoAcquireDigitalAddress(autoAcquire);
    }

    // Must stay a void method for ASSERT_EQ to compile. A failed check leaves only this method,
    // not the test that called it. Deploying does not use up the element ids: the first update
    // after it still writes them.
    void bind()
    {
        ASSERT_EQ(view.setViewObjectModel(&block), 0);
        ASSERT_EQ(view.initViewObjectModel(), 0);
        view.deployChange();
    }

    // The supply reports a train that no tracker claims.
    void trainAppears()
    {
        // The order counts: the supply reports consumption first, then half a second passes on the
        // clock, and only then does the block's task look at both.
        supply.setConsumptionState(trackplan::POWER_SUPPLY_CONSUMPTION_HIGH);
        clock_.advanceMicroseconds(500000);
        block.task();
    }

    // Reads the current value; a request that has not been carried out yet does not show here.
    int value(const char* name) { return view.getValueP(name)->asInt(); }

    // Declared first, so the clock is in place before supply and block are built and outlives them
    // both.
    testsupport::InstalledClock clock_;
    bool pureDigital_;
    bool autoAcquire_;
    std::vector<std::unique_ptr<trackplan::ElementGroup>> groups_;
    PowerSupply supply;
    Block block;
    BlockView view;
};

} // namespace

TEST_F(BlockViewTest, IdIsSegmentTimesTwoMillionPlusLocalId)
{
    struct Case {
        int segment;
        int local;
        int id;
    };
    // For segment 3 and local id 12 this gives 3 * 2000000 + 12 = 6000012. Ids stay distinct only
    // while local ids are below 2000000, as segment 0 with local id 2000000 would equal segment 1
    // with 0.
    const Case cases[] = {{0, 5, 5}, {1, 0, 2000000}, {3, 12, 6000012}};
    for (const Case& c : cases) {
        EXPECT_EQ(view.calcParameterId(c.segment, c.local), c.id) << c.segment << "/" << c.local;
    }
}

// Both operations report -1, and the requested train 9 is not taken over: the value stays 0. An
// acquired address of -1 stands for none.
TEST_F(BlockViewTest, WithoutBlockTheModelOperationsChangeNothing)
{
    EXPECT_EQ(view.initViewObjectModel(), -1);
    view.getValueP("itemID")->request(9);
    EXPECT_EQ(view.updateViewObjectModel(), -1);
    EXPECT_EQ(value("itemID"), 0);
    EXPECT_EQ(value("acquiredDigitalAddress"), -1);
    EXPECT_FALSE(view.getValueP("notification")->asBool());
}

TEST_F(BlockViewTest, BoundViewTakesIdStateAndElementsAndWritesThemOnceAsUpdate)
{
    bind();
    EXPECT_EQ(view.getID(), 2000002);
    EXPECT_TRUE(view.hasElement(3));
    EXPECT_FALSE(view.hasElement(4));
    expectForm(formOf(view, VIEW_TYPE_UPDATE),
               R"({"id": 2000002, "target": "plan", "type": "block", "active": 0, "notification": false,
                   "parameter": {"items": [3, 7], "occupied": 1, "itemID": {"value": 0}}})");
    // Writing the ids has used up their change mark, so the next update leaves them out, while a
    // full form has them regardless.
    Json::Value again = formOf(view, VIEW_TYPE_UPDATE);
    EXPECT_FALSE(again["parameter"].isMember("items")) << again.toStyledString();
    EXPECT_EQ(formOf(view, VIEW_TYPE_FULL)["parameter"]["items"], parsedJson("[3, 7]"));
}

TEST_F(BlockViewTest, InterManagerFormCarriesItemsWhenFullOrChanged)
{
    bind();
    // Reading "items" through the non-const operator yields null when the form has none, which is
    // what the second update is checked for.
    auto items = [this](ruvoize_type_t type) {
        Json::Value form;
        view.ruvoize(form, type);
        return form["parameter"]["items"];
    };
    EXPECT_EQ(items(RUVOIZE_UPDATE), parsedJson("[3, 7]"));
    EXPECT_TRUE(items(RUVOIZE_UPDATE).isNull());
    EXPECT_EQ(items(RUVOIZE_FULL), parsedJson("[3, 7]"));
    EXPECT_EQ(items(RUVOIZE_FULL), parsedJson("[3, 7]"));

    // Another manager's copy takes the ids out of the form; entries that are
    // no integers are skipped, "items" that is no array leaves the ids.
    BlockView copy;
    Json::Value form = parsedJson(R"({"id": 2000002, "parameter": {"items": [5, "x", 9]}})");
    std::string log = capturedOutput([&] { EXPECT_EQ(copy.deruvoize(form), 0); });
    EXPECT_TRUE(contains(log, "no integer skipped")) << log;
    EXPECT_FALSE(form["parameter"].isMember("items"));
    EXPECT_EQ(copy.getID(), 2000002);
    EXPECT_TRUE(copy.hasElement(5));
    EXPECT_TRUE(copy.hasElement(9));
    // Ids taken from a form count as changed in the copy, so its own next update passes them on,
    // without the skipped "x".
    Json::Value update;
    copy.ruvoize(update, RUVOIZE_UPDATE);
    EXPECT_EQ(update["parameter"]["items"], parsedJson("[5, 9]"));
    // A 4 in place of the array is still removed from the form, but the ids 5 and 9 taken before
    // are kept.
    Json::Value notArray = parsedJson(R"({"id": 2000002, "parameter": {"items": 4}})");
    capturedOutput([&] { copy.deruvoize(notArray); });
    EXPECT_TRUE(copy.hasElement(9));
    EXPECT_FALSE(notArray["parameter"].isMember("items"));
}

// Follows one question through its life: set by hand, kept when occupied, withdrawn when free,
// raised anew by an unclaimed train and finally answered. The new train also resets itemID from 5
// to 0, and no internal notification arises because the layout is not purely digital.
TEST_F(BlockViewTest, BlockEventsSetTheParametersDirectly)
{
    bind();
    view.getValueP("notification")->set(true);
    view.setParValue("itemID", 5);

    // Occupied keeps the question; a train nobody claims asks it anew.
    block.setBlockState(trackplan::BLOCK_STATE_OCCUPIED);
    EXPECT_EQ(value("occupied"), trackplan::BLOCK_STATE_OCCUPIED);
    EXPECT_TRUE(view.getValueP("notification")->asBool());
    block.setBlockState(trackplan::BLOCK_STATE_FREE);
    EXPECT_FALSE(view.getValueP("notification")->asBool());
    std::string log = capturedOutput([&] { trainAppears(); });
    EXPECT_TRUE(contains(log, "BLOCK_EVENT_TRAIN_APPEARED")) << log;
    EXPECT_TRUE(view.getValueP("notification")->asBool());
    EXPECT_EQ(value("itemID"), 0);
    EXPECT_FALSE(view.hasNotifications());
    EXPECT_TRUE(view.undeployed());

    supply.setAcquiredDigitalAddressAndProtocol(7, 2);
    EXPECT_EQ(value("acquiredDigitalAddress"), 7);
    EXPECT_EQ(value("acquiredDigitalProtocol"), 2);

    // The user's answer places the train: only the train is deployed, the
    // block's answers wait to be sent.
    view.deployChange();
    // The deployment just before this makes sure that the undeployed notification found below
    // results from the answer.
    view.getValueP("itemID")->request(9);
    capturedOutput([&] { EXPECT_EQ(view.updateViewObjectModel(), 0); });
    EXPECT_EQ(block.getPlacedTrainId(), 9);
    EXPECT_EQ(value("itemID"), 9);
    EXPECT_FALSE(view.getPar("itemID")->undeployed());
    EXPECT_FALSE(view.getValueP("notification")->asBool());
    EXPECT_TRUE(view.getPar("notification")->undeployed());
    EXPECT_EQ(value("acquiredDigitalAddress"), -1);
    // The request was used up by the first call, so a second one has nothing to pass on and
    // returns -1.
    EXPECT_EQ(view.updateViewObjectModel(), -1);

    // An element group is no block, so the update ends in a logged cast error.
    trackplan::ElementGroup other;
    log = capturedOutput([&] { view.processUpdate(&other); });
    EXPECT_TRUE(contains(log, "Error during Dynamic Cast")) << log;
}

// Unlike in the event test, the layout is purely digital with automatic address acquisition, and
// the supply sits on the block. The appearing train then leaves an action that carries 44, the
// plug id of the supply, not the id of the block.
TEST_F(BlockViewTest, APurelyDigitalBlockWithItsSupplyOnTheBlockAsksForTheAddress)
{
    setLayout(true, true);
    supply.setPutOnBlock(1);
    bind();
    capturedOutput([&] { trainAppears(); });
    ASSERT_TRUE(view.hasNotifications());
    EXPECT_EQ(view.getNextAction().getInId(), INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS);
    EXPECT_EQ(view.getNextAction().getIds(), std::vector<int>{44});
}

// Without a notification the result is 0, whatever the address. With one it is 10, and it becomes
// 14 only if the layout is purely digital and an address above 0 was acquired: address 0 still
// gives 10. In the case of 14 the form leaves out itemID.
TEST_F(BlockViewTest, QuestionToTheUserIsTheViewResult)
{
    struct Case {
        bool notification;
        bool pureDigital;
        int acquiredAddress;
        int result;
        bool itemWritten;
    };
    const Case cases[] = {
        {false, true, 7, 0, true},
        {true, false, 7, 10, true},
        {true, true, 0, 10, true},
        {true, true, 7, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        setLayout(c.pureDigital, false);
        BlockView asking;
        asking.getValueP("notification")->set(c.notification);
        asking.setParValue("acquiredDigitalAddress", c.acquiredAddress);
        Json::Value root;
        EXPECT_EQ(asking.view(root, VIEW_TYPE_UPDATE, nullptr), c.result);
        EXPECT_EQ(root["notification"].asBool(), c.notification);
        EXPECT_EQ(root["parameter"].isMember("itemID"), c.itemWritten) << root.toStyledString();
    }
}
