#ifndef NORVANE_RAILROAD_MANAGER_EEPTABLES_H
#define NORVANE_RAILROAD_MANAGER_EEPTABLES_H

#include <map>
#include <string>

namespace norvane {

// Number of a plug EEPROM table.
enum eepTables_t {
    EEP_TABLE_NONE = 0,
    EEP_TABLE_MASTER = 1,
    EEP_TABLE_CONDITION = 2,
    EEP_TABLE_PLUGS = 3
};

// Name of each table; at most 15 characters, as its reader keeps it in a
// 16-character field.
extern const std::map<eepTables_t, std::string> eepTablesStringsMap;

} // namespace norvane

#endif
