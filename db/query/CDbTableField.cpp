/*
 * Renders a column with its table in front, such as "t.id", and leaves the alias to the field,
 * which adds it for SELECT only.
 */
#include "db/query/CDbTableField.h"

#include <utility>

namespace norvane {
namespace database {

CDbTableField::CDbTableField() : table(), field() {}

CDbTableField::CDbTableField(CDbTable table, CDbField field) : table(std::move(table)), field(std::move(field)) {}

std::string CDbTableField::str(db_query_element e) const
{
    std::string text;
    if (!table.name.empty()) {
        text = table.name + ".";
    }
    return text + field.str(e);
}

bool CDbTableField::empty() const
{
    return field.empty();
}

bool CDbTableField::namesValid() const
{
    // A missing table is accepted here, though CDbTable itself refuses an empty name.
    return (table.empty() || table.namesValid()) && field.namesValid();
}

} // namespace database
} // namespace norvane
