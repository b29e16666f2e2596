#ifndef NORVANE_DB_QUERY_CDBJOIN_H
#define NORVANE_DB_QUERY_CDBJOIN_H

#include <string>
#include <vector>

#include "db/query/CDbCondition.h"
#include "db/query/CDbTable.h"
#include "db/query/IDbQueryElement.h"

namespace norvane {
namespace database {

// A join of one more table, natural or on a condition.
class CDbJoin {
public:
    CDbJoin();
    CDbJoin(CDbTable table, CDbCondition condition);
    CDbJoin(CDbTable table, bool natural);
    virtual ~CDbJoin() {}

    std::string str(db_query_element e) const;
    void bindValues(std::vector<std::string>& values) const;
    bool namesValid() const;

    CDbTable table;
    CDbCondition condition;
    bool natural;
};

} // namespace database
} // namespace norvane

#endif
