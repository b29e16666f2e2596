/*
 * Checks the JSON that PlugViewer writes for the choices in the plug dialog: plug types, item
 * kinds, elements of the plan, slots and terminal blocks. PlugViewerListAccess reaches the
 * generators through member pointers, so a ListCase can name its list as data. expectLists adds
 * the plug of a row, builds a viewer on it and compares the written JSON with the expected text.
 * The expected ids come from the small plan stored in SetUp, so a change there shifts the results
 * of several tests. One test alters stored objects afterwards and checks that the lists follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/tests/PlugViewerFixture.h"
#include "trackplan/microelements/MicroElementType.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The selection lists one by one, as the dialog writes them.
class PlugViewerListAccess {
public:
    // Fits generators that take just the JSON root. The terminal block list needs a subtype as
    // well, so it has its own function below.
    typedef int (PlugViewer::*list_t)(Json::Value&);
    static constexpr list_t SUBTYPES = &PlugViewer::generateSubtypeList__;
    static constexpr list_t KINDS = &PlugViewer::generateSubSubtypeList__;
    static constexpr list_t ELEMENTS = &PlugViewer::generateElementList__;
    static constexpr list_t SENSOR_SLOTS = &PlugViewer::generateSensorSlotList__;
    static constexpr list_t POWER_SUPPLY_SLOTS = &PlugViewer::generatePowerSupplySlotList__;

    // The root comes in by value and goes back out, so a caller can pass JSON that already holds a
    // list and see what a second write does to it. The generator's int result is dropped; the
    // tests judge the JSON alone.
    static Json::Value write(PlugViewer& viewer, list_t list, Json::Value root = Json::Value())
    {
        testsupport::capturedOutput([&] { (viewer.*list)(root); });
        return root;
    }

    static Json::Value terminals(PlugViewer& viewer, item_subtype_t itemSubtype)
    {
        Json::Value root;
        viewer.generateTerminalBlockList__(root, itemSubtype);
        return root;
    }
};

namespace {

using List = PlugViewerListAccess;

// One row of a list test. The first number of the plug is its id; rows within one test use
// different ids, since expectLists adds their plugs to the same plan.
struct ListCase {
    const char* what;
    PlugShape plug;
    List::list_t list;
    const char* expected;
};

class PlugViewerListsTest : public PlugViewerFixture {
protected:
    // Each case's list, written for a new plug of its shape.
    void expectLists(const std::vector<ListCase>& cases)
    {
        for (const ListCase& c : cases) {
            // Names the row in a failure message, because all rows are compared by the same
            // statement.
            SCOPED_TRACE(c.what);
            PlugViewer viewer = viewerOf(addPlug(c.plug));
            expectJson(List::write(viewer, c.list), c.expected);
        }
    }

    // This override replaces the fixture's own set-up, so the base version has to be called here,
    // and before the first element is added.
    void SetUp() override
    {
        PlugViewerFixture::SetUp();
        // The last argument is the kind that the lists filter by: the symbolID of a sensor, the
        // subtype of a track element. Sensors 61 and 63 share kind 2, while 62 has kind 3.
        addMicroElement(61, MICRO_ELEMENT_SENSOR, "2");
        addMicroElement(62, MICRO_ELEMENT_SENSOR, "3");
        addMicroElement(63, MICRO_ELEMENT_SENSOR, "2");
        // Carries the same kind number as sensors 61 and 63, so a filter that looked at the number
        // without the element type would put 64 into the sensor lists.
        addMicroElement(64, MICRO_ELEMENT_SIGNAL, "2");
        addMicroElement(65, MICRO_ELEMENT_POWER, "1");
        addTrackElement(41, 1);
        addTrackElement(42, 3);
    }
};

TEST_F(PlugViewerListsTest, ListsOfEachKindOfPlug)
{
    // The results follow from the plan in SetUp. Sensor kind "2" gives 61 and 63, kind "0" does
    // not filter and gives 61, 62 and 63, and turnout kind "3" gives track element 42 but not 41.
    // The GOX row expects no connectedPlug entry, which holds as long as no row here adds a
    // PLUG_TYPE_MUX plug. Both slot lists are written under the name sensorSlot, but their keys
    // start at different numbers.
    const std::vector<ListCase> cases = {
        {"sensor kinds that the plan does not hold are not offered",
         {20, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_TAV},
         List::KINDS,
         R"({"parameter": {"subSubtype": {"setup": {"type": "select", "group": 0, "live": true, "index": 2},
             "value": "0", "values": {"2": "Reedkontakt", "3": "Kontaktgleis"}}}})"},
        {"kind 0 lists every sensor",
         {21, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_DAV, "0"},
         List::ELEMENTS,
         R"({"parameter": {"connectedItem": {"setup": {"type": "plan", "group": 2, "live": true, "index": 4},
             "values": [61, 62, 63]}}})"},
        {"a sensor kind lists the sensors of that kind",
         {22, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_DAV, "2"},
         List::ELEMENTS,
         R"({"parameter": {"connectedItem": {"setup": {"type": "plan", "group": 2, "live": true, "index": 4},
             "values": [61, 63]}}})"},
        {"turnouts of the kind",
         {23, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "3"},
         List::ELEMENTS,
         R"({"parameter": {"connectedItem": {"setup": {"type": "plan", "group": 2, "live": true, "index": 4},
             "values": [42]}}})"},
        {"power-supply kinds are always offered, shown as 1 unless it feeds a multiplexer",
         {24, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_DEV, "0"},
         List::KINDS,
         R"({"parameter": {"subSubtype": {"setup": {"type": "select", "group": 0, "live": true, "index": 2},
             "value": "1", "values": {"1": "sel_powersupply", "2": "sel_muxAcPowersupply"}}}})"},
        {"a power supply on a GOX bridge for a multiplexer, without multiplexer plug",
         {25, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_GOX, "2"},
         List::ELEMENTS,
         R"({"parameter": {"connectedItem": {"setup": {"type": null}}}})"},
        {"plug types of the module",
         {26, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_DAV},
         List::SUBTYPES,
         R"({"parameter": {"subtype": {"setup": {"type": "select", "group": 0, "live": true, "index": 1},
             "value": 6, "values": {"6": "Kontakt", "7": "Zubehör", "0": "Nicht definiert"}}}})"},
        {"sensor slots count from 1",
         {27, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_TAV, "0", false, 1, true, {{"sensorSlot", 2}}},
         List::SENSOR_SLOTS,
         R"({"parameter": {"sensorSlot": {"setup": {"type": "select", "group": 2, "live": true, "index": 2},
             "value": "2", "values": {"1": "1-2", "2": "2-3"}}}})"},
        {"power-supply slots count from 0; a missing slot is added at 0",
         {28, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_PEV},
         List::POWER_SUPPLY_SLOTS,
         R"({"parameter": {"sensorSlot": {"setup": {"type": "select", "group": 2, "live": true, "index": 2},
             "value": "0", "values": {"0": "1-3", "1": "2-4"}}}})"},
    };
    expectLists(cases);
}

// Uses the base fixture directly, so the elements from PlugViewerListsTest::SetUp are absent and a
// test decides alone what the plan holds.
class PlugViewerEmptyPlanTest : public PlugViewerFixture {};

TEST_F(PlugViewerEmptyPlanTest, SensorKindsNowhereInThePlanLeaveAnEmptyChoice)
{
    // A signal of kind 2 must not make sensor kind 2 appear. The result still has a values member,
    // as an empty object, so the browser gets a choice without entries rather than a missing
    // field.
    addMicroElement(66, MICRO_ELEMENT_SIGNAL, "2");
    PlugViewer viewer = viewerOf(addPlug({34, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_TAV}));
    expectJson(List::write(viewer, List::KINDS),
               R"({"parameter": {"subSubtype": {"setup": {"type": "select", "group": 0, "live": true, "index": 2},
                   "value": "0", "values": {}}}})");
}

TEST_F(PlugViewerListsTest, AMultiplexerFeedOffersTheMultiplexerPlugs)
{
    // Added in the order 30, 29 but expected as 29, 30: the list is ordered by id, not by the time
    // of adding.
    addPlug({30, PLUG_TYPE_MUX, ITEM_SUBTYPE_MUX_TEV});
    addPlug({29, PLUG_TYPE_MUX, ITEM_SUBTYPE_MUX_TEV});
    PlugViewer viewer = viewerOf(addPlug({31, PLUG_TYPE_POWERSUPPLY, ITEM_SUBTYPE_BRIDGE_GOX, "2", false, 1, true,
                                          {{"connectedPlug", 30}}}));
    // The plug already chosen, 30, becomes the value of the new select field, while connectedItem
    // keeps the null type it also has when there is no multiplexer plug.
    expectJson(List::write(viewer, List::ELEMENTS),
               R"({"parameter": {"connectedPlug": {"setup": {"type": "select", "group": 0, "live": true, "index": 3},
                   "value": 30, "values": [29, 30]}, "connectedItem": {"setup": {"type": null}}}})");
}

TEST_F(PlugViewerListsTest, ElementListWrittenTwiceHoldsEachIdOnce)
{
    PlugViewer viewer = viewerOf(addPlug({32, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_DAV, "0"}));
    // The inner call's result is the root of the outer one. A generator that appended to the
    // existing array would leave 61, 62, 63 twice.
    Json::Value twice = List::write(viewer, List::ELEMENTS, List::write(viewer, List::ELEMENTS));
    EXPECT_EQ(twice["parameter"]["connectedItem"]["values"], testsupport::parsedJson("[61, 62, 63]"));
}

// Looks an object up by id and type together, and reports a failure in the calling test when
// nothing is found.
IWebObject* stored(TRuvoObjectStorage<IWebObject*>& store, long id, long type)
{
    IWebObject* object = store.objects->findObject(id, type);
    EXPECT_NE(object, nullptr);
    return object;
}

// The lists are read through the store's kind groups, which must follow
// every way a kind, an id or the store itself changes after the objects
// were stored.
TEST_F(PlugViewerListsTest, ListsFollowObjectsChangedAfterTheyWereStored)
{
    IWebObject* sensor61 = stored(store, 61, OBJECT_TYPE_TRACKPLANMICROELEMENT);
    IWebObject* sensor62 = stored(store, 62, OBJECT_TYPE_TRACKPLANMICROELEMENT);
    IWebObject* sensor63 = stored(store, 63, OBJECT_TYPE_TRACKPLANMICROELEMENT);
    IWebObject* signal64 = stored(store, 64, OBJECT_TYPE_TRACKPLANMICROELEMENT);
    IWebObject* track41 = stored(store, 41, OBJECT_TYPE_TRACKPLANELEMENT);
    // These changes go straight to the value nodes or through the store, not through the setters
    // of the views. Sensor 63 moves from kind 2 to 3, sensor 62 becomes 70, signal 64 turns into a
    // sensor and keeps its kind 2, track element 41 joins kind 3, and sensor 61 goes.
    testsupport::capturedOutput([&] {
        sensor63->getPar("symbolID")->getP("value")->set("3");
        // A request alone leaves the id as it is; the acceptChange after it makes 70 the current
        // id, and the groups have to notice it at that point.
        sensor62->getPar("id")->getP("value")->request(70);
        sensor62->acceptChange();
        signal64->getPar("subtype")->getP("value")->set(MICRO_ELEMENT_SENSOR);
        track41->getPar("subtype")->getP("value")->set(3);
        store.objects->remove(sensor61);
    });
    // Stored before its kind was set.
    MicroElementView* late = new MicroElementView();
    objects.emplace_back(late);
    late->setParValue("id", 90);
    // The store receives the view with an id but before this test gives it a subtype or symbol, so
    // it has to be sorted into its group by the two later calls.
    store.objects->add(late);
    late->setParValue("subtype", MICRO_ELEMENT_SENSOR);
    late->setParValue("symbolID", "3");

    // After the changes kind 2 holds 64 alone, kind 3 holds 63, 70 and the late 90, and kind "0"
    // joins both groups in id order: 63, 64, 70, 90. With the one signal turned into a sensor, the
    // signal list has no values member at all, unlike the kind list of an empty plan, which writes
    // an empty object.
    const std::vector<ListCase> cases = {
        {"a sensor kind", {40, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_DAV, "2"}, List::ELEMENTS,
         R"({"parameter": {"connectedItem": {"setup": {"type": "plan", "group": 2, "live": true, "index": 4},
             "values": [64]}}})"},
        {"the other sensor kind", {41, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_DAV, "3"}, List::ELEMENTS,
         R"({"parameter": {"connectedItem": {"setup": {"type": "plan", "group": 2, "live": true, "index": 4},
             "values": [63, 70, 90]}}})"},
        {"every sensor", {42, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_DAV, "0"}, List::ELEMENTS,
         R"({"parameter": {"connectedItem": {"setup": {"type": "plan", "group": 2, "live": true, "index": 4},
             "values": [63, 64, 70, 90]}}})"},
        {"no signal is left", {43, PLUG_TYPE_SIGNAL, ITEM_SUBTYPE_BRIDGE_NOX, "2"}, List::ELEMENTS,
         R"({"parameter": {"connectedItem": {"setup": {"type": "plan", "group": 2, "live": true, "index": 4}}}})"},
        {"turnouts of the changed kind", {44, PLUG_TYPE_TURNOUT, ITEM_SUBTYPE_BRIDGE_PAV, "3"}, List::ELEMENTS,
         R"({"parameter": {"connectedItem": {"setup": {"type": "plan", "group": 2, "live": true, "index": 4},
             "values": [41, 42]}}})"},
        {"sensor kinds", {45, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_TAV}, List::KINDS,
         R"({"parameter": {"subSubtype": {"setup": {"type": "select", "group": 0, "live": true, "index": 2},
             "value": "0", "values": {"2": "Reedkontakt", "3": "Kontaktgleis"}}}})"},
    };
    expectLists(cases);

    // The symbol of the late sensor changes again, the moved one leaves.
    testsupport::capturedOutput([&] {
        // A second change of the same object: 90 moves from kind 3 to kind 2, and with 64 removed
        // it is the one sensor left there.
        late->setParValue("symbolID", "2");
        store.objects->remove(signal64);
    });
    PlugViewer viewer = viewerOf(addPlug({46, PLUG_TYPE_SENSOR, ITEM_SUBTYPE_BRIDGE_DAV, "2"}));
    EXPECT_EQ(List::write(viewer, List::ELEMENTS)["parameter"]["connectedItem"]["values"],
              testsupport::parsedJson("[90]"));
}

TEST_F(PlugViewerListsTest, TerminalAndSlotListsOfTheModules)
{
    PlugViewer viewer = viewerOf(addPlug({33, PLUG_TYPE_CON, ITEM_SUBTYPE_CON_PAV}));
    // The subtype is passed in here instead of being read from the plug. Key 0 stands for no
    // terminal and is shown as "-"; the other keys equal their labels.
    expectJson(List::terminals(viewer, ITEM_SUBTYPE_CON_PAV),
               R"({"parameter": {"terminalBlock": {"setup": {"type": "select", "group": 0, "live": true, "index": 5},
                   "value": 0, "values": {"0": "-", "1": "1", "2": "2", "3": "3", "4": "4"}}}})");

    Json::Value menu;
    // Both static functions need no viewer. They take the field name and the group from the
    // caller, so group is 1 here and not 2 as in the dialog, and without a plug there is no value
    // member. Writing both into one root also shows that the second call keeps the entry of the
    // first.
    PlugViewer::generatePowerSupplySlotListFromItemSubtype(menu, "conSensorSlot", ITEM_SUBTYPE_BRIDGE_DAV, 1);
    PlugViewer::generateSensorSlotListFromItemSubtype(menu, "sensorMenu", ITEM_SUBTYPE_BRIDGE_PAV, 1);
    expectJson(menu, R"({"parameter": {
        "conSensorSlot": {"setup": {"type": "select", "group": 1, "live": true, "index": 2},
                          "values": {"0": "1-3", "1": "2-4"}},
        "sensorMenu": {"setup": {"type": "select", "group": 1, "live": true, "index": 2},
                       "values": {"1": "1-2", "2": "2-3", "3": "2-4"}}}})");
}

} // namespace
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
