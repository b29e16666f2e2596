/*
 * Models a device that answers controller messages and can also send status reports on its own.
 * Incoming messages arrive parsed in onApplicationMessage(), which picks a handler by protocol
 * type; a handler builds its answer and hands it to queueReply() of the base class, from where it
 * waits for a bus read. Two things outlast a message: the command history and the plug EEPROMs
 * kept by channel, whose read-out position advances with each message they answer.
 */
#include "simulation/CSimulatedBrick.h"

#include "comm/protocols/application/binaryservice/RuvoBootloaderCommand.h"

namespace norvane {
namespace simulation {

using protocols::CAsciiServiceMsg;
using protocols::CBinaryEepromMsg;
using protocols::CBinaryServiceMsg;
using protocols::RuvoAppMsg;

namespace {
const char* const PING = "ping";
const size_t SERIAL_SIZE = 16;
} // namespace

CSimulatedBrick::CSimulatedBrick(int address, std::shared_ptr<tools::IMonotonicClock> clock, const identity_t& identity)
    : CSimulatedDevice(address, clock), identity_(identity), commands__(RECORDS_KEPT)
{
}

CSimulatedBrick::~CSimulatedBrick() {}

const CSimulatedBrick::identity_t& CSimulatedBrick::identity() const
{
    return identity_;
}

std::vector<uint8_t> CSimulatedBrick::initInfoData_() const
{
    // The version goes out one digit per byte, lowest nibble first: 0x1019 gives 9, 1, 0, 1 in
    // bytes 4 to 7.
    int fw = identity_.firmwareVersion;
    return {static_cast<uint8_t>(identity_.hwType),
            static_cast<uint8_t>(identity_.hwSubtype),
            static_cast<uint8_t>(identity_.resetCause),
            0,
            static_cast<uint8_t>(fw & 0x0F),
            static_cast<uint8_t>((fw >> 4) & 0x0F),
            static_cast<uint8_t>((fw >> 8) & 0x0F),
            static_cast<uint8_t>((fw >> 12) & 0x0F),
            static_cast<uint8_t>(identity_.hwRevision),
            0};
}

void CSimulatedBrick::announceInitInfo()
{
    reportStatus(RuvoAppMsg::IT_INIT_INFO, RuvoAppMsg::BRICK, initInfoData_());
}

void CSimulatedBrick::reportOccupancy(RuvoAppMsg::component_assembly_t assembly, int state, int timeStamp)
{
    RuvoAppMsg msg;
    const uint8_t data[1] = {static_cast<uint8_t>(state)};
    // Built here rather than through reportStatus(), which has no way to pass a time stamp.
    msg.setContent(RuvoAppMsg::IT_OCC_STATE, assembly, data, 1, timeStamp);
    queueReply(msg);
}

void CSimulatedBrick::reportPnpId(RuvoAppMsg::component_assembly_t assembly, const std::string& serial)
{
    std::vector<uint8_t> data(serial.begin(), serial.end());
    // Fixes the field at 16 bytes: a serial of 10 characters gets six zero bytes behind it, one of
    // 20 loses its last four.
    data.resize(SERIAL_SIZE, 0);
    reportStatus(RuvoAppMsg::IT_PNP_ID, assembly, data);
}

void CSimulatedBrick::reportStatus(RuvoAppMsg::information_type_t type, RuvoAppMsg::component_assembly_t assembly,
                                   const std::vector<uint8_t>& data)
{
    RuvoAppMsg msg;
    msg.setContent(type, assembly, data.data(), static_cast<int>(data.size()));
    queueReply(msg);
}

void CSimulatedBrick::plugEeprom(const CSimulatedPlugEeprom& eeprom, uint8_t channel)
{
    // emplace() leaves an existing entry untouched, so the old plug must go first. This ends the
    // life of the object that an earlier eeprom(channel) call pointed to.
    eeproms__.erase(channel);
    eeproms__.emplace(channel, eeprom);
}

const CSimulatedPlugEeprom* CSimulatedBrick::eeprom(uint8_t channel) const
{
    std::map<uint8_t, CSimulatedPlugEeprom>::const_iterator it = eeproms__.find(channel);
    return it != eeproms__.end() ? &it->second : nullptr;
}

const std::vector<std::string>& CSimulatedBrick::commands() const
{
    return commands__.items();
}

size_t CSimulatedBrick::commandCount() const
{
    return commands__.count();
}

void CSimulatedBrick::onApplicationMessage(protocols::IApplicationMsg& msg)
{
    // The casts are unchecked and rely on the protocol type matching the message's class. Other
    // protocols are ignored without a reply.
    switch (msg.getAppProtType()) {
    case protocols::APP_PROT_TYPE_ASCII_SERVICE:
        onAsciiCommand(static_cast<CAsciiServiceMsg&>(msg).print());
        break;
    case protocols::APP_PROT_TYPE_BINARY:
        onBinaryService(static_cast<CBinaryServiceMsg&>(msg));
        break;
    case protocols::APP_PROT_TYPE_BINARY_EEPROM_SERVICE:
        onEepromMessage(static_cast<CBinaryEepromMsg&>(msg));
        break;
    default:
        break;
    }
}

void CSimulatedBrick::onAsciiCommand(const std::string& command)
{
    // Recorded before the comparison, so a ping is kept and counted too.
    commands__.add(command);
    if (command == PING) {
        announceInitInfo();
    }
}

void CSimulatedBrick::onBinaryService(CBinaryServiceMsg& msg)
{
    // The command byte is at index 1, so a shorter block has nothing to flag and gets no answer.
    if (msg.size() < 2) {
        return;
    }
    std::vector<char> reply(msg.data(), msg.data() + msg.size());
    reply[1] = static_cast<char>(static_cast<uint8_t>(reply[1]) | protocols::RUVO_BOOT_CMD_REPLY_FLAG);
    CBinaryServiceMsg answer;
    answer.deserialize(reply.data(), static_cast<int>(reply.size()));
    queueReply(answer);
}

void CSimulatedBrick::onEepromMessage(CBinaryEepromMsg& msg)
{
    // The message's source field selects the plug. An empty channel stays silent, as does a plug
    // whose answer() returns false.
    std::map<uint8_t, CSimulatedPlugEeprom>::iterator it = eeproms__.find(msg.pRuvoEepromMsg.source);
    if (it == eeproms__.end()) {
        return;
    }
    CBinaryEepromMsg next;
    if (it->second.answer(msg.pRuvoEepromMsg.cmd, next)) {
        queueReply(next);
    }
}

} // namespace simulation
} // namespace norvane
