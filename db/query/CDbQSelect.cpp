/*
 * Assembles a SELECT from its clauses in a fixed order: select list, tables, joins, conditions.
 * Values are collected in that same order and must follow any change to it.
 */
#include "db/query/CDbQSelect.h"

namespace norvane {
namespace database {

// Each join brings its own JOIN keyword, so this clause has none.
CDbQSelect::CDbQSelect() : CDbQuery("FROM"), fields("", ","), tablefields("", ","), joins("", "") {}

std::string CDbQSelect::str(db_query_element) const
{
    std::string text = "SELECT ";
    text += tablefields.str(SELECT);
    // The comma is needed only when both lists have elements.
    if (!tablefields.empty() && !fields.empty()) {
        text += ", ";
    }
    text += fields.str(SELECT);
    text += " ";
    text += tables.str(UNKNOWN);
    text += joins.str(UNKNOWN);
    text += " ";
    text += conditions.str(UNKNOWN);
    return text;
}

bool CDbQSelect::empty() const
{
    return fields.empty() && tablefields.empty() && joins.empty();
}

void CDbQSelect::bindValues(std::vector<std::string>& values) const
{
    joins.bindValues(values);
    conditions.bindValues(values);
}

bool CDbQSelect::namesValid() const
{
    return fields.namesValid() && tablefields.namesValid() && tables.namesValid() && joins.namesValid() &&
           conditions.namesValid();
}

} // namespace database
} // namespace norvane
