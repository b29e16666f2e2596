#include "simulation/CSimulatedPlugEeprom.h"

#include <algorithm>

namespace norvane {
namespace simulation {

namespace {
// Steps before the tables: the announcement and the serial.
const size_t ID_STEP = 0;
const size_t FIRST_TABLE_STEP = 2;
} // namespace

CSimulatedPlugEeprom::CSimulatedPlugEeprom(uint8_t channel, const std::string& serial,
                                           const std::vector<table_t>& tables, size_t pieceSize)
    : channel__(channel), position__(ID_STEP), completed__(false)
{
    size_t piece = pieceSize > 0 ? pieceSize : 1;
    steps__.push_back({CMD_ID_INFO, 0, {}});
    steps__.push_back({CMD_SNR_INFO, 0, std::vector<uint8_t>(serial.begin(), serial.end())});
    for (const table_t& table : tables) {
        steps__.push_back({CMD_DBDATA_HEADER, table.id, table.header});
        size_t offset = 0;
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

bool CSimulatedPlugEeprom::send__(size_t index, protocols::CBinaryEepromMsg& next)
{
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
        completed__ = position__ == steps__.size();
        position__ = ID_STEP;
        return false;
    case CMD_RESET:
    default:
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
