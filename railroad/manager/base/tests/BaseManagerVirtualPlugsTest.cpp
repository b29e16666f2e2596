// Plug objects for bricks without plug socket: the brick itself, or its CON
// with the terminal blocks the user connected, with generated master data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "testsupport/CapturedOutput.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::Serial;
using testplugs::BaseManagerRig;
using testsupport::contains;
using trackplan::PlugView;

// Brick 2 is of subtype F, brick 3 of subtype E; neither carries a plug.
const char* const NIM_CHAIN = R"({"bases": [{"bricks": [
    {"port": 1, "serial": "RB01000000000001"},
    {"port": 2, "serial": "RB0100000000000F", "subtype": 4},
    {"port": 3, "serial": "RB0100000000000E", "subtype": 3}]}]})";
// These two serials must match bricks 2 and 3 of the chain above, because the tests append
// suffixes to them to build CON and terminal block serials: "-0400" gives a CON, "-0403" its block
// 3.
const std::string BRICK_F = "RB0100000000000F";
const std::string BRICK_E = "RB0100000000000E";

// The looked-up value is dereferenced unchecked, so the name has to be a parameter the plug object
// really has.
std::string text(PlugView* plug, const char* name)
{
    return plug->getValueP(name)->asChar();
}

// Gives each test a manager running on the chain above, plus a way to add plug objects as if they
// were already stored. Tests then call single manager steps through access and look at its maps
// and at the messages sent.
class BaseManagerVirtualPlugsTest : public BaseManagerRig {
protected:
    BaseManagerVirtualPlugsTest() : BaseManagerRig(NIM_CHAIN) {}

    // A plug object the database delivered at start; without a description
    // it has no master data yet.
    PlugView* loadedPlug(int id, const std::string& serial, int itemSubtype, const char* name,
                         const char* description)
    {
        // The fixture keeps ownership: the manager gets the raw pointer, and the unique_ptr later
        // moves into plugs. The move leaves the object where it is, so both the manager's pointer
        // and the returned one stay valid as long as that entry exists.
        std::unique_ptr<PlugView> plug(new PlugView());
        plug->setParValue("id", id);
        plug->setSerialNumber(Serial(serial));
        plug->setParValue("itemSubtype", itemSubtype);
        // This relies on the numeric order of the subtype constants: everything from
        // ITEM_SUBTYPE_CON_PAV upwards is given the box item type and the CON plug type, lower
        // values keep their defaults.
        if (itemSubtype >= trackplan::ITEM_SUBTYPE_CON_PAV) {
            plug->setParValue("itemType", trackplan::ITEM_TYPE_BOX);
            plug->setParValue("subtype", trackplan::PLUG_TYPE_CON);
        }
        plug->setParValue("name", name);
        plug->setParValue("itemShortDescription", description);
        // The values are settled before the manager sees the object, so the test starts from a
        // stored state and not from pending edits.
        plug->acceptChange();
        plug->deployChange();
        access->objects().add(plug.get());
        testsupport::capturedOutput([&] { access->initHardware(plug.get()); });
        plugs.push_back(std::move(plug));
        return plugs.back().get();
    }
};

TEST_F(BaseManagerVirtualPlugsTest, MasterDataOfADeviceWithoutEepromFollowsItsItemSubtype)
{
    // The DAV block is described as CON-CAV, the CON it sits in. The last row is a subtype without
    // generated data: it falls back to "unknown" and item type 0, yet the record still repeats the
    // subtype asked for.
    const struct {
        trackplan::item_subtype_t itemSubtype;
        const char* description;
        int itemType;
    } cases[] = {
        {trackplan::ITEM_SUBTYPE_BRICK_NIM_E, "BRICK-E", 3},
        {trackplan::ITEM_SUBTYPE_BRIDGE_PAV, "CON-PAV Kl-Block", 8},
        {trackplan::ITEM_SUBTYPE_BRIDGE_DAV, "CON-CAV Kl-Block", 8},
        {trackplan::ITEM_SUBTYPE_CON_BAV, "CON-BAV", 4},
        {trackplan::ITEM_SUBTYPE_TURNOUT_LEFT, "unknown", 0},
    };
    for (const auto& c : cases) {
        trackplan::masterData_t record = access->virtualMasterData(c.itemSubtype);
        EXPECT_EQ(record.itemSubtype, c.itemSubtype);
        EXPECT_EQ(record.itemDescription, c.description);
        EXPECT_EQ(static_cast<int>(record.itemType), c.itemType) << c.description;
        EXPECT_EQ(record.symbolID, "000000000000000000");
        EXPECT_EQ(record.manufacturerPrim, -1);
        EXPECT_EQ(record.timeFactorMinValue, -1);
        EXPECT_EQ(record.timeFactorMaxValue, -1);
        EXPECT_EQ(record.itemNumberPrim, 0);
        EXPECT_FALSE(record.itemPreconfigurable);
        EXPECT_EQ(record.manufacturerData, "");
    }
}

TEST_F(BaseManagerVirtualPlugsTest, ABrickWithoutSocketAndWithoutConIsThePlugInItsOwnSocket)
{
    std::string log = testsupport::capturedOutput([&] { access->generatePlugViewForBrickNim(); });
    EXPECT_TRUE(contains(log, "erzeuge virtuellen PlugView für BRICK RB0100000000000F")) << log;
    EXPECT_EQ(brick(2)->getPnpSerial().getAsStr(), BRICK_F);
    // The map leads from plug serial to holding brick, so here the brick's own serial leads back
    // to itself.
    EXPECT_EQ(access->pnps().at(Serial(BRICK_F)), brick(2));
    EXPECT_EQ(brick(3)->getPnpSerial().getAsStr(), BRICK_E);
    // Brick 1 has no subtype in the chain and must be left alone.
    EXPECT_FALSE(brick(1)->hasPnpSerial());
    EXPECT_TRUE(access->pluggedCONs().empty());
    // One plug object per brick at a time: both bricks ask at once.
    std::vector<Json::Value> news = sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW);
    // Stops the test here on a wrong count, since the next lines index both messages. The requests
    // follow the order of the bricks in the chain.
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[0]["parameter"]["serialNumber"]["value"].asString(), BRICK_F);
    EXPECT_EQ(news[1]["parameter"]["serialNumber"]["value"].asString(), BRICK_E);
}

TEST_F(BaseManagerVirtualPlugsTest, AConKnownFromAnEarlierRunTakesTheBricksPlaceTheSmallestFirst)
{
    // In the second row "-1000" is loaded before "-0400", so a pick by load order would fail: the
    // smaller serial has to win.
    const struct {
        std::vector<std::string> known;
        std::string taken;
    } cases[] = {
        {{"-0600"}, "-0600"},
        {{"-1000", "-0400"}, "-0400"},
    };
    for (const auto& c : cases) {
        // Without a new manager, the CON of the previous row would still be known and queued.
        freshManager();
        int id = 800;
        for (const std::string& suffix : c.known) {
            loadedPlug(++id, BRICK_F + suffix, trackplan::ITEM_SUBTYPE_CON_BAV, "CON", "CON-BAV");
        }
        testsupport::capturedOutput([&] { access->generatePlugViewForBrickNim(); });
        ASSERT_EQ(access->pluggedCONs().size(), 1u) << c.taken;
        EXPECT_EQ(access->pluggedCONs()[0].first.getAsStr(), BRICK_F + c.taken);
        EXPECT_EQ(access->pluggedCONs()[0].second, brick(2));
        // At this point the CON is merely queued with its brick. The brick gets its plug serial
        // when a later turn works off the queue, and its own serial must not be registered in the
        // meantime.
        EXPECT_FALSE(brick(2)->hasPnpSerial());
        EXPECT_EQ(access->pnps().count(Serial(BRICK_F)), 0u);
    }
}

TEST_F(BaseManagerVirtualPlugsTest, TheRunTurnPlugsInTheConAndItsTerminalBlocksWithGeneratedMasterData)
{
    loadedPlug(901, BRICK_F + "-0400", trackplan::ITEM_SUBTYPE_CON_PAV, "Bahnhof", "CON-PAV");
    PlugView* third = loadedPlug(902, BRICK_F + "-0403", trackplan::ITEM_SUBTYPE_BRIDGE_PAV, "", "");
    PlugView* fifth = loadedPlug(903, BRICK_F + "-0405", trackplan::ITEM_SUBTYPE_BRIDGE_PAV, "", "");
    // Known with its generated master data from an earlier run, never renamed.
    PlugView* second =
        loadedPlug(906, BRICK_F + "-0402", trackplan::ITEM_SUBTYPE_BRIDGE_PAV, "CON-PAV Kl-Block", "CON-PAV Kl-Block");
    loadedPlug(904, BRICK_E + "-1000", trackplan::ITEM_SUBTYPE_CON_CAV, "Depot", "CON-CAV");
    PlugView* behindOther = loadedPlug(905, BRICK_E + "-1005", trackplan::ITEM_SUBTYPE_BRIDGE_DAV, "", "");
    testsupport::capturedOutput([&] { access->generatePlugViewForBrickNim(); });
    ASSERT_EQ(access->pluggedCONs().size(), 2u);

    // One turn empties the whole queue, here the CONs of both bricks, and plugs in their known
    // terminal blocks too.
    std::string log = turns(1);
    EXPECT_TRUE(access->pluggedCONs().empty());
    EXPECT_EQ(brick(2)->getPnpSerial().getAsStr(), BRICK_F + "-0400");
    EXPECT_EQ(brick(3)->getPnpSerial().getAsStr(), BRICK_E + "-1000");
    // On the CON-PAV the channel is one above the block number: block 3 gives channel 4, and block
    // 2 below gives 3. On the CON-CAV block 5 keeps channel 5.
    EXPECT_EQ(third->getValueP("channel")->asInt(), 4);
    EXPECT_EQ(access->boxes().at(Serial(BRICK_F + "-0403")).getAsStr(), BRICK_F + "-0400");
    EXPECT_TRUE(contains(log, "TerminalBlock des CON-PAV kann nur 1, 2, 3, oder 4 sein.")) << log;
    // Block 5 is out of range on a CON-PAV, so it is neither assigned to the CON nor given master
    // data. The same number is accepted on the CON-CAV, so the limit depends on the kind of CON.
    EXPECT_EQ(access->boxes().count(Serial(BRICK_F + "-0405")), 0u);
    EXPECT_FALSE(fifth->hasMasterData());
    EXPECT_EQ(behindOther->getValueP("channel")->asInt(), 5);

    EXPECT_EQ(text(third, "itemShortDescription"), "CON-PAV Kl-Block");
    // The name is built from the CON's name and the block number without leading zero.
    EXPECT_EQ(text(third, "name"), "Bahnhof #3");
    EXPECT_EQ(text(behindOther, "itemShortDescription"), "CON-CAV Kl-Block");
    EXPECT_EQ(text(behindOther, "name"), "Depot #5");
    EXPECT_EQ(third->getValueP("active")->asInt(), 1);
    EXPECT_EQ(second->getValueP("channel")->asInt(), 3);
    // Its stored name equalled the generated description, which counts as not renamed, so it is
    // replaced as well.
    EXPECT_EQ(text(second, "name"), "Bahnhof #2");
    // Reported in full at once; the bricks are asked for no EEPROM.
    EXPECT_FALSE(contains(log, "<- 6 ")) << log;
    EXPECT_EQ(access->unprocessedPlugs(), 0u);
    // Several SET messages may go out, so the flags collect matches over the whole list instead of
    // expecting a position. For plug 902 the serial number must be in the same message as the
    // description, which tells a full report from a single changed value.
    bool reported = false;
    bool renameReported = false;
    for (const Json::Value& set : sentTo(MANAGER_TYPE_DATABASE, CMD_TYPE_SET)) {
        reported = reported || (set["id"].asInt() == 902 && set["parameter"]["itemShortDescription"]["value"] ==
                                                                 "CON-PAV Kl-Block" &&
                                set["parameter"].isMember("serialNumber"));
        renameReported = renameReported || (set["id"].asInt() == 906 && set["parameter"]["name"]["value"] == "Bahnhof #2");
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(renameReported);
}

TEST_F(BaseManagerVirtualPlugsTest, ATerminalBlockIsNamedAfterItsConUntilTheUserRenamesIt)
{
    PlugView* con = loadedPlug(910, BRICK_F + "-0600", trackplan::ITEM_SUBTYPE_CON_BAV, "Bahnhof", "CON-BAV");
    // Sets up by hand the links from a block to its CON: block serial to brick in pnps, brick to
    // CON serial here, and CON serial with 0 to the plug object in the next line.
    brick(2)->setPnpSerial(Serial(BRICK_F + "-0600"));
    access->plugsMap()[std::make_pair(Serial(BRICK_F + "-0600"), 0)] = con;
    // "-0610" shows that the last two digits are read as one decimal number, giving #10.
    // "Ausfahrt" differs from the description, so it is kept as the user's choice. The last block
    // is not held by a brick, so no CON can be found and its name stays.
    const struct {
        const char* block;
        const char* name;
        bool held;
        const char* named;
    } cases[] = {
        {"-0603", "CON-BAV Kl-Block", true, "Bahnhof #3"},
        {"-0610", "CON-BAV Kl-Block", true, "Bahnhof #10"},
        {"-0604", "Ausfahrt", true, "Ausfahrt"},
        {"-0605", "CON-BAV Kl-Block", false, "CON-BAV Kl-Block"},
    };
    int id = 910;
    for (const auto& c : cases) {
        PlugView* block = loadedPlug(++id, BRICK_F + c.block, trackplan::ITEM_SUBTYPE_BRIDGE_TAV, c.name,
                                     "CON-BAV Kl-Block");
        if (c.held) {
            access->pnps()[Serial(BRICK_F + c.block)] = brick(2);
        }
        testsupport::capturedOutput([&] { access->setTerminalBlockName(block); });
        EXPECT_EQ(text(block, "name"), c.named) << c.block;
    }
}

TEST_F(BaseManagerVirtualPlugsTest, AConnectedConOrTerminalBlockIsRequestedOnePerBrickAtATime)
{
    testsupport::capturedOutput([&] {
        // The CON goes first because the block is assigned to the serial the brick holds by then.
        // The second argument is 0 for the CON and the block number for a block.
        access->pluginVirtual(brick(2), 0, Serial(BRICK_F + "-0600"), trackplan::ITEM_SUBTYPE_CON_BAV);
        access->pluginVirtual(brick(2), 2, Serial(BRICK_F + "-0602"), trackplan::ITEM_SUBTYPE_BRIDGE_TAV);
    });
    EXPECT_EQ(brick(2)->getPnpSerial().getAsStr(), BRICK_F + "-0600");
    EXPECT_EQ(access->boxes().at(Serial(BRICK_F + "-0602")).getAsStr(), BRICK_F + "-0600");
    EXPECT_EQ(access->pnps().at(Serial(BRICK_F + "-0602")), brick(2));
    // The block is already entered in both maps, but its request waits behind the CON's unanswered
    // one. That is why a single NEW message is found below.
    EXPECT_EQ(access->waitingNewPlugs(brick(2)), 1u);
    std::vector<Json::Value> news = sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW);
    ASSERT_EQ(news.size(), 1u);
    const Json::Value& con = news[0]["parameter"];
    EXPECT_EQ(con["serialNumber"]["value"].asString(), BRICK_F + "-0600");
    EXPECT_EQ(con["itemType"]["value"].asInt(), trackplan::ITEM_TYPE_BOX);
    EXPECT_EQ(con["itemSubtype"]["value"].asInt(), trackplan::ITEM_SUBTYPE_CON_BAV);
    EXPECT_EQ(con["subtype"]["value"].asInt(), trackplan::PLUG_TYPE_CON);
    // This value travels as text, unlike the numeric parameters around it.
    EXPECT_EQ(con["subSubtype"]["value"].asString(), "6");
    EXPECT_EQ(con["channel"]["value"].asInt(), 0);
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
