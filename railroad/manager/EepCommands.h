#ifndef NORVANE_RAILROAD_MANAGER_EEPCOMMANDS_H
#define NORVANE_RAILROAD_MANAGER_EEPCOMMANDS_H

#include <cstdint>

namespace norvane {
namespace railroadcontrol {

// Commands of the binary EEPROM messages between the base manager and the
// bricks that read their plugs' EEPROMs.
enum eep_cmd_t : uint8_t {
    // To the brick: the step failed, start again.
    EEP_CMD_RESET = 0,
    // From the brick: a plug EEPROM announces itself.
    EEP_CMD_ID_INFO = 1,
    // From the brick: the plug's 16-character serial.
    EEP_CMD_SNR_INFO = 2,
    // From the brick: a table begins; its header in the data.
    EEP_CMD_DBDATA_HEADER = 3,
    EEP_CMD_DBDATA_SEND = 4,
    // From the brick: the last piece of a table.
    EEP_CMD_DBDATA_COMPL = 5,
    // To the brick: read the EEPROM of the plug at the source channel.
    EEP_CMD_DBDATA_REQ = 6,
    // To the brick: step accepted.
    EEP_CMD_RECEIVED = 7,
    EEP_CMD_CONDITION = 8,
    EEP_CMD_STATUS_REQ = 9
};

} // namespace railroadcontrol
} // namespace norvane

#endif
