/*
 * Checks how a PlugView is tied to the model objects it serves: turnouts, accessories, power
 * supplies and sensors. Data runs both ways. A change in a bound model reaches the plug's values
 * through the model's observer list, and a value requested on the plug reaches the model when
 * updateViewObjectModel() is called. Depending on its type, a plug holds one model directly, a set
 * of items, or both, and much of what is tested here is the difference between these. The
 * remaining tests cover how models leave, how either side may be destroyed first, and how orders
 * and directions are derived.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/PlugView.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/EventRecorder.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/rolling/DecoderType.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::parameter::Parameterisable;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// Item subtype under which a power-supply plug keeps separate records for channels 0 and 1; asking
// for channel 2 is logged as an error.
const int BRIDGE_PEV = 14;
// Item subtype under which sensors on channels 2, 3 and 4 read bits 0, 1 and 2 of the plug's mask.
const int FOUR_SLOT_SENSOR_BRIDGE = 12;

typedef testsupport::EventRecorder<PlugView, plug_view_event_t> PlugEvents;

// Settings is a singleton, so the pure-digital switch outlives a test. It is reset beforehand so
// that a test does not depend on what ran earlier, and afterwards because one test here turns it
// on.
class PlugBindingTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::getInstance()->setPureDigital(false); }
    void TearDown() override { Settings::getInstance()->setPureDigital(false); }

    // A plug as the plan manager holds it: typed, every value current and deployed.
    static std::unique_ptr<PlugView> plug(plug_type_t type, int itemSubtype = 10)
    {
        std::unique_ptr<PlugView> made(new PlugView());
        made->setParValue("id", 77);
        made->setParValue("subtype", type);
        made->setParValue("itemSubtype", itemSubtype);
        made->setParValue("subSubtype", "");
        made->setParValue("active", 1);
        // initPlugType() takes no arguments, so the subtype and item subtype must already be set
        // on the plug. The type decides which parameters exist: a sensor plug, for one, has no
        // "invert".
        made->initPlugType();
        // Starting with nothing requested or undeployed lets later checks of undeployed() speak
        // only of what the test itself did.
        made->acceptChange();
        made->deployChange();
        return made;
    }

    static int intOf(PlugView& plug, const char* name) { return plug.getValueP(name)->asInt(); }

    static std::unique_ptr<Turnout> turnout(int id, int state)
    {
        std::unique_ptr<Turnout> made(new Turnout());
        made->setID(id);
        made->setType(TRACKPLAN_ELEMENT_TYPE_3WAY);
        made->setPulseDuration(250);
        made->setUserInducedState(statemachine::State(state));
        return made;
    }

    // On a two-channel plug the supplies count from 1 but the plug's records count from 0, so
    // supply(2) belongs to getPowerSupplyParameters(1). The tests with a single supply use channel
    // 0.
    static std::unique_ptr<PowerSupply> supply(int channel)
    {
        std::unique_ptr<PowerSupply> made(new PowerSupply());
        made->setChannel(channel);
        return made;
    }

    // The id must already be in the item list, because the entry is dereferenced without a check.
    static int itemValue(PlugView& plug, int id, const char* name)
    {
        return (*plug.getDigitalItemList())[id]->getValueP(name)->asInt();
    }
};

TEST_F(PlugBindingTest, TurnoutPlugTakesOverAndFollowsItsTurnout)
{
    std::unique_ptr<PlugView> p = plug(PLUG_TYPE_TURNOUT);
    std::unique_ptr<Turnout> model = turnout(5, 3);
    PlugEvents events(*p);
    ASSERT_EQ(p->setViewObjectModel(model.get()), 0);
    // Nothing has changed on the turnout since binding, so these values must have been copied by
    // setViewObjectModel() itself.
    EXPECT_EQ(intOf(*p, "state"), 3);
    EXPECT_EQ(intOf(*p, "pulseDuration"), 250);
    // subSubtype holds text, so the numeric turnout type arrives as its decimal digits.
    EXPECT_EQ(std::string(p->getValueP("subSubtype")->asChar()), std::to_string(TRACKPLAN_ELEMENT_TYPE_3WAY));

    model->setUserInducedState(statemachine::State(2));
    EXPECT_EQ(intOf(*p, "state"), 2);
    model->setPulseDuration(400);
    EXPECT_EQ(intOf(*p, "pulseDuration"), 400);
    // The changes of state and pulse duration are settled first, so that the next check shows
    // whether locking alone leaves something to deploy.
    p->deployChange();
    model->lock(true);
    EXPECT_FALSE(p->undeployed());
    // The recorder has listened since before the binding, so neither taking over the turnout nor
    // following it may raise an event. A power-supply plug behaves differently, as tested further
    // down.
    EXPECT_TRUE(events.take().empty());

    // The same model again is taken over anew; another one is refused.
    EXPECT_EQ(p->setViewObjectModel(model.get()), 0);
    std::unique_ptr<Turnout> other = turnout(6, 1);
    EXPECT_EQ(p->setViewObjectModel(other.get()), -1);
    EXPECT_EQ(p->clearViewObjectModel(other.get()), -1);
    // A refused model must not stay half registered; otherwise it would notify a plug that does
    // not hold it.
    EXPECT_TRUE(other->getObserver()->empty());
    EXPECT_EQ(p->clearViewObjectModel(model.get()), 0);
    // Clearing is not idempotent in its result: the second call finds no model held and returns
    // -1.
    EXPECT_EQ(p->clearViewObjectModel(model.get()), -1);
    EXPECT_EQ(p->setViewObjectModel(nullptr), -1);
}

TEST_F(PlugBindingTest, AccessoryPlugTakesTheSlotFromAHardwareEvent)
{
    Accessory accessory;
    std::unique_ptr<PlugView> p = plug(PLUG_TYPE_ACCESSORY);
    ASSERT_EQ(p->setViewObjectModel(&accessory), 0);
    accessory.setPulseDuration(700);
    // The accessory's channel becomes the plug's "slot". Both values are set after binding, so
    // they can arrive only by notification.
    accessory.setChannel(3);
    EXPECT_EQ(intOf(*p, "slot"), 3);
    EXPECT_EQ(intOf(*p, "pulseDuration"), 700);
    EXPECT_EQ(p->clearViewObjectModel(&accessory), 0);
}

TEST_F(PlugBindingTest, ModelOfTheWrongClassIsRefused)
{
    Signal signal;
    std::unique_ptr<Turnout> model = turnout(5, 3);
    std::unique_ptr<PlugView> p = plug(PLUG_TYPE_TURNOUT);
    std::string log = capturedOutput([&] { EXPECT_EQ(p->setViewObjectModel(&signal), -1); });
    EXPECT_TRUE(contains(log, "PLUG_TYPE_TURNOUT has ViewObjectModel,which is not Turnout")) << log;
    // The refusal must leave no trace on either side, so that the same plug can still take a model
    // of the right class.
    EXPECT_FALSE(p->hasViewObjectModel());
    EXPECT_TRUE(signal.getObserver()->empty());
    EXPECT_EQ(p->setViewObjectModel(model.get()), 0);
    EXPECT_EQ(model->getObserver()->count(p.get()), 1u);
}

TEST_F(PlugBindingTest, TwoChannelPlugSplitsOccupancyAndKeepsChannelRecords)
{
    std::unique_ptr<PowerSupply> first = supply(1);
    std::unique_ptr<PowerSupply> second = supply(2);
    std::unique_ptr<PowerSupply> stray = supply(3);
    std::unique_ptr<PlugView> p = plug(PLUG_TYPE_POWERSUPPLY, BRIDGE_PEV);
    // Occupancy packs one decimal digit per channel: the units belong to channel 1 and the tens to
    // channel 2. From 31 the first supply gets 1, which is NONE, and the second gets 3, which is
    // HIGH. The supply on channel 3 has no digit and stays UNKNOWN.
    p->setPar("occupied", 31);
    p->setPar("polarity", 0);
    // The stray supply differs from the others in polarity, so if binding it wrote to either
    // channel record, the check for 0 below would show it.
    stray->setPolarity(1);
    for (PowerSupply* ps : {first.get(), second.get(), stray.get()}) {
        EXPECT_EQ(p->setViewObjectModel(ps), 0);
    }
    // On a two-channel plug the supplies are kept as items, so the plug has no single model even
    // with three supplies bound.
    EXPECT_FALSE(p->hasViewObjectModel());
    EXPECT_EQ(p->items().size(), 3u);
    EXPECT_EQ(first->getConsumptionState(), POWER_SUPPLY_CONSUMPTION_NONE);
    EXPECT_EQ(second->getConsumptionState(), POWER_SUPPLY_CONSUMPTION_HIGH);
    EXPECT_EQ(stray->getConsumptionState(), POWER_SUPPLY_CONSUMPTION_UNKNOWN);
    EXPECT_EQ(first->getPlugID(), 77);
    for (int channel : {0, 1}) {
        EXPECT_EQ(p->getPowerSupplyParameters(channel).getPar("polarity"), 0) << channel;
    }

    p->getValueP("occupied")->request(23);
    // The -1 does not mean that nothing was done. It comes back here because there is no single
    // model, yet both supplies have received their digits from 23: 3 for the first and 2 for the
    // second.
    EXPECT_EQ(p->updateViewObjectModel(), -1);
    EXPECT_EQ(first->getConsumptionState(), POWER_SUPPLY_CONSUMPTION_HIGH);
    EXPECT_EQ(second->getConsumptionState(), POWER_SUPPLY_CONSUMPTION_LOW);

    PlugEvents events(*p);
    second->setPolarity(1);
    EXPECT_EQ(p->getPowerSupplyParameters(1).getPar("polarity"), 1);
    EXPECT_EQ(p->getPowerSupplyParameters(0).getPar("polarity"), 0);
    // Each channel's polarity lives in its own record; the plug's own "polarity" value must not
    // follow either of them.
    EXPECT_EQ(intOf(*p, "polarity"), 0);
    EXPECT_EQ(events.take(), std::vector<plug_view_event_t>{PLUG_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER});
}

TEST_F(PlugBindingTest, SuppliesOfATwoChannelPlugComeAndGoInAnyOrder)
{
    // The plug knows its items as supplies from when they came: whichever
    // leaves, and whichever comes back, the others still reach their channels.
    const std::vector<std::vector<int>> leavingOrders = {{0}, {1}, {0, 1}, {1, 0}};
    for (const std::vector<int>& leaving : leavingOrders) {
        SCOPED_TRACE(testing::PrintToString(leaving));
        std::unique_ptr<PowerSupply> supplies[2] = {supply(1), supply(2)};
        std::unique_ptr<PlugView> p = plug(PLUG_TYPE_POWERSUPPLY, BRIDGE_PEV);
        for (std::unique_ptr<PowerSupply>& ps : supplies) {
            ASSERT_EQ(p->setViewObjectModel(ps.get()), 0);
        }
        bool attached[2] = {true, true};
        for (int gone : leaving) {
            p->clearViewObjectModel(supplies[gone].get());
            // The slot next receives a new supply on the same channel that is not bound to the
            // plug. It is built before the old one is destroyed, so it cannot land on the old
            // address and be mistaken for it.
            attached[gone] = false;
            // What is left must answer; what left must be asked no more.
            supplies[gone].reset(supply(gone + 1).release());
            for (int channel : {0, 1}) {
                // Asking for the opposite of the recorded polarity makes the result clear: the
                // record can equal the new value afterwards only if the supply's notification
                // reached the plug.
                const int polarity = 1 - p->getPowerSupplyParameters(channel).getPar("polarity");
                supplies[channel]->setPolarity(polarity);
                EXPECT_EQ(p->getPowerSupplyParameters(channel).getPar("polarity") == polarity, attached[channel])
                    << channel;
            }
            // Switching between 34 and 21 changes both digits in each round, so a digit left from
            // the round before cannot pass as a new one. With 34 the first supply should read 4
            // and the second 3.
            p->getValueP("occupied")->request(p->getValueP("occupied")->asInt() == 34 ? 21 : 34);
            p->updateViewObjectModel();
            const int occupied = p->getValueP("occupied")->asInt();
            EXPECT_EQ(supplies[0]->getConsumptionState() == occupied % 10, attached[0]);
            EXPECT_EQ(supplies[1]->getConsumptionState() == occupied / 10, attached[1]);
        }
        EXPECT_EQ(p->items().size(), 2 - leaving.size());
        // The supply that left first comes back as a different object, and its polarity must again
        // reach the record of its own channel.
        ASSERT_EQ(p->setViewObjectModel(supplies[leaving.front()].get()), 0);
        supplies[leaving.front()]->setPolarity(1 - p->getPowerSupplyParameters(leaving.front()).getPar("polarity"));
        EXPECT_EQ(p->getPowerSupplyParameters(leaving.front()).getPar("polarity"),
                  supplies[leaving.front()]->getPolarity());
    }
}

TEST_F(PlugBindingTest, ItemsLeaveAPlugWhoseTypeChangedSinceTheyCame)
{
    std::unique_ptr<PowerSupply> supplies[2] = {supply(1), supply(2)};
    std::unique_ptr<PlugView> p = plug(PLUG_TYPE_POWERSUPPLY, BRIDGE_PEV);
    for (std::unique_ptr<PowerSupply>& ps : supplies) {
        ASSERT_EQ(p->setViewObjectModel(ps.get()), 0);
    }
    // Only the stored subtype changes; the supplies are still held. Releasing them must therefore
    // go by how they were taken in, not by what the plug's type says now.
    p->setParValue("subtype", PLUG_TYPE_TURNOUT);
    for (std::unique_ptr<PowerSupply>& ps : supplies) {
        EXPECT_TRUE(p->holdsModel(ps.get()));
        p->clearViewObjectModel(ps.get());
        EXPECT_FALSE(p->holdsModel(ps.get()));
    }
    EXPECT_TRUE(p->items().empty());
    // The models go before the plug: it must not reach them any more.
    for (std::unique_ptr<PowerSupply>& ps : supplies) {
        ps.reset();
    }
    p.reset();
}

TEST_F(PlugBindingTest, SinglePowerSupplyPlugFollowsAndDrivesItsSupply)
{
    // The supply is declared before the plug, so the plug is destroyed first and can still leave
    // the supply's observer list.
    std::unique_ptr<PowerSupply> model = supply(0);
    std::unique_ptr<PlugView> p = plug(PLUG_TYPE_POWERSUPPLY);
    model->setPolarity(1);
    ASSERT_EQ(p->setViewObjectModel(model.get()), 0);
    EXPECT_EQ(intOf(*p, "polarity"), 1);
    p->acceptChange();
    p->deployChange();

    PlugEvents events(*p);
    // Setting the same polarity again still notifies: the event goes out, but because the value is
    // unchanged nothing becomes undeployed.
    model->setPolarity(1);
    EXPECT_EQ(events.take(), std::vector<plug_view_event_t>{PLUG_VIEW_EVENT_SEND_CHANGE_TO_BASEMANAGER});
    EXPECT_FALSE(p->undeployed());

    // A single supply takes the units digit too, so 23 gives 3, which is HIGH. The update returns
    // 0 here because the plug holds its supply as its single model.
    p->getValueP("occupied")->request(23);
    p->getValueP("acquiredDigitalAddress")->request(3);
    p->getValueP("acquiredDigitalProtocol")->request(4);
    EXPECT_EQ(p->updateViewObjectModel(), 0);
    EXPECT_EQ(model->getConsumptionState(), POWER_SUPPLY_CONSUMPTION_HIGH);
    EXPECT_EQ(model->getAcquiredDigitalAddress(), 3);
    EXPECT_EQ(model->getAcquiredDigitalProtocol(), 4);
}

TEST_F(PlugBindingTest, RequestsOfASupplyPlugReachItsSupplyInOneUpdateAsInOneEach)
{
    // The update stops looking once nothing is requested any more: requests
    // early, late and together must arrive as if each had an update of its own.
    typedef std::vector<std::pair<const char*, int>> requests_t;
    const std::pair<const char*, requests_t> cases[] = {
        {"the first only", {{"timeStamp", 9}}},
        {"the last only", {{"muxDeactivated", 1}}},
        {"first and last", {{"timeStamp", 9}, {"muxDeactivated", 1}}},
        {"all",
         {{"timeStamp", 9},
          {"tiStaPresent", 1},
          {"occupied", 13},
          {"active", 0},
          {"polarity", 1},
          {"acquiredDigitalProtocol", 4},
          {"acquiredDigitalAddress", 3},
          {"startCalibration", 1},
          {"muxDeactivated", 1}}},
    };
    // Builds a fresh pair for each use. The supply is handed back through the parameter, and the
    // caller declares it before the plug so that it outlives the plug.
    auto bound = [this](std::unique_ptr<PowerSupply>& model) {
        model = supply(0);
        std::unique_ptr<PlugView> p = plug(PLUG_TYPE_POWERSUPPLY);
        EXPECT_EQ(p->setViewObjectModel(model.get()), 0);
        p->acceptChange();
        p->deployChange();
        return p;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::unique_ptr<PowerSupply> together;
        std::unique_ptr<PlugView> once = bound(together);
        std::unique_ptr<PowerSupply> apart;
        std::unique_ptr<PlugView> each = bound(apart);
        // One plug collects the requests for a single update, while the other is updated after
        // each of them.
        for (const auto& request : c.second) {
            once->getValueP(request.first)->request(request.second);
            each->getValueP(request.first)->request(request.second);
            EXPECT_EQ(each->updateViewObjectModel(), 0);
        }
        EXPECT_EQ(once->updateViewObjectModel(), 0);
        // One update must have worked off each request in the case; one passed over would still be
        // pending here. The qualified name selects the base class's version of requested().
        EXPECT_FALSE(once->Parameterisable::requested());
        for (const auto& request : c.second) {
            EXPECT_EQ(intOf(*once, request.first), request.second) << request.first;
        }
        // The two supplies are compared with each other instead of with fixed numbers, because the
        // claim is that both ways of updating end in the same state.
        EXPECT_EQ(together->getTimeStamp(), apart->getTimeStamp());
        EXPECT_EQ(together->isTimeStampPresent(), apart->isTimeStampPresent());
        EXPECT_EQ(together->getConsumptionState(), apart->getConsumptionState());
        EXPECT_EQ(together->getActive(), apart->getActive());
        EXPECT_EQ(together->getPolarity(), apart->getPolarity());
        EXPECT_EQ(together->getAcquiredDigitalAddress(), apart->getAcquiredDigitalAddress());
        EXPECT_EQ(together->getAcquiredDigitalProtocol(), apart->getAcquiredDigitalProtocol());
        EXPECT_EQ(together->startCalibration(), apart->startCalibration());
    }
}

TEST_F(PlugBindingTest, PureDigitalSupplyPlugCarriesTurnoutStatesInItemSets)
{
    // Pure digital has to be on before the turnouts are bound, since in this mode a power-supply
    // plug takes them as items beside its supply.
    Settings::getInstance()->setPureDigital(true);
    std::unique_ptr<PowerSupply> model = supply(0);
    std::unique_ptr<Turnout> fresh = turnout(31, 1);
    std::unique_ptr<Turnout> known = turnout(32, 1);
    std::unique_ptr<PlugView> p = plug(PLUG_TYPE_POWERSUPPLY);
    ASSERT_EQ(p->setViewObjectModel(model.get()), 0);
    ASSERT_EQ(p->setViewObjectModel(fresh.get()), 0);
    ASSERT_EQ(p->setViewObjectModel(known.get()), 0);
    EXPECT_TRUE(p->hasViewObjectModel());
    // The supply is the plug's single model and does not count among the items. Item 32 is then
    // put one step below ITEM_CMD_KNOWN.
    EXPECT_EQ(p->items().size(), 2u);
    (*p->getDigitalItemList())[32]->setPar("cmd", PlugView::ITEM_CMD_KNOWN - 1);

    // Both turnouts get the same change, but their items differ: item 32 goes up the one missing
    // step to ITEM_CMD_KNOWN, while the newly added item 31 reads ITEM_CMD_ADDED.
    fresh->setUserInducedState(statemachine::State(2));
    known->setUserInducedState(statemachine::State(2));
    EXPECT_EQ(itemValue(*p, 31, "state"), 2);
    EXPECT_EQ(itemValue(*p, 31, "cmd"), PlugView::ITEM_CMD_ADDED);
    EXPECT_EQ(itemValue(*p, 32, "state"), 2);
    EXPECT_EQ(itemValue(*p, 32, "cmd"), PlugView::ITEM_CMD_KNOWN);
}

TEST_F(PlugBindingTest, SensorPlugHandsItsMaskToEverySensor)
{
    std::vector<std::unique_ptr<SensorSwitch>> sensors;
    std::unique_ptr<PlugView> p = plug(PLUG_TYPE_SENSOR, FOUR_SLOT_SENSOR_BRIDGE);
    // The mask is binary: 5 is 101, so channels 2 and 4 read pressed and channel 3 reads off. The
    // later request for 2, binary 010, turns this round.
    p->setPar("pressed", 5);
    // Channel 2 reads bit 0.
    for (int channel = 2; channel < 5; ++channel) {
        sensors.emplace_back(new SensorSwitch());
        // The channel must be set before binding, because binding already hands the sensor its
        // bit.
        sensors.back()->setChannel(channel);
        EXPECT_EQ(p->setViewObjectModel(sensors.back().get()), 0);
    }
    EXPECT_EQ(sensors[0]->getPressed(), SWITCH_PRESSED_FORWARD);
    EXPECT_EQ(sensors[1]->getPressed(), SWITCH_PRESSED_OFF);
    EXPECT_EQ(sensors[2]->getPressed(), SWITCH_PRESSED_FORWARD);

    p->getValueP("pressed")->request(2);
    // As with two supplies, -1 only tells that there is no single model; the sensors have still
    // been updated.
    EXPECT_EQ(p->updateViewObjectModel(), -1);
    EXPECT_EQ(sensors[0]->getPressed(), SWITCH_PRESSED_OFF);
    EXPECT_EQ(sensors[1]->getPressed(), SWITCH_PRESSED_FORWARD);
}

TEST_F(PlugBindingTest, ClearingDigitalItemsSwitchesThemOnAgain)
{
    std::unique_ptr<PlugView> bus = plug(PLUG_TYPE_DIGITALBUS);
    // An inactive bus switches a turnout off as soon as it is bound. Clearing must undo this, or
    // the turnouts would stay off with no plug left to switch them on.
    bus->setPar("active", 0);
    std::vector<std::unique_ptr<Turnout>> turnouts;
    for (int id = 1; id <= 3; ++id) {
        turnouts.push_back(turnout(id, 1));
        ASSERT_EQ(bus->setViewObjectModel(turnouts.back().get()), 0);
        EXPECT_FALSE(turnouts.back()->getActive());
    }
    EXPECT_EQ(bus->getDigitalItemList()->size(), 3u);
    bus->clearAllDigitalItems();
    EXPECT_TRUE(bus->items().empty());
    EXPECT_TRUE(bus->getDigitalItemList()->empty());
    for (const std::unique_ptr<Turnout>& t : turnouts) {
        EXPECT_TRUE(t->getActive());
        EXPECT_TRUE(t->getObserver()->empty());
    }
}

TEST_F(PlugBindingTest, ArrivingItemSetIsSentWithItsArrivingSettings)
{
    // The base manager receives a new set: every value of it is still a request.
    std::unique_ptr<PlugView> bus = plug(PLUG_TYPE_DIGITALBUS);
    Json::Value form;
    Json::Value set;
    set["id"] = 31;
    set["type"] = OBJECT_TYPE_TURNOUT;
    set["subtype"] = TRACKPLAN_ELEMENT_TYPE_2WAYLEFT;
    set["digitalProtocol"] = DECODER_TYPE_DCC_ACCESSORY;
    set["digitalAddress"] = 5;
    set["digitalSlot"] = 1;
    set["state"] = 3;
    // The ids and the sets travel as two parallel arrays, and the item is found under its id
    // afterwards.
    form["objectIds"].append(31);
    form["objects"].append(set);
    bus->deruvoize(form);
    Parameterisable* item = (*bus->getDigitalItemList())[31];
    ASSERT_NE(item, nullptr);
    // Confirms the premise: the address is still only a request, so the orders below must use
    // requested values and not just accepted ones.
    ASSERT_TRUE(item->getValueP("digitalAddress")->requested());
    std::list<std::string> lines = bus->produceDigitalBusOrders(item, false);
    // Without this check an empty list would pass the loop without testing a single order.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_TRUE(contains(line, "digi accDCC 5 ")) << line;
    }
}

TEST_F(PlugBindingTest, DirectionBit)
{
    std::unique_ptr<PlugView> p = plug(PLUG_TYPE_POWERSUPPLY);
    struct Case {
        int polarity;
        int invert;
        int direction;
    };
    // The direction is the exclusive or of polarity and invert, so two ones cancel out to 0.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 1}, Case{1, 1, 0}}) {
        p->setPar("polarity", c.polarity);
        p->setPar("invert", c.invert);
        EXPECT_EQ(p->extractDirection(0, true), c.direction) << c.polarity << c.invert;
    }

    std::unique_ptr<PlugView> bridge = plug(PLUG_TYPE_POWERSUPPLY, BRIDGE_PEV);
    // Only the record of channel 1 is set, so the differing results show that each channel uses
    // its own polarity.
    bridge->getPowerSupplyParameters(1).setPar("polarity", 1);
    EXPECT_EQ(bridge->extractDirection(1, false), 1);
    EXPECT_EQ(bridge->extractDirection(0, false), 0);
    // An unknown channel yields 0 and a log message, so the result alone does not tell it from a
    // genuine direction 0.
    std::string log = capturedOutput([&] { EXPECT_EQ(bridge->extractDirection(2, false), 0); });
    EXPECT_TRUE(contains(log, "no power-supply channel 2")) << log;

    std::unique_ptr<PlugView> withoutInvert = plug(PLUG_TYPE_SENSOR);
    ASSERT_EQ(withoutInvert->getValueP("invert"), nullptr);
    log = capturedOutput([&] { EXPECT_EQ(withoutInvert->extractDirection(0, true), 0); });
    EXPECT_TRUE(contains(log, "no parameter invert")) << log;
}

TEST_F(PlugBindingTest, RequestedActiveSwitchesTheTurnout)
{
    std::unique_ptr<Turnout> model = turnout(5, 3);
    std::unique_ptr<PlugView> p = plug(PLUG_TYPE_TURNOUT);
    // -1 covers two cases: no model is bound, and, after binding, a model is bound but nothing is
    // requested.
    EXPECT_EQ(p->updateViewObjectModel(), -1);
    ASSERT_EQ(p->setViewObjectModel(model.get()), 0);
    EXPECT_EQ(p->updateViewObjectModel(), -1);
    EXPECT_TRUE(model->getActive());

    p->getValueP("active")->request(false);
    EXPECT_EQ(p->updateViewObjectModel(), 0);
    EXPECT_FALSE(model->getActive());
    // Handing the request to the turnout does not count as deployment; the plug's value stays
    // undeployed until deployChange().
    EXPECT_TRUE(p->getValueP("active")->undeployed());
}

TEST_F(PlugBindingTest, DestroyedPlugLeavesItsModels)
{
    std::unique_ptr<Turnout> single = turnout(5, 3);
    std::unique_ptr<Turnout> item = turnout(6, 3);
    {
        std::unique_ptr<PlugView> p = plug(PLUG_TYPE_TURNOUT);
        std::unique_ptr<PlugView> bus = plug(PLUG_TYPE_DIGITALBUS);
        ASSERT_EQ(p->setViewObjectModel(single.get()), 0);
        ASSERT_EQ(bus->setViewObjectModel(item.get()), 0);
    }
    // The plugs are gone by now, so an observer entry left behind would make these calls reach a
    // destroyed object. Both ways of holding a model are covered, as single model and as item.
    single->setUserInducedState(statemachine::State(2));
    item->setUserInducedState(statemachine::State(2));
    EXPECT_TRUE(single->getObserver()->empty());
    EXPECT_TRUE(item->getObserver()->empty());
}

TEST_F(PlugBindingTest, MovedPlugHearsOnlyItsNewModel)
{
    std::unique_ptr<Turnout> before = turnout(5, 3);
    std::unique_ptr<Turnout> after = turnout(6, 3);
    std::unique_ptr<PlugView> p = plug(PLUG_TYPE_TURNOUT);
    ASSERT_EQ(p->setViewObjectModel(before.get()), 0);
    ASSERT_EQ(p->clearViewObjectModel(before.get()), 0);
    ASSERT_EQ(p->setViewObjectModel(after.get()), 0);
    // State 1 differs from the 3 that both turnouts started with, so a notification still coming
    // from the old model would show in the plug.
    before->setUserInducedState(statemachine::State(1));
    EXPECT_EQ(intOf(*p, "state"), 3);
    after->setUserInducedState(statemachine::State(2));
    EXPECT_EQ(intOf(*p, "state"), 2);
}

} // namespace
