#ifndef NORVANE_DB_QUERY_CDBQUERY_H
#define NORVANE_DB_QUERY_CDBQUERY_H

#include "db/query/CDbCondition.h"
#include "db/query/CDbTable.h"
#include "db/query/IDbQueryElement.h"
#include "db/query/TDbQueryElementContainer.h"

namespace norvane {
namespace database {

// What every statement has: its tables and its WHERE conditions.
class CDbQuery : public IDbQueryElement {
public:
    TDbQueryElementContainer<CDbCondition> conditions;
    TDbQueryElementContainer<CDbTable> tables;

protected:
    // tablesKeyword introduces the table list ("FROM", "UPDATE").
    explicit CDbQuery(const char* tablesKeyword);
};

} // namespace database
} // namespace norvane

#endif
