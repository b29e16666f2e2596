#ifndef NORVANE_SIMULATION_CSIMULATEDPLUGEEPROM_H
#define NORVANE_SIMULATION_CSIMULATEDPLUGEEPROM_H

#include <cstdint>
#include <string>
#include <vector>

#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"

namespace norvane {
namespace simulation {

// The EEPROM of a plug as a brick reads it out: on a read request the brick
// announces the plug, sends its serial and, when the controller does not
// know it, each table as a header, data pieces and a closing piece, one
// binary EEPROM message per step, each answered by the controller.
class CSimulatedPlugEeprom {
public:
    enum command_t : uint8_t {
        CMD_RESET = 0,
        CMD_ID_INFO = 1,
        CMD_SNR_INFO = 2,
        CMD_DBDATA_HEADER = 3,
        CMD_DBDATA_SEND = 4,
        CMD_DBDATA_COMPL = 5,
        CMD_DBDATA_REQ = 6,
        CMD_RECEIVED = 7
    };

    struct table_t {
        uint8_t id;
        std::vector<uint8_t> header;
        std::vector<uint8_t> content;
    };

    // What goes wrong in the read-out.
    struct faults_t {
        // Content bytes left out at the end of every table, whose header
        // still announces them.
        size_t shortBy = 0;
        // Offset of the content byte of the first table that arrives
        // changed; -1 for none.
        int corruptAt = -1;
        // After this many steps of a read the brick answers no more; -1 for
        // never.
        int silentAfter = -1;
    };

    // Offsets in the master record (one record of MASTER_RECORD_SIZE bytes).
    static constexpr size_t MASTER_RECORD_SIZE = 96;
    static constexpr size_t MASTER_DESCRIPTION_AT = 36;
    static constexpr size_t MASTER_DESCRIPTION_LENGTH = 17;
    static constexpr size_t MASTER_MODEL_AT = 53;
    static constexpr size_t MASTER_MODEL_LENGTH = 3;
    static constexpr size_t MASTER_ITEM_TYPE_AT = 56;

    CSimulatedPlugEeprom(uint8_t channel, const std::string& serial, const std::vector<table_t>& tables,
                         size_t pieceSize = 64);
    CSimulatedPlugEeprom(uint8_t channel, const std::string& serial, const std::vector<table_t>& tables,
                         size_t pieceSize, const faults_t& faults);

    // The "masterData" table (id 1) of a module: one record with its item
    // type, three-character model code and description (cut to their fields).
    static table_t masterTable(int itemType, const std::string& model, const std::string& description);

    // The brick's next step in answer to the controller's command; false
    // when the brick has nothing to send.
    bool answer(uint8_t command, protocols::CBinaryEepromMsg& next);
    // Whether the last read ran through to the end.
    bool completed() const;

private:
    struct step_t {
        uint8_t command;
        uint8_t table;
        std::vector<uint8_t> data;
    };

    bool send__(size_t index, protocols::CBinaryEepromMsg& next);

    uint8_t channel__;
    int silentAfter__;
    std::vector<step_t> steps__;
    size_t position__;
    bool completed__;
};

} // namespace simulation
} // namespace norvane

#endif
