/*
 * Follows catalogues from database rows into one store and, as set commands, into a second one.
 * The overview is read first because it tells which table fills which catalogue; loadCatalogues
 * then creates, registers, fills and deploys them in that order. The tests compare the outcome
 * with expected lists, with the text of the received copies and with the standard track element
 * lines. The last test leaves the catalogues aside and checks how the object factory treats a row
 * whose type does not fit into a byte.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/TRuvoObjectStorage.h"
#include "railroad/railroadobjects/TRailroadObjectFactory.h"
#include "railroad/railroadobjects/catalogues/CatalogueOverview.h"
#include "railroad/tests/LocalCatalogues.h"
#include "railroad/tests/ViewDatabaseTest.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ParsedJson.h"
#include "testsupport/SelectParts.h"
#include "trackplan/tests/support/StandardElementTypes.h"

using namespace norvane::railroadcontrol;
using norvane::TRailroadObjectFactory;
using norvane::database::CDataset;
using norvane::parameter::CONTAINER_TYPE_CATALOGUE;
using norvane::railroadcontrol::testviews::LocalCatalogues;
using norvane::testsupport::allOf;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::parsedJson;

namespace {

typedef TRuvoObjectStorage<IDatabaseObject*> DatabaseStore;
typedef TRuvoObjectStorage<IWebObject*> WebStore;

class CatalogueDatabaseTest : public testviews::ViewDatabaseTest {
protected:
    CatalogueDatabaseTest()
        : store(TRailroadObjectFactory<IDatabaseObject*>::getInstance(), &catalogues), overview()
    {
    }

    // Every row of a table or view, in the order the server gives them.
    std::vector<std::unique_ptr<CDataset>> rowsOf(const std::string& table)
    {
        // The rows are moved into owned memory and the result is cleared before returning, so a
        // caller can start the next query while still walking through them.
        std::vector<std::unique_ptr<CDataset>> rows;
        EXPECT_EQ(db.getResult(allOf(table.c_str())), 0);
        // A null pointer marks the end of the result; until then each row passes into the
        // ownership of the vector.
        while (CDataset* row = db.result->getNext()) {
            rows.emplace_back(row);
        }
        db.clearResult();
        return rows;
    }

    // Reads the overview and every catalogue it lists into the store, as the
    // database manager does at start.
    void loadCatalogues()
    {
        for (const std::unique_ptr<CDataset>& row : rowsOf(overview.getView())) {
            // Each row adds to the same overview, whose elements map a catalogue type to its table
            // name.
            overview.readFromDataset(row.get());
        }
        for (const auto& listed : overview.elements) {
            IDatabaseObject* catalogue = store.catalogueFactory->getObject(static_cast<uint8_t>(listed.first));
            // A fatal assertion returns from this helper alone; the calling test goes on with what
            // was loaded so far.
            ASSERT_NE(catalogue, nullptr) << listed.first;
            // The catalogue type doubles as its object id and is set before the store takes the
            // catalogue in; lookups later pass the same number twice, as in findObject(type,
            // type).
            catalogue->id()->getP("value")->set(listed.first);
            store.catalogues->add(catalogue);
            for (const std::unique_ptr<CDataset>& row : rowsOf(listed.second)) {
                catalogue->readFromDataset(row.get());
            }
            // Deploying comes after the last row, so that the loaded content does not count as a
            // pending change.
            catalogue->deployChange();
        }
    }

    // Gives the full content as text, which lets catalogues from stores with different interface
    // types be compared through their common base.
    static std::string written(IManagerObject* catalogue)
    {
        Json::Value root;
        catalogue->ruvoize(root, RUVOIZE_FULL);
        return Json::FastWriter().write(root);
    }

    // Declared before the store, which receives its address in the constructor. Members are
    // destroyed in reverse order, so the catalogues also outlive the store.
    LocalCatalogues<IDatabaseObject*> catalogues;
    DatabaseStore store;
    CatalogueOverview overview;
};

} // namespace

TEST_F(CatalogueDatabaseTest, RowsFillTheCataloguesWhichTravelToAnotherStoreAsSetCommands)
{
    // Listed names end up in queries through rowsOf, so a row with more than a plain name must be
    // logged and left out. Type 9 is therefore absent from the expected map.
    ASSERT_EQ(database_.execute("INSERT INTO catalogues (type, tableName) VALUES (9, 'elementTables; DROP TABLE objects')"), 0)
        << database_.error();
    std::string log = capturedOutput([&] { loadCatalogues(); });
    EXPECT_TRUE(contains(log, "is no plain table name")) << log;
    const std::map<int, std::string> tables = {{1, "turnoutStates"}, {2, "signalStates"}, {3, "accessoryStates"},
                                               {4, "trackplanElementTypes"}, {5, "elementTables"}, {6, "settingChoices"}};
    EXPECT_EQ(overview.elements, tables);
    EXPECT_EQ(store.catalogues->size(), 6);

    Json::Value states;
    catalogues.turnouts.view(states, 3, norvane::parameter::VIEW_TYPE_FULL);
    EXPECT_EQ(states, parsedJson("[1, 2, 3]"));
    Json::Value aspects;
    catalogues.signals.view(aspects, 4, norvane::parameter::VIEW_TYPE_FULL);
    EXPECT_EQ(aspects, parsedJson("[13, 14]"));
    Json::Value accessory;
    catalogues.accessories.view(accessory, 12, norvane::parameter::VIEW_TYPE_FULL);
    EXPECT_EQ(accessory, parsedJson("[0, 1]"));
    ASSERT_NE(catalogues.elementTables.get(OBJECT_TYPE_TURNOUT), nullptr);
    EXPECT_EQ(*catalogues.elementTables.get(OBJECT_TYPE_TURNOUT), "v_turnouts");
    // Holds because loadCatalogues deployed the catalogue after filling it.
    EXPECT_FALSE(catalogues.turnouts.undeployed());

    // The web manager asks for the catalogues 1 to 4 and 6.
    LocalCatalogues<IWebObject*> received;
    WebStore web(TRailroadObjectFactory<IWebObject*>::getInstance(), &received);
    for (int type : {1, 2, 3, 4, 6}) {
        SCOPED_TRACE(type);
        std::deque<ICommand*> sets = store.buildCommands(static_cast<uint8_t>(type), CONTAINER_TYPE_CATALOGUE);
        ASSERT_EQ(sets.size(), 1u);
        WebStore::change_container_t changes = web.updateModel(sets.front());
        // The web store has not seen this type before, so the command must count as one new object
        // and not as a change.
        EXPECT_EQ(changes[WebStore::CHANGE_CONTAINER_TYPE_NEW].size(), 1u);
        // The caller owns the built commands and frees this one after updateModel has used it.
        delete sets.front();
        IManagerObject* sent = catalogues.getObject(static_cast<uint8_t>(type));
        IManagerObject* arrived = received.getObject(static_cast<uint8_t>(type));
        // The store must have filled the very object that received provides, not a separate copy.
        EXPECT_EQ(web.catalogues->findObject(type, type), arrived);
        EXPECT_EQ(written(arrived), written(sent));
        // Two empty catalogues would also compare equal, so the text must contain an elements
        // member.
        EXPECT_NE(written(arrived).find("\"elements\""), std::string::npos) << written(arrived);
    }
    EXPECT_EQ(web.catalogues->size(), 5);
}

TEST_F(CatalogueDatabaseTest, SeedGeometriesAreThoseOfTheStandardElementTypes)
{
    loadCatalogues();
    using norvane::railroadcontrol::trackplan::ConnectionLine;
    using norvane::railroadcontrol::trackplan::testsupport::StandardLine;
    using norvane::railroadcontrol::trackplan::testsupport::standardElementLines;
    // Grouping by type keeps the lines in their listed order, which matters because they are
    // compared index by index below.
    std::map<int, std::vector<const StandardLine*>> standard;
    for (const StandardLine& line : standardElementLines()) {
        standard[line.type].push_back(&line);
    }
    // Equal counts together with a successful lookup of every standard type rule out both missing
    // and surplus entries.
    EXPECT_EQ(catalogues.trackElements.size(), standard.size());
    for (const auto& type : standard) {
        SCOPED_TRACE(type.first);
        GeoModelView* entry = catalogues.trackElements.get(type.first);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->viewObjectModel(), nullptr);
        std::vector<ConnectionLine*> lines = entry->viewObjectModel()->connectionLines();
        // Must be fatal, since the loop uses the same index for both lists.
        ASSERT_EQ(lines.size(), type.second.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i]->start.position == type.second[i]->p1) << i;
            EXPECT_TRUE(lines[i]->end.position == type.second[i]->p2) << i;
            EXPECT_EQ(lines[i]->state.asInt(), type.second[i]->state) << i;
        }
    }
}

TEST_F(CatalogueDatabaseTest, ElementRowsOfATypeAboveAByteBuildNothing)
{
    // Cut down to a byte, 257 becomes 1, the type of the second row. Without a range check the
    // first row would be built as an object of type 1.
    ASSERT_EQ(database_.execute("INSERT INTO objects (type) VALUES (257), (1)"), 0) << database_.error();
    int skipped = 0;
    int turnouts = 0;
    std::string log = capturedOutput([&] {
        for (const std::unique_ptr<CDataset>& row : rowsOf("v_elements")) {
            // The type is taken from the row as a full int, independent of the factory, so it can
            // be held against the type of the built object.
            int type = row->find("type", norvane::parameter::FIND_CRITERIA_NAME)->asInt();
            std::unique_ptr<IDatabaseObject> object(
                TRailroadObjectFactory<IDatabaseObject*>::getInstance()->getObjectOfRow(row.get()));
            // The factory answers null for a type it cannot build, and the loop carries on with
            // the remaining rows.
            if (object == nullptr) {
                EXPECT_EQ(type, 257);
                ++skipped;
                continue;
            }
            EXPECT_EQ(object->type()->getP("value")->asInt(), type);
            turnouts += type == OBJECT_TYPE_TURNOUT ? 1 : 0;
        }
    });
    EXPECT_EQ(skipped, 1);
    // The valid row next to the skipped one still has to yield its object.
    EXPECT_EQ(turnouts, 1);
    EXPECT_TRUE(contains(log, "row of object type 257 skipped: no such type")) << log;
}
