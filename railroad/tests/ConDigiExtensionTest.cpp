/*
 * Checks how decoder addresses, slots and protocols are converted, range-checked and offered to
 * the browser, with lamp objects standing in for the classes that carry these parameters. An edit
 * enters as a JSON message or as a temporary connection choice. Its effects are then read from
 * three places: the requested value of a parameter, the queue of notifications, and the captured
 * log. A parameter moves from requested to accepted to deployed, so most tests deploy a known
 * state first and judge the edit against it. The queue keeps its entries until they are taken off,
 * so each check of it sees all that has gathered since the last draining.
 */
#include <gtest/gtest.h>

#include <climits>

#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"
#include "railroad/tests/TestViews.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testviews;
using norvane::parameter::IProp;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// A lamp whose decoder values are stored and deployed.
void store(LampView& lamp, int protocol, int address, int slot)
{
    // The id has to be 17, because the messages built by edited() name that object and the tests
    // look for 17 in the queued action.
    lamp.setParValue("id", 17);
    lamp.setParValue("digitalProtocol", protocol);
    lamp.setParValue("digitalAddress", address);
    lamp.setParValue("digitalSlot", slot);
    // Deploying makes these values the settled state. An edit that is refused falls back to them,
    // and update views report only what differs from them.
    lamp.deployChange();
}

// The ids of the queued actions, taken off the queue.
std::vector<int> drained(Notifying& queue)
{
    std::vector<int> ids;
    while (queue.hasNotifications()) {
        // getNextAction only looks at the head of the queue. The entry leaves with
        // setNextActionProcessed, and without that call the loop would read the same action for
        // ever.
        ids.push_back(queue.getNextAction().getInId());
        queue.setNextActionProcessed();
    }
    return ids;
}

// Wraps the text of a JSON object as the parameter member of a message for lamp 17, lets the lamp
// take it in and returns what was logged meanwhile. The edit stays a request: nothing here accepts
// or deploys it.
std::string edited(LampView& lamp, const std::string& parameters)
{
    Json::Value message = parsedJson(R"({"id": 17, "parameter": )" + parameters + "}");
    return capturedOutput([&] { lamp.unview(message); });
}

// Gives access to both sides of a parameter: asInt reads the value in force, ReqAsInt the one
// requested. After a refused edit the tests expect the stored value on the requested side.
IProp* value(LampView& lamp, const char* name)
{
    return lamp.getValueP(name);
}

} // namespace

// A single address counts the outputs of all groups in one row, four to a group: single = (group -
// 1) * 4 + slot + 1. Group 80 with slot 3 gives 79 * 4 + 3 + 1 = 320. The split has to be the
// exact inverse.
TEST(ConDigiExtensionTest, SingleAddressesSplitIntoGroupAndSlot)
{
    LampView lamp;
    struct Case {
        int group;
        int slot;
        int single;
    } cases[] = {{1, 0, 1}, {1, 3, 4}, {2, 0, 5}, {511, 3, 2044}, {80, 3, 320}, {0, 3, 0}, {0, 2, -1}, {-1, 3, -4}};
    // The cases at and below zero fix the rounding: 0 belongs to group 0, slot 3, since (0 - 1) *
    // 4 + 3 + 1 = 0. The division rounds down, so the slot never turns negative.
    for (const Case& c : cases) {
        get_digi_addr_slot_result_t split = lamp.getDigitalAddressAndSlot__(c.single);
        EXPECT_EQ(split.digiAddr, c.group) << c.single;
        EXPECT_EQ(split.digiSlot, c.slot) << c.single;
        EXPECT_EQ(lamp.getSingleAddress__(c.group, c.slot), c.single);
    }
    // Runs across zero and past 2044, the last DCC number. For -20 the split works on -21, which
    // is -6 * 4 + 3, so the group is -5 and the slot 3. Division rounding towards zero would leave
    // slot -1 here.
    for (int single = -20; single <= 2100; ++single) {
        get_digi_addr_slot_result_t split = lamp.getDigitalAddressAndSlot__(single);
        // ASSERT ends the test at the first number that fails, where EXPECT could print a line for
        // each of the two thousand.
        ASSERT_GE(split.digiSlot, 0) << single;
        ASSERT_LE(split.digiSlot, 3) << single;
        ASSERT_EQ(lamp.getSingleAddress__(split.digiAddr, split.digiSlot), single);
    }
    // Browser numbers at the ends of the int range neither overflow nor wrap.
    EXPECT_EQ(lamp.getSingleAddress__(INT_MAX, 3), INT_MAX);
    // The plain formula would leave the int range here, so the result is held at its limit.
    EXPECT_EQ(lamp.getSingleAddress__(INT_MIN, 0), INT_MIN);
    // INT_MAX - 1 is 2147483646, which leaves 2 when divided by 4.
    EXPECT_EQ(lamp.getDigitalAddressAndSlot__(INT_MAX).digiSlot, 2);
    // INT_MIN - 1 does not fit an int, yet the slot has to come out as if it did: -2147483649 is
    // -536870913 * 4 + 3.
    EXPECT_EQ(lamp.getDigitalAddressAndSlot__(INT_MIN).digiSlot, 3);
}

// One address is judged both as a group number and as a single number. The single limits are four
// times the group limits, 511 * 4 = 2044 and 80 * 4 = 320, so 512 under protocol 4 fails as a
// group and passes as a single address. Protocols 0 and 3 have no range, and even address 10 is
// refused.
TEST(ConDigiExtensionTest, AddressRangesOfTheProtocols)
{
    LampView lamp;
    struct Case {
        int protocol;
        int address;
        bool group;
        bool single;
    } cases[] = {
        {4, 511, true, true},   {4, 512, false, true},  {5, 80, true, true},    {5, 81, false, true},
        {4, 2044, false, true}, {4, 2045, false, false}, {5, 320, false, true}, {5, 321, false, false},
        {4, 1, true, true},     {4, 0, false, false},   {5, -3, false, false},  {0, 10, false, false},
        {3, 10, false, false},
    };
    for (const Case& c : cases) {
        // Both checks write into one log. The words Gruppenadresse and Einzeladresse tell their
        // lines apart.
        std::string log = capturedOutput([&] {
            EXPECT_EQ(lamp.isDigitalGrpAddrInValidRange__(c.protocol, c.address), c.group) << c.protocol << " " << c.address;
            EXPECT_EQ(lamp.isDigitalSingleAddrInValidRange__(c.protocol, c.address), c.single)
                << c.protocol << " " << c.address;
        });
        // The comparison with the negated result works both ways: a refused address must be
        // logged, and an accepted one must not be.
        EXPECT_EQ(contains(log, "Decoder-Gruppenadresse " + std::to_string(c.address) +
                                    " außerhalb Bereich; DCC: 1 - 511, MM: 1 - 80"),
                  !c.group);
        EXPECT_EQ(contains(log, "Decoder-Einzeladresse " + std::to_string(c.address) +
                                    " außerhalb Bereich; DCC: 1 - 2044, MM: 1 - 320"),
                  !c.single);
    }
    // The range checks only log and return. Queuing a notification is left to the methods that
    // call them.
    EXPECT_FALSE(lamp.hasNotifications());
}

// Two fallbacks tell the failures apart. A string that is not wholly an int within range gives the
// first one, here -1; a value of another type, or none at all, gives the second, here -2. A
// leading blank or a trailing letter already makes a string unreadable.
TEST(ConDigiExtensionTest, BrowserNumbersAreReadWhole)
{
    LampView lamp;
    // The member handed over separately decides the result. The 2.5 in the message must not show
    // through when the member holds 12.
    Json::Value message = parsedJson(R"({"parameter": {"conPlugID": {"value": 2.5}}})");
    struct Case {
        const char* member;
        int expected;
        // Null means that the log is not looked at for this case.
        const char* log;
    } cases[] = {
        {R"({"value": 12})", 12, nullptr},
        {R"({"value": "12"})", 12, nullptr},
        {R"({"value": "-7"})", -7, nullptr},
        {R"({"value": "12x"})", -1, "Parameter \"conPlugID\" '12x' nicht in int wandelbar!"},
        {R"({"value": " 12"})", -1, "nicht in int wandelbar"},
        {R"({"value": "\n12"})", -1, "Parameter \"conPlugID\" '\\x0a12' nicht in int wandelbar!"},
        {R"({"value": ""})", -1, "nicht in int wandelbar"},
        {R"({"value": "99999999999"})", -1, "nicht in int wandelbar"},
        {R"({"value": 99999999999})", -2, "Wert von \"conPlugID\" ist kein string und kein int"},
        {R"({"value": 2.5})", -2, "kein string und kein int"},
        {R"({"value": true})", -2, "kein string und kein int"},
        {R"({"value": null})", -2, "kein string und kein int"},
        {R"({})", -2, nullptr},
        {R"(3)", -2, nullptr},
    };
    for (const Case& c : cases) {
        Json::Value member = parsedJson(c.member);
        // No case expects 0, so a result that was never assigned fails the comparison.
        int result = 0;
        std::string log =
            capturedOutput([&] { result = lamp.getParameterValueAsInt__(message, "conPlugID", member, -1, -2); });
        EXPECT_EQ(result, c.expected) << c.member;
        if (c.log != nullptr) {
            EXPECT_TRUE(contains(log, c.log)) << c.member << ": " << log;
        }
    }
}

// Four lamps, each with its own stored state, take edits through unview. The checks read the
// requested values, since an edit is not in force before acceptChange.
TEST(ConDigiExtensionTest, DecoderEditsAreCheckedAgainstTheStoredProtocol)
{
    // An address outside the range: the stored one is sent again.
    LampView mm;
    store(mm, 5, 10, 0);
    std::string log = edited(mm, R"({"digitalAddress": {"value": 9999}})");
    EXPECT_TRUE(contains(log, "Decoder-Gruppenadresse 9999")) << log;
    // A refused address still leaves a request behind, for the old value 10. Without one there
    // would be nothing to send, and the browser would go on showing 9999.
    EXPECT_TRUE(mm.getPar("digitalAddress")->requested());
    EXPECT_EQ(value(mm, "digitalAddress")->ReqAsInt(), 10);
    ASSERT_TRUE(mm.hasNotifications());
    // Two calls in a row see the same action, because looking at the head does not take it off.
    EXPECT_EQ(mm.getNextAction().getInId(), INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID);
    EXPECT_EQ(mm.getNextAction().getIds(), std::vector<int>{17});
    mm.acceptChange();
    EXPECT_EQ(value(mm, "digitalAddress")->asInt(), 10);
    // The value is 10 as before, but the lamp must count as undeployed, or the correction would
    // not go out.
    EXPECT_TRUE(mm.undeployed());

    // A protocol change brings the address into the new range.
    LampView dcc;
    store(dcc, 4, 200, 0);
    // Address 200 fits DCC but not MM, which ends at 80, so it is lowered to 80 and the user is
    // told by a notification of its own. The protocol arrives as a string, which is read like a
    // number.
    edited(dcc, R"({"digitalProtocol": {"value": "5"}})");
    EXPECT_EQ(value(dcc, "digitalProtocol")->ReqAsInt(), 5);
    EXPECT_EQ(value(dcc, "digitalAddress")->ReqAsInt(), 80);
    EXPECT_EQ(drained(dcc), std::vector<int>{INTERNAL_NOTIFICATION_DEC_GRP_ADDR_INVALID_AFTER_PROTO_CHANGE});

    // A single address is split; an invalid one sends the stored address again.
    LampView single;
    store(single, 4, 1, 0);
    edited(single, R"({"digitalSingleAddrDirect": {"value": 6}})");
    // 6 - 1 = 5, and 5 is 1 * 4 + 1, which makes group 2 and slot 1.
    EXPECT_EQ(value(single, "digitalAddress")->ReqAsInt(), 2);
    EXPECT_EQ(value(single, "digitalSlot")->ReqAsInt(), 1);
    edited(single, R"({"digitalSingleAddrDirect": {"value": 2045}})");
    // The fallback is the stored address 1, not the 2 requested a moment ago and never accepted.
    // The queue then holds a single entry, as the valid edit added none.
    EXPECT_EQ(value(single, "digitalAddress")->ReqAsInt(), 1);
    EXPECT_EQ(drained(single), std::vector<int>{INTERNAL_NOTIFICATION_DECODER_SINGLE_ADDRESS_DIRECT_INVALID});

    // Members are taken in name order: the address before the protocol.
    LampView both;
    store(both, 4, 10, 0);
    // JsonCpp keeps the members of an object sorted by key, so the order in this text has no
    // effect. Address 50 lies within both 511 and 80 and passes under the old protocol as well as
    // the new one.
    edited(both, R"({"digitalProtocol": {"value": 5}, "digitalAddress": {"value": 50}, "name": {"value": "L"}})");
    EXPECT_EQ(value(both, "digitalAddress")->ReqAsInt(), 50);
    EXPECT_EQ(value(both, "digitalProtocol")->ReqAsInt(), 5);
    EXPECT_EQ(std::string(value(both, "name")->ReqAsChar()), "L");
    EXPECT_FALSE(both.hasNotifications());
}

// The protocol that judges an address is the one in the same message if there is one, otherwise
// the stored one. With protocol 0 the widest range applies, so 300 passes although MM ends at 80.
// Where a new protocol meets an edited address that does not fit, the stored address returns: 300
// with protocol 5 gives back 10.
TEST(ConDigiExtensionTest, AddressAndSlotFitTheProtocolOfTheMessageOrTheObject)
{
    const int GROUP_INVALID = INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID;
    const int AFTER_CHANGE = INTERNAL_NOTIFICATION_DEC_GRP_ADDR_INVALID_AFTER_PROTO_CHANGE;
    // The plain names are the stored state, those with a trailing underscore the values expected
    // as requested after the edit.
    struct Case {
        const char* what;
        int protocol;
        int address;
        const char* edit;
        int address_;
        int protocol_;
        int slot_;
        // The refused slots have an empty list here: a bad slot is logged but queues nothing.
        std::vector<int> notifications;
    };
    const Case cases[] = {
        {"no protocol: an address of the widest range is taken", 0, 1, R"({"digitalAddress": {"value": 300}})", 300,
         0, 0, {}},
        {"no protocol: an address beyond every range is sent back", 0, 1, R"({"digitalAddress": {"value": 9999}})", 1,
         0, 0, {GROUP_INVALID}},
        {"the protocol chosen in the same message checks the address", 0, 1,
         R"({"digitalAddress": {"value": 599999}, "digitalProtocol": {"value": 4}})", 1, 4, 0, {GROUP_INVALID}},
        {"an address beyond the new protocol's range is sent back", 4, 10,
         R"({"digitalAddress": {"value": 300}, "digitalProtocol": {"value": 5}})", 10, 5, 0, {GROUP_INVALID}},
        {"a first protocol brings the stored address into its range", 0, 600, R"({"digitalProtocol": {"value": 4}})",
         511, 4, 0, {AFTER_CHANGE}},
        {"slot 3 is taken", 0, 1, R"({"digitalSlot": {"value": 3}})", 1, 0, 3, {}},
        {"slot 4 is refused", 4, 1, R"({"digitalSlot": {"value": 4}})", 1, 4, 0, {}},
        {"slot -1 is refused", 0, 1, R"({"digitalSlot": {"value": -1}})", 1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        LampView lamp;
        store(lamp, c.protocol, c.address, 0);
        std::string log = edited(lamp, c.edit);
        EXPECT_EQ(value(lamp, "digitalAddress")->ReqAsInt(), c.address_) << c.what;
        EXPECT_EQ(value(lamp, "digitalProtocol")->ReqAsInt(), c.protocol_) << c.what;
        EXPECT_EQ(value(lamp, "digitalSlot")->ReqAsInt(), c.slot_) << c.what;
        EXPECT_EQ(drained(lamp), c.notifications) << c.what;
        // Picks out the refused slots. The stored slot is 0, and the one accepted slot edit in the
        // table asks for 3, so an expected 0 means a refusal.
        if (c.slot_ == 0 && std::string(c.edit).find("digitalSlot") != std::string::npos) {
            EXPECT_TRUE(contains(log, "Decoder-Ausgang konnte nicht korrekt bestimmt werden")) << log;
        }
    }
}

// The temporary choices are checked together, not just up to the first failure, so one attempt can
// report several faults. Their order in the queue is plug, protocol, then address or slot.
TEST(ConDigiExtensionTest, ConnectionChoicesAreCheckedBeforeConnecting)
{
    // Nothing has been chosen yet, so plug and protocol are reported, while the address and slot
    // an element starts with raise no complaint.
    LampView fresh(OBJECT_TYPE_TRACKPLANMICROELEMENT);
    EXPECT_FALSE(fresh.areAllParamSetForConnectDigital());
    EXPECT_EQ(drained(fresh), (std::vector<int>{INTERNAL_NOTIFICATION_CON_PLUGID_INVALID,
                                                INTERNAL_NOTIFICATION_CON_DIGITAL_PROTOCOL_INVALID}));

    struct Case {
        int plug;
        int protocol;
        // Decides which notification a bad address raises, not how the address is read. 600 with
        // false is refused although it would pass as a single number up to 2044, since
        // tempDigitalAddress holds a group number either way.
        bool groupUsed;
        int address;
        int slot;
        std::vector<int> notifications;
    } cases[] = {
        {3, 4, true, 1, 0, {}},
        {3, 5, false, 80, 3, {}},
        {3, 4, true, 512, 0, {INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID}},
        {3, 4, false, 600, 0, {INTERNAL_NOTIFICATION_DECODER_SINGLE_ADDRESS_DIRECT_INVALID}},
        {3, 4, true, 1, 4, {INTERNAL_NOTIFICATION_CON_DIGITAL_SLOT_INVALID}},
        {0, 3, true, 1, -1,
         {INTERNAL_NOTIFICATION_CON_PLUGID_INVALID, INTERNAL_NOTIFICATION_CON_DIGITAL_PROTOCOL_INVALID,
          INTERNAL_NOTIFICATION_CON_DIGITAL_SLOT_INVALID}},
    };
    for (const Case& c : cases) {
        LampView element(OBJECT_TYPE_TRACKPLANMICROELEMENT);
        element.tempPlugID = c.plug;
        element.tempDigitalProtocol = c.protocol;
        element.tempGrpAddrUsed = c.groupUsed;
        element.tempDigitalAddress = c.address;
        element.tempDigitalSlot = c.slot;
        // The result is true exactly when nothing was queued.
        EXPECT_EQ(element.areAllParamSetForConnectDigital(), c.notifications.empty()) << c.address;
        EXPECT_EQ(drained(element), c.notifications) << c.address;
    }

    LampView power(OBJECT_TYPE_TRACKPLANMICROELEMENT);
    power.tempPlugID = 2;
    power.tempSensorSlot = 1;
    EXPECT_TRUE(power.areAllParamSetForConnectPowerSupply());
    power.tempSensorSlot = 2;
    // Slot 1 passed with the same plug, so the connector alone causes this failure and its
    // notification.
    EXPECT_FALSE(power.areAllParamSetForConnectPowerSupply());
    // The argument matters: slot 2 fails against 1 and passes against 2. Only the failure queues
    // an entry, which is the second one in the list below.
    EXPECT_FALSE(power.isConParamSensorSlotSelected(1));
    EXPECT_TRUE(power.isConParamSensorSlotSelected(2));
    EXPECT_EQ(drained(power), (std::vector<int>{INTERNAL_NOTIFICATION_CON_PS_CONNECTOR_INVALID,
                                                INTERNAL_NOTIFICATION_CON_SENSOR_CONNECTOR_INVALID}));
}

// To be sent again, an element needs a parameter that differs from its request. A failed check
// makes that difference by altering the value in force and requesting the old one: the rotation of
// a micro element, the occupied flag of a track element.
TEST(ConDigiExtensionTest, AFailedCheckSendsTheElementAgain)
{
    LampView micro(OBJECT_TYPE_TRACKPLANMICROELEMENT);
    micro.addPar("rotation", norvane::parameter::NORVANE_PAR_NUMBER, norvane::parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    micro.setParValue("rotation", 90);
    micro.deployChange();
    // No plug is chosen, so the check fails. Only its side effect on the rotation is of interest
    // here.
    micro.isConParamPlugIDSelected();
    // 90 has become 270, half a turn away. With 90 on both sides, accepting would find no change
    // and nothing would be sent.
    EXPECT_EQ(value(micro, "rotation")->asInt(), 270);
    EXPECT_EQ(value(micro, "rotation")->ReqAsInt(), 90);
    micro.acceptChange();
    EXPECT_TRUE(micro.getPar("rotation")->undeployed());

    LampView track(OBJECT_TYPE_TRACKPLANELEMENT);
    track.addPar("occupied", norvane::parameter::NORVANE_PAR_BOOL, norvane::parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    track.deployChange();
    track.isConDigitalProtocolSelected__();
    EXPECT_TRUE(value(track, "occupied")->asBool());
    EXPECT_FALSE(value(track, "occupied")->ReqAsBool());
    EXPECT_TRUE(track.getPar("occupied")->requested());
}

// The steps build on each other: each edit changes the temporary choices of the same element, and
// later checks rely on what earlier ones left there.
TEST(ConDigiExtensionTest, ConnectionMenuFollowsTheBrowser)
{
    LampView element(OBJECT_TYPE_TRACKPLANELEMENT);
    element.addPar("itemID", norvane::parameter::NORVANE_PAR_NUMBER, norvane::parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    element.addPar("occupied", norvane::parameter::NORVANE_PAR_BOOL, norvane::parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    element.deployChange();
    // Sends one member through the connection menu and returns whether the menu took it, together
    // with the log.
    auto take = [&](const char* name, const char* member) {
        Json::Value message = parsedJson(std::string(R"({"parameter": {")") + name + "\": " + member + "}}");
        bool taken = false;
        std::string log = capturedOutput([&] {
            taken = element.unviewConnectionMenuTpElTpMEl_(message, name, message["parameter"][name]);
        });
        return std::make_pair(taken, log);
    };

    EXPECT_TRUE(take("conPlugID", R"({"value": "3"})").first);
    EXPECT_EQ(element.tempPlugID, 3);
    EXPECT_TRUE(contains(take("conPlugID", R"({"value": 2.5})").second, "kein string und kein int"));
    // A value of the wrong type leaves the earlier choice alone, whereas the unreadable text that
    // follows resets it to 0.
    EXPECT_EQ(element.tempPlugID, 3);
    EXPECT_TRUE(contains(take("conPlugID", R"({"value": "abc"})").second, "'abc' nicht in int wandelbar"));
    EXPECT_EQ(element.tempPlugID, 0);
    take("conDigitalProtocol", R"({"value": 4})");
    EXPECT_EQ(element.tempDigitalProtocol, 4);
    take("conDigitalAddress", R"({"value": 600})");
    // The address is kept although it lies beyond 511 for protocol 4. The user is only notified.
    // The queue shows no entry for the bad plug values either.
    EXPECT_EQ(element.tempDigitalAddress, 600);
    EXPECT_EQ(drained(element), std::vector<int>{INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID});
    take("conDigitalSingleAddrDirect", R"({"value": 6})");
    EXPECT_EQ(element.tempDigitalAddress, 2);
    EXPECT_EQ(element.tempDigitalSlot, 1);
    EXPECT_FALSE(element.hasNotifications());
    take("conSensorSlot", R"({"value": 2})");
    EXPECT_EQ(element.tempSensorSlot, 2);
    take("itemID", R"({"value": 5})");
    EXPECT_EQ(value(element, "itemID")->ReqAsInt(), 5);
    EXPECT_TRUE(contains(take("itemID", R"("five")").second, "itemID is not integer"));
    // A bare string is not an integer, so the item falls back to 0 instead of keeping 5.
    EXPECT_EQ(value(element, "itemID")->ReqAsInt(), 0);
    take("conDigitalSlot", R"(2)");
    // A member without a value resets the slot, which was 1 after the single address 6.
    EXPECT_EQ(element.tempDigitalSlot, 0);
    // The name is not part of the connection menu, and false tells the caller that it was not
    // taken.
    EXPECT_FALSE(take("name", R"({"value": "x"})").first);

    Json::Value menu;
    // Set anew because the slot was just reset. Group 2 covers the single addresses (2 - 1) * 4 +
    // 1 = 5 to 8, and slot 1 is number 6.
    element.tempDigitalAddress = 2;
    element.tempDigitalSlot = 1;
    element.viewConnectionMenuTpElTpMEl_(menu);
    EXPECT_EQ(menu["parameter"], parsedJson(R"({
        "conDigitalSlot": {"values": {"0": 5, "1": 6, "2": 7, "3": 8}, "value": 1},
        "conDigitalAddress": {"value": 2},
        "conDigitalSingleAddrDirect": {"value": 6}})"));

    // Disconnecting brings the choices back to their defaults, with address 1 as the lowest valid
    // one, but leaves this flag as the user set it.
    element.tempGrpAddrUsed = true;
    element.disconnectTpElVOrTpMElV();
    EXPECT_EQ(element.tempPlugID, 0);
    EXPECT_EQ(element.tempDigitalProtocol, 0);
    EXPECT_EQ(element.tempDigitalAddress, 1);
    EXPECT_EQ(element.tempDigitalSlot, 0);
    EXPECT_EQ(element.tempSensorSlot, 0);
    EXPECT_TRUE(element.tempGrpAddrUsed);
}

// The full view carries everything. An update carries the derived fields only when something they
// are computed from has changed.
TEST(ConDigiExtensionTest, DigitalFieldsInTheWebForm)
{
    LampView lamp;
    store(lamp, 4, 2, 1);
    Json::Value full;
    lamp.viewDigitalParameterForView_(full, norvane::parameter::VIEW_TYPE_FULL);
    // A const reference makes JsonCpp return null for an absent member; the non-const operator
    // would insert it.
    const Json::Value& fields = full["parameter"];
    EXPECT_EQ(fields["digitalAddress"]["value"], 2);
    EXPECT_EQ(fields["digitalProtocol"]["values"], parsedJson(R"({"4": "DCC", "5": "MM"})"));
    EXPECT_EQ(fields["digitalProtocol"]["setup"]["type"], "select");
    EXPECT_EQ(fields["digitalProtocol"]["setup"]["index"], 20);
    EXPECT_EQ(fields["digitalAddress"]["setup"]["index"], 21);
    EXPECT_EQ(fields["digitalSlot"]["setup"]["index"], 22);
    EXPECT_EQ(fields["digitalSingleAddrDirect"]["setup"]["index"], 23);
    EXPECT_EQ(fields["digitalSingleAddrDirect"]["setup"]["live"], true);
    EXPECT_EQ(fields["digitalSlot"]["values"], parsedJson(R"({"0": 5, "1": 6, "2": 7, "3": 8})"));
    EXPECT_EQ(fields["digitalSingleAddrDirect"]["value"], 6);

    Json::Value unchanged;
    lamp.viewDigitalParameterForView_(unchanged, norvane::parameter::VIEW_TYPE_UPDATE);
    // The lamp was just deployed, so there is no difference to report. The test for the parameter
    // member comes first because the update may hold none.
    EXPECT_FALSE(unchanged.isMember("parameter") && unchanged["parameter"].isMember("digitalSingleAddrDirect"));

    // Left undeployed on purpose: the next update has to see the difference. The single address
    // becomes (2 - 1) * 4 + 3 + 1 = 8.
    lamp.setParValue("digitalSlot", 3);
    Json::Value slotChanged;
    lamp.viewDigitalParameterForView_(slotChanged, norvane::parameter::VIEW_TYPE_UPDATE);
    EXPECT_EQ(slotChanged["parameter"]["digitalSingleAddrDirect"]["value"], 8);
    // The slot labels depend on the address alone, so a new slot does not send them again.
    EXPECT_FALSE(slotChanged["parameter"]["digitalSlot"].isMember("values"));

    lamp.setParValue("digitalAddress", 3);
    Json::Value addressChanged;
    lamp.viewDigitalParameterForView_(addressChanged, norvane::parameter::VIEW_TYPE_UPDATE);
    // Group 3 starts at (3 - 1) * 4 + 1 = 9, and the slot is still 3 from the step before, which
    // makes 12.
    EXPECT_EQ(addressChanged["parameter"]["digitalSlot"]["values"]["0"], 9);
    EXPECT_EQ(addressChanged["parameter"]["digitalSingleAddrDirect"]["value"], 12);
}
