/*
 * Fetches a column's text from a row and passes it on only when it is a plain identifier. The
 * output is written last, so `name` keeps its old value on every failure.
 */
#include "railroad/railroadobjects/catalogues/TableNameColumn.h"

#include "db/query/CDbIdentifier.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

bool TableNameColumn::read(database::CDataset* row, const char* column, std::string& name)
{
    parameter::IProp* value = row != nullptr ? row->find(column, parameter::FIND_CRITERIA_NAME) : nullptr;
    if (value == nullptr) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "row without column \"%s\" skipped", column);
        return false;
    }
    // Building a std::string from a null pointer is undefined, hence the replacement by an empty
    // text.
    std::string text = value->asChar() != nullptr ? value->asChar() : "";
    if (!database::CDbIdentifier::isName(text)) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
               "row skipped: \"%s\" is no plain table name", tools::TextTools::escaped(text).c_str());
        return false;
    }
    name = text;
    return true;
}

} // namespace railroadcontrol
} // namespace norvane
