/*
 * Collects the table name of each catalogue type and answers lookups by type. readFromDataset()
 * takes one row per call and fills elements, so getView(type) finds a name only after that type's
 * row was read. The exchange and manager hooks do nothing.
 */
#include "railroad/railroadobjects/catalogues/CatalogueOverview.h"

#include "railroad/railroadobjects/catalogues/TableNameColumn.h"

namespace norvane {
namespace railroadcontrol {

CatalogueOverview::CatalogueOverview() : elements(), view__("v_catalogues")
{
    // type() and id() look these two up by name, so the names here and there must stay the same.
    addPar("type", parameter::NORVANE_PAR_TYPE, parameter::NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("id", parameter::NORVANE_PAR_TYPE, parameter::NORVANE_PAR_VISIBILITY_INVISIBLE);
}

CatalogueOverview::~CatalogueOverview() = default;

parameter::container_type_t CatalogueOverview::containerType()
{
    return parameter::CONTAINER_TYPE_CATALOGUE;
}

int CatalogueOverview::readFromDataset(database::CDataset* dataSet)
{
    parameter::IProp* type = dataSet != nullptr ? dataSet->find("type", parameter::FIND_CRITERIA_NAME) : nullptr;
    std::string tableName;
    // A row without "type", or with a name that read() refuses, leaves elements unchanged; the
    // result is 0 either way, so the caller cannot tell.
    if (type != nullptr && TableNameColumn::read(dataSet, "tableName", tableName)) {
        elements[type->asInt()] = tableName;
    }
    return 0;
}

NewObjectStatement CatalogueOverview::buildNewObjectStatement()
{
    return NewObjectStatement();
}

const std::string& CatalogueOverview::getView() const
{
    return view__;
}

std::string CatalogueOverview::getView(int type) const
{
    // find() is used because operator[] would add an empty row for an unlisted type and does not
    // work in a const method.
    std::map<int, std::string>::const_iterator found = elements.find(type);
    return found == elements.end() ? std::string() : found->second;
}

bool CatalogueOverview::managerTask()
{
    return false;
}

bool CatalogueOverview::managerInterpreter()
{
    return false;
}

int CatalogueOverview::ruvoize(Json::Value&, ruvoize_type_t)
{
    return 0;
}

int CatalogueOverview::deruvoize(Json::Value&)
{
    return 0;
}

parameter::IPar* CatalogueOverview::type()
{
    return getPar("type");
}

parameter::IPar* CatalogueOverview::id()
{
    return getPar("id");
}

const char* CatalogueOverview::name()
{
    return "CatalogueOverview";
}

} // namespace railroadcontrol
} // namespace norvane
