/*
 * Reads the identification number and the serial number from the same data bytes of a status
 * message, both starting at the first one.
 */
#include "comm/protocols/application/ruvo/RuvoAppMsgPnpId.h"

#include <string>

namespace norvane {
namespace protocols {

RuvoAppMsgPnpId::RuvoAppMsgPnpId() {}

RuvoAppMsgPnpId::~RuvoAppMsgPnpId() {}

int RuvoAppMsgPnpId::pnpId() const
{
    return pnpId(*this);
}

hardware::Serial RuvoAppMsgPnpId::serialNumber() const
{
    return serialNumber(*this);
}

int RuvoAppMsgPnpId::pnpId(const RuvoAppMsg& msg)
{
    return msg.getDataSize() > 0 ? msg.data()[0] : 0;
}

hardware::Serial RuvoAppMsgPnpId::serialNumber(const RuvoAppMsg& msg)
{
    std::string text;
    int available = msg.getDataSize() < SERIAL_SIZE ? msg.getDataSize() : SERIAL_SIZE;
    // A zero byte ends the text early, and a short message gives only the characters it has.
    for (int i = 0; i < available && msg.data()[i] != 0; ++i) {
        text += static_cast<char>(msg.data()[i]);
    }
    return hardware::Serial(text);
}

} // namespace protocols
} // namespace norvane
