/*
 * Exercises PlugView through its named parameters: how it works out its type, working mode and
 * multi-item behaviour, how partner plugs stay linked, and how serial and master data are taken
 * in. Most tests set raw parameters first and then call the method that interprets them, since
 * that method depends on what is already stored. Calls that log are wrapped in capturedOutput,
 * which also lets a test check the message. The master data tests build a binary record, pass it
 * through a simulated EEPROM and load the bytes into a plug. The pure digital setting is global,
 * so a guard object restores it after use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "simulation/CSimulatedPlugEeprom.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::trackplan;
using norvane::parameter::IPar;
using norvane::parameter::IProp;
using norvane::simulation::CSimulatedPlugEeprom;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

const char* const REAL_SERIAL = "ABCDEFGH0840WXYZ";
// The real serial followed by five more digits. The tests expect this longer form to mark a plug
// in an E brick, and to turn item type 4 into a CON instead of a BOX.
const char* const VIRTUAL_SERIAL = "ABCDEFGH0840WXYZ00001";

// The subSubtype is text, as the plug stores it, so cases can also pass an empty string or letters
// where a kind number is expected.
struct PlugSetup {
    int subtype;
    int itemSubtype;
    const char* subSubtype;
};

// A plug as the base manager holds it after plug-in; quiet, since the plug
// model logs what it infers.
std::unique_ptr<PlugView> plug(const PlugSetup& setup)
{
    std::unique_ptr<PlugView> made(new PlugView());
    // Only stores the values. initPlugType is not called, so the plug has none of the parameters
    // that its type would add, and the methods under test must manage without them.
    made->setParValue("subtype", setup.subtype);
    made->setParValue("itemSubtype", setup.itemSubtype);
    made->setParValue("subSubtype", setup.subSubtype);
    return made;
}

// Sets the global pure digital flag for one scope and puts the old value back at its end, so a
// test cannot leak the setting into the next one.
class PureDigital {
public:
    // The old value is read in the initializer list, which runs before the body overwrites the
    // setting. Reading it later would save the new value and restore nothing.
    explicit PureDigital(bool on) : before__(Settings::getInstance()->isPureDigital())
    {
        Settings::getInstance()->setPureDigital(on);
    }
    ~PureDigital() { Settings::getInstance()->setPureDigital(before__); }

private:
    bool before__;
};

bool has(PlugView& plug, const char* name)
{
    return plug.getPar(name) != nullptr;
}

// Gives -999 for a missing parameter, a number that no case expects. A parameter that was not
// added therefore fails the comparison instead of crashing, and is not mistaken for a stored 0 or
// -1.
int intOf(PlugView& plug, const char* name)
{
    IProp* value = plug.getValueP(name);
    return value != nullptr ? value->asInt() : -999;
}

} // namespace

// A fresh plug knows its object type and channel but has no subtype, so setting up the type must
// leave the parameter list as it is.
TEST(PlugViewTest, NewPlugHasItsIdentityAndNoTypeParameters)
{
    PlugView plug;
    EXPECT_EQ(intOf(plug, "type"), OBJECT_TYPE_PLUG);
    EXPECT_EQ(intOf(plug, "subtype"), 0);
    EXPECT_EQ(intOf(plug, "channel"), 1);
    EXPECT_FALSE(plug.getNotification());
    EXPECT_FALSE(has(plug, "connectedPlug"));
    // The parameter exists from the start but is hidden, unlike the serial number checked next.
    EXPECT_FALSE(plug.getPar("eepromMasterData")->visible());
    EXPECT_TRUE(plug.getPar("serialNumber")->visible());
    size_t before = plug.countPar();
    plug.initPlugType();
    EXPECT_EQ(plug.countPar(), before);
    EXPECT_FALSE(has(plug, "state"));
    EXPECT_FALSE(has(plug, "occupied"));
    EXPECT_FALSE(plug.multiItem());
}

// Each case fills a new plug, runs initPlugType and checks both the resulting subtype and the
// parameters it gained.
TEST(PlugViewTest, PlugTypeFollowsWhatThePlugKnows)
{
    struct Case {
        int itemType;
        int itemSubtype;
        const char* serial;
        int additionalParameters;
        int presetSubtype;
        int subtype;
        // Lists parameters that must exist with these values afterwards. It is not a complete
        // list: an empty one means that the case checks the subtype and the repeated set-up only.
        std::vector<std::pair<const char*, int>> gained;
    };
    // Item type 8 needs the item subtype as well: 16 gives a sensor, while 13 stays unknown. The
    // two power supply cases differ only in additionalParameters, where 3 gives terminalLoop 1 and
    // 2 gives terminalLoop 0.
    const std::vector<Case> cases = {
        {5, 0, REAL_SERIAL, 0, 0, PLUG_TYPE_MUX, {{"state", 0}, {"terminalBlock", 0}}},
        {4, 24, VIRTUAL_SERIAL, 0, 0, PLUG_TYPE_CON, {{"state", 0}, {"terminalBlock", 0}}},
        {4, 24, REAL_SERIAL, 0, 0, PLUG_TYPE_BOX, {{"terminalBlock", 0}}},
        {3, 31, REAL_SERIAL, 0, 0, PLUG_TYPE_BRICK_NIM, {}},
        {8, 16, REAL_SERIAL, 0, 0, PLUG_TYPE_SENSOR, {{"pulseBreak", 20}}},
        {8, 13, REAL_SERIAL, 0, 0, PLUG_TYPE_UNKNOWN, {}},
        // A type the user or the database chose is kept.
        {5, 0, REAL_SERIAL, 0, PLUG_TYPE_SIGNAL, PLUG_TYPE_SIGNAL, {{"pulseDuration", 500}, {"lightType", 1}}},
        {8, 14, REAL_SERIAL, 3, PLUG_TYPE_POWERSUPPLY, PLUG_TYPE_POWERSUPPLY,
         {{"terminalLoop", 1}, {"timeStamp", -1}, {"acquiredDigitalAddress", -1}}},
        {8, 14, REAL_SERIAL, 2, PLUG_TYPE_POWERSUPPLY, PLUG_TYPE_POWERSUPPLY, {{"terminalLoop", 0}}},
        {8, 22, REAL_SERIAL, 0, PLUG_TYPE_TURNOUT, PLUG_TYPE_TURNOUT, {{"pulsePercentage", 50}, {"invert", 0}}},
        {8, 9, REAL_SERIAL, 0, PLUG_TYPE_ACCESSORY, PLUG_TYPE_ACCESSORY, {{"pwm", 1000}, {"voltage", 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "itemType " << c.itemType << " preset " << c.presetSubtype);
        PlugView plug;
        plug.setParValue("itemType", c.itemType);
        plug.setParValue("itemSubtype", c.itemSubtype);
        plug.setParValue("serialNumber", c.serial);
        plug.setParValue("additionalParameters", c.additionalParameters);
        // Has to be stored before initPlugType runs, because a preset other than 0 wins over what
        // the item type suggests: item type 5 with a preset signal stays a signal and does not
        // become a MUX.
        plug.setParValue("subtype", c.presetSubtype);
        capturedOutput([&] { EXPECT_EQ(plug.initPlugType(), 0); });
        EXPECT_EQ(plug.getSubtype(), c.subtype);
        for (const auto& gained : c.gained) {
            EXPECT_EQ(intOf(plug, gained.first), gained.second) << gained.first;
        }
        // A second set-up of the same type adds nothing.
        size_t count = plug.countPar();
        // This run starts from the subtype that the first one settled on. A plug can be set up
        // again after a change, so parameters that already exist must not be added twice.
        capturedOutput([&] { plug.initPlugType(); });
        EXPECT_EQ(plug.countPar(), count);
    }
}

// Stored numbers outside the enums must not reach code that expects a valid value; the getters
// turn them into the unknown type.
TEST(PlugViewTest, OutOfRangeTypesReadAsUnknown)
{
    PlugView plug;
    for (int value : {-1, 36, 1000}) {
        // The same number goes into both parameters, so a single loop covers the lower bound, a
        // value just past the known ones and one far beyond.
        plug.setParValue("subtype", value);
        plug.setParValue("itemSubtype", value);
        EXPECT_EQ(plug.getSubtype(), PLUG_TYPE_UNKNOWN) << value;
        EXPECT_EQ(plug.getItemSubtype(), ITEM_SUBTYPE_UNKNOWN) << value;
        // Such a subtype gives the plug no parameters of any type.
        size_t before = plug.countPar();
        EXPECT_EQ(plug.initPlugType(), 0);
        EXPECT_EQ(plug.countPar(), before) << value;
    }
    // The count is itself not a type: the valid range ends one below it, so a bounds check with <=
    // in place of < would fail here.
    plug.setParValue("subtype", PLUG_TYPE_COUNT);
    EXPECT_EQ(plug.getSubtype(), PLUG_TYPE_UNKNOWN);
}

// Checks the working mode for combinations of plug type, module and kind. An empty, zero or
// non-numeric kind gives the undefined mode when the mode depends on the kind.
TEST(PlugViewTest, WorkingModeFollowsModuleTypeAndKind)
{
    struct Case {
        PlugSetup setup;
        wm_modus_t mode;
    };
    // Signal kind 4 gives CHARLIE_PULSE on module 13 but CHARLIE on module 16, and accessory kind
    // 13 gives DCPWM on module 9 but CHARLIE_PULSE on module 20. The rule for the module therefore
    // has to be tested first in produceWMModus.
    const std::vector<Case> cases = {
        {{PLUG_TYPE_SIGNAL, 13, "4"}, WM_MODUS_CHARLIE_PULSE},
        {{PLUG_TYPE_SIGNAL, 13, "5"}, WM_MODUS_CHARLIE},
        {{PLUG_TYPE_SIGNAL, 13, ""}, WM_MODUS_UNDEFINED},
        {{PLUG_TYPE_SIGNAL, 13, "0"}, WM_MODUS_UNDEFINED},
        {{PLUG_TYPE_ACCESSORY, 9, "13"}, WM_MODUS_DCPWM},
        {{PLUG_TYPE_ACCESSORY, 9, "11"}, WM_MODUS_CHARLIE},
        {{PLUG_TYPE_ACCESSORY, 9, "14"}, WM_MODUS_CHARLIE_PULSE},
        {{PLUG_TYPE_ACCESSORY, 9, "abc"}, WM_MODUS_UNDEFINED},
        {{PLUG_TYPE_TURNOUT, 12, ""}, WM_MODUS_CHARLIE_PULSE},
        {{PLUG_TYPE_SENSOR, 12, ""}, WM_MODUS_CHARLIE_SENSOR},
        {{PLUG_TYPE_POWERSUPPLY, 10, ""}, WM_MODUS_UNDEFINED},
        // The module decides before the kind.
        {{PLUG_TYPE_SIGNAL, 16, "4"}, WM_MODUS_CHARLIE},
        {{PLUG_TYPE_POWERSUPPLY, 16, ""}, WM_MODUS_CHARLIE},
        {{PLUG_TYPE_ACCESSORY, 20, "13"}, WM_MODUS_CHARLIE_PULSE},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PlugView> p = plug(c.setup);
        // Starts with a mode that no case expects, so a result that was never assigned cannot pass
        // as correct.
        wm_modus_t mode = WM_MODUS_COUNTER;
        capturedOutput([&] { mode = p->produceWMModus(); });
        EXPECT_EQ(mode, c.mode) << c.setup.subtype << " on " << c.setup.itemSubtype << " '" << c.setup.subSubtype
                                << "'";
    }
    // A signal type outside the known ones falls back to the light control type.
    EXPECT_EQ(PlugView().getControlTypeFromType(-3), SIGNAL_CONTROL_TYPE_LIGHT);
}

// Checks multiItem and isMultiComponent for the same plug with the pure digital flag off and then
// on.
TEST(PlugViewTest, SeveralItemsByModuleTypeAndPureDigitalFlag)
{
    struct Case {
        int subtype;
        int itemSubtype;
        bool multiItemPlain;
        bool multiItemPureDigital;
        bool multiComponentPlain;
        bool multiComponentPureDigital;
    };
    // The flag changes only the first case: a power supply on module 10 goes from false to true.
    // On module 14 it is true either way. An accessory on module 15 shows that the two questions
    // differ, as it has several items but is not a multi component.
    const std::vector<Case> cases = {
        {PLUG_TYPE_POWERSUPPLY, 10, false, true, false, true},
        {PLUG_TYPE_POWERSUPPLY, 14, true, true, true, true},
        {PLUG_TYPE_SENSOR, 12, true, true, true, true},
        {PLUG_TYPE_SENSOR, 10, false, false, false, false},
        {PLUG_TYPE_TURNOUT, 12, false, false, false, false},
        {PLUG_TYPE_DIGITALBUS, 10, true, true, true, true},
        {PLUG_TYPE_ACCESSORY, 15, true, true, false, false},
        {PLUG_TYPE_ACCESSORY, 14, false, false, false, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PlugView> p = plug({c.subtype, c.itemSubtype, ""});
        {
            // The inner block ends the life of this guard, so the old setting is back before the
            // second guard saves it. The plug is not rebuilt, which shows that the flag is read at
            // each call and not kept in the plug.
            PureDigital flag(false);
            EXPECT_EQ(p->multiItem(), c.multiItemPlain) << c.subtype << " on " << c.itemSubtype;
            EXPECT_EQ(PlugView::isMultiComponent(p.get()), c.multiComponentPlain) << c.subtype << " on " << c.itemSubtype;
        }
        PureDigital flag(true);
        EXPECT_EQ(p->multiItem(), c.multiItemPureDigital) << c.subtype << " on " << c.itemSubtype;
        EXPECT_EQ(PlugView::isMultiComponent(p.get()), c.multiComponentPureDigital) << c.subtype << " on "
                                                                                   << c.itemSubtype;
        // Runs while the second guard still holds the flag on. With the flag on, the plug type
        // alone decides, whatever the module.
        EXPECT_EQ(PlugView::isObjPureDigitalPowerSupplyPV(p.get()), c.subtype == PLUG_TYPE_POWERSUPPLY);
    }
    // The check is a static function taking a pointer, and a null plug gives false, so callers may
    // pass a plug that was not found.
    EXPECT_FALSE(PlugView::isMultiComponent(nullptr));
}

// Channels 0 and 1 have records of their own. Other numbers give an empty record and a log line,
// and must not touch the real ones.
TEST(PlugViewTest, ChannelRecordsAreOnlyChannelsZeroAndOne)
{
    PlugView plug;
    // The method returns a reference, so the request is stored in the plug itself and can be read
    // back by the next call.
    plug.getPowerSupplyParameters(1).requestPar("trainID", 7);
    EXPECT_EQ(plug.getPowerSupplyParameters(1).getReqPar("trainID"), 7);
    EXPECT_TRUE(plug.getPowerSupplyParameters(0).getParList().empty());
    for (int channel : {2, -1, 1000}) {
        std::string log = capturedOutput([&] {
            power_supply_parameters_t& none = plug.getPowerSupplyParameters(channel);
            // The loop also tests the write below: if trainID 9 from channel 2 were kept in a
            // shared fallback record, this check would fail on the next round with channel -1.
            EXPECT_TRUE(none.getParList().empty());
            none.setPar("trainID", 9);
        });
        EXPECT_TRUE(contains(log, "no power-supply channel " + std::to_string(channel))) << log;
    }
    EXPECT_TRUE(plug.getPowerSupplyParameters(0).getParList().empty());
    // A requested value and a current value are separate. The request for 7 is still pending,
    // while the current trainID stays 0 because nothing has confirmed it.
    EXPECT_EQ(plug.getPowerSupplyParameters(1).getPar("trainID"), 0);
    EXPECT_TRUE(plug.getPowerSupplyParameters(1).parRequested("trainID"));
}

// ---- Partner plugs ----

class PairedPlugsTest : public testing::Test {
protected:
    // As plugs read from the database, which carry "connectedPlug".
    std::unique_ptr<PlugView> storedPlug(int id, int itemSubtype = 14)
    {
        std::unique_ptr<PlugView> made(new PlugView());
        // The id matters because the partner stores it in its connectedPlug parameter; pointers
        // alone would not show whether the link was written.
        made->setParValue("id", id);
        // A new plug does not have this parameter, as the first test shows, and setConnectedPlug
        // does not create it. Without this line the tests on stored ids would read -999.
        made->addPar("connectedPlug", parameter::NORVANE_PAR_NUMBER, parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
        made->setParValue("itemSubtype", itemSubtype);
        // A kind other than 0, so the GOX test can tell a cleared kind from an untouched one.
        made->setParValue("subSubtype", "7");
        return made;
    }
};

TEST_F(PairedPlugsTest, PairingLinksBothSides)
{
    auto a = storedPlug(11);
    auto b = storedPlug(12);
    // One call on one side is enough: it sets both pointers and, with the flag true, writes the id
    // of each plug into the other.
    a->setConnectedPlug(b.get(), true);
    EXPECT_EQ(a->getConnectedPlug(), b.get());
    EXPECT_EQ(b->getConnectedPlug(), a.get());
    EXPECT_EQ(intOf(*a, "connectedPlug"), 12);
    EXPECT_EQ(intOf(*b, "connectedPlug"), 11);
}

// Unlinking a GOX plug resets its own kind to 0. The partner has another module subtype and keeps
// kind 7.
TEST_F(PairedPlugsTest, UnpairingAGoxPlugClearsItsKind)
{
    auto gox = storedPlug(11, ITEM_SUBTYPE_BRIDGE_GOX);
    auto other = storedPlug(12);
    gox->setConnectedPlug(other.get(), true);
    gox->setConnectedPlug(nullptr, true);
    EXPECT_EQ(intOf(*gox, "connectedPlug"), 0);
    EXPECT_STREQ(gox->getValueP("subSubtype")->asChar(), "0");
    EXPECT_STREQ(other->getValueP("subSubtype")->asChar(), "7");
}

// A plug has at most one partner, so each new link must first release the old one on both sides.
// The steps build on each other: a is linked to b, then to c, and then c to b.
TEST_F(PairedPlugsTest, FormerPartnerIsToldWhenRelinkedOrUnlinked)
{
    auto a = storedPlug(11);
    auto b = storedPlug(12);
    auto c = storedPlug(13);
    a->setConnectedPlug(b.get(), true);
    // Moves a from b to c. If b were not told, it would still point to a, and a later change on b
    // would disturb the new pair.
    a->setConnectedPlug(c.get(), true);
    EXPECT_EQ(b->getConnectedPlug(), nullptr);
    EXPECT_EQ(intOf(*b, "connectedPlug"), 0);
    EXPECT_EQ(c->getConnectedPlug(), a.get());
    EXPECT_EQ(intOf(*a, "connectedPlug"), 13);

    // Pairing c with b takes c from a.
    c->setConnectedPlug(b.get(), true);
    // Here the former partner belongs to the plug on which the call is made: c leaves a, so a
    // loses both its pointer and its stored id 13.
    EXPECT_EQ(a->getConnectedPlug(), nullptr);
    EXPECT_EQ(intOf(*a, "connectedPlug"), 0);
    EXPECT_EQ(b->getConnectedPlug(), c.get());

    // With the flag false only the pointers are cleared, on both sides. The stored ids can then
    // serve to find the partner again.
    c->setConnectedPlug(nullptr, false);
    EXPECT_EQ(b->getConnectedPlug(), nullptr);
    // Without the flag the stored ids stay.
    EXPECT_EQ(intOf(*c, "connectedPlug"), 12);
}

TEST_F(PairedPlugsTest, DestroyedPartnerIsForgotten)
{
    auto a = storedPlug(11);
    auto b = storedPlug(12);
    a->setConnectedPlug(b.get(), true);
    // The destructor has to release the partner, because the plugs hold plain pointers to each
    // other and a would otherwise keep the address of a deleted object.
    b.reset();
    EXPECT_EQ(a->getConnectedPlug(), nullptr);
    EXPECT_EQ(intOf(*a, "connectedPlug"), 0);
    // Would reach the freed plug if the link were left.
    a->setConnectedPlug(nullptr, true);
}

// The pointers are linked even when there is no parameter to hold the partner id; the lack is only
// logged.
TEST_F(PairedPlugsTest, PlugWithoutStoredPartnerIdStillLinks)
{
    PlugView a;
    PlugView b;
    std::string log = capturedOutput([&] { a.setConnectedPlug(&b, true); });
    EXPECT_TRUE(contains(log, "parameter not found"));
    EXPECT_EQ(b.getConnectedPlug(), &a);
    // The failed write must not add the parameter as a side effect.
    EXPECT_FALSE(has(a, "connectedPlug"));
}

// ---- Serial and master data ----

namespace {

// A master record in the EEPROM layout of the modules: a bridge PEV.
std::vector<uint8_t> masterRecord()
{
    // Bytes that are not set below stay 0, and those zeros also end the shorter texts.
    std::vector<uint8_t> bytes(MasterData::RECORD_SIZE, 0);
    // Copies the characters without a terminating zero and without a bounds check, so offset plus
    // length must stay inside the record.
    auto text = [&](size_t offset, const char* value) { std::memcpy(bytes.data() + offset, value, std::strlen(value)); };
    text(0, "OPAQUEOPAQUEOPAQ");
    bytes[16] = 0x01;
    bytes[17] = 0x02;
    text(20, "00010512");
    text(28, "00000042");
    // These 17 characters fill offsets 36 to 52, right up to the model code at 53, with no zero
    // between them. A reader that looked for a terminator instead of stopping at the field length
    // would get the name with a second PEV attached.
    text(36, "Bruecke links PEV");
    text(53, "PEV");
    bytes[56] = ITEM_TYPE_BRIDGE;
    bytes[57] = 1;
    bytes[58] = 3;
    // As an unsigned byte 0xF6 is 246, as a signed one 246 - 256 = -10, which is the psuVoltage
    // expected later. The value shows that the sign is kept.
    bytes[61] = 2;
    bytes[62] = 0xF6;
    bytes[63] = 40;
    text(64, "maker data");
    bytes[84] = 0x12;
    bytes[86] = 0xFD;
    bytes[88] = 0x07;
    bytes[89] = 0x02;
    return bytes;
}

// The record as the controller reads it out of a plug in channel 2: the
// serial, then the table piece by piece.
std::vector<char> readOutOfEeprom(const std::vector<uint8_t>& record)
{
    CSimulatedPlugEeprom eeprom(2, REAL_SERIAL, {{1, {1, 0}, record}}, 40);
    std::vector<char> read;
    protocols::CBinaryEepromMsg msg;
    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns one. The request is made three times, and these answers are not added
    // to the result.
    EXPECT_TRUE(eeprom.answer(CSimulatedPlugEeprom::CMD_DBDATA_REQ, msg));
    EXPECT_TRUE(eeprom.answer(CSimulatedPlugEeprom::CMD_DBDATA_REQ, msg));
    EXPECT_TRUE(eeprom.answer(CSimulatedPlugEeprom::CMD_DBDATA_REQ, msg));
    // Each confirmation fetches the next piece, until answer() returns false. The same message
    // object is reused, so its data has to be copied out before the next call.
    while (eeprom.answer(CSimulatedPlugEeprom::CMD_RECEIVED, msg)) {
        read.insert(read.end(), msg.pRuvoEepromMsg.data, msg.pRuvoEepromMsg.data + msg.pRuvoEepromMsg.dataLen);
    }
    EXPECT_TRUE(eeprom.completed());
    return read;
}

} // namespace

// Loads one plug from raw bytes and a second from the record already parsed by the first, and
// expects the same parameters in both.
TEST(PlugMasterDataTest, EepromBytesAndReadyRecordGiveEqualPlugs)
{
    std::vector<char> bytes = readOutOfEeprom(masterRecord());
    // Stops the test here if the read-out is incomplete, since setMasterData would refuse a short
    // block and each later check would fail for that reason alone.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(MasterData::RECORD_SIZE));
    PlugView fromBytes;
    EXPECT_FALSE(fromBytes.hasMasterData());
    capturedOutput([&] { EXPECT_TRUE(fromBytes.setMasterData(bytes.data(), static_cast<int>(bytes.size()))); });

    PlugView direct;
    // Depends on fromBytes having been loaded first, because its parsed record is the input here.
    EXPECT_TRUE(direct.setMasterDataDirect(fromBytes.masterData()));

    for (PlugView* plug : {&fromBytes, &direct}) {
        EXPECT_STREQ(plug->getValueP("name")->asChar(), "Bruecke links PEV");
        EXPECT_STREQ(plug->getValueP("itemShortDescription")->asChar(), "Bruecke links PEV");
        EXPECT_EQ(plug->getItemSubtype(), ITEM_SUBTYPE_BRIDGE_PEV);
        EXPECT_EQ(intOf(*plug, "itemType"), ITEM_TYPE_BRIDGE);
        // The record holds the number as the text 00000042, so the leading zeros must be dropped
        // and the digits read as decimal.
        EXPECT_EQ(intOf(*plug, "itemNumberSecondary"), 42);
        EXPECT_EQ(intOf(*plug, "preconfigurable"), 1);
        EXPECT_EQ(intOf(*plug, "psuVoltage"), -10);
        EXPECT_STREQ(plug->getValueP("manufacturerData")->asChar(), "maker data");
        EXPECT_TRUE(plug->hasMasterData());
        // The article number comes from the serial, never from the record.
        EXPECT_EQ(intOf(*plug, "itemNumber"), 0);
    }
    // Walks through all parameters of the first plug, so one added later is covered without
    // changing this test.
    for (size_t i = 0; i < fromBytes.countPar(); ++i) {
        IPar* par = fromBytes.getPar(i);
        IProp* other = direct.getValueP(par->name());
        // Must be an ASSERT, since the next line uses the pointer. The comparison there works on
        // printed text, which lets one line serve numbers and strings alike.
        ASSERT_NE(other, nullptr) << par->name();
        EXPECT_STREQ(par->getP("value")->print(), other->print()) << par->name();
    }
}

// A refused block must leave no trace: the length is checked before anything is written to the
// plug.
TEST(PlugMasterDataTest, ShortBlockIsRefusedAndThePlugKeepsWhatItHad)
{
    std::vector<char> bytes = readOutOfEeprom(masterRecord());
    PlugView plug;
    plug.setParValue("name", "Mein Stecker");
    // One byte too few is the tightest case. The length is a signed int, so a negative value must
    // be refused too and not turn into a huge unsigned size.
    for (int length : {MasterData::RECORD_SIZE - 1, 0, -5}) {
        // Starts as true, so the false expected below can only come from the call.
        bool result = true;
        std::string log = capturedOutput([&] { result = plug.setMasterData(bytes.data(), length); });
        EXPECT_FALSE(result) << length;
        EXPECT_TRUE(contains(log, "master data refused")) << log;
        EXPECT_STREQ(plug.getValueP("name")->asChar(), "Mein Stecker");
        EXPECT_FALSE(plug.hasMasterData());
        EXPECT_EQ(plug.masterData().itemSubtype, ITEM_SUBTYPE_UNKNOWN);
    }
    bool result = false;
    // A null pointer is refused even though the length given with it is positive.
    capturedOutput([&] { result = plug.setMasterData(nullptr, 200); });
    EXPECT_FALSE(result);
}

// A serial of a wrong length is replaced only in what the getter returns; the stored text stays as
// it was entered.
TEST(PlugMasterDataTest, SerialOfWrongLengthReadsAsTheNullSerialAndStaysStored)
{
    PlugView plug;
    EXPECT_TRUE(plug.setSerialNumber(hardware::Serial(VIRTUAL_SERIAL)));
    EXPECT_EQ(plug.serialNumber().getAsStr(), VIRTUAL_SERIAL);
    EXPECT_TRUE(plug.pluggedInBrickE());
    plug.setSerialNumber(hardware::Serial(REAL_SERIAL));
    // The item number is derived from the serial, so setting a serial is enough and no master data
    // is needed.
    EXPECT_EQ(plug.getItemNumber(), hardware::Serial::ITEM_NUMBER_BRICK_E);
    EXPECT_FALSE(plug.pluggedInBrickE());

    plug.setParValue("serialNumber", "abc");
    // Marks the new text as already carried over. Only then does the last check mean something: if
    // the getter wrote to the parameter, it would show up as undeployed again.
    plug.getValueP("serialNumber")->deployChange();
    std::string log = capturedOutput([&] { EXPECT_EQ(plug.serialNumber().getAsStr(), SERIAL_NULL); });
    EXPECT_TRUE(contains(log, "Seriennummer \"abc\": Länge ungültig, übergebe SERIAL_NULL")) << log;
    // The item number goes through the same replacement, so it is that of the null serial and not
    // something cut out of abc.
    EXPECT_EQ(plug.getItemNumber(), hardware::Serial(SERIAL_NULL).itemNumber());
    // Nothing for the next update to carry to the database.
    EXPECT_STREQ(plug.getValueP("serialNumber")->asChar(), "abc");
    EXPECT_FALSE(plug.getValueP("serialNumber")->undeployed());
}
