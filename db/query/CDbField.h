#ifndef NORVANE_DB_QUERY_CDBFIELD_H
#define NORVANE_DB_QUERY_CDBFIELD_H

#include "db/query/IDbQueryElement.h"

namespace norvane {
namespace database {

// A column by name ("*" for all), with an alias that only a select list shows.
class CDbField : public IDbQueryElement {
public:
    CDbField();
    CDbField(const char* name);

    std::string str(db_query_element e) const override;
    bool empty() const override;
    bool namesValid() const override;

    std::string name;
    std::string alias;
};

} // namespace database
} // namespace norvane

#endif
