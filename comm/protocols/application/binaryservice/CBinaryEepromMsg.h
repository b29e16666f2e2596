#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_BINARYSERVICE_CBINARYEEPROMMSG_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_BINARYSERVICE_CBINARYEEPROMMSG_H

#include <cstdint>
#include <string>

#include "comm/protocols/application/CApplicationMsg.h"
#include "system/interfaces/i2c/CI2cAddress.h"

#define BINARY_EEPROM_MSG_BASE_SIZE 5

namespace norvane {
namespace protocols {

// Content of a binary EEPROM message; `data` is the message's own copy.
struct ruvoEepromMsg_t {
    uint8_t cmd;
    uint8_t source;
    uint8_t table;
    uint16_t dataLen;
    uint8_t* data;
};

// A command, a source (the plug channel), a table code and a length-prefixed
// data block, with which the EEPROM tables of a brick's plugs are read.
class CBinaryEepromMsg : public CApplicationMsg {
public:
    CBinaryEepromMsg();
    virtual ~CBinaryEepromMsg();

    int serialize(char* buf, int len) override;
    // A message shorter than its header or than the data it announces is
    // rejected with -1 and leaves an empty message; length 0 changes nothing.
    int deserialize(char* buf, int len) override;
    long size() override;
    std::string print() override;
    const char* c_str() override;
    bool isValid() override;

    // Replaces the data block (and its length) by a copy.
    void setData(const uint8_t* data, uint16_t len);

    interfaces::CI2cAddress* getI2cAddress();
    int setI2cAddress(interfaces::CI2cAddress* addr);

    ruvoEepromMsg_t pRuvoEepromMsg;

protected:
    interfaces::CI2cAddress i2cAddress_;

private:
    CBinaryEepromMsg(const CBinaryEepromMsg&);
    CBinaryEepromMsg& operator=(const CBinaryEepromMsg&);

    void resetEepromMsg__();

    std::string printed__;
};

} // namespace protocols
} // namespace norvane

#endif
