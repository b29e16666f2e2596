/*
 * Fills a lookup from object type to view name, one dataset row at a time. Bad rows are passed
 * over, and the result is 0 either way.
 */
#include "railroad/railroadobjects/catalogues/ElementTablesCatalogue.h"

#include "railroad/railroadobjects/catalogues/TableNameColumn.h"

namespace norvane {
namespace railroadcontrol {

using parameter::FIND_CRITERIA_NAME;
using parameter::IProp;

ElementTablesCatalogue::ElementTablesCatalogue() : RoCatalogue(CATALOGUE_TYPE_ELEMENTTABLES) {}

int ElementTablesCatalogue::readFromDataset(database::CDataset* dataSet)
{
    std::string viewName;
    IProp* type = dataSet != nullptr ? dataSet->find("type", FIND_CRITERIA_NAME) : nullptr;
    // Checked left to right: a repeated type stops here before its name is read.
    if (type == nullptr || get(type->asInt()) != nullptr || !TableNameColumn::read(dataSet, "viewName", viewName)) {
        return 0;
    }
    add(type->asInt(), viewName);
    return 0;
}

} // namespace railroadcontrol
} // namespace norvane
