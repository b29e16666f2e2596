#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_CATALOGUEOVERVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_CATALOGUEOVERVIEW_H

#include <map>
#include <string>

#include "parameter/Parameterisable.h"
#include "railroad/manager/IDatabaseObject.h"

namespace norvane {
namespace railroadcontrol {

// Which database table feeds which catalogue, read from the view
// "v_catalogues". The database manager holds one; it never travels.
class CatalogueOverview : public IDatabaseObject, public parameter::Parameterisable {
public:
    CatalogueOverview();
    ~CatalogueOverview() override;

    parameter::container_type_t containerType() override;
    // One row: columns "type" (the catalogue type) and "tableName". A later
    // row of a type replaces the earlier name. The name goes into
    // statements, so a row whose name is no plain identifier is skipped with
    // a log line.
    int readFromDataset(database::CDataset* dataSet) override;
    NewObjectStatement buildNewObjectStatement() override;
    // The view that lists the catalogues.
    const std::string& getView() const;
    // The table of the catalogue type; the empty text for a type not listed.
    std::string getView(int type) const;
    bool managerTask() override;
    bool managerInterpreter() override;
    int ruvoize(Json::Value& root, ruvoize_type_t type) override;
    int deruvoize(Json::Value& root) override;
    parameter::IPar* type() override;
    parameter::IPar* id() override;
    const char* name() override;

    // Catalogue type -> table name, in ascending type order.
    std::map<int, std::string> elements;

private:
    const std::string view__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
