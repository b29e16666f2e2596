/*
 * Puts the UPDATE, SET and WHERE clauses together, separated by blanks. A clause without elements
 * renders as nothing, so an update without conditions ends in a blank and applies to every row.
 */
#include "db/query/CDbQUpdate.h"

namespace norvane {
namespace database {

CDbQUpdate::CDbQUpdate() : CDbQuery("UPDATE"), assignments("SET", ",") {}

std::string CDbQUpdate::str() const
{
    return tables.str(UNKNOWN) + " " + assignments.str(UNKNOWN) + " " + conditions.str(UNKNOWN);
}

std::string CDbQUpdate::str(db_query_element) const
{
    return str();
}

bool CDbQUpdate::empty() const
{
    return assignments.empty();
}

void CDbQUpdate::bindValues(std::vector<std::string>& values) const
{
    assignments.bindValues(values);
    conditions.bindValues(values);
}

bool CDbQUpdate::namesValid() const
{
    return tables.namesValid() && assignments.namesValid() && conditions.namesValid();
}

} // namespace database
} // namespace norvane
