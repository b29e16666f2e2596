/*
 * Renders one JOIN clause from a table, the natural flag and an optional condition. Text and bound
 * values come from the same condition, so placeholders and values stay in step.
 */
#include "db/query/CDbJoin.h"

#include <utility>

namespace norvane {
namespace database {

CDbJoin::CDbJoin() : table(), condition(), natural(false) {}

CDbJoin::CDbJoin(CDbTable table, CDbCondition condition)
    : table(std::move(table)), condition(std::move(condition)), natural(false)
{
}

CDbJoin::CDbJoin(CDbTable table, bool natural) : table(std::move(table)), condition(), natural(natural) {}

std::string CDbJoin::str(db_query_element) const
{
    std::string text = natural ? "NATURAL " : "";
    text += "JOIN " + table.name;
    // An inactive condition drops the ON as well, as in "NATURAL JOIN u".
    if (condition.active()) {
        text += " ON " + condition.str(ON);
    }
    return text;
}

void CDbJoin::bindValues(std::vector<std::string>& values) const
{
    condition.bindValues(values);
}

bool CDbJoin::namesValid() const
{
    return table.namesValid() && condition.namesValid();
}

} // namespace database
} // namespace norvane
