#ifndef NORVANE_RAILROAD_MANAGER_EEPROMMANAGER_H
#define NORVANE_RAILROAD_MANAGER_EEPROMMANAGER_H

#include <cstdint>
#include <memory>
#include <string>

#include "railroad/manager/EepTables.h"

namespace norvane {
namespace railroadcontrol {

namespace trackplan {
class PlugView;
} // namespace trackplan

// Collects the tables that a plug's EEPROM delivers in pieces, one table at
// a time, and hands a complete master table to the plug's view. It lives in
// the base manager's process, one per plug being read.
class EepromManager {
public:
    // The largest table taken; a header announcing more is refused.
    static constexpr int64_t MAX_TABLE_SIZE = 64 * 1024;
    static constexpr int SERIAL_SIZE = 16;
    // Header bytes: record count and record length, low byte first.
    static constexpr int HEADER_SIZE = 4;

    EepromManager();
    explicit EepromManager(trackplan::PlugView* plugView);
    virtual ~EepromManager();

    // Takes the plug's serial (SERIAL_SIZE bytes); never reports it as known.
    bool searchSnr(const uint8_t* snr);
    // Starts a table from its header; false, with nothing collected, for a
    // header that is too short or announces a table above MAX_TABLE_SIZE.
    bool initTable(uint8_t tableId, uint16_t dataLen, const uint8_t* data);
    // Appends a piece; false, and nothing taken, when it does not fit.
    bool fillTableContent(uint16_t len, const uint8_t* data);
    // Hands a complete master table to the plug view; false when there is
    // no plug view, the table is another one or incomplete, or its record
    // names no known item or has no description: the plug then keeps what
    // it had.
    bool updateDBTable();
    // Appends the last piece, hands the table over and starts afresh; true.
    bool finishTableContent(uint16_t len, const uint8_t* data);
    void resetTableData();
    trackplan::PlugView* getPlugView();
    // The table being collected; EEP_TABLE_NONE for none or an unknown one.
    eepTables_t tableId() const;

    // The value of `len` base-36 digits, most significant first.
    static long convert36ToInt(const char* code, int len);

    EepromManager(const EepromManager&) = delete;
    EepromManager& operator=(const EepromManager&) = delete;

private:
    std::unique_ptr<uint8_t[]> tableData__;
    std::string tableName__;
    int tableSize__;
    int dataLen__;
    char serienNummer__[SERIAL_SIZE];
    int numRecords__;
    int recordLenght__;
    trackplan::PlugView* plugView__;
    // The id of the table being collected.
    eepTables_t tableId__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
