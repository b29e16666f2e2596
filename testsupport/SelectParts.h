#ifndef NORVANE_TESTSUPPORT_SELECTPARTS_H
#define NORVANE_TESTSUPPORT_SELECTPARTS_H

#include "db/query/CDbQSelect.h"

namespace norvane {
namespace testsupport {

// The column `field` of `table`.
inline database::CDbTableField tableField(const char* table, const char* field)
{
    return database::CDbTableField(database::CDbTable(table), database::CDbField(field));
}

// SELECT * FROM `table`.
inline database::CDbQSelect allOf(const char* table)
{
    database::CDbQSelect select;
    select.fields.add(database::CDbField("*"));
    select.tables.add(database::CDbTable(table));
    return select;
}

} // namespace testsupport
} // namespace norvane

#endif
