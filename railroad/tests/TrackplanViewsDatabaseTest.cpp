/*
 * Writes trackplan objects to the database through their views and checks what comes back. A table
 * of kinds feeds one shared round trip, which creates, reads and removes an object of each kind.
 * The other tests look at single rows for column types, the height of a micro element, refused
 * rows and the list of element tables. Row counts of the objects table, taken before and after,
 * show that nothing is left behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/LayerView.h"
#include "railroad/railroadobjects/views/MeasureView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "railroad/tests/ViewDatabaseTest.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::database::CDataset;
using norvane::testsupport::capturedOutput;

namespace {

// A quote and a backslash are data, never statement text.
const char* const TRICKY_NAME = "O'Brien \\ \"Nord\"; DROP TABLE layers; --";

using TrackplanViewsDatabaseTest = testviews::ViewDatabaseTest;

// One row of the round trip table. make returns a new object that the caller owns, and it runs
// twice for each kind: once for the object written and once for the one read into.
struct Kind {
    const char* name;
    std::function<CCommonObject*()> make;
    const char* viewName;
    const char* remove;
    // This counts more than the values set in make: a layer sets two and expects 3, a turnout sets
    // seven and expects 15. A new stored parameter means raising the number.
    int storedParameters;
};

} // namespace

TEST_F(TrackplanViewsDatabaseTest, EveryKindReadsBackEqualAndIsRemoved)
{
    const Kind kinds[] = {
        {"turnout",
         [] {
             TurnoutView* turnout = new TurnoutView();
             turnout->setPar("name", TRICKY_NAME);
             turnout->setPar("subtype", 13);
             turnout->setPar("state", 2);
             turnout->setPar("digitalProtocol", 4);
             turnout->setPar("digitalAddress", 17);
             turnout->setPar("elementID", 9);
             turnout->setPar("ac", 1);
             return turnout;
         },
         "v_turnouts", "removeTurnout", 15},
        {"element",
         [] {
             ElementView* element = new ElementView();
             element->setPar("subtype", 10);
             // A negative coordinate shows that the sign survives the database.
             element->setPar("x1", -3);
             element->setPar("y1", 8);
             element->setPar("z1", 2);
             element->setPar("rotation", 270);
             element->setPar("itemID", 4);
             element->setPar("layer", 2);
             return element;
         },
         "v_trackplanElements", "removeTrackplanElement", 10},
        {"micro element",
         [] {
             MicroElementView* micro = new MicroElementView();
             micro->setPar("subtype", 2);
             micro->setPar("x1", 5);
             micro->setPar("y1", 6);
             // Height and layer must agree here. A micro element is stored with its layer as z1,
             // so a differing height would not read back equal.
             micro->setPar("z1", 1);
             // Quarters, halves and eighths are exact in binary, so comparing them after the round
             // trip is not upset by rounding. The measures below are chosen alike.
             micro->setPar("x2", 0.25);
             micro->setPar("y2", 0.75);
             micro->setPar("z2", 0.5);
             micro->setPar("x3", 0.125);
             micro->setPar("rotation", 45);
             micro->setPar("itemID", 31);
             micro->setPar("layer", 1);
             micro->setPar("symbolID", "it's \\5");
             micro->setPar("connElem", 2);
             return micro;
         },
         "v_trackplanMicroElements", "removeTrackplanMicroElement", 14},
        {"measure",
         [] {
             MeasureView* measure = new MeasureView();
             measure->setPar("startElem", 11);
             measure->setPar("endElem", 12);
             measure->setPar("manLength", 250.5);
             measure->setPar("calcLength", 240.25);
             measure->setPar("estLength", 245.0);
             measure->setPar("vHeight", 12.5);
             measure->setPar("numElems", 7.5);
             return measure;
         },
         "v_trackMeasurements", "removeMeasurement", 8},
        {"layer",
         [] {
             LayerView* layer = new LayerView();
             layer->setPar("name", TRICKY_NAME);
             layer->setPar("zPosition", -2);
             return layer;
         },
         "v_layers", "removeLayer", 3},
    };
    // The database may hold objects from the start, so the test compares with this count and not
    // with zero.
    const int seeded = count("SELECT COUNT(*) AS n FROM objects");
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<CCommonObject> object(kind.make());
        std::unique_ptr<CCommonObject> read(kind.make());
        roundTrip(*object, *read, kind.viewName, kind.remove, kind.storedParameters);
    }
    // The removal must also clear the row in objects, not just the one behind the kind's view.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM objects"), seeded);
}

TEST_F(TrackplanViewsDatabaseTest, MeasureCountIsARealAndIdsAreIntegers)
{
    MeasureView measure;
    measure.setPar("numElems", 7.5);
    measure.setPar("startElem", 11);
    measure.setPar("endElem", 12);
    NewObjectStatement statement = measure.buildNewObjectStatement();
    // The values are positional text. The four leading zeros are fields left unset here, 7.5 keeps
    // its fraction, and the element ids follow without a decimal point.
    EXPECT_EQ(statement.values(), (std::vector<std::string>{"0", "0", "0", "0", "7.5", "11", "12"}));
    int id = create(measure);
    ASSERT_GT(id, 0);
    std::unique_ptr<CDataset> row = rowOf("v_trackMeasurements", id);
    ASSERT_NE(row, nullptr);
    // The type is checked besides the value: an integer column would turn 7.5 into a whole number,
    // and a real one would change how the ids read.
    EXPECT_EQ(row->find("numElems", parameter::FIND_CRITERIA_NAME)->propType(), parameter::NORVANE_PROP_TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(row->find("numElems", parameter::FIND_CRITERIA_NAME)->asDouble(), 7.5);
    EXPECT_EQ(row->find("startElem", parameter::FIND_CRITERIA_NAME)->propType(),
              parameter::NORVANE_PROP_TYPE_INTEGER);
    EXPECT_EQ(row->find("endElem", parameter::FIND_CRITERIA_NAME)->asInt(), 12);
}

TEST_F(TrackplanViewsDatabaseTest, MicroElementStoresTheLayerAsItsHeight)
{
    MicroElementView micro;
    // The two differ on purpose. With z1 at 5 and layer at 2 the row must show 2 for both, so the
    // height given is dropped in favour of the layer.
    micro.setPar("z1", 5);
    micro.setPar("layer", 2);
    int id = create(micro);
    ASSERT_GT(id, 0);
    std::unique_ptr<CDataset> row = rowOf("v_trackplanMicroElements", id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->find("z1", parameter::FIND_CRITERIA_NAME)->asInt(), 2);
    EXPECT_EQ(row->find("layer", parameter::FIND_CRITERIA_NAME)->asInt(), 2);
}

TEST_F(TrackplanViewsDatabaseTest, RefusedRowWritesNothing)
{
    LayerView layer;
    // Text of 300 characters is what makes the database refuse these rows; a shorter name or
    // symbolID might be stored and the test would lose its point.
    layer.setPar("name", std::string(300, 'x'));
    MicroElementView micro;
    micro.setPar("symbolID", std::string(300, 's'));
    const int seeded = count("SELECT COUNT(*) AS n FROM objects");
    // The casts give both pointers one type, without which the braced list could not be deduced.
    for (CCommonObject* object : {static_cast<CCommonObject*>(&layer), static_cast<CCommonObject*>(&micro)}) {
        // The output of the refusal is captured and dropped, as the exception is what counts.
        capturedOutput([&] { EXPECT_ANY_THROW(create(*object)); });
    }
    // A refused layer or micro element must not leave a row of its own in objects, even if that
    // row was written first.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM objects"), seeded);
}

TEST_F(TrackplanViewsDatabaseTest, KindsAreListedAmongTheElementTables)
{
    struct Listed {
        int type;
        const char* viewName;
    };
    // These numbers are the stored type keys, so renumbering a type breaks the lookup of its view.
    for (const Listed& listed : {Listed{5, "v_trackplanElements"}, Listed{6, "v_trackplanMicroElements"},
                                 Listed{12, "v_trackMeasurements"}, Listed{15, "v_layers"}}) {
        ASSERT_EQ(db.getResult("SELECT viewName FROM elementTables WHERE type = " + std::to_string(listed.type)), 0);
        // The row is taken out and owned here before clearResult, because it is still read
        // afterwards.
        std::unique_ptr<CDataset> row(db.result->getNext());
        db.clearResult();
        // No row means that the type is missing from elementTables; the type is printed since the
        // loop has no trace.
        ASSERT_NE(row, nullptr) << listed.type;
        EXPECT_STREQ(row->find("viewName", parameter::FIND_CRITERIA_NAME)->asChar(), listed.viewName);
    }
}
