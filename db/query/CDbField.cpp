/*
 * Keeps a column name and an alias as given and renders them unquoted, so namesValid has to be
 * asked before the text is run.
 */
#include "db/query/CDbField.h"

#include "db/query/CDbIdentifier.h"

namespace norvane {
namespace database {

CDbField::CDbField() : name(), alias() {}

CDbField::CDbField(const char* name) : name(name == nullptr ? "" : name), alias() {}

std::string CDbField::str(db_query_element e) const
{
    if (e == SELECT && !alias.empty()) {
        return name + " AS " + alias;
    }
    return name;
}

bool CDbField::empty() const
{
    return name.empty();
}

bool CDbField::namesValid() const
{
    // An empty alias passes, since str leaves it out.
    return CDbIdentifier::isColumn(name) && (alias.empty() || CDbIdentifier::isName(alias));
}

} // namespace database
} // namespace norvane
