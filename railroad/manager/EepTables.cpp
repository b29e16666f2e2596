/*
 * Gives each table number its name; the entry for no table is empty.
 */
#include "railroad/manager/EepTables.h"

namespace norvane {

const std::map<eepTables_t, std::string> eepTablesStringsMap = {
    {EEP_TABLE_NONE, ""},
    {EEP_TABLE_MASTER, "masterData"},
    {EEP_TABLE_CONDITION, "plugStates"},
    {EEP_TABLE_PLUGS, "plugs"},
};

} // namespace norvane
