/*
 * Checks how a railroad object turns into its JSON forms and back, without any manager around it.
 * There are three routes: ruvoize() and deruvoize() exchange objects between managers, view() and
 * unview() serve the browser, and readFromDataset() takes a database row. Incoming forms mostly
 * leave requested values, which take effect only when a later step accepts them. deployChange()
 * closes a round of changes, and an update form then carries only what has changed since.
 */
#include <gtest/gtest.h>

#include "parameter/PropertyFactory.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"
#include "railroad/tests/TestViews.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testviews;
using norvane::parameter::IPar;
using norvane::parameter::IProp;
using norvane::parameter::PropertyFactory;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

IProp* valueOf(CCommonObject& object, const char* name)
{
    return object.getValueP(name);
}

} // namespace

TEST(RailroadObjectTest, FreshObjectHasTheCommonParametersAndShowsItsHeader)
{
    PlainView turnout(OBJECT_TYPE_TURNOUT);
    // Stops here if the count is off, because the parameters are then fetched by index, in the
    // fixed order of active, type and id.
    ASSERT_EQ(turnout.countPar(), 3u);
    const char* names[] = {"active", "type", "id"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(turnout.getPar(i)->name(), names[i]);
        EXPECT_FALSE(turnout.getPar(i)->visible());
        EXPECT_FALSE(turnout.getPar(i)->isDatabasePar());
    }
    EXPECT_FALSE(valueOf(turnout, "active")->asBool());
    EXPECT_EQ(turnout.type()->getP("value")->asInt(), 1);
    EXPECT_EQ(turnout.getID(), 0);
    EXPECT_EQ(turnout.containerType(), norvane::parameter::CONTAINER_TYPE_SINGLE);
    EXPECT_STREQ(turnout.name(), "");

    Json::Value form;
    EXPECT_EQ(turnout.view(form, norvane::parameter::VIEW_TYPE_FULL, nullptr), 0);
    // The three common parameters appear in the header and, not being visible, nowhere else, so
    // "parameter" is null. The type is written as a word and "active" as 0 or 1.
    EXPECT_EQ(form, parsedJson(R"({"id": 0, "target": "items", "type": "turnout", "active": 0, "parameter": null})"));
}

TEST(RailroadObjectTest, HeaderShowsTheItemKindThatAnElementStandsFor)
{
    struct Case {
        object_types_t type;
        int subtype; // -1: no "subtype" parameter
        const char* target;
        const char* webType;
    } cases[] = {
        {OBJECT_TYPE_TRACKPLANELEMENT, 13, "plan", "turnout"},
        {OBJECT_TYPE_TRACKPLANELEMENT, 5, "plan", "track"},
        {OBJECT_TYPE_TRACKPLANELEMENT, -1, "plan", "track"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 1, "plan", "power"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 3, "plan", "power"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 2, "plan", "signal"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 4, "plan", "accessory"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 15, "plan", "sensor"},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, 8, "plan", "track"},
        {OBJECT_TYPE_LOCOMOTIVE, -1, "items", "trainItem"},
        {OBJECT_TYPE_WAGGON, -1, "items", "trainItem"},
        {OBJECT_TYPE_BLOCK, -1, "plan", "block"},
        {OBJECT_TYPE_PLUG, -1, "plan", "plug"},
    };
    for (const Case& c : cases) {
        PlainView object(c.type);
        // With -1 the parameter is not even created, which is a different case from a subtype of
        // 0.
        if (c.subtype >= 0) {
            object.addPar("subtype", norvane::parameter::NORVANE_PAR_NUMBER,
                          norvane::parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
            object.setParValue("subtype", c.subtype);
        }
        object.setParValue("id", 42);
        object.activate();
        Json::Value header;
        object.viewHeader(header);
        EXPECT_EQ(header["target"].asString(), c.target) << c.type << " " << c.subtype;
        EXPECT_EQ(header["type"].asString(), c.webType) << c.type << " " << c.subtype;
        EXPECT_EQ(header["id"], 42);
        EXPECT_EQ(header["active"], 1);
    }
}

TEST(RailroadObjectTest, InterManagerFormsCarryEverythingOrOnlyTheChanges)
{
    LampView sent;
    sent.setParValue("id", 12);
    sent.setParValue("name", "Lamp 1");
    sent.setParValue("digitalAddress", 7);
    Json::Value full;
    EXPECT_EQ(sent.ruvoize(full, RUVOIZE_FULL), 0);
    EXPECT_EQ(full["id"], 12);
    EXPECT_EQ(full["type"], OBJECT_TYPE_ACCESSORY);
    // The full form also carries "active" and "type", which were not set here.
    for (const char* name : {"active", "type", "id", "name", "digitalAddress"}) {
        EXPECT_TRUE(full["parameter"].isMember(name)) << name;
    }

    LampView received;
    // Reading the form only requests the name and the address. Without acceptChange() the checks
    // below would still find the old values.
    EXPECT_EQ(received.deruvoize(full), 0);
    received.acceptChange();
    EXPECT_EQ(received.getID(), 12);
    EXPECT_STREQ(received.name(), "Lamp 1");
    EXPECT_EQ(valueOf(received, "digitalAddress")->asInt(), 7);

    // From here on nothing counts as changed. The update form still names id and type, so the
    // receiver knows the object, but its "parameter" is null.
    sent.deployChange();
    Json::Value unchanged;
    sent.ruvoize(unchanged, RUVOIZE_UPDATE);
    EXPECT_EQ(unchanged, parsedJson(R"({"id": 12, "type": 4, "parameter": null})"));

    // The second call changes nothing and must not cancel the pending change of the first, so the
    // update still holds "active" and nothing else.
    sent.activate();
    sent.activate();
    Json::Value update;
    sent.ruvoize(update, RUVOIZE_UPDATE);
    EXPECT_EQ(update["parameter"].getMemberNames(), std::vector<std::string>{"active"});
    EXPECT_EQ(update["parameter"]["active"]["value"], true);
    Json::Value form;
    sent.view(form, norvane::parameter::VIEW_TYPE_FULL, nullptr);
    // The browser gets the state as a number in the header and not among the parameters, unlike
    // the form between managers, where it is a parameter with the value true.
    EXPECT_EQ(form["active"], 1);
    EXPECT_FALSE(form["parameter"].isMember("active"));
    sent.inactivate();
    EXPECT_FALSE(valueOf(sent, "active")->asBool());
}

TEST(RailroadObjectTest, AFormBesideOtherMembersEqualsAFormOfItsOwn)
{
    // A form of its own is copied from a prepared one; beside members that
    // are there already, its members are put in one by one, and a
    // "parameter" there before is replaced.
    LampView sent;
    sent.setParValue("id", 12);
    sent.setParValue("digitalAddress", 7);
    // Nothing has been deployed yet, so the address counts as a change and is in the update form
    // as well as in the full one.
    for (ruvoize_type_t type : {RUVOIZE_FULL, RUVOIZE_UPDATE}) {
        SCOPED_TRACE(type);
        Json::Value own;
        EXPECT_EQ(sent.ruvoize(own, type), 0);
        EXPECT_EQ(own.getMemberNames(), (std::vector<std::string>{"id", "parameter", "type"}));
        EXPECT_EQ(own["id"], 12);
        EXPECT_EQ(own["type"], OBJECT_TYPE_ACCESSORY);
        EXPECT_TRUE(own["parameter"]["digitalAddress"].isObject());

        // The "id" of 1 has to become 12, the stale parameter has to go, and "cmd" has to stay.
        // The expected value is therefore the object's own form plus "cmd".
        Json::Value beside = parsedJson(R"({"cmd": 5, "id": 1, "parameter": {"stale": {"value": 1}}})");
        EXPECT_EQ(sent.ruvoize(beside, type), 0);
        Json::Value expected = own;
        expected["cmd"] = 5;
        EXPECT_EQ(beside, expected);
    }
    sent.deployChange();
    Json::Value unchanged;
    sent.ruvoize(unchanged, RUVOIZE_UPDATE);
    // Compared as written text, where a null "parameter" must appear as a member. The writer sorts
    // the names and ends with a line break.
    EXPECT_EQ(Json::FastWriter().write(unchanged), "{\"id\":12,\"parameter\":null,\"type\":4}\n");
}

TEST(RailroadObjectTest, ReadingAFormSetsTheIdAndRequestsTheRest)
{
    PlainView object(OBJECT_TYPE_LAYER);
    // The type 99 is ignored, so the object stays a layer. The name is a parameter the object
    // doesn't have yet, and it is added as visible.
    Json::Value form = parsedJson(R"({"id": 7, "type": 99, "parameter": {"name": {"value": "A"}}})");
    EXPECT_EQ(object.deruvoize(form), 0);
    EXPECT_EQ(object.getID(), 7);
    // The id is in force at once and not a request, whereas the name stays empty until
    // trackplanManagerTask() accepts it. That call returns true when it had something to accept
    // and false when repeated.
    EXPECT_FALSE(object.id()->requested());
    EXPECT_EQ(object.type()->getP("value")->asInt(), OBJECT_TYPE_LAYER);
    IPar* name = object.getPar("name");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->visible());
    EXPECT_TRUE(name->requested());
    EXPECT_STREQ(object.name(), "");
    EXPECT_TRUE(object.trackplanManagerTask());
    EXPECT_STREQ(object.name(), "A");
    EXPECT_FALSE(object.trackplanManagerTask());

    // Forms from another process are outside input: wrong shapes change nothing else.
    for (const char* text : {R"("text")", R"([1, 2])", R"({"id": "8"})", R"({"id": 1e30})",
                             R"({"id": 18446744073709551615})", R"({"parameter": [1]})", "null"}) {
        // The ids tried are a text, 1e30 and 18446744073709551615, none of which fits an int. An
        // exception from the conversion would end the test here. The count of four is the three
        // common parameters and the name added above.
        Json::Value bad = parsedJson(text);
        object.deruvoize(bad);
        EXPECT_EQ(object.countPar(), 4u) << text;
    }
    // None of these forms has a usable id, and the object is left with 0 instead of the 7 from
    // before.
    EXPECT_EQ(object.getID(), 0);
}

TEST(RailroadObjectTest, ARowBecomesDatabaseParameters)
{
    PlainView object(OBJECT_TYPE_LAYER);
    object.setParValue("id", 5);
    object.addPar("name", norvane::parameter::NORVANE_PAR_TEXT, norvane::parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    norvane::database::CDataset row;
    struct Column {
        const char* name;
        norvane::parameter::norvane_prop_t type;
        const char* value;
    } columns[] = {
        {"id", norvane::parameter::NORVANE_PROP_TYPE_INTEGER, "9"},
        {"name", norvane::parameter::NORVANE_PROP_TYPE_STRING, "Upper deck"},
        {"x1", norvane::parameter::NORVANE_PROP_TYPE_INTEGER, "3"},
    };
    // One column for each case: the id, which the object already has, a name it has as an ordinary
    // parameter, and x1, which it doesn't know.
    for (const Column& column : columns) {
        IProp* property = PropertyFactory::getInstance(column.name, column.type);
        property->set(column.value);
        row.add(property);
    }
    // The 9 in the id column is passed over and the id stays 5. The other values are in force at
    // once, without a request to accept, and their parameters become database parameters, x1 as a
    // newly made one.
    EXPECT_EQ(object.readFromDataset(&row), 0);
    EXPECT_EQ(object.getID(), 5);
    EXPECT_FALSE(object.id()->isDatabasePar());
    EXPECT_STREQ(object.name(), "Upper deck");
    IPar* x1 = object.getPar("x1");
    ASSERT_NE(x1, nullptr);
    EXPECT_TRUE(x1->visible());
    EXPECT_TRUE(x1->isDatabasePar());
    EXPECT_TRUE(object.getPar("name")->isDatabasePar());
    EXPECT_EQ(x1->getP("value")->asInt(), 3);
    EXPECT_EQ(object.readFromDataset(nullptr), 0);
}

TEST(RailroadObjectTest, BrowserEditsBecomeRequests)
{
    PlainView object(OBJECT_TYPE_TRACKPLANELEMENT);
    object.addPar("subtype", norvane::parameter::NORVANE_PAR_NUMBER, norvane::parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    object.addPar("name", norvane::parameter::NORVANE_PAR_TEXT, norvane::parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    object.deployChange();
    // For the browser an element's "type" is the kind it stands for, so the 3 becomes a requested
    // subtype and the object type stays as it is. The name comes as a bare value instead of an
    // object with "value", and both ways are read. The id of 3 is not taken over.
    Json::Value edit = parsedJson(R"({"id": 3, "type": "turnout", "parameter": {"type": {"value": 3}, "name": "B", "unknown": {"value": 1}}})");
    EXPECT_EQ(object.unview(edit), 0);
    EXPECT_EQ(object.type()->getP("value")->asInt(), OBJECT_TYPE_TRACKPLANELEMENT);
    EXPECT_FALSE(object.type()->requested());
    EXPECT_TRUE(object.getPar("subtype")->requested());
    EXPECT_EQ(valueOf(object, "subtype")->ReqAsInt(), 3);
    EXPECT_EQ(std::string(valueOf(object, "name")->ReqAsChar()), "B");
    // Unlike a form from another manager, an edit can't add parameters to an object.
    EXPECT_EQ(object.getPar("unknown"), nullptr);
    EXPECT_EQ(object.getID(), 0);

    for (const char* text : {R"([1])", R"({"parameter": [1]})", R"({"parameter": "x"})", R"({})"}) {
        Json::Value bad = parsedJson(text);
        EXPECT_EQ(object.unview(bad), 0) << text;
    }
}

TEST(RailroadObjectTest, WebFormOfOneParameterIsAnArray)
{
    LampView lamp;
    lamp.setParValue("name", "Lamp");
    lamp.deployChange();
    Json::Value unchanged;
    // For a single parameter "parameter" is an array with one entry, not an object. In an update
    // form an unchanged parameter leaves a null in that place.
    lamp.view(unchanged, lamp.getPar("name"), norvane::parameter::VIEW_TYPE_UPDATE);
    EXPECT_EQ(unchanged["parameter"], parsedJson("[null]"));
    Json::Value full;
    lamp.view(full, lamp.getPar("name"), norvane::parameter::VIEW_TYPE_FULL);
    EXPECT_EQ(full["parameter"], parsedJson(R"([{"name": {"value": "Lamp"}}])"));
    EXPECT_EQ(full["type"], "accessory");
}

TEST(RailroadObjectTest, PasswordValuesReachNeitherFormNorLog)
{
    PlainView settings(OBJECT_TYPE_SETTINGS);
    settings.addPar("pin", norvane::parameter::NORVANE_PAR_TEXT, norvane::parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    settings.setParValue("pin", "4711");
    Json::Value form;
    // Has to come before view(), which finds the password mark in the form's setup and then writes
    // an empty value. The stored pin itself is not changed by this.
    RailroadObject::viewSetupType(form, "pin", "text", 0, -1, 0, 1);
    settings.view(form, norvane::parameter::VIEW_TYPE_FULL, nullptr);
    EXPECT_EQ(form["parameter"]["pin"]["value"], "");
    EXPECT_EQ(form["parameter"]["pin"]["setup"]["password"], true);

    // The object has no such parameter, so the call ends in a log line. It may name the parameter
    // but not the value that was to be set.
    std::string log = capturedOutput([&] { settings.setParValue("wifiKey", "secret-key"); });
    EXPECT_TRUE(contains(log, "parameter not found")) << log;
    EXPECT_TRUE(contains(log, "wifiKey")) << log;
    EXPECT_FALSE(contains(log, "secret-key")) << log;
}

TEST(RailroadObjectTest, DefaultHooksDoNothing)
{
    PlainView object(OBJECT_TYPE_MEASURE);
    // Filled with zeros, so a first byte that is still zero shows that no command text was
    // written.
    char buffer[100] = {};
    EXPECT_EQ(object.buildBrickCommand(buffer), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_FALSE(object.managerTask());
    EXPECT_FALSE(object.managerInterpreter());
    EXPECT_FALSE(object.trainManagerTask());
    // The default says -1 and not 0, so a class without a view model differs from one whose model
    // was set up.
    EXPECT_EQ(object.initViewObjectModel(), -1);
    EXPECT_EQ(object.updateViewObjectModel(), -1);
    EXPECT_FALSE(object.hasViewObjectModel());
    EXPECT_EQ(object.target(), TARGET_PLAN);
    EXPECT_TRUE(object.buildNewObjectStatement().empty());
    EXPECT_EQ(object.buildNewObjectStatement().text(), "");
}
