/*
 * Renders an assignment as a column and a placeholder, and supplies exactly one value for it, so
 * placeholders and bound values stay paired.
 */
#include "db/query/CDbAssignment.h"

namespace norvane {
namespace database {

CDbAssignment::CDbAssignment() : tablefield(), value() {}

std::string CDbAssignment::str(db_query_element) const
{
    return tablefield.str(UNKNOWN) + "=?";
}

bool CDbAssignment::empty() const
{
    return tablefield.empty();
}

void CDbAssignment::bindValues(std::vector<std::string>& values) const
{
    values.push_back(value.get());
}

bool CDbAssignment::namesValid() const
{
    // A star can't be assigned to.
    return tablefield.namesValid() && tablefield.field.name != "*";
}

} // namespace database
} // namespace norvane
