#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_BINARYEEPROM_BINARYPROTOCOLMESSAGE_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_BINARYEEPROM_BINARYPROTOCOLMESSAGE_H

#include <cstdint>
#include <string>

#include "comm/protocols/application/CApplicationMsg.h"

#define BINARY_PROTOCOL_MSG_BASE_SIZE 22

namespace norvane {
namespace protocols {

// A command for programming a plug's EEPROM through a brick; `pPayload` is
// the message's own copy.
struct ruvoBrickloaderMsg_t {
    uint8_t cmd;
    uint8_t plugType;
    uint8_t param[16];
    uint32_t payloadLen;
    uint8_t* pPayload;
};

struct infoData_t {
    uint32_t infoOffset;
    uint8_t infoID;
    uint8_t version;
    uint8_t* pData;
    uint32_t dataSize;
    uint8_t* pInfoCRC16;
};

// EEPROM programming message: command, plug type, 16-byte parameter and a
// length-prefixed payload. Remembers how its last (de)serialization went in
// a status whose texts are meant for the user.
class BinaryProtocolMessage : public CApplicationMsg {
public:
    enum BINARY_PROTOCOL_MESSAGE_ERRORS {
        BINARY_PROTOCOL_MESSAGE_ERR_INVALID = 0,
        BINARY_PROTOCOL_MESSAGE_ERR_OK = 1,
        BINARY_PROTOCOL_MESSAGE_ERR_ONCMD = 2,
        BINARY_PROTOCOL_MESSAGE_ERR_IONPARAM = 3,
        BINARY_PROTOCOL_MESSAGE_ERR_INCOMPLETE = 4,
        BINARY_PROTOCOL_MESSAGE_ERR_EMPTY = 5,
        BINARY_PROTOCOL_MESSAGE_ERR_INV_CMD = 6,
        BINARY_PROTOCOL_MESSAGE_ERR_CMD_PARAM = 7,
        BINARY_PROTOCOL_MESSAGE_ERR_PAYLOAD_CRC = 8,
        BINARY_PROTOCOL_MESSAGE_ERR_APP_FLASH_NOT_EMPTY = 9,
        BINARY_PROTOCOL_MESSAGE_ERR_WRITE_TIMEOUT = 10,
        BINARY_PROTOCOL_MESSAGE_ERR_WRITE_ERASE_PAGE = 11,
        BINARY_PROTOCOL_MESSAGE_ERR_WRITE_PAGE_CMP = 12,
        BINARY_PROTOCOL_MESSAGE_ERR_APP_CRC_INVALID = 13
    };

    BinaryProtocolMessage();
    virtual ~BinaryProtocolMessage();

    int serialize(char* buf, int len) override;
    int deserialize(char* buf, int len) override;
    long size() override;
    std::string print() override;
    const char* c_str() override;
    bool isValid() override;

    // Replaces the payload (and its length) by a copy.
    void setPayload(const uint8_t* payload, uint32_t len);
    const char* getStatus() const;

    ruvoBrickloaderMsg_t ruvoBrickloaderMsg;
    infoData_t infoData;

private:
    BinaryProtocolMessage(const BinaryProtocolMessage&);
    BinaryProtocolMessage& operator=(const BinaryProtocolMessage&);

    void clear__();
    static uint32_t getDWordCharValue__(const char* cdata, bool littleEndian);
    static void setDWordCharValue__(uint32_t val, char* cdata, bool littleEndian);

    int de_serializeStatus__;
};

} // namespace protocols
} // namespace norvane

#endif
