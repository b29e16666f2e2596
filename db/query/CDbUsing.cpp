/*
 * Renders a USING clause around one column name.
 */
#include "db/query/CDbUsing.h"

#include <utility>

namespace norvane {
namespace database {

CDbUsing::CDbUsing() : field() {}

CDbUsing::CDbUsing(CDbField field) : field(std::move(field)) {}

std::string CDbUsing::str(db_query_element) const
{
    return "USING (" + field.str(UNKNOWN) + ")";
}

bool CDbUsing::namesValid() const
{
    // A field may be "*" in a select list, but USING needs a named column.
    return field.namesValid() && field.name != "*";
}

} // namespace database
} // namespace norvane
