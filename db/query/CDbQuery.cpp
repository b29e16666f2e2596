/*
 * Sets up the shared clauses; MySQL reads the "&&" between conditions as AND.
 */
#include "db/query/CDbQuery.h"

namespace norvane {
namespace database {

CDbQuery::CDbQuery(const char* tablesKeyword) : conditions("WHERE", " &&"), tables(tablesKeyword, ",") {}

} // namespace database
} // namespace norvane
