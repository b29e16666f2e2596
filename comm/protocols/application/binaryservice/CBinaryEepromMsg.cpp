/*
 * Converts an EEPROM message between a public struct and its byte form: three single bytes, a
 * two-byte length, then the data. deserialize() empties the struct, checks the lengths and only
 * then fills it; serialize() wants a buffer of exactly size() bytes. The data block belongs to the
 * message, so setData() and the reset have to keep pointer and length in step.
 */
#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"

#include <cstring>

#include "tools/CLogger.h"
#include "tools/OwnedBytes.h"
#include "tools/WordDwordHandler.h"

namespace norvane {
namespace protocols {

using tools::LOG_LEVEL_BASIC;
using tools::OwnedBytes;
using tools::WordDwordHandler;

// The empty parentheses after pRuvoEepromMsg zero the struct. The reset in the body calls delete[]
// on the data pointer, which therefore has to be null already.
CBinaryEepromMsg::CBinaryEepromMsg() : CApplicationMsg(APP_PROT_TYPE_BINARY_EEPROM_SERVICE), pRuvoEepromMsg()
{
    resetEepromMsg__();
}

CBinaryEepromMsg::~CBinaryEepromMsg()
{
    delete[] pRuvoEepromMsg.data;
}

void CBinaryEepromMsg::resetEepromMsg__()
{
    delete[] pRuvoEepromMsg.data;
    pRuvoEepromMsg.cmd = 0;
    pRuvoEepromMsg.source = 0;
    pRuvoEepromMsg.table = 0;
    pRuvoEepromMsg.dataLen = 0;
    // Clearing the pointer keeps the destructor or the next reset from freeing the same block
    // twice.
    pRuvoEepromMsg.data = nullptr;
}

void CBinaryEepromMsg::setData(const uint8_t* data, uint16_t len)
{
    OwnedBytes::replace(pRuvoEepromMsg.data, pRuvoEepromMsg.dataLen, data, len);
}

int CBinaryEepromMsg::serialize(char* buf, int len)
{
    if (buf == nullptr || len != size()) {
        LOGGER("CBinaryEepromMsg::serialize(): wrong buffer size", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return -1;
    }
    buf[0] = static_cast<char>(pRuvoEepromMsg.cmd);
    buf[1] = static_cast<char>(pRuvoEepromMsg.source);
    buf[2] = static_cast<char>(pRuvoEepromMsg.table);
    // A length without its data block would make the receiver read past the
    // message, so the length goes out only with the data.
    if (pRuvoEepromMsg.dataLen > 0 && pRuvoEepromMsg.data != nullptr) {
        WordDwordHandler::setWordCharValue(pRuvoEepromMsg.dataLen, buf + 3, false);
        memcpy(buf + BINARY_EEPROM_MSG_BASE_SIZE, pRuvoEepromMsg.data, pRuvoEepromMsg.dataLen);
    }
    return 0;
}

int CBinaryEepromMsg::deserialize(char* buf, int len)
{
    // This test comes before the reset, so a zero length keeps the present content, even when buf
    // is null.
    if (len == 0) {
        return 0;
    }
    resetEepromMsg__();
    if (buf == nullptr || len < BINARY_EEPROM_MSG_BASE_SIZE) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "binary EEPROM message too short: %d bytes", len);
        return -1;
    }
    // The length is read with the same flag that serialize() writes it with; both have to change
    // together.
    uint16_t dataLen = WordDwordHandler::getWordCharValue(buf + 3, false);
    // The sum is computed as int, so a length of 65535 cannot wrap it. With 4 announced bytes len
    // must be at least 9; bytes beyond the announced data are ignored.
    if (len < BINARY_EEPROM_MSG_BASE_SIZE + dataLen) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
               "binary EEPROM message announces %u data bytes but holds %d", static_cast<unsigned>(dataLen),
               len - BINARY_EEPROM_MSG_BASE_SIZE);
        return -1;
    }
    pRuvoEepromMsg.cmd = static_cast<uint8_t>(buf[0]);
    pRuvoEepromMsg.source = static_cast<uint8_t>(buf[1]);
    pRuvoEepromMsg.table = static_cast<uint8_t>(buf[2]);
    setData(reinterpret_cast<const uint8_t*>(buf + BINARY_EEPROM_MSG_BASE_SIZE), dataLen);
    return 0;
}

long CBinaryEepromMsg::size()
{
    // Data bytes count only while a block is present, because the public struct lets dataLen be
    // set without one.
    return static_cast<long>(pRuvoEepromMsg.data != nullptr ? pRuvoEepromMsg.dataLen : 0) + BINARY_EEPROM_MSG_BASE_SIZE;
}

std::string CBinaryEepromMsg::print()
{
    std::string text = std::to_string(pRuvoEepromMsg.cmd) + " " + std::to_string(pRuvoEepromMsg.source) + " " +
                       std::to_string(pRuvoEepromMsg.table) + " " + std::to_string(pRuvoEepromMsg.dataLen) + " ";
    int count = pRuvoEepromMsg.data != nullptr ? pRuvoEepromMsg.dataLen : 0;
    for (int i = 0; i < count; ++i) {
        uint8_t b = pRuvoEepromMsg.data[i];
        // Bytes from the space up to the closing square bracket appear as characters, others as a
        // decimal number in braces: 0x41 0x0A becomes A{10}. Braces lie outside the range
        // themselves, so a brace in the text always starts or ends a number.
        if (b >= 0x20 && b <= 0x5D) {
            text += static_cast<char>(b);
        } else {
            text += "{" + std::to_string(b) + "}";
        }
    }
    return text;
}

const char* CBinaryEepromMsg::c_str()
{
    // The text is kept in a member so that the returned pointer outlives this call; the next
    // c_str() call invalidates it.
    printed__ = print();
    return printed__.c_str();
}

bool CBinaryEepromMsg::isValid()
{
    return false;
}

interfaces::CI2cAddress* CBinaryEepromMsg::getI2cAddress()
{
    return &i2cAddress_;
}

int CBinaryEepromMsg::setI2cAddress(interfaces::CI2cAddress* addr)
{
    i2cAddress_.set(addr);
    return 0;
}

} // namespace protocols
} // namespace norvane
