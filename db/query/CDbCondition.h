#ifndef NORVANE_DB_QUERY_CDBCONDITION_H
#define NORVANE_DB_QUERY_CDBCONDITION_H

#include <string>
#include <vector>

#include "comm/message/TValue.h"
#include "db/query/CDbTableField.h"
#include "db/query/IDbQueryElement.h"

namespace norvane {
namespace database {

// An equality of a column with a bound value, or with another column.
class CDbCondition {
public:
    // Inactive: renders nothing.
    CDbCondition();
    // The column equals a value, which is bound and never part of the text.
    CDbCondition(CDbTableField tablefield, const char* value);
    // The column equals another column.
    CDbCondition(CDbTableField left, CDbTableField right);
    virtual ~CDbCondition() {}

    std::string str(db_query_element e) const;
    bool active() const;
    void bindValues(std::vector<std::string>& values) const;
    bool namesValid() const;

    CDbTableField tablefield;
    objecttree::TValue<const char*> value;

private:
    bool active__;
    bool valueIsBound__;
};

} // namespace database
} // namespace norvane

#endif
