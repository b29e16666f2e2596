#ifndef NORVANE_DB_QUERY_CDBIDENTIFIER_H
#define NORVANE_DB_QUERY_CDBIDENTIFIER_H

#include <string>

namespace norvane {
namespace database {

// Names that may stand unquoted in a statement: letters, digits and
// underscores only. Anything else is refused rather than quoted, so a
// statement's text is exactly the names it was built from.
class CDbIdentifier {
public:
    // A table, column or alias name.
    static bool isName(const std::string& text);
    // A column name or "*" for all columns.
    static bool isColumn(const std::string& text);
    // A column name, optionally preceded by a table name and a dot.
    static bool isQualifiedColumn(const std::string& text);
};

} // namespace database
} // namespace norvane

#endif
