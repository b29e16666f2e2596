/*
 * Plays back the read-out of a plug's EEPROM as a fixed list of steps. The constructor lays out
 * the announcement, the serial, and then for each table a header and its content in pieces, with
 * the faults already worked in. After that answer() only moves a position through the list, driven
 * by the controller's commands: requests lead up to the first table header, acknowledgements fetch
 * the rest. The position is the index of the next step to send.
 */
#include "simulation/CSimulatedPlugEeprom.h"

#include <algorithm>

namespace norvane {
namespace simulation {

namespace {
// Steps before the tables: the announcement and the serial.
const size_t ID_STEP = 0;
// Must equal the number of steps the constructor pushes before the tables, because answer() tells
// the phases apart by it.
const size_t FIRST_TABLE_STEP = 2;
} // namespace

CSimulatedPlugEeprom::CSimulatedPlugEeprom(uint8_t channel, const std::string& serial,
                                           const std::vector<table_t>& tables, size_t pieceSize)
    : CSimulatedPlugEeprom(channel, serial, tables, pieceSize, faults_t())
{
}

CSimulatedPlugEeprom::CSimulatedPlugEeprom(uint8_t channel, const std::string& serial,
                                           const std::vector<table_t>& tables, size_t pieceSize,
                                           const faults_t& faults)
    : channel__(channel), silentAfter__(faults.silentAfter), position__(ID_STEP), completed__(false)
{
    // A piece size of zero would never advance the offset, and the loop below would not end.
    size_t piece = pieceSize > 0 ? pieceSize : 1;
    steps__.push_back({CMD_ID_INFO, 0, {}});
    steps__.push_back({CMD_SNR_INFO, 0, std::vector<uint8_t>(serial.begin(), serial.end())});
    for (size_t t = 0; t < tables.size(); ++t) {
        table_t table = tables[t];
        // The minimum keeps the unsigned subtraction from wrapping: 10 bytes short by 4 leave 6,
        // short by 20 leave none.
        table.content.resize(table.content.size() - std::min(faults.shortBy, table.content.size()));
        // Only the first table is corrupted, and the position is checked against the shortened
        // content. A negative value switches this off.
        if (t == 0 && faults.corruptAt >= 0 && static_cast<size_t>(faults.corruptAt) < table.content.size()) {
            table.content[static_cast<size_t>(faults.corruptAt)] ^= 0xFF;
        }
        steps__.push_back({CMD_DBDATA_HEADER, table.id, table.header});
        size_t offset = 0;
        // Runs at least once, so an empty table still gets its completing step. With pieces of 4,
        // 10 bytes go out as 4, 4 and a completing 2; 8 bytes as 4 and a completing 4.
        do {
            size_t count = std::min(piece, table.content.size() - offset);
            bool last = offset + count >= table.content.size();
            steps__.push_back({static_cast<uint8_t>(last ? CMD_DBDATA_COMPL : CMD_DBDATA_SEND), table.id,
                               std::vector<uint8_t>(table.content.begin() + static_cast<long>(offset),
                                                    table.content.begin() + static_cast<long>(offset + count))});
            offset += count;
        } while (offset < table.content.size());
    }
}

CSimulatedPlugEeprom::table_t CSimulatedPlugEeprom::masterTable(int itemType, const std::string& model,
                                                               const std::string& description)
{
    table_t table{1, {1, 0, static_cast<uint8_t>(MASTER_RECORD_SIZE), 0}, std::vector<uint8_t>(MASTER_RECORD_SIZE, 0)};
    // Longer texts are cut to their field; shorter ones leave the zeros of the blank record behind
    // them.
    std::copy_n(description.begin(), std::min(description.size(), MASTER_DESCRIPTION_LENGTH),
                table.content.begin() + MASTER_DESCRIPTION_AT);
    std::copy_n(model.begin(), std::min(model.size(), MASTER_MODEL_LENGTH), table.content.begin() + MASTER_MODEL_AT);
    table.content[MASTER_ITEM_TYPE_AT] = static_cast<uint8_t>(itemType);
    return table;
}

bool CSimulatedPlugEeprom::send__(size_t index, protocols::CBinaryEepromMsg& next)
{
    // With silentAfter at 3, steps 0 to 2 are answered and step 3 is not. The position stays on
    // the silent step, so asking again does not skip it. Negative means never silent.
    if (silentAfter__ >= 0 && index >= static_cast<size_t>(silentAfter__)) {
        position__ = index;
        return false;
    }
    const step_t& step = steps__[index];
    next.pRuvoEepromMsg.cmd = step.command;
    next.pRuvoEepromMsg.source = channel__;
    next.pRuvoEepromMsg.table = step.table;
    next.setData(step.data.data(), static_cast<uint16_t>(step.data.size()));
    position__ = index + 1;
    return true;
}

bool CSimulatedPlugEeprom::answer(uint8_t command, protocols::CBinaryEepromMsg& next)
{
    switch (command) {
    case CMD_DBDATA_REQ:
        // A request after the serial asks for the tables; later it starts over.
        if (position__ <= FIRST_TABLE_STEP && position__ < steps__.size()) {
            completed__ = false;
            return send__(position__, next);
        }
        completed__ = false;
        return send__(ID_STEP, next);
    case CMD_RECEIVED:
        if (position__ == FIRST_TABLE_STEP) {
            // The controller knows the serial: nothing more to read.
            position__ = ID_STEP;
            completed__ = true;
            return false;
        }
        if (position__ > FIRST_TABLE_STEP && position__ < steps__.size()) {
            return send__(position__, next);
        }
        // Only an acknowledgement after the last step completes the read-out; one that comes
        // before the serial was sent clears the flag. Either way the next request begins with the
        // announcement.
        completed__ = position__ == steps__.size();
        position__ = ID_STEP;
        return false;
    case CMD_RESET:
    default:
        // Unknown commands act like a reset: the position goes back, while completed() keeps its
        // last value.
        position__ = ID_STEP;
        return false;
    }
}

bool CSimulatedPlugEeprom::completed() const
{
    return completed__;
}

} // namespace simulation
} // namespace norvane
