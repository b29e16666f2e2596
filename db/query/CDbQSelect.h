#ifndef NORVANE_DB_QUERY_CDBQSELECT_H
#define NORVANE_DB_QUERY_CDBQSELECT_H

#include <string>
#include <vector>

#include "db/query/CDbField.h"
#include "db/query/CDbJoin.h"
#include "db/query/CDbQuery.h"
#include "db/query/CDbTableField.h"
#include "db/query/TDbQueryElementContainer.h"

namespace norvane {
namespace database {

// A select statement: table-qualified fields, plain fields, tables, joins
// and conditions.
class CDbQSelect : public CDbQuery {
public:
    CDbQSelect();

    std::string str(db_query_element e) const override;
    // True when nothing would be selected; tables and conditions do not count.
    bool empty() const override;
    // The values of the joins, then of the conditions: their placeholder order.
    void bindValues(std::vector<std::string>& values) const override;
    bool namesValid() const override;

    TDbQueryElementContainer<CDbField> fields;
    TDbQueryElementContainer<CDbTableField> tablefields;
    TDbQueryElementContainer<CDbJoin> joins;
};

} // namespace database
} // namespace norvane

#endif
