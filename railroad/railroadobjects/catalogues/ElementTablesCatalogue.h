#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_ELEMENTTABLESCATALOGUE_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_ELEMENTTABLESCATALOGUE_H

#include <string>

#include "railroad/railroadobjects/catalogues/RoCatalogue.h"
#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace railroadcontrol {

// The database view that holds the rows of each object type; one per
// process. Only the database manager uses it, so it never travels.
class ElementTablesCatalogue : public RoCatalogue<int, std::string>, public TSingleton<ElementTablesCatalogue> {
public:
    ElementTablesCatalogue();

    // One row: columns "type" (the object type) and "viewName". The first
    // row of a type stays. The name goes into statements, so a row whose
    // name is no plain identifier is skipped with a log line.
    int readFromDataset(database::CDataset* dataSet) override;
    const char* name() override { return "ElementTablesCatalogue"; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
