/*
 * Exercises the railroad catalogues in memory: rows built with the helpers row(), integer(),
 * text() and real() go in through readFromDataset, and the results are read back as JSON, views or
 * lookups. The JSON of one catalogue is also fed to a second one through deruvoize, which shows
 * where incoming data replaces entries and where it merges with them. Rows with missing columns or
 * unusable table names are part of the input, and the captured log tells how they were skipped.
 * The last test covers the calls that a catalogue of element tables answers with a refusal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parameter/Parameter.h"
#include "railroad/railroadobjects/catalogues/AccessoryCatalogue.h"
#include "railroad/railroadobjects/catalogues/CatalogueOverview.h"
#include "railroad/railroadobjects/catalogues/ElementTablesCatalogue.h"
#include "railroad/railroadobjects/catalogues/SettingsCatalogue.h"
#include "railroad/railroadobjects/catalogues/SignalCatalogue.h"
#include "railroad/railroadobjects/catalogues/TrackElementCatalogue.h"
#include "railroad/railroadobjects/catalogues/TurnoutCatalogue.h"
#include "railroad/tests/TestRows.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testrows;
using norvane::parameter::NORVANE_PROP_TYPE_BOOL;
using norvane::parameter::NORVANE_PROP_TYPE_DOUBLE;
using norvane::parameter::NORVANE_PROP_TYPE_INTEGER;
using norvane::parameter::NORVANE_PROP_TYPE_STRING;
using norvane::parameter::NORVANE_PROP_TYPE_UNKNOWN;
using norvane::parameter::VIEW_TYPE_FULL;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

struct StateCatalogueKind {
    const char* name;
    catalogue_types_t type;
    // Returns a new object that the caller owns; the test puts it into a unique_ptr straight away.
    std::function<StateCatalogue*()> make;
};

// The type of a row serves twice: as the expected "type" parameter and as the id that the test
// sets and finds again in the JSON.
const StateCatalogueKind STATE_CATALOGUES[] = {
    {"TurnoutCatalogue", CATALOGUE_TYPE_TURNOUTTYPES, [] { return new TurnoutCatalogue(); }},
    {"SignalCatalogue", CATALOGUE_TYPE_SIGNALTYPES, [] { return new SignalCatalogue(); }},
    {"AccessoryCatalogue", CATALOGUE_TYPE_ACCESSORYTYPES, [] { return new AccessoryCatalogue(); }},
};

// Neither lookup is checked for null, so the object must have a parameter of this name with a
// "value" property.
int intValue(CCommonObject& object, const char* name)
{
    return object.getPar(name)->getP("value")->asInt();
}

// The catalogue JSON of a catalogue, as text.
std::string written(IRuvoizable& catalogue)
{
    // FastWriter puts everything on one line, sorts object keys by name and ends with a newline.
    // Expected texts therefore have "elements" before "id" and need a closing "\n".
    Json::Value root;
    catalogue.ruvoize(root, RUVOIZE_UPDATE);
    return Json::FastWriter().write(root);
}

} // namespace

TEST(CataloguesTest, StateCataloguesCollectEachStateOnceInIdOrder)
{
    for (const StateCatalogueKind& kind : STATE_CATALOGUES) {
        SCOPED_TRACE(kind.name);
        // Each kind starts with a fresh catalogue, so no states carry over from the previous one.
        std::unique_ptr<StateCatalogue> catalogue(kind.make());
        EXPECT_STREQ(catalogue->name(), kind.name);
        EXPECT_EQ(intValue(*catalogue, "type"), kind.type);
        EXPECT_EQ(catalogue->containerType(), norvane::parameter::CONTAINER_TYPE_CATALOGUE);
        catalogue->setParValue("id", kind.type);

        // The rows come unsorted, with the pair 3/2 twice and one row without "type". That last
        // row must leave no trace: its state 7 appears nowhere in the JSON expected below.
        EXPECT_EQ(catalogue->readFromDataset(row({integer("type", 3), integer("state", 2)}).get()), 0);
        catalogue->readFromDataset(row({integer("state", 7)}).get());
        catalogue->readFromDataset(row({integer("type", 3), integer("state", 0)}).get());
        catalogue->readFromDataset(row({integer("type", 3), integer("state", 2)}).get());
        catalogue->readFromDataset(row({integer("type", 1), integer("state", 4)}).get());
        // A null dataset counts as success and adds nothing.
        EXPECT_EQ(catalogue->readFromDataset(nullptr), 0);

        // Type 3 received the states 2, 0 and 2 again, which become [0,2]; type 1 came last but is
        // written first with [4].
        EXPECT_EQ(written(*catalogue), "{\"elements\":[{\"type\":1,\"values\":[4]},{\"type\":3,\"values\":[0,2]}],\"id\":" +
                                           std::to_string(kind.type) + "}\n");
        Json::Value values;
        catalogue->view(values, 3, VIEW_TYPE_FULL);
        EXPECT_EQ(values, parsedJson("[0, 2]"));
        // A type without an entry must leave the caller's value as it was, not clear it to null or
        // an empty array. The text "kept" makes such a change visible.
        Json::Value untouched = "kept";
        catalogue->view(untouched, 9, VIEW_TYPE_FULL);
        EXPECT_EQ(untouched, Json::Value("kept"));
    }
}

TEST(CataloguesTest, StateCatalogueJsonReplacesTheEntriesAndMergesEqualKeys)
{
    struct Case {
        const char* json;
        const char* written;
    } cases[] = {
        // Any order in, key and id order out; equal keys merge; no "type" is key 0.
        {R"({"id": 1, "elements": [{"type": 5, "values": [3, 1]}, {"values": [9]}, {"type": 5, "values": [2, 3]}]})",
         R"({"elements":[{"type":0,"values":[9]},{"type":5,"values":[1,2,3]}],"id":1})"},
        // An element without "values" gives an empty entry; no "id" reads as 0.
        {R"({"elements": [{"type": 2}]})", R"({"elements":[{"type":2,"values":[]}],"id":0})"},
        // Without "elements" the catalogue is empty and writes its id only.
        {R"({"id": 4})", R"({"id":4})"},
        {R"({"id": 4, "elements": {"type": 1}})", R"({"id":4})"},
    };
    // One catalogue runs through all cases, so each case also has to clear what the one before it
    // left. The first must drop type 8 from the row below, and the last two must end up empty
    // although type 2 was there before them.
    TurnoutCatalogue catalogue;
    catalogue.readFromDataset(row({integer("type", 8), integer("state", 1)}).get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Json::Value json = parsedJson(c.json);
        // Success is returned in all cases, even the last, where "elements" is an object instead
        // of an array and is treated as if it were absent.
        EXPECT_EQ(catalogue.deruvoize(json), 0);
        EXPECT_EQ(written(catalogue), std::string(c.written) + "\n");
    }
}

TEST(CataloguesTest, TrackElementCatalogueGathersOneLinePerRowAndKeepsItsModels)
{
    TrackElementCatalogue catalogue;
    EXPECT_STREQ(catalogue.name(), "TrackElementCatalogue");
    EXPECT_EQ(intValue(catalogue, "type"), CATALOGUE_TYPE_TRACKPLANELEMENTTYPES);
    // Each line starts at (0, -120, 0), so rows of one type differ only in their end point and
    // state.
    auto line = [](int type, int x2, int y2, int state) {
        return row({integer("type", type), integer("x1", 0), integer("y1", -120), integer("z1", 0), integer("x2", x2),
                    integer("y2", y2), integer("z2", 0), integer("state", state)});
    };
    // Two rows of type 1 make one element with two lines, while type 5 gets an element of its own.
    catalogue.readFromDataset(line(1, 0, 120, 3).get());
    catalogue.readFromDataset(line(1, -120, 120, 1).get());
    catalogue.readFromDataset(line(5, 0, 120, 0).get());
    // The first row has no "type" and creates no element. The second creates element 6 but lacks
    // "y1", so its line is skipped and the element stays without a model.
    std::string log = capturedOutput([&] {
        catalogue.readFromDataset(row({integer("x1", 1)}).get());
        catalogue.readFromDataset(row({integer("type", 6), integer("x1", 1)}).get());
    });
    EXPECT_TRUE(contains(log, "geometry row without column \"y1\" skipped")) << log;
    ASSERT_NE(catalogue.get(1), nullptr);
    // This pointer is borrowed from the element and not deleted here; it is used again at the end,
    // after the catalogue has been emptied.
    norvane::railroadcontrol::trackplan::GeoModel* turnout = catalogue.get(1)->viewObjectModel();
    ASSERT_NE(turnout, nullptr);
    EXPECT_EQ(turnout->connectionLines().size(), 2u);
    EXPECT_EQ(catalogue.get(6)->viewObjectModel(), nullptr);

    catalogue.setParValue("id", 4);
    Json::Value json;
    catalogue.ruvoize(json, RUVOIZE_FULL);
    EXPECT_EQ(json["id"], 4);
    // The elements are 1, 5 and 6 in this order, so index 2 is the one without any line, and it
    // has no "states".
    ASSERT_EQ(json["elements"].size(), 3u);
    EXPECT_EQ(json["elements"][0]["type"], 1);
    EXPECT_EQ(json["elements"][0]["states"],
              parsedJson(R"([{"p1": {"x": 0, "y": -120, "z": 0}, "p2": {"x": 0, "y": 120, "z": 0}, "state": 3},
                             {"p1": {"x": 0, "y": -120, "z": 0}, "p2": {"x": -120, "y": 120, "z": 0}, "state": 1}])"));
    EXPECT_TRUE(json["elements"][2]["states"].isNull());

    // Another catalogue reads the JSON; an element without "type" is skipped.
    TrackElementCatalogue received;
    // The added element has complete geometry, so only the missing "type" can be the reason for
    // skipping it. The count stays at 3.
    json["elements"].append(parsedJson(R"({"states": [{"p1": {"x": 0, "y": 0, "z": 0}, "p2": {"x": 1, "y": 1, "z": 0}}]})"));
    EXPECT_EQ(received.deruvoize(json), 0);
    EXPECT_EQ(written(received), written(catalogue));
    EXPECT_EQ(received.size(), 3u);

    // Refilling the catalogue leaves the models an element may still hold valid.
    Json::Value empty = parsedJson(R"({"id": 4})");
    catalogue.deruvoize(empty);
    EXPECT_EQ(catalogue.size(), 0u);
    EXPECT_EQ(turnout->connectionLines().size(), 2u);
}

TEST(CataloguesTest, SettingsCatalogueListsChoicesByTheirValueText)
{
    SettingsCatalogue catalogue;
    EXPECT_STREQ(catalogue.name(), "SettingsCatalogue");
    auto choice = [](int subtype, const char* alias, int number, double decimal, const char* textValue) {
        return row({integer("idSettingSubtypes", subtype), text("alias", alias), integer("intValue", number),
                    real("doubleValue", decimal), text("stringValue", textValue)});
    };
    // English and Anglais agree in all three values, so a view keyed by value has room for only
    // one of them. Anglais, read later, is the one shown.
    catalogue.readFromDataset(choice(6, "Deutsch", 0, 1.5, "de").get());
    catalogue.readFromDataset(choice(6, "English", 1, 2, "en").get());
    catalogue.readFromDataset(choice(6, "Anglais", 1, 2, "en").get());
    catalogue.readFromDataset(row({text("alias", "no subtype")}).get());

    norvane::parameter::Parameter subtype("settingSubtype", NORVANE_PROP_TYPE_INTEGER,
                                          norvane::parameter::NORVANE_PAR_VISIBILITY_VISIBLE);
    // viewValues takes the subtype to list from the current value of this parameter, so setting it
    // to 6 or 9 switches between a known and an unknown subtype.
    subtype.getP("value")->set(6);
    struct Case {
        norvane::parameter::norvane_prop_t valueType;
        const char* values;
    } cases[] = {
        {NORVANE_PROP_TYPE_STRING, R"({"values": {"de": "Deutsch", "en": "Anglais"}})"},
        {NORVANE_PROP_TYPE_INTEGER, R"({"values": {"0": "Deutsch", "1": "Anglais"}})"},
        {NORVANE_PROP_TYPE_BOOL, R"({"values": {"0": "Deutsch", "1": "Anglais"}})"},
        {NORVANE_PROP_TYPE_DOUBLE, R"({"values": {"1.500000": "Deutsch", "2.000000": "Anglais"}})"},
        {NORVANE_PROP_TYPE_UNKNOWN, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueType);
        Json::Value root;
        // The value type decides which column becomes the key: Deutsch is listed under "de", "0"
        // or "1.500000". BOOL uses the integer column as well. An unknown type still returns 0 but
        // leaves the root null.
        EXPECT_EQ(catalogue.viewValues(root, &subtype, c.valueType), 0);
        EXPECT_EQ(root, parsedJson(c.values));
    }
    subtype.getP("value")->set(9);
    Json::Value root;
    // An unknown subtype is reported with -1, unlike the unknown value type above, and nothing is
    // written either.
    EXPECT_EQ(catalogue.viewValues(root, &subtype, NORVANE_PROP_TYPE_STRING), -1);
    EXPECT_TRUE(root.isNull());

    // The JSON merges into another catalogue's entries, which it keeps.
    catalogue.setParValue("id", 6);
    Json::Value json;
    catalogue.ruvoize(json, RUVOIZE_FULL);
    EXPECT_EQ(json["elements"][0]["states"]["Deutsch"],
              parsedJson(R"({"doubleValue": 1.5, "intValue": 0, "stringValue": "de", "value": 0})"));
    SettingsCatalogue received;
    // Subtype 2 exists only in the receiver, and Deutsch exists in both with different values, so
    // the merge has one entry to keep and one to overwrite.
    received.readFromDataset(choice(2, "Kept", 3, 0, "kept").get());
    received.readFromDataset(choice(6, "Deutsch", 5, 0, "old").get());
    EXPECT_EQ(received.deruvoize(json), 0);
    EXPECT_EQ(intValue(received, "id"), 6);
    subtype.getP("value")->set(6);
    Json::Value merged;
    received.viewValues(merged, &subtype, NORVANE_PROP_TYPE_STRING);
    EXPECT_EQ(merged["values"]["de"], "Deutsch");
    // Deutsch gives "de", and English and Anglais share "en", which makes two keys. Had the
    // receiver's "old" survived beside "de", there would be three.
    EXPECT_EQ(merged["values"].size(), 2u);
    // JSON without "elements" removes nothing here, whereas it empties the state and track element
    // catalogues.
    Json::Value noElements = parsedJson(R"({"id": 6})");
    received.deruvoize(noElements);
    EXPECT_NE(received.get(2), nullptr);
    EXPECT_NE(received.get(6), nullptr);
}

TEST(CataloguesTest, TableNamesAreTakenOnlyAsPlainIdentifiers)
{
    ElementTablesCatalogue tables;
    CatalogueOverview overview;
    EXPECT_EQ(overview.getView(), "v_catalogues");
    std::string log = capturedOutput([&] {
        // Two usable names are followed by two that must be refused. Each name is offered to types
        // 1 and 3 of the element tables and to type 4 of the overview, so that keeping the first
        // or the last name shows in the result.
        for (const char* name : {"v_turnouts", "v_signals", "x; DROP TABLE objects", "v_bad`name"}) {
            tables.readFromDataset(row({integer("type", 1), text("viewName", name)}).get());
            tables.readFromDataset(row({integer("type", 3), text("viewName", name)}).get());
            overview.readFromDataset(row({integer("type", 4), text("tableName", name)}).get());
        }
        // A row without "type" adds no element table, so the size stays at 2; a row without
        // "tableName" leaves type 5 out of the overview, whose size stays at 1.
        tables.readFromDataset(row({text("viewName", "v_none")}).get());
        overview.readFromDataset(row({integer("type", 5)}).get());
    });
    EXPECT_TRUE(contains(log, "row skipped: \"x; DROP TABLE objects\" is no plain table name")) << log;
    EXPECT_TRUE(contains(log, "row without column \"tableName\" skipped")) << log;
    // The element tables keep the first name of a type, the overview the last.
    EXPECT_EQ(*tables.get(1), "v_turnouts");
    EXPECT_EQ(tables.size(), 2u);
    EXPECT_EQ(overview.getView(4), "v_signals");
    // A type that is not listed gives an empty name, so callers have to check for that before
    // using it in a statement.
    EXPECT_EQ(overview.getView(9), "");
    EXPECT_EQ(overview.elements.size(), 1u);
    EXPECT_EQ(overview.containerType(), norvane::parameter::CONTAINER_TYPE_CATALOGUE);
    EXPECT_STREQ(overview.name(), "CatalogueOverview");
    EXPECT_TRUE(overview.buildNewObjectStatement().empty());
}

TEST(CataloguesTest, CataloguesRefuseViewsEditsAndModels)
{
    ElementTablesCatalogue tables;
    // The same root goes through all the JSON calls, so the single null check near the end proves
    // that none of them wrote to it.
    Json::Value root;
    char command[100] = {};
    EXPECT_EQ(tables.ruvoize(root, RUVOIZE_FULL), -1);
    EXPECT_EQ(tables.deruvoize(root), -1);
    EXPECT_EQ(tables.unview(root), -1);
    EXPECT_EQ(tables.view(root, VIEW_TYPE_FULL, nullptr), -1);
    EXPECT_EQ(tables.view(root, tables.id(), VIEW_TYPE_FULL), -1);
    EXPECT_EQ(tables.createViewObjectModel(), -1);
    EXPECT_EQ(tables.updateViewObjectModel(), -1);
    EXPECT_EQ(tables.initViewObjectModel(), -1);
    EXPECT_FALSE(tables.managerTask());
    EXPECT_FALSE(tables.managerInterpreter());
    EXPECT_FALSE(tables.trackplanManagerTask());
    // This call answers 0 where the JSON, view and model calls answer -1.
    EXPECT_EQ(tables.buildBrickCommand(command), 0);
    EXPECT_TRUE(root.isNull());
    EXPECT_STREQ(tables.name(), "ElementTablesCatalogue");
    EXPECT_EQ(intValue(tables, "type"), CATALOGUE_TYPE_ELEMENTTABLES);
}
