#ifndef NORVANE_DB_QUERY_CDBQUPDATE_H
#define NORVANE_DB_QUERY_CDBQUPDATE_H

#include <string>
#include <vector>

#include "db/query/CDbAssignment.h"
#include "db/query/CDbQuery.h"
#include "db/query/TDbQueryElementContainer.h"

namespace norvane {
namespace database {

// An update statement: tables, assignments and conditions.
class CDbQUpdate : public CDbQuery {
public:
    CDbQUpdate();

    using CDbQuery::str;
    std::string str() const;
    // The same text: an update is never part of another statement.
    std::string str(db_query_element e) const override;
    // True when nothing would be assigned.
    bool empty() const override;
    // The values of the assignments, then of the conditions: their placeholder order.
    void bindValues(std::vector<std::string>& values) const override;
    bool namesValid() const override;

    TDbQueryElementContainer<CDbAssignment> assignments;
};

} // namespace database
} // namespace norvane

#endif
