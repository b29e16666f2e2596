/*
 * Turns a protocol number into a new object of the matching message class, ready to be filled by
 * deserialize().
 */
#include "comm/protocols/application/CApplicationMsgFactory.h"

#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/binaryeeprom/BinaryProtocolMessage.h"
#include "comm/protocols/application/binaryservice/CBinaryAsciiServiceMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"

namespace norvane {
namespace protocols {

IApplicationMsg* CApplicationMsgFactory::getInstance(application_protocol_type_t type)
{
    switch (type) {
    case APP_PROT_TYPE_ASCII_SERVICE:
        return new CAsciiServiceMsg();
    case APP_PROT_TYPE_BINARY_ASCII_SERVICE:
        return new CBinaryAsciiServiceMsg();
    case APP_PROT_TYPE_BINARY:
        return new CBinaryServiceMsg();
    case APP_PROT_TYPE_RUVO:
        return new RuvoAppMsg();
    // Numbers 5 and 6 both concern the EEPROM but create different classes, so they must not be
    // merged.
    case APP_PROT_TYPE_EEPROM_PGM:
        return new BinaryProtocolMessage();
    case APP_PROT_TYPE_BINARY_EEPROM_SERVICE:
        return new CBinaryEepromMsg();
    // A number without a case, such as 7, ends here, so callers must test for null before they
    // deserialize.
    default:
        return nullptr;
    }
}

} // namespace protocols
} // namespace norvane
