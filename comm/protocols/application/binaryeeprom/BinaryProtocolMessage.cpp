/*
 * Converts an EEPROM programming command between its fields and a byte block with a fixed 22-byte
 * head and an optional payload. size() gives the length that serialize() needs, and deserialize()
 * refills the same fields from received bytes. The payload lives in a heap copy that is replaced
 * or freed together with its length. Both conversions record a status, which getStatus() turns
 * into a text.
 */
#include "comm/protocols/application/binaryeeprom/BinaryProtocolMessage.h"

#include <cstring>

#include "tools/CLogger.h"
#include "tools/OwnedBytes.h"
#include "tools/WordDwordHandler.h"

namespace norvane {
namespace protocols {

using tools::LOG_LEVEL_BASIC;
using tools::OwnedBytes;
using tools::WordDwordHandler;

namespace {

// Command and plug type take bytes 0 and 1, the parameter 2 to 17 and the length 18 to 21, so the
// payload starts at 22. The base size must change along with these offsets.
const size_t PARAM_OFFSET = 2;
const size_t LENGTH_OFFSET = 18;

// The results are string literals and must not be freed; a status without a case, OK included,
// gives an empty text.
const char* statusText(int status)
{
    switch (status) {
    case BinaryProtocolMessage::BINARY_PROTOCOL_MESSAGE_ERR_ONCMD:
        return "Vom Brick wurde kein cmd zur&uumlckgegeben.";
    case BinaryProtocolMessage::BINARY_PROTOCOL_MESSAGE_ERR_IONPARAM:
        return "Vom Brick wurde kein param zur&uumlckgegeben.";
    case BinaryProtocolMessage::BINARY_PROTOCOL_MESSAGE_ERR_INCOMPLETE:
        return "Vom Brick wurden keine infoDaten zur&uumlckgegeben.";
    case BinaryProtocolMessage::BINARY_PROTOCOL_MESSAGE_ERR_EMPTY:
        return "Vom Brick wurde nichts zur&uumlckgegeben.";
    default:
        return "";
    }
}

} // namespace

// Value-initializing both structs makes their pointers null, so the payload can be deleted or
// replaced before one was ever set.
BinaryProtocolMessage::BinaryProtocolMessage()
    : CApplicationMsg(APP_PROT_TYPE_EEPROM_PGM),
      ruvoBrickloaderMsg(),
      infoData(),
      de_serializeStatus__(BINARY_PROTOCOL_MESSAGE_ERR_OK)
{
}

BinaryProtocolMessage::~BinaryProtocolMessage()
{
    delete[] ruvoBrickloaderMsg.pPayload;
}

void BinaryProtocolMessage::clear__()
{
    delete[] ruvoBrickloaderMsg.pPayload;
    // The fresh struct also nulls the pointer just freed, which prevents a second delete later.
    ruvoBrickloaderMsg = ruvoBrickloaderMsg_t();
}

void BinaryProtocolMessage::setPayload(const uint8_t* payload, uint32_t len)
{
    OwnedBytes::replace(ruvoBrickloaderMsg.pPayload, ruvoBrickloaderMsg.payloadLen, payload, len);
}

long BinaryProtocolMessage::size()
{
    // A length without a payload pointer counts as 0, matching serialize(); a 3-byte payload gives
    // 25.
    uint32_t payloadLen = ruvoBrickloaderMsg.pPayload != nullptr ? ruvoBrickloaderMsg.payloadLen : 0;
    return static_cast<long>(payloadLen) + BINARY_PROTOCOL_MSG_BASE_SIZE;
}

// Returns 0 on every path, and writes nothing if the buffer is null or too short. Without a
// payload, bytes 18 to 21 are left untouched, so the caller must pass a zeroed buffer for the
// length to read as 0.
int BinaryProtocolMessage::serialize(char* buf, int len)
{
    if (buf == nullptr || len < size()) {
        LOGGER("serialize Buffer zu klein", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        if (len == 0) {
            LOGGER("serialize Buffer leer", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            de_serializeStatus__ = BINARY_PROTOCOL_MESSAGE_ERR_EMPTY;
        } else {
            de_serializeStatus__ = BINARY_PROTOCOL_MESSAGE_ERR_OK;
        }
        return 0;
    }
    de_serializeStatus__ = BINARY_PROTOCOL_MESSAGE_ERR_OK;
    buf[0] = static_cast<char>(ruvoBrickloaderMsg.cmd);
    buf[1] = static_cast<char>(ruvoBrickloaderMsg.plugType);
    memcpy(buf + PARAM_OFFSET, ruvoBrickloaderMsg.param, sizeof(ruvoBrickloaderMsg.param));
    // The length goes out only with its payload, so it never announces bytes
    // the message does not hold.
    if (ruvoBrickloaderMsg.payloadLen > 0 && ruvoBrickloaderMsg.pPayload != nullptr) {
        setDWordCharValue__(ruvoBrickloaderMsg.payloadLen, buf + LENGTH_OFFSET, false);
        memcpy(buf + BINARY_PROTOCOL_MSG_BASE_SIZE, ruvoBrickloaderMsg.pPayload, ruvoBrickloaderMsg.payloadLen);
    }
    return 0;
}

int BinaryProtocolMessage::deserialize(char* buf, int len)
{
    // Clearing first means that a block that is too short leaves an empty message, not the
    // previous content.
    clear__();
    de_serializeStatus__ = BINARY_PROTOCOL_MESSAGE_ERR_OK;
    if (buf == nullptr || len < BINARY_PROTOCOL_MSG_BASE_SIZE) {
        de_serializeStatus__ = BINARY_PROTOCOL_MESSAGE_ERR_INCOMPLETE;
        return 0;
    }
    ruvoBrickloaderMsg.cmd = static_cast<uint8_t>(buf[0]);
    ruvoBrickloaderMsg.plugType = static_cast<uint8_t>(buf[1]);
    memcpy(ruvoBrickloaderMsg.param, buf + PARAM_OFFSET, sizeof(ruvoBrickloaderMsg.param));
    uint32_t payloadLen = getDWordCharValue__(buf + LENGTH_OFFSET, false);
    if (payloadLen == 0) {
        return 0;
    }
    // The sum is formed in 64 bits because 0xFFFFFFFF + 22 would wrap to 21 in 32 bits and pass
    // the test. An announced length of 3 needs at least 25 bytes; with fewer, the head fields stay
    // set but no payload is stored.
    if (static_cast<uint64_t>(len) < static_cast<uint64_t>(payloadLen) + BINARY_PROTOCOL_MSG_BASE_SIZE) {
        return 0;
    }
    setPayload(reinterpret_cast<const uint8_t*>(buf + BINARY_PROTOCOL_MSG_BASE_SIZE), payloadLen);
    return 0;
}

std::string BinaryProtocolMessage::print()
{
    return std::string();
}

// There is no text form: this returns null, so the result must be tested before use as a string.
const char* BinaryProtocolMessage::c_str()
{
    return nullptr;
}

bool BinaryProtocolMessage::isValid()
{
    return true;
}

const char* BinaryProtocolMessage::getStatus() const
{
    return statusText(de_serializeStatus__);
}

uint32_t BinaryProtocolMessage::getDWordCharValue__(const char* cdata, bool littleEndian)
{
    return WordDwordHandler::getDWordCharValue(cdata, littleEndian);
}

void BinaryProtocolMessage::setDWordCharValue__(uint32_t val, char* cdata, bool littleEndian)
{
    WordDwordHandler::setDWordCharValue(val, cdata, littleEndian);
}

} // namespace protocols
} // namespace norvane
