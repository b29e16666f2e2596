// The start-up read: the catalogue overview, every catalogue, and every
// stored object, built from "v_elements" and filled from the view of its type.
#include <memory>
#include <set>
#include <unordered_set>

#include "db/query/CDbQSelect.h"
#include "railroad/manager/database/DatabaseManager.h"
#include "railroad/railroadobjects/catalogues/IRefillable.h"
#include "tools/Delay.h"

namespace norvane {
namespace railroadcontrol {

using database::CDataset;
using database::CDatasetContainer;
using database::CDbCondition;
using database::CDbField;
using database::CDbQSelect;
using database::CDbTable;
using database::CDbTableField;
using tools::Delay;
using tools::LOG_LEVEL_BASIC;

namespace {

// Attempts of one read that fails, with a pause between two.
const int FILL_OBJECT_ATTEMPTS = 31;
// Counts the tries, not the pauses: with READ_RETRY_PAUSE_MS at 100, 101 tries hold 100 pauses,
// about 10 seconds for one view, and the 31 tries above hold 30, about 3 seconds.
const int FILL_OBJECTS_ATTEMPTS = 101;

CDbQSelect everyRowOf(const std::string& view)
{
    CDbQSelect select;
    select.fields.add(CDbField("*"));
    select.tables.add(CDbTable(view.c_str()));
    return select;
}

// An integer column of a row; false when the row has none.
bool integerOf(CDataset* row, const char* column, long& value)
{
    parameter::IProp* property = row->find(column, parameter::FIND_CRITERIA_NAME);
    if (property == nullptr || property->propType() != parameter::NORVANE_PROP_TYPE_INTEGER) {
        return false;
    }
    value = property->asInt();
    return true;
}

// A type that the factories can be asked for: they take a byte.
bool isByte(long type)
{
    // Without this check the cast to uint8_t would wrap: type 256 would become 0 and the factory
    // would be asked for the wrong type.
    return type >= 0 && type <= 255;
}

} // namespace

void DatabaseManager::readDbInitial__()
{
    // The order is fixed: the overview names each catalogue's type and view, and one of those
    // catalogues holds the view of each object type, which filling the elements needs.
    getCatalogueOverview__();
    getCatalogues__();
    getElements__(elementView__.c_str());
}

void DatabaseManager::getCatalogueOverview__()
{
    // The view is passed in because the element tables are not loaded yet; with an empty one
    // rowsOf__ would look there and throw.
    fillObject__(catalogueOverview__.get(), catalogueOverview__->getView());
}

void DatabaseManager::getCatalogues__()
{
    // A read repeated after a failed one starts from empty catalogues; they
    // are the process's, so they leave the container but are not freed.
    TRuvoObjectContainer<IDatabaseObject*>* catalogues = objectstorage.catalogues;
    while (!catalogues->elements.empty()) {
        catalogues->remove(catalogues->elements.front());
    }
    for (const std::pair<const int, std::string>& entry : catalogueOverview__->elements) {
        IDatabaseObject* catalogue =
            isByte(entry.first) ? objectstorage.catalogueFactory->getObject(static_cast<uint8_t>(entry.first)) : nullptr;
        if (catalogue == nullptr) {
            LOGGER("could not create catalogue", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            throw std::string("could not create catalogue");
        }
        IRefillable* refillable = dynamic_cast<IRefillable*>(catalogue);
        // The catalogue object outlives a failed read, so entries it took in then are cleared
        // before it is filled again.
        if (refillable != nullptr) {
            refillable->clear();
        }
        // A catalogue's id is its type, which is why elementTables__ searches with the same
        // constant twice.
        catalogue->id()->getP("value")->set(entry.first);
        catalogues->add(catalogue);
        fillObject__(catalogue, entry.second);
    }
}

void DatabaseManager::getElements__(const char* view)
{
    // The objects are made in two steps: the rows here give only id and type, then fillObjects__
    // reads the values from the view of each type. The first result is released before that, since
    // both use database__->result.
    database__->getResult(everyRowOf(view));
    if (database__->result != nullptr) {
        buildObjects__(database__->result, objectstorage.objects);
    }
    database__->clearResult();
    fillObjects__(objectstorage.objects);
    LOGGER("end", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
}

int DatabaseManager::buildObjects__(CDatasetContainer* rows, TRuvoObjectContainer<IDatabaseObject*>* objects)
{
    // Ids are unique across types here: with id 7 held, a further row with id 7 is skipped
    // whatever its type. The set starts with the objects of an earlier failed read and grows with
    // each one built, so repeated rows are caught as well.
    std::unordered_set<long> held;
    for (IDatabaseObject* object : objects->elements) {
        held.insert(idOf__(object));
    }
    int built = 0;
    while (CDataset* taken = rows->getNext()) {
        std::unique_ptr<CDataset> row(taken);
        long id = 0;
        long type = 0;
        if (!integerOf(row.get(), "id", id) || !integerOf(row.get(), "type", type)) {
            continue;
        }
        if (held.count(id) != 0) {
            LOGGER("Object already exists!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            continue;
        }
        IDatabaseObject* object =
            isByte(type) ? objectstorage.objectFactory->getObject(static_cast<uint8_t>(type)) : nullptr;
        if (object == nullptr) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                   "Object could not be created because of missing factory product! Type: %ld", type);
            continue;
        }
        object->id()->getP("value")->set(static_cast<int>(id));
        objects->add(object);
        held.insert(id);
        ++built;
    }
    LOGGER("..end!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    return built;
}

int DatabaseManager::fillObjects__(TRuvoObjectContainer<IDatabaseObject*>* objects)
{
    ElementTablesCatalogue* catalogue = elementTables__();
    if (catalogue == nullptr) {
        return 0;
    }
    int result = 0;
    std::set<int> handled;
    // The walk is over a copy: settings objects may act on the store.
    std::deque<IDatabaseObject*> walk = objects->elements;
    for (IDatabaseObject* first : walk) {
        int type = typeOf_(first);
        // The first object of a type fills all objects of that type with one select, and later
        // ones are passed over: 300 objects of 4 types cost 4 selects, not 300.
        if (!handled.insert(type).second) {
            continue;
        }
        std::string view = viewOf__(catalogue, type);
        if (view.empty()) {
            LOGGER("No view found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            result = -1;
            continue;
        }
        int attempt = 1;
        while (database__->getResult(everyRowOf(view)) != 0) {
            if (attempt++ == FILL_OBJECTS_ATTEMPTS) {
                LOGGER("error", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
                throw std::string("Error getting result");
            }
            Delay::getInstance()->ms(READ_RETRY_PAUSE_MS);
        }
        while (CDataset* taken = database__->result->getNext()) {
            std::unique_ptr<CDataset> row(taken);
            long id = 0;
            // A row without an integer id, or for an object that is not in the store with this
            // type, is skipped and only turns the result to -1.
            IDatabaseObject* object = integerOf(row.get(), "id", id) ? objects->findObject(id, type) : nullptr;
            if (object == nullptr) {
                result = -1;
                continue;
            }
            object->readFromDataset(row.get());
            // updateDb__ writes whatever is undeployed, and the values just read are in the
            // database already.
            object->deployChange();
            if (type == OBJECT_TYPE_SETTINGS) {
                object->managerInterpreter();
            }
        }
        database__->clearResult();
    }
    return result;
}

bool DatabaseManager::rowsOf__(IDatabaseObject* obj, std::string view, CDbQSelect& select)
{
    // With no view given, the type's own one is looked up. A missing catalogue or entry throws,
    // while an entry that is there but empty makes the method return false.
    if (view.empty()) {
        ElementTablesCatalogue* catalogue = elementTables__();
        if (catalogue == nullptr) {
            LOGGER("Error in dynamic cast", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            throw std::string("Error in dynamic cast");
        }
        std::string* found = catalogue->get(typeOf_(obj));
        if (found == nullptr) {
            LOGGER("No view found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            throw std::string("No view found");
        }
        view = *found;
    }
    if (view.empty()) {
        return false;
    }
    select = everyRowOf(view);
    // A single object reads just the row with its id; another container type takes in the whole
    // view.
    if (obj->containerType() == parameter::CONTAINER_TYPE_SINGLE) {
        select.conditions.add(CDbCondition(CDbTableField(CDbTable(view.c_str()), CDbField("id")),
                                           std::to_string(idOf__(obj)).c_str()));
    }
    return true;
}

int DatabaseManager::fillObject__(IDatabaseObject* obj, std::string view)
{
    CDbQSelect select;
    if (!rowsOf__(obj, view, select)) {
        return -1;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            database__->getResult(select);
            break;
        } catch (const std::string&) {
            if (attempt == FILL_OBJECT_ATTEMPTS) {
                LOGGER("Error getting result", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
                throw;
            }
            Delay::getInstance()->ms(READ_RETRY_PAUSE_MS);
        }
    }
    // Each row goes into the same object. Without any row the result is still 0: it says that the
    // query ran, not that something was found.
    while (CDataset* taken = database__->result->getNext()) {
        std::unique_ptr<CDataset> row(taken);
        obj->readFromDataset(row.get());
    }
    obj->deployChange();
    database__->clearResult();
    return 0;
}

ElementTablesCatalogue* DatabaseManager::elementTables__()
{
    return dynamic_cast<ElementTablesCatalogue*>(
        objectstorage.catalogues->findObject(CATALOGUE_TYPE_ELEMENTTABLES, CATALOGUE_TYPE_ELEMENTTABLES));
}

std::string DatabaseManager::viewOf__(ElementTablesCatalogue* catalogue, int type)
{
    // A type without an entry and one with an empty view look the same to the caller, whereas
    // rowsOf__ throws for the first. The catalogue must not be null.
    std::string* view = catalogue->get(type);
    return view != nullptr ? *view : std::string();
}

} // namespace railroadcontrol
} // namespace norvane
