#ifndef NORVANE_DB_QUERY_CDBASSIGNMENT_H
#define NORVANE_DB_QUERY_CDBASSIGNMENT_H

#include <string>
#include <vector>

#include "comm/message/TValue.h"
#include "db/query/CDbTableField.h"
#include "db/query/IDbQueryElement.h"

namespace norvane {
namespace database {

// One "column = value" of an update; the value is always bound.
class CDbAssignment : public IDbQueryElement {
public:
    CDbAssignment();

    std::string str(db_query_element e) const override;
    bool empty() const override;
    void bindValues(std::vector<std::string>& values) const override;
    bool namesValid() const override;

    CDbTableField tablefield;
    objecttree::TValue<const char*> value;
};

} // namespace database
} // namespace norvane

#endif
