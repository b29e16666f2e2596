#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_TABLENAMECOLUMN_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_CATALOGUES_TABLENAMECOLUMN_H

#include <string>

#include "db/CDataset.h"

namespace norvane {
namespace railroadcontrol {

// A column that names a table or view the database manager reads later.
// Such a name ends up in statement text, so it is taken only when it is a
// plain identifier.
class TableNameColumn {
public:
    // True with the name in `name`; false, with a log line, when the row
    // lacks the column or its text is no plain identifier.
    static bool read(database::CDataset* row, const char* column, std::string& name);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
