/*
 * Exercises the JSON forms by which one PlugView passes its state to another, and the browser
 * messages that edit a plug. An incoming value is first a request, acceptChange turns it into the
 * current value and deployChange marks it as settled, so the tests look at a value before and
 * after these steps. The helpers pass forms through JSON text and build a second plug from a full
 * form, and the digital-bus fixture starts its tests with item sets 101 and 102 already deployed.
 * Power supply plugs are checked through their channel records, which follow the same cycle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "railroad/railroadobjects/views/PlugView.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::parameter::IProp;
using norvane::parameter::Parameterisable;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// A form as it travels: written to JSON text and parsed on the other side.
Json::Value sent(PlugView& from, ruvoize_type_t type)
{
    // Taking a form can change what the sender says next: the first full form carries the cmd 3 of
    // a new item set and the following one carries 2. The number and order of calls therefore
    // matter to a test.
    Json::Value form;
    from.ruvoize(form, type);
    Json::Value received;
    Json::Reader().parse(Json::FastWriter().write(form), received);
    return received;
}

// The copy of a plug that another manager holds.
std::unique_ptr<PlugView> copyOf(PlugView& from)
{
    std::unique_ptr<PlugView> to(new PlugView());
    Json::Value form = sent(from, RUVOIZE_FULL);
    // deruvoize leaves requests behind, so the copy needs acceptChange and then deployChange
    // before it holds the values with nothing pending. Otherwise later checks for requested or
    // undeployed values would also see leftovers from this first form.
    capturedOutput([&] { to->deruvoize(form); });
    to->acceptChange();
    to->deployChange();
    return to;
}

std::set<int> idsOf(const Json::Value& form)
{
    // A set makes the comparison independent of order and repetition. If the form has no
    // "objectIds", the loop has nothing to run over and the result is empty.
    std::set<int> ids;
    for (const Json::Value& id : form["objectIds"]) {
        ids.insert(id.asInt());
    }
    return ids;
}

int itemValue(PlugView& plug, int id, const char* name)
{
    // Looking up with find keeps the list as it is, where operator[] on a map would add an entry
    // for an unknown id. A missing set and a missing value both give -999, which no test expects
    // as a real value.
    auto found = plug.getDigitalItemList()->find(id);
    if (found == plug.getDigitalItemList()->end()) {
        return -999;
    }
    IProp* value = found->second->getValueP(name);
    return value != nullptr ? value->asInt() : -999;
}

// A digital-bus plug with two item sets as a form brings them.
class DigitalBusPlugTest : public testing::Test {
protected:
    void SetUp() override
    {
        base.setParValue("id", 40);
        base.setParValue("subtype", PLUG_TYPE_DIGITALBUS);
        base.setParValue("itemSubtype", ITEM_SUBTYPE_BRIDGE_DEV);
        // The form is made from base and given back to it, so the plug's own values stay as set
        // above and the two item sets are what is new.
        Json::Value form = sent(base, RUVOIZE_FULL);
        form["objectIds"].append(101);
        form["objectIds"].append(102);
        Json::Value first;
        first["id"] = 101;
        first["digitalAddress"] = 17;
        first["cmd"] = 3;
        // This set brings no cmd, unlike the first, so that the starting value of a new set can be
        // seen.
        Json::Value second;
        second["id"] = 102;
        second["digitalAddress"] = 18;
        form["objects"].append(first);
        form["objects"].append(second);
        base.deruvoize(form);
        // Both calls are needed so that the tests begin with settled sets; without deployChange,
        // updates would still carry the addresses 17 and 18.
        base.acceptChange();
        base.deployChange();
    }

    PlugView base;
};

} // namespace

TEST_F(DigitalBusPlugTest, NewItemSetsStartKnownAndTakeTheRequests)
{
    ASSERT_EQ(base.getDigitalItemList()->size(), 2u);
    EXPECT_EQ(itemValue(base, 101, "id"), 101);
    EXPECT_EQ(itemValue(base, 101, "cmd"), 3);
    // The request replaced the starting value in set 101, while 102 asked for nothing and still
    // has 2. No full form has been taken since SetUp, so the 3 of set 101 has not been announced
    // yet.
    EXPECT_EQ(itemValue(base, 102, "cmd"), 2);
    EXPECT_EQ(itemValue(base, 102, "digitalAddress"), 18);
    EXPECT_EQ(itemValue(base, 102, "brightness"), 0);
}

TEST_F(DigitalBusPlugTest, FullAndUpdateFormsReachTheOtherCopy)
{
    std::unique_ptr<PlugView> plan = copyOf(base);
    EXPECT_EQ(plan->getID(), 40);
    EXPECT_EQ(plan->getSubtype(), PLUG_TYPE_DIGITALBUS);
    ASSERT_EQ(plan->getDigitalItemList()->size(), 2u);
    EXPECT_EQ(itemValue(*plan, 101, "digitalAddress"), 17);
    EXPECT_EQ(itemValue(*plan, 102, "digitalAddress"), 18);

    (*base.getDigitalItemList())[102]->getValueP("state")->set(1);
    base.getValueP("name")->set("Digital 1");
    // An update lists the ids of both sets but carries an object just for the one with undeployed
    // values. Set 102 travels as id 102 and state 1; the id is unchanged but goes along to tell
    // where the state belongs. Set 101 appears in "objectIds" alone, which keeps the receiver from
    // dropping it.
    Json::Value update = sent(base, RUVOIZE_UPDATE);
    EXPECT_EQ(idsOf(update), (std::set<int>{101, 102}));
    ASSERT_EQ(update["objects"].size(), 1u);
    Json::Value expected;
    expected["id"] = 102;
    expected["state"] = 1;
    EXPECT_EQ(update["objects"][0], expected);
    EXPECT_EQ(update["parameter"].getMemberNames(), std::vector<std::string>{"name"});

    // The received values pass through three stages here: requested after deruvoize, current but
    // undeployed after acceptChange, and settled after deployChange. The plug's own name and the
    // state of set 102 move together, so one call on the plug covers its item sets too.
    plan->deruvoize(update);
    EXPECT_TRUE(plan->requested());
    EXPECT_TRUE(plan->itemsRequested());
    plan->acceptChange();
    EXPECT_EQ(itemValue(*plan, 102, "state"), 1);
    EXPECT_STREQ(plan->name(), "Digital 1");
    EXPECT_TRUE(plan->undeployed());
    plan->deployChange();
    EXPECT_FALSE(plan->undeployed());
}

TEST_F(DigitalBusPlugTest, AddedItemIsAnnouncedOnce)
{
    // These three calls must stay in this order, because the first full form is the one that uses
    // up the announcement left by SetUp.
    Json::Value first = sent(base, RUVOIZE_FULL);
    Json::Value second = sent(base, RUVOIZE_FULL);
    Json::Value update = sent(base, RUVOIZE_UPDATE);
    // Gives -1 if set 101 has an object without a cmd and -2 if it has no object at all, so the
    // two cases can be told apart.
    auto cmdOf101 = [](const Json::Value& form) {
        for (const Json::Value& object : form["objects"]) {
            if (object["id"].asInt() == 101) {
                return object.isMember("cmd") ? object["cmd"].asInt() : -1;
            }
        }
        return -2;
    };
    EXPECT_EQ(cmdOf101(first), 3);
    EXPECT_EQ(cmdOf101(second), 2);
    EXPECT_EQ(cmdOf101(update), -2);
    // With both sets deployed the update has no objects. Going from cmd 3 to 2 between the full
    // forms does not count as a change to send, and the plug stays free of undeployed values.
    EXPECT_TRUE(update["objects"].isNull());
    EXPECT_FALSE(base.undeployed());
}

TEST_F(DigitalBusPlugTest, ItemSetsOfTheFullFormAsText)
{
    (*base.getDigitalItemList())[102]->getValueP("brightness")->set(70);
    // A set of another make carries just what it has.
    Parameterisable* odd = new Parameterisable();
    // This set has no id parameter. Its 103 in "objectIds" comes from the key in the list, and its
    // object is written as state 1 without an id.
    odd->addPar("state", parameter::NORVANE_PAR_NUMBER, parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    odd->setPar("state", 1);
    (*base.getDigitalItemList())[103] = odd;
    struct Case {
        ruvoize_type_t type;
        const char* text;
    };
    // The cases run in order on the same plug, so the second depends on the first having been
    // taken. Members appear in name order because JSON objects are kept sorted, and sets appear in
    // the order of their ids. Brightness 70 was set but never deployed, so it shows up in the full
    // forms and in the update.
    const std::vector<Case> cases = {
        {RUVOIZE_FULL,
         R"({"objectIds":[101,102,103],"objects":[)"
         R"({"brightness":0,"channel":0,"cmd":3,"current":0,"digitalAddress":17,"digitalProtocol":0,)"
         R"("digitalSlot":0,"id":101,"invert":0,"pulseDuration":0,"speed":0,"state":0,"subtype":0,"type":0},)"
         R"({"brightness":70,"channel":0,"cmd":2,"current":0,"digitalAddress":18,"digitalProtocol":0,)"
         R"("digitalSlot":0,"id":102,"invert":0,"pulseDuration":0,"speed":0,"state":0,"subtype":0,"type":0},)"
         R"({"state":1}]})"},
        // The first full form has announced set 101 once.
        {RUVOIZE_FULL,
         R"({"objectIds":[101,102,103],"objects":[)"
         R"({"brightness":0,"channel":0,"cmd":2,"current":0,"digitalAddress":17,"digitalProtocol":0,)"
         R"("digitalSlot":0,"id":101,"invert":0,"pulseDuration":0,"speed":0,"state":0,"subtype":0,"type":0},)"
         R"({"brightness":70,"channel":0,"cmd":2,"current":0,"digitalAddress":18,"digitalProtocol":0,)"
         R"("digitalSlot":0,"id":102,"invert":0,"pulseDuration":0,"speed":0,"state":0,"subtype":0,"type":0},)"
         R"({"state":1}]})"},
        {RUVOIZE_UPDATE, R"({"objectIds":[101,102,103],"objects":[{"brightness":70,"id":102},{"state":1}]})"},
    };
    for (const Case& c : cases) {
        Json::Value form;
        base.ruvoize(form, c.type);
        // These three keys describe the plug itself and are removed to leave the item keys for
        // comparison. FastWriter ends its text with a newline, which is why one is added to the
        // expected text.
        form.removeMember("id");
        form.removeMember("type");
        form.removeMember("parameter");
        EXPECT_EQ(Json::FastWriter().write(form), std::string(c.text) + "\n") << c.type;
    }
}

TEST_F(DigitalBusPlugTest, FormDropsSetsTheSenderNoLongerHoldsAndCreatesNewOnes)
{
    Json::Value form = sent(base, RUVOIZE_UPDATE);
    // The list from base would name 101 and 102. Replacing it with 101 and 103 asks for 102 to be
    // dropped, while 103 is created from its object below.
    form["objectIds"] = Json::Value(Json::arrayValue);
    form["objectIds"].append(101);
    form["objectIds"].append(103);
    Json::Value added;
    added["id"] = 103;
    added["cmd"] = 3;
    added["digitalSlot"] = 2;
    added["unknownName"] = 5;
    Json::Value noId;
    noId["digitalSlot"] = 4;
    Json::Value zeroId;
    zeroId["id"] = 0;
    form["objects"].append(added);
    form["objects"].append(noId);
    form["objects"].append(zeroId);
    std::string log = capturedOutput([&] { base.deruvoize(form); });
    EXPECT_TRUE(contains(log, "erase item nr 102")) << log;
    EXPECT_FALSE(contains(log, "erase item nr 101")) << log;
    // Sets 101 and 103 remain. The object without an id and the one with id 0 created nothing.
    ASSERT_EQ(base.getDigitalItemList()->size(), 2u);
    Parameterisable* set = (*base.getDigitalItemList())[103];
    // No acceptChange has run, so the new set has its starting cmd 2 as the current value and the
    // received 3 as a request.
    EXPECT_EQ(set->getValueP("cmd")->asInt(), 2);
    EXPECT_EQ(set->getValueP("cmd")->ReqAsInt(), 3);
    EXPECT_TRUE(set->getValueP("digitalSlot")->requested());
    // A name the set does not know is passed over and adds no parameter to it.
    EXPECT_EQ(set->getPar("unknownName"), nullptr);

    // Without "objectIds" nothing is dropped; without "objects" nothing changes.
    Json::Value bare = sent(base, RUVOIZE_UPDATE);
    bare.removeMember("objectIds");
    bare.removeMember("objects");
    base.deruvoize(bare);
    EXPECT_EQ(base.getDigitalItemList()->size(), 2u);
}

// A set's object is read member by member, as asking the set for each value
// by name would read it: a name ends at its first NUL, members that name no
// parameter or hold no whole number are left out, a later member of the
// same name wins. Sets of the plug's own make, new and known, and a set of
// another make read alike.
TEST_F(DigitalBusPlugTest, MembersOfASetAreReadAsAskingByNameWould)
{
    Parameterisable* odd = new Parameterisable();
    // Just these four parameters exist, so "current" and "speed" from the form have no place in
    // this set, and neither has the id. The set is found by its key 104.
    for (const char* name : {"state", "type", "channel", "brightness"}) {
        odd->addPar(name, parameter::NORVANE_PAR_NUMBER, parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    }
    (*base.getDigitalItemList())[104] = odd;
    Json::Value form = sent(base, RUVOIZE_UPDATE);
    form["objectIds"] = Json::Value(Json::arrayValue);
    // Of the held sets, 102 is the one not named, so it goes. The text "x" matches no set and does
    // no harm, and 103 is not held yet.
    for (const Json::Value& id : {Json::Value(104), Json::Value("x"), Json::Value(103), Json::Value(101),
                                 Json::Value(104), Json::Value(101)}) {
        form["objectIds"].append(id);
    }
    form["objects"] = Json::Value(Json::arrayValue);
    for (int id : {101, 103, 104}) {
        Json::Value object;
        object["id"] = id;
        object["aaa"] = 1;
        // The members cover different kinds of values. The text "12", the number 5000000000 that
        // exceeds a 32-bit int, the null and the array cause no request, whereas 2.9 is cut to 2
        // and true is read as 1.
        object["brightness"] = "12";
        object["channel"] = 2.9;
        object["current"] = true;
        object["digitalAddress"] = Json::Value::UInt64(5000000000ULL);
        object["digitalSlot"] = Json::Value();
        object["invert"].append(1);
        object["pulseDurationX"] = 7;
        object["speed"] = 3;
        object["state"] = 1;
        // The explicit length keeps the NUL and what follows it in the name. Read up to the NUL
        // this is "state" again, and it sorts after the plain "state", so its 4 replaces the 1.
        // For "type" the cut name is the sole source of the 2.
        object[std::string("state\0x", 7)] = 4;
        object[std::string("type\0", 5)] = 2;
        object["zzz"] = 9;
        form["objects"].append(object);
    }
    std::string log = capturedOutput([&] { base.deruvoize(form); });
    // Listed ids keep their sets however often and in whatever order they come.
    EXPECT_TRUE(contains(log, "erase item nr 102")) << log;
    ASSERT_EQ(base.getDigitalItemList()->size(), 3u);

    struct Expected {
        const char* name;
        int requested;
    };
    const Expected requested[] = {{"channel", 2}, {"current", 1}, {"state", 4}, {"speed", 3}, {"type", 2}};
    const char* const untouched[] = {"brightness", "digitalAddress", "digitalSlot", "invert"};
    for (int id : {101, 103, 104}) {
        Parameterisable* set = (*base.getDigitalItemList())[id];
        for (const Expected& e : requested) {
            IProp* value = set->getValueP(e.name);
            // Set 104 lacks "current" and "speed", so it is checked for the names it has.
            if (value == nullptr) {
                continue;
            }
            EXPECT_TRUE(value->requested()) << id << " " << e.name;
            EXPECT_EQ(value->ReqAsInt(), e.requested) << id << " " << e.name;
        }
        for (const char* name : untouched) {
            IProp* value = set->getValueP(name);
            EXPECT_TRUE(value == nullptr || !value->requested()) << id << " " << name;
        }
        for (const char* name : {"aaa", "pulseDurationX", "zzz"}) {
            EXPECT_EQ(set->getPar(name), nullptr) << id << " " << name;
        }
    }
    // The id of a new set is current at once, before any acceptChange, whereas its other received
    // values are still requests.
    EXPECT_EQ(itemValue(base, 103, "id"), 103);
    EXPECT_EQ(itemValue(base, 103, "cmd"), 2);
    EXPECT_EQ(itemValue(base, 101, "cmd"), 3);
    // The count is unchanged, so reading an object added nothing to the foreign set, not even the
    // id.
    EXPECT_EQ((*base.getDigitalItemList())[104]->countPar(), 4u);
}

TEST_F(DigitalBusPlugTest, NullSetsArePassedOverAndDropped)
{
    (*base.getDigitalItemList())[555] = nullptr;
    // The null entry is left out of "objectIds" as well as of the objects, and writing the form
    // does not fail on it.
    Json::Value form = sent(base, RUVOIZE_FULL);
    EXPECT_EQ(idsOf(form), (std::set<int>{101, 102}));
    // The entry has to survive neither call: after accepting and deploying it is gone from the
    // list. The check uses count because operator[] would put it back.
    base.acceptChange();
    base.deployChange();
    EXPECT_FALSE(base.undeployed());
    EXPECT_EQ(base.getDigitalItemList()->count(555), 0u);
}

TEST(PlugFormTest, SingleItemPlugFormHasNoItemKeys)
{
    PlugView plug;
    plug.setParValue("subtype", PLUG_TYPE_TURNOUT);
    plug.setParValue("itemSubtype", ITEM_SUBTYPE_BRIDGE_TAV);
    (*plug.getDigitalItemList())[5] = new Parameterisable();
    // Both an item set and a channel value are present, so the missing keys come from the kind of
    // plug and not from empty data.
    plug.getPowerSupplyParameters(0).setPar("trainID", 3);
    for (ruvoize_type_t type : {RUVOIZE_FULL, RUVOIZE_UPDATE}) {
        Json::Value form = sent(plug, type);
        for (const char* key : {"powerSupplySettings", "objectIds", "objects"}) {
            EXPECT_FALSE(form.isMember(key)) << key;
        }
    }
}

TEST(PlugFormTest, TwoChannelPowerSupplyCarriesItsChannelRecords)
{
    PlugView base;
    base.setParValue("subtype", PLUG_TYPE_POWERSUPPLY);
    base.setParValue("itemSubtype", ITEM_SUBTYPE_BRIDGE_PEV);
    std::unique_ptr<PlugView> plan = copyOf(base);

    Json::Value form = sent(base, RUVOIZE_UPDATE);
    EXPECT_FALSE(form.isMember("powerSupplySettings"));
    // The channel number is the key, written as text. Base has no channel values of its own, so
    // the record is put into the form by hand.
    form["powerSupplySettings"]["1"]["trainID"] = 5;
    form["powerSupplySettings"]["1"]["polarity"] = "x";
    plan->deruvoize(form);
    // The record went to channel 1 and channel 0 got no parameters. For trainID the request is 5
    // while the current value is still 0.
    EXPECT_TRUE(plan->getPowerSupplyParameters(0).getParList().empty());
    EXPECT_EQ(plan->getPowerSupplyParameters(1).getReqPar("trainID"), 5);
    EXPECT_EQ(plan->getPowerSupplyParameters(1).getPar("trainID"), 0);
    EXPECT_TRUE(plan->itemsRequested());
    // The text "x" is no number, so it makes no request. The parameter nevertheless exists from
    // here on with 0, which is why the full form further down includes polarity 0.
    EXPECT_FALSE(plan->getPowerSupplyParameters(1).parRequested("polarity"));
    plan->acceptChange();
    EXPECT_EQ(plan->getPowerSupplyParameters(1).getPar("trainID"), 5);

    // Only undeployed values go out in an update; the full form has all.
    Json::Value update = sent(*plan, RUVOIZE_UPDATE);
    Json::Value expected;
    expected["1"]["trainID"] = 5;
    EXPECT_EQ(update["powerSupplySettings"], expected);
    // Once trainID is deployed, the update has nothing left for the channels and omits the key
    // altogether, instead of sending an empty object.
    plan->deployChange();
    EXPECT_FALSE(sent(*plan, RUVOIZE_UPDATE).isMember("powerSupplySettings"));
    expected["1"]["polarity"] = 0;
    EXPECT_EQ(sent(*plan, RUVOIZE_FULL)["powerSupplySettings"], expected);

    // Another plug type on the same module ignores the records.
    PlugView accessory;
    accessory.setParValue("subtype", PLUG_TYPE_ACCESSORY);
    accessory.setParValue("itemSubtype", ITEM_SUBTYPE_BRIDGE_PEV);
    // The form stems from a power supply plug. Its own parameters are removed so that they cannot
    // reach the accessory, and the channel records are left as the thing to ignore.
    form.removeMember("parameter");
    accessory.deruvoize(form);
    EXPECT_TRUE(accessory.getPowerSupplyParameters(1).getParList().empty());
}

TEST(PlugFormTest, ChannelRecordsGoOutUnderTheirChannelWhicheverChanged)
{
    // The first changed record comes with the settings made from a prepared
    // one; a second goes in beside it.
    struct Case {
        bool first;
        bool second;
        const char* settings;
    };
    const Case cases[] = {
        {true, false, R"({"0":{"polarity":1}})"},
        {false, true, R"({"1":{"polarity":1}})"},
        {true, true, R"({"0":{"polarity":1},"1":{"polarity":1,"trainID":4}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        PlugView plug;
        plug.setParValue("subtype", PLUG_TYPE_POWERSUPPLY);
        plug.setParValue("itemSubtype", ITEM_SUBTYPE_BRIDGE_PEV);
        for (int channel : {0, 1}) {
            // Both channels start from a deployed polarity 0, so the later 1 is a real change and
            // the channel not touched has nothing to send.
            plug.getPowerSupplyParameters(channel).setPar("polarity", 0);
        }
        plug.acceptChange();
        plug.deployChange();
        if (c.first) {
            plug.getPowerSupplyParameters(0).setPar("polarity", 1);
        }
        if (c.second) {
            plug.getPowerSupplyParameters(1).setPar("polarity", 1);
            // A new trainID set to 0 is no change and stays out of the update, as the second case
            // shows: it expects polarity alone. The third case sets 4, which is sent.
            plug.getPowerSupplyParameters(1).setPar("trainID", c.first ? 4 : 0);
        }
        Json::Value form = sent(plug, RUVOIZE_UPDATE);
        EXPECT_EQ(Json::FastWriter().write(form["powerSupplySettings"]), std::string(c.settings) + "\n");
    }
}

TEST(PlugFormTest, ChannelRecordsTakePartInTheCycleOnlyOnTwoChannelModules)
{
    for (int itemSubtype : {ITEM_SUBTYPE_BRIDGE_PEV, ITEM_SUBTYPE_BRIDGE_DEV}) {
        PlugView plug;
        plug.setParValue("itemSubtype", itemSubtype);
        // Settles the itemSubtype set above, so that undeployed further down reflects the channel
        // record alone.
        plug.deployChange();
        plug.getPowerSupplyParameters(0).requestPar("occupied", 1);
        bool pev = itemSubtype == ITEM_SUBTYPE_BRIDGE_PEV;
        EXPECT_EQ(plug.requested(), pev) << itemSubtype;
        // On the PEV module the request for occupied becomes the value 1 and is then undeployed.
        // On the DEV module the plug does not report the request, and accepting leaves the value
        // at 0.
        plug.acceptChange();
        EXPECT_EQ(plug.getPowerSupplyParameters(0).getPar("occupied"), pev ? 1 : 0) << itemSubtype;
        EXPECT_EQ(plug.undeployed(), pev) << itemSubtype;
        plug.deployChange();
        EXPECT_FALSE(plug.undeployed()) << itemSubtype;
    }
}

TEST(PlugFormTest, SpecialSettingsOfTurnoutsAndSignalsAreDeployedAtOnce)
{
    for (int type : {PLUG_TYPE_TURNOUT, PLUG_TYPE_SIGNAL, PLUG_TYPE_ACCESSORY}) {
        PlugView plug;
        plug.setParValue("subtype", type);
        capturedOutput([&] { plug.initPlugType(); });
        plug.acceptChange();
        plug.deployChange();
        // The two settings start at different stages: the pulse duration is a request that needs
        // accepting and deploying, while invert already has its value and needs deploying only.
        plug.getValueP("pulseDuration")->request(800);
        plug.getValueP("invert")->set(1);
        // Any other setting keeps waiting.
        const char* other = type == PLUG_TYPE_TURNOUT ? "pulseFrequency" : "brightness";
        plug.getValueP(other)->request(7);
        plug.acceptAndDeploySpecialSettings();
        bool special = type != PLUG_TYPE_ACCESSORY;
        // Turnouts and signals take over the 800 at once. The accessory stays at 500, its value
        // after initPlugType, and keeps the request. Its duration is not undeployed either, since
        // a request that was never accepted has changed nothing yet.
        EXPECT_EQ(plug.getValueP("pulseDuration")->asInt(), special ? 800 : 500) << type;
        EXPECT_FALSE(plug.getPar("pulseDuration")->undeployed()) << type;
        EXPECT_EQ(plug.getPar("pulseDuration")->requested(), !special) << type;
        EXPECT_EQ(plug.getPar("invert")->undeployed(), !special) << type;
        EXPECT_TRUE(plug.getPar(other)->requested()) << type;
    }
}

// ---- Browser input ----

namespace {

Json::Value browser(const char* json)
{
    Json::Value root;
    Json::Reader().parse(json, root);
    return root;
}

} // namespace

TEST(PlugBrowserTest, OnlyIdentityFieldsAreTaken)
{
    PlugView plug;
    plug.setParValue("subtype", PLUG_TYPE_SIGNAL);
    capturedOutput([&] { plug.initPlugType(); });
    Json::Value root = browser(R"({"parameter": {"name": {"value": "Ausfahrt"}, "subSubtype": {"value": "5"},
        "connectedItem": {"value": 77}, "channel": {"value": 3}, "pulseDuration": {"value": 900}}})");
    plug.unview(root);
    plug.acceptChange();
    EXPECT_STREQ(plug.name(), "Ausfahrt");
    EXPECT_STREQ(plug.getValueP("subSubtype")->asChar(), "5");
    EXPECT_EQ(plug.getValueP("connectedItem")->asInt(), 77);
    // The message asked for channel 3 and a pulse duration of 900, but the plug keeps 1 and 500
    // even after acceptChange, because unview made no requests for them.
    EXPECT_EQ(plug.getValueP("channel")->asInt(), 1);
    EXPECT_EQ(plug.getValueP("pulseDuration")->asInt(), 500);
    Json::Value web;
    // The plug writes no browser view of its own: view returns -1 and leaves the JSON value null.
    EXPECT_EQ(plug.view(web, parameter::VIEW_TYPE_FULL, nullptr), -1);
    EXPECT_TRUE(web.isNull());
}

TEST(PlugBrowserTest, PowerSupplyStatesSetTheOccupancy)
{
    struct Case {
        const char* parameter;
        int occupied;
    };
    // When both states are present, shortCircuit supplies the value, so the first case gives 1 and
    // not 4. Numbers written as text are taken here, unlike in the forms between plugs, and an
    // empty train object counts as 0. An array as the value, or a "value" directly inside
    // "states", leaves the occupancy alone.
    const std::vector<Case> cases = {
        {R"({"states": {"train": {"value": 4}, "shortCircuit": {"value": "1"}}})", 1},
        {R"({"states": {"train": {"value": 4}}})", 4},
        {R"({"states": {"train": {}}})", 0},
        {R"({"occupied": {"value": "2"}})", 2},
        // "states" comes after "occupied" in name order and wins.
        {R"({"occupied": {"value": 6}, "states": {"shortCircuit": {"value": 3}}})", 3},
        {R"({"states": {"shortCircuit": {"value": [1]}}})", 9},
        {R"({"states": {"value": 5, "train": {"value": 4}}})", 9},
    };
    for (const Case& c : cases) {
        PlugView plug;
        plug.setParValue("subtype", PLUG_TYPE_POWERSUPPLY);
        capturedOutput([&] { plug.initPlugType(); });
        // No case sends 9, so finding it afterwards means that nothing was taken from the message.
        plug.getValueP("occupied")->set(9);
        Json::Value root;
        root["parameter"] = browser(c.parameter);
        capturedOutput([&] { plug.unview(root); });
        plug.acceptChange();
        EXPECT_EQ(plug.getValueP("occupied")->asInt(), c.occupied) << c.parameter;
    }
}

TEST(PlugBrowserTest, StatesOfOtherPlugTypesAreIgnored)
{
    PlugView plug;
    // A bridge whose dialog offers an accessory and a power supply.
    plug.setParValue("itemSubtype", ITEM_SUBTYPE_BRIDGE_PEV);
    plug.setParValue("subtype", PLUG_TYPE_ACCESSORY);
    capturedOutput([&] { plug.initPlugType(); });
    // Gives the accessory an occupancy that could be changed, so the 0 at the end shows that the
    // states were ignored and not that they had nowhere to go.
    plug.addPar("occupied", parameter::NORVANE_PAR_NUMBER, parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    // The type edited in the same message counts from the next one on.
    Json::Value root = browser(R"({"parameter": {"subtype": {"value": 5}, "states": {"train": {"value": 4}}}})");
    // The new subtype is just a request until acceptChange, so the plug is still an accessory
    // while the states are read. Afterwards it is a power supply, yet the train value 4 has not
    // been kept for it.
    plug.unview(root);
    plug.acceptChange();
    EXPECT_EQ(plug.getSubtype(), PLUG_TYPE_POWERSUPPLY);
    EXPECT_EQ(plug.getValueP("occupied")->asInt(), 0);
}
