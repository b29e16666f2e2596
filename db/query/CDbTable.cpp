/*
 * Keeps a table name and renders it unquoted and unchecked; namesValid tells whether it may stand
 * in a statement.
 */
#include "db/query/CDbTable.h"

#include "db/query/CDbIdentifier.h"

namespace norvane {
namespace database {

CDbTable::CDbTable() : name() {}

// Null becomes an empty name, which namesValid refuses.
CDbTable::CDbTable(const char* name) : name(name == nullptr ? "" : name) {}

std::string CDbTable::str(db_query_element) const
{
    return name;
}

bool CDbTable::empty() const
{
    return name.empty();
}

bool CDbTable::namesValid() const
{
    return CDbIdentifier::isName(name);
}

} // namespace database
} // namespace norvane
