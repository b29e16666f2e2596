#ifndef NORVANE_DB_QUERY_CDBTABLEFIELD_H
#define NORVANE_DB_QUERY_CDBTABLEFIELD_H

#include "db/query/CDbField.h"
#include "db/query/CDbTable.h"
#include "db/query/IDbQueryElement.h"

namespace norvane {
namespace database {

// A column qualified by its table; without a table name just the column.
class CDbTableField : public IDbQueryElement {
public:
    CDbTableField();
    CDbTableField(CDbTable table, CDbField field);

    std::string str(db_query_element e) const override;
    bool empty() const override;
    bool namesValid() const override;

    CDbTable table;
    CDbField field;
};

} // namespace database
} // namespace norvane

#endif
