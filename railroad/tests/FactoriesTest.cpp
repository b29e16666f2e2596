/*
 * Checks the two factories that turn a type number into an object. The object factory builds a new
 * view on each call, and the caller owns it; the catalogue factory hands out the one catalogue the
 * process keeps for a type, which the caller must not delete. Both are templates over the
 * interface they return, so the typed tests run once for each of the five interfaces. The last
 * test covers the path from a database row, where the type is checked before it is cut down to a
 * byte.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "railroad/railroadobjects/TRailroadCatalogueFactory.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"
#include "railroad/tests/TestRows.h"
#include "testsupport/CapturedOutput.h"

using namespace norvane::railroadcontrol;
using norvane::TRailroadCatalogueFactory;
using norvane::TRailroadObjectFactory;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// Whether an object is exactly of the class the factory table names.
typedef std::function<bool(IManagerObject*)> class_check_t;

// Builds a check for one view class. It also accepts classes derived from V, and a null object
// gives false.
template <typename V>
class_check_t is()
{
    return [](IManagerObject* object) { return dynamic_cast<V*>(object) != nullptr; };
}

// The expected mapping, and at the same time the list of known types: the test below requires
// every number missing here to be refused. A type added to the object factory therefore needs a
// row here as well. The map is built on the first call and then shared.
const std::map<int, class_check_t>& viewClasses()
{
    static const std::map<int, class_check_t> classes = {
        {OBJECT_TYPE_TURNOUT, is<TurnoutView>()},
        {OBJECT_TYPE_LOCOMOTIVE, is<LocomotiveView>()},
        {OBJECT_TYPE_SIGNAL, is<SignalView>()},
        {OBJECT_TYPE_ACCESSORY, is<AccessoryView>()},
        {OBJECT_TYPE_TRACKPLANELEMENT, is<ElementView>()},
        {OBJECT_TYPE_TRACKPLANMICROELEMENT, is<MicroElementView>()},
        {OBJECT_TYPE_POWERSUPPLY, is<PowerSupplyView>()},
        {OBJECT_TYPE_BLOCK, is<BlockView>()},
        {OBJECT_TYPE_WAGGON, is<WaggonView>()},
        {OBJECT_TYPE_TRAIN, is<TrainView>()},
        {OBJECT_TYPE_MEASURE, is<MeasureView>()},
        {OBJECT_TYPE_LAYER, is<LayerView>()},
        {OBJECT_TYPE_SENSOR, is<SensorSwitchView>()},
        {OBJECT_TYPE_PLUG, is<trackplan::PlugView>()},
        {OBJECT_TYPE_SETTINGS, is<SettingsView>()},
        {OBJECT_TYPE_CALIBRATION, is<CalibrationView>()},
    };
    return classes;
}

// Starts from the common manager interface and asks for each of the five others, whichever one the
// factory returned.
bool reachesEveryFacet(IManagerObject* object)
{
    return dynamic_cast<IWebObject*>(object) != nullptr && dynamic_cast<ITrackplanObject*>(object) != nullptr &&
           dynamic_cast<IDatabaseObject*>(object) != nullptr && dynamic_cast<IBaseObject*>(object) != nullptr &&
           dynamic_cast<ITrainObject*>(object) != nullptr;
}

// Reads the "value" entry of a parameter. The parameter must exist, as neither step is checked for
// null.
int intValue(IManagerObject* object, const char* name)
{
    return object->getPar(name)->getP("value")->asInt();
}

template <typename T>
class FactoriesTest : public ::testing::Test {};

// The list holds pointer types, so TypeParam is itself a pointer and can be set to nullptr and
// returned by the factory as it is.
typedef ::testing::Types<IWebObject*, ITrackplanObject*, IDatabaseObject*, IBaseObject*, ITrainObject*> Facets;
TYPED_TEST_SUITE(FactoriesTest, Facets);

} // namespace

TYPED_TEST(FactoriesTest, ObjectFactoryBuildsTheViewOfEveryObjectTypeAndNothingElse)
{
    TRailroadObjectFactory<TypeParam>* factory = TRailroadObjectFactory<TypeParam>::getInstance();
    // There is one instance for each interface type, and repeated calls return the same one.
    EXPECT_EQ(factory, TRailroadObjectFactory<TypeParam>::getInstance());
    // Goes through every value a uint8_t can take, so no number can build a view unnoticed.
    for (int type = 0; type <= 255; ++type) {
        SCOPED_TRACE(type);
        TypeParam made = nullptr;
        std::string log = capturedOutput([&] { made = factory->getObject(static_cast<uint8_t>(type)); });
        // Takes ownership at once, so the view is freed even when an assertion leaves the test
        // early. For an unknown type it simply holds null.
        std::unique_ptr<IManagerObject> object(made);
        auto row = viewClasses().find(type);
        if (row == viewClasses().end()) {
            EXPECT_EQ(made, nullptr);
            EXPECT_TRUE(contains(log, "Objecttype not known!")) << log;
            // The line break after the number belongs to the check: without it, a log naming 255
            // would also satisfy the search for 25.
            EXPECT_TRUE(contains(log, "(): " + std::to_string(type) + "\n")) << log;
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(row->second(object.get()));
        EXPECT_TRUE(reachesEveryFacet(object.get()));
        EXPECT_EQ(intValue(object.get(), "type"), type);
        EXPECT_EQ(intValue(object.get(), "id"), 0);
        EXPECT_EQ(object->containerType(), norvane::parameter::CONTAINER_TYPE_SINGLE);
        // The creation message must appear for a calibration and for no other type, so both
        // directions are compared.
        EXPECT_EQ(contains(log, "calibration created"), type == OBJECT_TYPE_CALIBRATION) << log;
        EXPECT_FALSE(contains(log, "not known")) << log;
    }
    std::unique_ptr<IManagerObject> first(factory->getObject(OBJECT_TYPE_TURNOUT));
    std::unique_ptr<IManagerObject> second(factory->getObject(OBJECT_TYPE_TURNOUT));
    // Both objects are alive at the same moment, so different addresses prove that views are not
    // shared.
    EXPECT_NE(first.get(), second.get());
}

TYPED_TEST(FactoriesTest, CatalogueFactoryGivesTheProcessCatalogueOfEachType)
{
    // Pairs each catalogue type with the instance its class hands out itself. The factory must
    // return that very object and not an equal one.
    struct Row {
        int type;
        IManagerObject* catalogue;
    } rows[] = {
        {CATALOGUE_TYPE_TURNOUTTYPES, TurnoutCatalogue::getInstance()},
        {CATALOGUE_TYPE_SIGNALTYPES, SignalCatalogue::getInstance()},
        {CATALOGUE_TYPE_ACCESSORYTYPES, AccessoryCatalogue::getInstance()},
        {CATALOGUE_TYPE_TRACKPLANELEMENTTYPES, TrackElementCatalogue::getInstance()},
        {CATALOGUE_TYPE_ELEMENTTABLES, ElementTablesCatalogue::getInstance()},
        {CATALOGUE_TYPE_SETTINGS, SettingsCatalogue::getInstance()},
    };
    TRailroadCatalogueFactory<TypeParam>* factory = TRailroadCatalogueFactory<TypeParam>::getInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // Kept as a plain pointer, in contrast to the views above: the catalogue belongs to the
        // process and is used again by later rows and tests.
        TypeParam catalogue = factory->getObject(static_cast<uint8_t>(row.type));
        EXPECT_EQ(dynamic_cast<IManagerObject*>(catalogue), row.catalogue);
        EXPECT_EQ(catalogue, factory->getObject(static_cast<uint8_t>(row.type)));
        // Every facet's factory gives the same catalogue.
        EXPECT_EQ(dynamic_cast<IManagerObject*>(TRailroadCatalogueFactory<IWebObject*>::getInstance()->getObject(
                      static_cast<uint8_t>(row.type))),
                  row.catalogue);
        EXPECT_EQ(intValue(catalogue, "type"), row.type);
        EXPECT_EQ(catalogue->containerType(), norvane::parameter::CONTAINER_TYPE_CATALOGUE);
    }
    // Numbers without a catalogue: the result is null, and the log names the refused number.
    for (int type : {0, 7, 8, 200}) {
        TypeParam catalogue = nullptr;
        std::string log = capturedOutput([&] { catalogue = factory->getObject(static_cast<uint8_t>(type)); });
        EXPECT_EQ(catalogue, nullptr);
        EXPECT_TRUE(contains(log, "Cataloguetype not known!")) << log;
        EXPECT_TRUE(contains(log, "(): " + std::to_string(type) + "\n")) << log;
    }
}

TEST(ObjectFactoryRowTest, ARowIsBuiltByItsTypeOnlyWhenTheTypeIsAByte)
{
    using namespace norvane::railroadcontrol::testrows;
    // Cut down to a byte, 257 and -255 would both become 1 and 256 would become 0, so such rows
    // could build an object of a wrong type. They are refused before the conversion. 255 does fit
    // a byte, gets through to the normal lookup and fails there with that lookup's own message.
    struct Case {
        std::unique_ptr<norvane::database::CDataset> row;
        // The type the built object must report, or -1 where no object may come out.
        int built;
        const char* log;
    } cases[] = {
        {row({integer("id", 4), integer("type", OBJECT_TYPE_TURNOUT)}), OBJECT_TYPE_TURNOUT, ""},
        {row({integer("type", OBJECT_TYPE_CALIBRATION)}), OBJECT_TYPE_CALIBRATION, "calibration created"},
        {row({integer("type", 257)}), -1, "row of object type 257 skipped: no such type"},
        {row({integer("type", 256)}), -1, "row of object type 256 skipped: no such type"},
        {row({integer("type", -255)}), -1, "row of object type -255 skipped: no such type"},
        {row({integer("type", 255)}), -1, "Objecttype not known!"},
        {row({integer("id", 4)}), -1, "row without object type skipped"},
    };
    TRailroadObjectFactory<IDatabaseObject*>* factory = TRailroadObjectFactory<IDatabaseObject*>::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.built);
        IDatabaseObject* made = nullptr;
        std::string log = capturedOutput([&] { made = factory->getObjectOfRow(c.row.get()); });
        // Frees the object at the end of each round; for the refused rows it holds null.
        std::unique_ptr<IDatabaseObject> object(made);
        EXPECT_TRUE(contains(log, c.log)) << log;
        if (c.built < 0) {
            EXPECT_EQ(made, nullptr);
        } else {
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(intValue(made, "type"), c.built);
        }
    }
    // A null row is answered with null, just like a row that cannot be used.
    EXPECT_EQ(factory->getObjectOfRow(nullptr), nullptr);
}
