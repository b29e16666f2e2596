/*
 * Renders an equality test between a column and either a bound value or another column. Text and
 * binding depend on the same two flags, so a placeholder appears exactly when a value is supplied.
 * A default-constructed condition is inactive: it gives empty text, binds nothing and counts as
 * valid.
 */
#include "db/query/CDbCondition.h"

#include <utility>

#include "db/query/CDbIdentifier.h"

namespace norvane {
namespace database {

CDbCondition::CDbCondition() : tablefield(), value(), active__(false), valueIsBound__(false) {}

CDbCondition::CDbCondition(CDbTableField tablefield, const char* value)
    : tablefield(std::move(tablefield)), value(value), active__(true), valueIsBound__(true)
{
}

CDbCondition::CDbCondition(CDbTableField left, CDbTableField right)
    : tablefield(std::move(left)), value(right.str(UNKNOWN).c_str()), active__(true), valueIsBound__(false)
{
}

std::string CDbCondition::str(db_query_element) const
{
    if (!active__) {
        return std::string();
    }
    std::string text = tablefield.str(UNKNOWN) + "=";
    if (valueIsBound__) {
        return text + "?";
    }
    return text + value.get();
}

bool CDbCondition::active() const
{
    return active__;
}

void CDbCondition::bindValues(std::vector<std::string>& values) const
{
    // A column comparison such as a=b has no placeholder, so pushing its text would shift the
    // values of later placeholders.
    if (active__ && valueIsBound__) {
        values.push_back(value.get());
    }
}

bool CDbCondition::namesValid() const
{
    if (!active__) {
        return true;
    }
    if (!tablefield.namesValid() || tablefield.field.name == "*") {
        return false;
    }
    // The right-hand column stands in the text, so it must be a plain name too.
    return valueIsBound__ || CDbIdentifier::isQualifiedColumn(value.get());
}

} // namespace database
} // namespace norvane
