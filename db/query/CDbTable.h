#ifndef NORVANE_DB_QUERY_CDBTABLE_H
#define NORVANE_DB_QUERY_CDBTABLE_H

#include "db/query/IDbQueryElement.h"

namespace norvane {
namespace database {

// A table or view by name.
class CDbTable : public IDbQueryElement {
public:
    CDbTable();
    CDbTable(const char* name);

    std::string str(db_query_element e) const override;
    bool empty() const override;
    bool namesValid() const override;

    std::string name;
};

} // namespace database
} // namespace norvane

#endif
