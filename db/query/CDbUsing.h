#ifndef NORVANE_DB_QUERY_CDBUSING_H
#define NORVANE_DB_QUERY_CDBUSING_H

#include "db/query/CDbField.h"
#include "db/query/IDbQueryElement.h"

namespace norvane {
namespace database {

// The USING clause of a join. It leaves empty() open, so only a derived
// element that says when it is empty can be made.
class CDbUsing : public IDbQueryElement {
public:
    CDbUsing();
    CDbUsing(CDbField field);

    std::string str(db_query_element e) const override;
    bool namesValid() const override;

    CDbField field;
};

} // namespace database
} // namespace norvane

#endif
