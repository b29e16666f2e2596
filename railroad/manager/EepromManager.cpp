/*
 * Collects one table of a plug's EEPROM at a time from the pieces a device sends and passes a
 * complete master table to the plug's view. initTable() reads the header and reserves a buffer,
 * fillTableContent() appends the pieces one behind the other, and finishTableContent() takes the
 * last piece, tries updateDBTable() and clears the collection. The collected length never exceeds
 * the announced size, which bounds the copies into the buffer. Other tables are collected too, but
 * end with a log line.
 */
#include "railroad/manager/EepromManager.h"

#include <cstring>
#include <new>

#include "comm/MasterData.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "tools/C36NumbersHandler.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

// A table id from a device may name no table: it is compared, never cast.
std::string tableNameOf(uint8_t tableId)
{
    // No match gives the empty name, which EEP_TABLE_NONE has too; initTable() relies on this to
    // treat both alike. An id of 7, for example, matches no entry.
    for (const std::pair<const eepTables_t, std::string>& table : eepTablesStringsMap) {
        if (static_cast<int>(table.first) == tableId) {
            return table.second;
        }
    }
    return std::string();
}

// The bytes widen to int before the shift, so the result lies in 0 to 65535: bytes 16 and 1 give
// 16 + 256 = 272.
int wordLowFirst(const uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8;
}

} // namespace

EepromManager::EepromManager() : EepromManager(nullptr) {}

// The view is not owned and must outlive its use here; with null, tables are still collected but
// updateDBTable() refuses them.
EepromManager::EepromManager(trackplan::PlugView* plugView)
    : tableData__(),
      tableName__(),
      tableSize__(0),
      dataLen__(0),
      serienNummer__(),
      numRecords__(0),
      recordLenght__(0),
      plugView__(plugView),
      tableId__(EEP_TABLE_NONE)
{
}

EepromManager::~EepromManager() {}

bool EepromManager::searchSnr(const uint8_t* snr)
{
    std::memcpy(serienNummer__, snr, SERIAL_SIZE);
    LOGGER("snr copied", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    tableName__ = tableNameOf(EEP_TABLE_PLUGS);
    // The coded parts of the serial, for whoever reads the log.
    LOGGER(static_cast<int>(convert36ToInt(serienNummer__ + 8, 4)), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    LOGGER(static_cast<int>(convert36ToInt(serienNummer__ + 15, 1)), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    LOGGER(static_cast<int>(convert36ToInt(serienNummer__ + 14, 1)), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    LOGGER(static_cast<int>(convert36ToInt(serienNummer__ + 12, 2)), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    LOGGER(tools::TextTools::escaped(std::string(serienNummer__, SERIAL_SIZE)), LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __FUNCTION__);
    const uint8_t* b = snr;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", b[0],
           b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    LOGGER(tableName__, LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return false;
}

bool EepromManager::initTable(uint8_t tableId, uint16_t dataLen, const uint8_t* data)
{
    // Whatever was being collected is dropped: a header starts afresh.
    resetTableData();
    if (dataLen < HEADER_SIZE || data == nullptr) {
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "table header of %d bytes refused", static_cast<int>(dataLen));
        return false;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "initTable data  %d %d %d %d", data[0], data[1], data[2],
           data[3]);
    // The bytes 2 0 40 0 announce 2 records of 40 bytes, so 80 bytes in all.
    const int numRecords = wordLowFirst(data);
    const int recordLength = wordLowFirst(data + 2);
    // Two 16-bit counts from the device: their product needs more than an int.
    const int64_t size = static_cast<int64_t>(numRecords) * recordLength;
    // Exactly 65536 bytes still pass. Beyond this check the size fits an int, which the cast for
    // tableSize__ below needs.
    if (size > MAX_TABLE_SIZE) {
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "table of %d records of %d bytes refused: above %d bytes", numRecords,
                                               recordLength, static_cast<int>(MAX_TABLE_SIZE));
        return false;
    }
    // One byte more than the table keeps an empty table's buffer present.
    tableData__.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1]());
    // The nothrow form yields null where plain new would throw, so a lack of memory refuses the
    // table and leaves the cleared state from resetTableData().
    if (!tableData__) {
        tools::CLogger::getInstance()->error("no memory for the table", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                             __FUNCTION__);
        return false;
    }
    numRecords__ = numRecords;
    recordLenght__ = recordLength;
    tableSize__ = static_cast<int>(size);
    tableName__ = tableNameOf(tableId);
    // The cast happens only for an id found in the map. An unknown table still takes its pieces,
    // but as EEP_TABLE_NONE it never reaches the plug view.
    tableId__ = tableName__.empty() ? EEP_TABLE_NONE : static_cast<eepTables_t>(tableId);
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
           "initTable _tableName %s _numRecords: %d _recordLenght: %d _tableSize: %d", tableName__.c_str(),
           numRecords__, recordLenght__, tableSize__);
    dataLen__ = 0;
    return true;
}

bool EepromManager::fillTableContent(uint16_t len, const uint8_t* data)
{
    // Comparing with the room left works because dataLen__ stays between 0 and tableSize__. With
    // 80 bytes announced and 64 collected, 16 more fit and 17 are refused. Before a header both
    // are 0, so only an empty piece passes.
    if (tableSize__ - dataLen__ < len || (len > 0 && data == nullptr)) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "Für Tabelle %s ist zu wenig Speicher reserviert: %d Byte für %d Byte (%d data + %d len)",
               tableName__.c_str(), tableSize__, dataLen__ + len, dataLen__, static_cast<int>(len));
        return false;
    }
    // memcpy must not get a null pointer even for zero bytes, and an empty piece may come with
    // one.
    if (len > 0) {
        std::memcpy(tableData__.get() + dataLen__, data, len);
    }
    dataLen__ += len;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "fillTableContent _dataLen: %d", dataLen__);
    return true;
}

bool EepromManager::updateDBTable()
{
    if (plugView__ == nullptr) {
        LOGGER("no plugView", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return false;
    }
    if (tableId__ != EEP_TABLE_MASTER) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "table \"%s\" (%d bytes) read, not master data",
               tableName__.c_str(), dataLen__);
        return false;
    }
    // The record of a short or damaged table would give the plug false data;
    // one without description would leave it without master data and be
    // asked for again and again.
    if (dataLen__ < tableSize__) {
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "table %s incomplete: %d of %d bytes; the plug keeps its data",
                                               tableName__.c_str(), dataLen__, tableSize__);
        return false;
    }
    trackplan::MasterData record;
    // A trial reading: the fields are looked at only when set() returned 0, and the view gets the
    // table only after all three checks pass.
    if (record.set(reinterpret_cast<const char*>(tableData__.get()), static_cast<size_t>(tableSize__)) != 0 ||
        record.itemSubtype == trackplan::ITEM_SUBTYPE_UNKNOWN || record.itemDescription.empty()) {
        tools::CLogger::getInstance()->warning("master record names no known item; the plug keeps its data",
                                               LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return false;
    }
    // The view gets the raw bytes, not the record read above. finishTableContent() frees the
    // buffer right after this call, so the pointer is good only until then.
    return plugView__->setMasterData(reinterpret_cast<char*>(tableData__.get()), tableSize__);
}

bool EepromManager::finishTableContent(uint16_t len, const uint8_t* data)
{
    // A last piece that does not fit skips the hand-over, and the table is dropped. The result
    // true tells that the collection ended, not that the view took the data.
    if (fillTableContent(len, data)) {
        updateDBTable();
    }
    resetTableData();
    return true;
}

// The plug view and the serial stay, so the next header can start another table for the same plug.
void EepromManager::resetTableData()
{
    tableSize__ = 0;
    dataLen__ = 0;
    numRecords__ = 0;
    recordLenght__ = 0;
    tableName__.clear();
    tableId__ = EEP_TABLE_NONE;
    tableData__.reset();
}

trackplan::PlugView* EepromManager::getPlugView()
{
    return plugView__;
}

eepTables_t EepromManager::tableId() const
{
    return tableId__;
}

long EepromManager::convert36ToInt(const char* code, int len)
{
    return tools::C36NumbersHandler::convert36ToInt(code, len);
}

} // namespace railroadcontrol
} // namespace norvane
