// The connection menu of track and micro elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/tests/WebRequestRig.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::Settings;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

// The ten fields of the hardware part of the menu. Choosing one of the other two connections must
// take them out of the form.
const char* const HARDWARE_FIELDS[] = {"conPlugID",         "conDigitalProtocol", "conSingleOrGrpAddress",
                                       "conDigitalAddress", "conDigitalSlot",     "conDigitalSingleAddrDirect",
                                       "con_OK_digital",    "conSensorSlot",      "con_OK_power",
                                       "con_OK_sensor"};

// Switches the shared setting for one case and turns it off at the end of the scope. It is
// declared before the rig so that the manager is built and destroyed under the same mode.
class PureDigital {
public:
    explicit PureDigital(bool on) { Settings::getInstance()->setPureDigital(on); }
    ~PureDigital() { Settings::getInstance()->setPureDigital(false); }
};

// A web manager with the plugs of every menu kind and one micro element of
// each kind without item: 60 signal ("symbolID" 31), 61 power feed, 62
// sensor.
class ConnectionRig {
public:
    ConnectionRig()
    {
        // The last number is the module, and it decides as much as the type before it: plugs 20
        // and 21 are both of type 5, yet only 20, with module 14, is offered for a power feed.
        plug(20, "P3", 5, 14);  // power supply on a two-channel bridge
        plug(21, "P4", 5, 5);   // power supply on another module
        plug(22, "S1", 6, 13);  // sensor with three slots
        plug(23, "D1", 14, 5);  // digital bus
        plug(24, "W1", 9, 5);   // turnout
        // The symbolID matters later: an item made for this signal gets 31 as its subtype.
        web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 60,
                  R"({"subtype": {"value": 2}, "symbolID": {"value": "31"}, "itemID": {"value": 0}})");
        web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 61, R"({"subtype": {"value": 3}, "itemID": {"value": 0}})");
        web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 62,
                  R"({"subtype": {"value": 15}, "symbolID": {"value": "2"}, "itemID": {"value": 0}})");
    }

    // The name is pasted into the JSON text as it is, so it must not contain quotes or
    // backslashes.
    void plug(int id, const std::string& name, int type, int module)
    {
        web.store(OBJECT_TYPE_PLUG, id,
                  R"({"name": {"value": ")" + name + R"("}, "subtype": {"value": )" + std::to_string(type) +
                      R"(}, "itemSubtype": {"value": )" + std::to_string(module) + "}}");
    }

    // One request per members text, all in one poll; the log.
    std::string menu(int element, const std::vector<std::string>& members)
    {
        // The order of the texts is kept, and tests depend on it: the choices come first and the
        // button that confirms them comes last, as with a plug followed by con_OK_power.
        std::vector<std::string> frames;
        for (const std::string& parameter : members) {
            frames.push_back(R"({"id": )" + std::to_string(element) + R"(, "parameter": )" + parameter + "}");
        }
        return web.poll(frames);
    }

    // The menu replies the browsers got for the element.
    std::vector<Json::Value> replies(int element)
    {
        std::vector<Json::Value> found;
        for (const Json::Value& frame : web.shown(*web.watcher)) {
            // The object check has to come first, because JsonCpp does not allow a lookup by name
            // on an array or a plain value. Frames for other elements, for other targets or
            // without parameters are no menu replies.
            if (frame.isObject() && frame["id"] == element && frame["target"] == "plan" &&
                !frame["parameter"].isNull()) {
                found.push_back(frame);
            }
        }
        return found;
    }

    // The parameters of the NEW commands to the plan manager.
    std::vector<Json::Value> news()
    {
        std::vector<Json::Value> found;
        for (const Json::Value& message : web.sent()) {
            if (message["to"] == MANAGER_TYPE_PLAN && message["command"]["type"] == CMD_TYPE_NEW) {
                Json::Value item = message["command"]["content"]["parameter"];
                // The command's subject is added as a plain number, whereas the parameters keep
                // their form {"value": ...}. Whoever compares the result has to read "type"
                // differently from the rest.
                item["type"] = message["command"]["subject"];
                found.push_back(item);
            }
        }
        return found;
    }

    WebRequestRig web;
};

// A setup whose type is null is how a reply takes a field out of the browser's form.
Json::Value removedSetup()
{
    return parsedJson(R"({"type": null})");
}

// The button of the disconnect and manual choices, which has index 1. The digital confirm button
// has index 15, so it is not compared with this.
Json::Value okButton()
{
    return parsedJson(R"({"setup": {"type": "select", "group": 1, "live": true, "index": 1}, "values": {"1": "OK"}})");
}

// The request would bring up con_OK_disconnect on an element that has the menu. Here a track
// element of subtype 10, a block and a train must not answer that way.
TEST(WebManagerConnectionsTest, OnlyTurnoutTrackElementsAndMicroElementsHaveTheMenu)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRACKPLANELEMENT, 30,
              R"({"subtype": {"value": 10}, "layer": {"value": 1}, "itemID": {"value": 0}})");
    web.store(OBJECT_TYPE_BLOCK, 31, R"({"name": {"value": "B"}})");
    web.store(OBJECT_TYPE_TRAIN, 32, R"({"name": {"value": "ICE"}})");
    for (int id : {30, 31, 32}) {
        std::string log =
            web.poll(R"({"id": )" + std::to_string(id) + R"(, "parameter": {"connector": {"value": 0}}})");
        // A connector value that the menu handles without a result logs this text, as the next
        // test shows. Its absence means that the request did not get into the menu.
        EXPECT_FALSE(contains(log, "NULL message suppressed!")) << id;
        for (const Json::Value& frame : web.shown(*web.watcher)) {
            EXPECT_TRUE(frame["parameter"]["con_OK_disconnect"].isNull()) << frame;
        }
    }
}

// Value 0 offers the disconnect button and 2 the one for manual, simulated or virtual items; 1
// opens the hardware part, which has its own tests below. A number given as text counts too, while
// unknown numbers, other text, objects and numbers too large for an integer change nothing.
TEST(WebManagerConnectionsTest, TheConnectorChoiceSwapsTheFormsButtons)
{
    struct Case {
        const char* value;
        const char* offered; // null: no reply
    };
    const Case cases[] = {
        {"0", "con_OK_disconnect"},
        {R"("2")", "con_OK_manSimVirt"},
        {"3", nullptr},
        {"7", nullptr},
        {"-1", nullptr},
        {R"("NaN")", nullptr},
        {R"({"a": 1})", nullptr},
        {"1e300", nullptr},
    };
    // One rig serves all cases, so a choice must not depend on the one before it. The replies are
    // read in each round, even if none is expected.
    ConnectionRig rig;
    for (const Case& c : cases) {
        std::string log = rig.menu(60, {std::string(R"({"connector": {"value": )") + c.value + "}}"});
        std::vector<Json::Value> replies = rig.replies(60);
        // Choosing a connection is only a step in the form. No item may be created until a button
        // confirms it.
        EXPECT_TRUE(rig.news().empty()) << c.value;
        if (c.offered == nullptr) {
            EXPECT_TRUE(replies.empty()) << c.value;
            EXPECT_TRUE(contains(log, "NULL message suppressed!")) << c.value << log;
            continue;
        }
        ASSERT_EQ(replies.size(), 1u) << c.value;
        const Json::Value& fields = replies[0]["parameter"];
        for (const char* field : HARDWARE_FIELDS) {
            EXPECT_EQ(fields[field]["setup"], removedSetup()) << c.value << " " << field;
        }
        // Just one of the two buttons may stay in the form, so the one not offered must be removed
        // explicitly.
        const std::string other = std::string(c.offered) == "con_OK_disconnect" ? "con_OK_manSimVirt"
                                                                                : "con_OK_disconnect";
        EXPECT_EQ(fields[other]["setup"], removedSetup()) << c.value;
        EXPECT_EQ(fields[c.offered], okButton()) << c.value;
        // The ten hardware fields and the two buttons make 12, so a further field in the reply
        // would be noticed.
        EXPECT_EQ(fields.size(), 12u) << replies[0];
    }
}

// A signal is offered the digital bus plug 23, a power feed only the two-channel plug 20 and a
// sensor only plug 22. The purely digital mode widens the choice for the signal and leaves the
// power feed's as it is.
TEST(WebManagerConnectionsTest, TheHardwareChoiceOffersThePlugsThatSuitTheMenu)
{
    struct Case {
        int element;
        bool pureDigital;
        // Ids of the plugs offered, in the order the reply must list them.
        Json::Value plugs; // null: no reply
    };
    const Case cases[] = {
        {60, false, parsedJson("[23]")},
        // Of the power-supply plugs only the one whose first supply is not
        // put on a block serves digital items.
        {60, true, parsedJson("[23, 25]")},
        {61, false, parsedJson("[20]")},
        {61, true, parsedJson("[20]")},
        {62, false, parsedJson("[22]")},
    };
    for (const Case& c : cases) {
        PureDigital mode(c.pureDigital);
        ConnectionRig rig;
        // Power-supply plugs whose first supply is put on a block, is not,
        // and one with none.
        rig.plug(26, "P6", 5, 5);
        // Among these three only 25 may be offered. Plug 26 has supplies 70 and 72, and the first
        // is put on a block, so the second does not help it; plug 27 has no supply at all.
        rig.plug(25, "P5", 5, 5);
        rig.plug(27, "P7", 5, 5);
        rig.web.store(OBJECT_TYPE_POWERSUPPLY, 70, R"({"plugID": {"value": 26}, "putOnBlock": {"value": 1}})");
        rig.web.store(OBJECT_TYPE_POWERSUPPLY, 71, R"({"plugID": {"value": 25}, "putOnBlock": {"value": 0}})");
        rig.web.store(OBJECT_TYPE_POWERSUPPLY, 72, R"({"plugID": {"value": 26}, "putOnBlock": {"value": 0}})");
        rig.menu(c.element, {R"({"connector": {"value": 1}})"});
        std::vector<Json::Value> replies = rig.replies(c.element);
        ASSERT_FALSE(replies.empty()) << c.element;
        // The last reply is the one that counts, since a menu may be sent in more than one step.
        const Json::Value& fields = replies.back()["parameter"];
        EXPECT_EQ(fields["conPlugID"]["values"], c.plugs) << c.element << (c.pureDigital ? " pure digital" : "");
        // The elements of the rig carry no item, so no plug is chosen beforehand.
        EXPECT_EQ(fields["conPlugID"]["value"], 0);
        EXPECT_EQ(fields["con_OK_disconnect"]["setup"], removedSetup());
        EXPECT_EQ(fields["con_OK_manSimVirt"]["setup"], removedSetup());
        if (c.element == 61) {
            // The keys count the two channels from 0, so key 1 stands for the second pair, 2-4.
            EXPECT_EQ(fields["conSensorSlot"]["values"], parsedJson(R"({"0": "1-3", "1": "2-4"})"));
            EXPECT_EQ(fields["con_OK_power"]["values"], parsedJson(R"({"1": "OK"})"));
        } else if (c.element == 60) {
            EXPECT_EQ(fields["conDigitalProtocol"]["values"], parsedJson(R"({"4": "DCC", "5": "MM"})"));
            EXPECT_EQ(fields["conSingleOrGrpAddress"]["value"], false);
            EXPECT_EQ(fields["conDigitalSingleAddrDirect"]["value"], 1);
            EXPECT_EQ(fields["con_OK_digital"]["setup"]["index"], 15);
        } else {
            EXPECT_EQ(fields["con_OK_sensor"]["values"], parsedJson(R"({"1": "OK"})"));
        }
    }
}

// An element that already has an item opens the menu with that item's connection filled in. If the
// item is missing or of a type the element cannot use, the fields show 0 and the log says why.
TEST(WebManagerConnectionsTest, TheHardwareChoiceShowsTheConnectionOfTheElementsItem)
{
    struct Case {
        int type;
        const char* element;
        int itemType;
        const char* item;
        Json::Value shown; // field -> value
        const char* log;   // null: none expected
    };
    const char* const digitalItem =
        R"({"plugID": {"value": 23}, "digitalProtocol": {"value": 4}, "digitalAddress": {"value": 7},
            "digitalSlot": {"value": 2}})";
    // The single address follows from group and slot as (7 - 1) * 4 + 2 + 1 = 27, with groups
    // counted from 1 and slots from 0.
    const Json::Value digital = parsedJson(R"({"conPlugID": 23, "conDigitalProtocol": 4, "conDigitalAddress": 7,
                                              "conDigitalSlot": 2, "conDigitalSingleAddrDirect": 27})");
    // For the power feed the channel is stored from 1 but offered from 0, so channel 2 shows as
    // slot 1. The last two cases point a signal at a turnout and at an id that is not stored.
    const Case cases[] = {
        {OBJECT_TYPE_TRACKPLANELEMENT, R"({"subtype": {"value": 3}, "layer": {"value": 1}, "itemID": {"value": 40}})",
         OBJECT_TYPE_TURNOUT, digitalItem, digital, nullptr},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 2}, "itemID": {"value": 40}})",
         OBJECT_TYPE_SIGNAL, digitalItem, digital, nullptr},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 3}, "itemID": {"value": 40}})",
         OBJECT_TYPE_POWERSUPPLY, R"({"plugID": {"value": 20}, "channel": {"value": 2}})",
         parsedJson(R"({"conPlugID": 20, "conSensorSlot": 1})"), nullptr},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 2}, "itemID": {"value": 40}})",
         OBJECT_TYPE_TURNOUT, digitalItem, parsedJson(R"({"conPlugID": 0, "conDigitalProtocol": 0})"),
         "Mit ID 64 verknüpftes Objekt 40 ist kein SignalView"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, R"({"subtype": {"value": 2}, "itemID": {"value": 41}})",
         OBJECT_TYPE_SIGNAL, digitalItem, parsedJson(R"({"conPlugID": 0})"),
         "Verknüpftes Objekt 41 nicht auffindbar!"},
    };
    for (const Case& c : cases) {
        ConnectionRig rig;
        // The item goes in before the element that names it, so the link is good when the element
        // arrives. In the last case the element names 41 although 40 was stored.
        rig.web.store(c.itemType, 40, c.item);
        rig.web.store(c.type, 64, c.element);
        std::string log = rig.menu(64, {R"({"connector": {"value": "1"}})"});
        std::vector<Json::Value> replies = rig.replies(64);
        ASSERT_FALSE(replies.empty()) << c.element;
        // Compares only the listed fields, so a case need not repeat the complete menu.
        for (const std::string& field : c.shown.getMemberNames()) {
            EXPECT_EQ(replies.back()["parameter"][field]["value"], c.shown[field]) << field << " " << c.element;
        }
        if (c.log != nullptr) {
            EXPECT_TRUE(contains(log, c.log)) << log;
        }
    }
}

// In the first round there is no plug at all. In the second there is one of the right type 5, but
// its module 5 does not suit a power feed, so the outcome must be the same.
TEST(WebManagerConnectionsTest, TheHardwareChoiceWithoutASuitablePlugSendsNothing)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 61, R"({"subtype": {"value": 3}, "itemID": {"value": 0}})");
    for (bool plugs : {false, true}) {
        if (plugs) {
            // Stays stored for the rest of the test, which is why the round without plugs has to
            // come first.
            web.store(OBJECT_TYPE_PLUG, 21,
                      R"({"name": {"value": "P"}, "subtype": {"value": 5}, "itemSubtype": {"value": 5}})");
        }
        std::string log = web.poll(R"({"id": 61, "parameter": {"connector": {"value": 1}}})");
        EXPECT_TRUE(contains(log, "NULL message suppressed!")) << log;
        EXPECT_TRUE(web.shown(*web.watcher).empty());
    }
}

// The choices are kept by the manager from one request to the next, and the confirm button turns
// them into a NEW command for an item tied to the element. Names are built from the plug and the
// slot or address.
TEST(WebManagerConnectionsTest, AConfirmedChoiceMakesTheItemWithItsPlugAndName)
{
    struct Case {
        int element;
        std::vector<std::string> members;
        Json::Value item; // null: none made
    };
    // Slot 1 of a power feed becomes channel 2, giving "P3 2", or "Anschluss 2" if the plug is
    // unknown. Digital addresses work in both directions: group 2 with slot 0 is (2 - 1) * 4 + 0 +
    // 1 = 5, and the single address 320 splits into group 319 / 4 + 1 = 80 and slot 319 % 4 = 3.
    // Out of range are slot 2 for power, slot 4 for a sensor and group 600 with protocol 4.
    const Case cases[] = {
        {61, {R"({"conPlugID": {"value": 20}, "conSensorSlot": {"value": "1"}})", R"({"con_OK_power": {"value": 1}})"},
         parsedJson(R"({"type": 8, "name": "P3 2", "channel": 2, "plugID": 20, "elementID": 61})")},
        {61, {R"({"conPlugID": {"value": 99}, "conSensorSlot": {"value": 1}})", R"({"con_OK_power": {"value": "1"}})"},
         parsedJson(R"({"type": 8, "name": "Anschluss 2", "channel": 2, "plugID": 99, "elementID": 61})")},
        {62, {R"({"conPlugID": {"value": 22}, "conSensorSlot": {"value": 2}})", R"({"con_OK_sensor": {"value": 1}})"},
         parsedJson(R"({"type": 16, "name": "S1 2", "channel": 3, "plugID": 22, "elementID": 62, "subtype": 2})")},
        {60,
         {R"({"conPlugID": {"value": 23}, "conDigitalProtocol": {"value": 4}, "conDigitalAddress": {"value": 2},
              "conDigitalSlot": {"value": 0}})",
          R"({"con_OK_digital": {"value": 1}})"},
         parsedJson(R"({"type": 3, "name": "Digital DCC 5", "plugID": 23, "elementID": 60, "subtype": 31,
                        "digitalProtocol": 4, "digitalAddress": 2, "digitalSlot": 0})")},
        {60,
         {R"({"conPlugID": {"value": 23}, "conDigitalProtocol": {"value": 5}, "conDigitalSingleAddrDirect":
              {"value": 320}})",
          R"({"con_OK_digital": {"value": 1}})"},
         parsedJson(R"({"type": 3, "name": "Digital MM 320", "plugID": 23, "elementID": 60, "subtype": 31,
                        "digitalProtocol": 5, "digitalAddress": 80, "digitalSlot": 3})")},
        // Only a value of 1 confirms.
        {61, {R"({"conPlugID": {"value": 20}})", R"({"con_OK_power": {"value": 0}})"}, Json::Value()},
        {61, {R"({"conPlugID": {"value": 20}})", R"({"con_OK_power": {"value": "2"}})"}, Json::Value()},
        // Plugs of another kind or module take no power supply or sensor.
        {61, {R"({"conPlugID": {"value": 22}})", R"({"con_OK_power": {"value": 1}})"}, Json::Value()},
        {61, {R"({"conPlugID": {"value": 21}})", R"({"con_OK_power": {"value": 1}})"}, Json::Value()},
        {62, {R"({"conPlugID": {"value": 24}, "conSensorSlot": {"value": 1}})", R"({"con_OK_sensor": {"value": 1}})"},
         Json::Value()},
        // Values that are no choice leave the menu as it was.
        {61, {R"({"conPlugID": {"value": "zwanzig"}})", R"({"con_OK_power": {"value": 1}})"}, Json::Value()},
        {61, {R"({"conPlugID": {"value": 1e300}})", R"({"con_OK_power": {"value": 1}})"}, Json::Value()},
        {61, {R"({"conPlugID": {"value": 20}, "conSensorSlot": {"value": 2}})", R"({"con_OK_power": {"value": 1}})"},
         Json::Value()},
        {62, {R"({"conPlugID": {"value": 22}, "conSensorSlot": {"value": 4}})", R"({"con_OK_sensor": {"value": 1}})"},
         Json::Value()},
        {60,
         {R"({"conPlugID": {"value": 23}, "conDigitalProtocol": {"value": 4}, "conSingleOrGrpAddress": {"value": 1}})",
          R"({"conDigitalAddress": {"value": 600}})", R"({"con_OK_digital": {"value": 1}})"},
         Json::Value()},
        {60,
         {R"({"conPlugID": {"value": 23}, "conDigitalProtocol": {"value": 5}, "conSingleOrGrpAddress": {"value": 1}})",
          R"({"conDigitalAddress": {"value": "2147483647"}})", R"({"con_OK_digital": {"value": 1}})"},
         Json::Value()},
    };
    for (const Case& c : cases) {
        // Choices last between requests, so each case needs a manager of its own. A plug left over
        // from the case before could otherwise let a confirmation succeed that should fail.
        ConnectionRig rig;
        std::string log = rig.menu(c.element, c.members);
        std::vector<Json::Value> made = rig.news();
        if (c.item.isNull()) {
            EXPECT_TRUE(made.empty()) << c.members.front() << c.members.back();
            continue;
        }
        ASSERT_EQ(made.size(), 1u) << c.members.front() << log;
        for (const std::string& name : c.item.getMemberNames()) {
            // The type was added by news() as a plain number, while the other members hold their
            // content under "value".
            const Json::Value& got = name == "type" ? made[0]["type"] : made[0][name]["value"];
            EXPECT_EQ(got, c.item[name]) << name << " " << c.members.front();
        }
        // A digital item is found by protocol, address and slot, so it must not carry a channel. A
        // power supply, type 8, has a channel but no subtype.
        if (c.item.isMember("digitalProtocol")) {
            EXPECT_FALSE(made[0].isMember("channel"));
        } else if (c.item["type"] == 8) {
            EXPECT_FALSE(made[0].isMember("subtype"));
        }
    }
}

// No plug has been chosen, so confirming must fail. The button was already pressed in the browser,
// and the reply takes its option away and then offers it again.
TEST(WebManagerConnectionsTest, ARefusedConfirmationResetsItsButtonTwice)
{
    ConnectionRig rig;
    std::string log = rig.menu(60, {R"({"con_OK_digital": {"value": 1}})"});
    std::vector<Json::Value> buttons;
    // The refusal may bring other replies too, so only those about this button are collected.
    // Their order is part of the check: first the null, then the option.
    for (const Json::Value& reply : rig.replies(60)) {
        if (reply["parameter"].isMember("con_OK_digital")) {
            buttons.push_back(reply["parameter"]["con_OK_digital"]);
        }
    }
    EXPECT_EQ(buttons, (std::vector<Json::Value>{parsedJson(R"({"values": null})"),
                                                 parsedJson(R"({"values": {"1": "OK"}})")}));
    EXPECT_TRUE(rig.news().empty());

    // The confirm button of a track element's power menu does not exist.
    rig.web.store(OBJECT_TYPE_TRACKPLANELEMENT, 33,
                  R"({"subtype": {"value": 3}, "layer": {"value": 1}, "itemID": {"value": 0}})");
    // A track element takes a turnout and not a power supply. The request is therefore refused by
    // the element's type, even though it names the suitable plug 20.
    log = rig.menu(33, {R"({"conPlugID": {"value": 20}, "con_OK_power": {"value": 1}})"});
    EXPECT_TRUE(contains(log, "object_types_t 1 bei con_OK_power NICHT unterstützt!")) << log;
    EXPECT_TRUE(rig.news().empty());
}

// The slots depend on the plug, so a new plug needs a new list. The old list is cleared with a
// separate reply before the new one is sent.
TEST(WebManagerConnectionsTest, ASensorPlugChoiceSendsItsSlotsAfterClearingTheOldOnes)
{
    ConnectionRig rig;
    rig.menu(62, {R"({"conPlugID": {"value": 22}})"});
    std::vector<Json::Value> replies = rig.replies(62);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]["parameter"]["conSensorSlot"], parsedJson(R"({"values": null})"));
    EXPECT_EQ(replies[1]["parameter"]["conSensorSlot"]["values"],
              parsedJson(R"({"1": "1-2", "2": "2-3", "3": "2-4"})"));

    // Plug 20 is for power supplies and does not suit a sensor. The choice must then send nothing,
    // not even the reply that clears the slots.
    rig.menu(62, {R"({"conPlugID": {"value": 20}})"});
    EXPECT_TRUE(rig.replies(62).empty());
}

// A group address covers four single addresses, so single = (address - 1) * 4 + slot + 1. Group
// 511 with slot 3 gives 510 * 4 + 4 = 2044, and the list of slots shows the four single addresses
// of the group, 2041 to 2044.
TEST(WebManagerConnectionsTest, TheAddressFieldsShowGroupAndSingleAddress)
{
    struct Case {
        bool group;
        int address;
        int slot;
        int single;
        Json::Value slots; // null: the group fields are removed
    };
    // The fourth and fifth case have the same address and differ only in the form: both show 10,
    // once through group 3 and slot 1 and once directly. In the last case the product would not
    // fit an int, so the result must stay at 2147483647 and not wrap to a negative number.
    const Case cases[] = {
        {true, 1, 0, 1, parsedJson(R"({"0": 1, "1": 2, "2": 3, "3": 4})")},
        {true, 511, 3, 2044, parsedJson(R"({"0": 2041, "1": 2042, "2": 2043, "3": 2044})")},
        {true, 80, 3, 320, parsedJson(R"({"0": 317, "1": 318, "2": 319, "3": 320})")},
        {true, 3, 1, 10, parsedJson(R"({"0": 9, "1": 10, "2": 11, "3": 12})")},
        {false, 3, 1, 10, Json::Value()},
        // No decoder has such a group: the numbers stay at the end of the range.
        {true, 2147483647, 3, 2147483647,
         parsedJson(R"({"0": 2147483647, "1": 2147483647, "2": 2147483647, "3": 2147483647})")},
    };
    WebRequestRig web;
    for (const Case& c : cases) {
        // New for each case, since the call fills in the reply it is given and fields of the case
        // before would otherwise remain.
        Json::Value reply;
        web.rig.web->digitalConnectUseSingleOrGroupAddress__(reply, c.group, c.address, c.slot);
        const Json::Value& fields = reply["parameter"];
        EXPECT_EQ(fields["conSingleOrGrpAddress"]["value"], c.group);
        EXPECT_EQ(fields["conDigitalAddress"]["value"], c.address);
        EXPECT_EQ(fields["conDigitalSlot"]["value"], c.slot);
        EXPECT_EQ(fields["conDigitalSingleAddrDirect"]["value"], c.single) << c.address;
        // Only one way of entering the address is open at a time: group and slot as fields, or the
        // single address. All values are filled in either way, and only the setup decides what is
        // shown.
        if (c.group) {
            EXPECT_EQ(fields["conDigitalSlot"]["values"], c.slots) << c.address;
            EXPECT_EQ(fields["conDigitalAddress"]["setup"]["type"], "text");
            EXPECT_EQ(fields["conDigitalSingleAddrDirect"]["setup"], removedSetup());
        } else {
            EXPECT_EQ(fields["conDigitalAddress"]["setup"], removedSetup());
            EXPECT_EQ(fields["conDigitalSlot"]["setup"], removedSetup());
            EXPECT_EQ(fields["conDigitalSingleAddrDirect"]["setup"]["index"], 10);
        }
    }
}

// Both buttons remove the old item and set the element's itemID to 0. The manual one also asks for
// a new item for the same element, with plug 0 because it hangs on no hardware.
TEST(WebManagerConnectionsTest, RemovingAConnectionRemovesTheItem)
{
    struct Case {
        const char* member;
        bool madeAgain;
    };
    const Case cases[] = {
        {R"({"con_OK_disconnect": {"value": 1}})", false},
        {R"({"con_OK_manSimVirt": {"value": "1"}})", true},
    };
    for (const Case& c : cases) {
        ConnectionRig rig;
        // The item must be stored with its type, so that the check for its absence further down
        // can tell removal from never having been there.
        rig.web.store(OBJECT_TYPE_SIGNAL, 17, R"({"name": {"value": "alt"}, "plugID": {"value": 23}})");
        rig.web.store(OBJECT_TYPE_TRACKPLANMICROELEMENT, 63,
                      R"({"subtype": {"value": 2}, "symbolID": {"value": "31"}, "itemID": {"value": 17}})");
        rig.menu(63, {c.member});
        std::vector<Json::Value> removals;
        std::vector<Json::Value> made;
        Json::Value element;
        // The messages are sorted in one pass by their command type. If element 63 is deployed
        // more than once, the last message is the one compared.
        for (const Json::Value& message : rig.web.sent()) {
            const Json::Value& command = message["command"];
            if (command["type"] == CMD_TYPE_REMOVE) {
                removals.push_back(command["content"]["id"]);
            } else if (command["type"] == CMD_TYPE_NEW) {
                made.push_back(command["content"]["parameter"]);
            } else if (command["type"] == CMD_TYPE_SET && command["content"]["id"] == 63) {
                element = command["content"]["parameter"];
            }
        }
        EXPECT_EQ(removals, std::vector<Json::Value>{Json::Value(17)}) << c.member;
        // The item is gone from the web manager's own store too, and not just reported to the plan
        // manager.
        EXPECT_EQ(rig.web.rig.object(17, OBJECT_TYPE_SIGNAL), nullptr);
        EXPECT_EQ(element["itemID"]["value"], 0) << c.member;
        // Must stop the test if the number is wrong, since made[0] is read next.
        ASSERT_EQ(made.size(), c.madeAgain ? 1u : 0u) << c.member;
        if (c.madeAgain) {
            EXPECT_EQ(made[0]["elementID"]["value"], 63);
            // The new signal takes its subtype from the element's symbolID, the text "31", and not
            // from the item that was removed.
            EXPECT_EQ(made[0]["subtype"]["value"], 31);
            EXPECT_EQ(made[0]["plugID"]["value"], 0);
        }
    }
}

// After a refusal the browser still shows what the user typed. The stored state is brought back in
// two frames: one removes the address fields, the next sends the object's form again.
TEST(WebManagerConnectionsTest, ARefusedItemAddressIsShownAsStoredAgain)
{
    WebRequestRig web;
    web.store(OBJECT_TYPE_TURNOUT, 40, R"({"name": {"value": "W"}, "digitalAddress": {"value": 7}})");
    // Carries no object id, so there is nothing to renew and no frame may follow.
    InternalNotification none(INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID);
    web.rig.web->renewDigitalParameterTextField__(none);
    EXPECT_TRUE(web.shown(*web.watcher).empty());

    InternalNotification refused(INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID, 40);
    web.rig.web->renewDigitalParameterTextField__(refused);
    std::vector<Json::Value> shown = web.shown(*web.watcher);
    // The order matters: if the removal came second, it would take away the fields that the form
    // had just restored.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["id"], 40);
    EXPECT_EQ(shown[0]["parameter"]["digitalAddress"]["setup"], removedSetup());
    EXPECT_EQ(shown[0]["parameter"]["digitalSingleAddrDirect"]["setup"], removedSetup());
    EXPECT_EQ(shown[1]["id"], 40);
    EXPECT_EQ(shown[1]["parameter"]["name"]["value"], "W");

    // For an id without an object the call must return with a log line.
    std::string log = capturedOutput([&] {
        web.rig.web->renewDigitalParameterTextField__(
            InternalNotification(INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID, 41));
    });
    EXPECT_TRUE(contains(log, "Für ID 41 wurde kein RailroadObject gefunden")) << log;
}

} // namespace
